#!/usr/bin/env bash
# Runs a Windows test program in a Wine prefix of its own that reports Windows 10, so that the
# build's shared prefix stays at Wine's default Windows 7.
# Usage: run_in_win10_prefix.sh <prefix> <program.exe> [args...]
set -euo pipefail
prefix=$1
shift
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ ! -f "$prefix/.windows10" ]; then
    (
        flock 9
        if [ ! -f "$prefix/.windows10" ]; then
            "$top/scripts/wine-run.sh" "$prefix" cmd /c exit 0 >/dev/null 2>&1 || true
            WINEPREFIX=$prefix WINEDEBUG=-all QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0x81000000} \
                wine winecfg /v win10 >/dev/null 2>&1
            WINEPREFIX=$prefix wineserver -w
            touch "$prefix/.windows10"
        fi
    ) 9>"$prefix.win10.lock"
fi
exec "$top/scripts/wine-run.sh" "$prefix" "$@"
