#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, creating the prefix on first use.
# Usage: wine-run.sh <prefix> <program.exe> [args...]
set -euo pipefail
# Wine takes only an absolute prefix.
prefix=$(realpath -m -- "$1")
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing of the scan needs them and there is no network to fetch them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Where 32-bit code runs through qemu-i386 (see setup.sh), a guest address space just above
# Wine's 2 GiB user space keeps Wine's address-space reservation from taking a minute per start.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0x81000000}
# Tests read this to expect what Wine can do through qemu-i386 (see tests/diagnostics).
if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/assetscan-i386; then
    export ASSETSCAN_WINE_UNDER_QEMU=1
fi
mkdir -p "$(dirname "$prefix")"
(
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot --init >/dev/null 2>&1 || true
        wineserver -w || true
        if [ ! -f "$prefix/system.reg" ]; then
            echo "wine-run: could not create the Wine prefix $prefix" >&2
            exit 1
        fi
    fi
) 9>"$prefix.lock"
exec wine "$@"
