#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12, as root. Idempotent and quiet:
# a second run only checks and returns.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
# TinyXML's patched source for the Windows build lives outside the tree (never committed).
TINYXML_SRC_DIR=${TINYXML_SRC_DIR:-/var/cache/assetscan/tinyxml}
# apt's configuration directory (sources.list and sources.list.d).
APT_DIR=${APT_DIR:-/etc/apt}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {
    if ! "$@" >>"$log" 2>&1; then
        echo "setup: failed: $*" >&2
        tail -n 40 "$log" >&2
        exit 1
    fi
}

export DEBIAN_FRONTEND=noninteractive

# Nothing to do: every package, a recent qemu-user, the 32-bit runner and the TinyXML source are in place.
ready() {
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || return 1
    done
    qemu_recent || return 1
    /lib/ld-linux.so.2 --version >/dev/null 2>&1 || return 1
    [ -f "$TINYXML_SRC_DIR/.complete" ]
}
# qemu-user 7.2 of Debian 12 runs Wine's multi-threaded 32-bit processes unreliably (crashes,
# deadlocks, lost descriptors in most runs of the scanner); 10.0 of bookworm-backports runs them.
qemu_minimum=1:10.0
qemu_recent() {
    local v
    v=$(dpkg-query -W -f='${Status} ${Version}' qemu-user 2>/dev/null) || return 1
    [[ $v == "install ok installed "* ]] || return 1
    dpkg --compare-versions "${v##* }" ge "$qemu_minimum"
}
# clang with its sanitizer and libFuzzer runtimes builds the fuzz preset; expat is the strict XML
# parser of the tests.
packages=(libtinyxml-dev libssl-dev libexpat1-dev dpkg-dev g++-mingw-w64-i686 wine wine32:i386 wine64 wixl file
          clang libclang-rt-14-dev)
if ready; then
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "setup: must run as root (it installs Debian packages)" >&2
    exit 1
fi

need_update=0

# deb-src entries for apt-get source and bookworm-backports for qemu-user, both derived from the
# Debian source this machine already uses.
changed=$(bash "$here/apt-sources.sh" "$APT_DIR") || exit 1
if [ -n "$changed" ]; then
    need_update=1
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    run dpkg --add-architecture i386
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
    run apt-get update
fi
if [ ${#missing[@]} -gt 0 ]; then
    run apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ! qemu_recent; then
    [ $need_update -eq 1 ] || [ ${#missing[@]} -gt 0 ] || run apt-get update
    run apt-get install -y --no-install-recommends -t bookworm-backports qemu-user
    if ! qemu_recent; then
        echo "setup: qemu-user $qemu_minimum or later is not installed" >&2
        exit 1
    fi
fi

# Wine runs 32-bit Windows programs with its 32-bit loader. Where this kernel cannot execute
# 32-bit x86 code (no IA-32 emulation, as on some virtual machines), qemu's user-mode emulator
# runs the 32-bit side, registered for i386 ELF files; scripts/wine-run.sh sizes its address space.
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
    if ! mountpoint -q /proc/sys/fs/binfmt_misc; then
        run mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    fi
    if [ ! -e /proc/sys/fs/binfmt_misc/assetscan-i386 ]; then
        printf '%s' ':assetscan-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:POC' \
            > /proc/sys/fs/binfmt_misc/register
    fi
    if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
        echo "setup: this machine runs no 32-bit x86 programs, not even through qemu-i386" >&2
        exit 1
    fi
fi

# Debian's TinyXML source with its patches applied (dpkg-source applies the quilt series).
if [ ! -f "$TINYXML_SRC_DIR/.complete" ]; then
    rm -rf "$TINYXML_SRC_DIR"
    mkdir -p "$TINYXML_SRC_DIR"
    work=$(mktemp -d)
    ( cd "$work" && run apt-get source -q tinyxml )
    dir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'tinyxml-*' | head -n 1)
    if [ -z "$dir" ] || [ ! -f "$dir/tinyxml.cpp" ]; then
        echo "setup: apt-get source tinyxml gave no tinyxml.cpp" >&2
        exit 1
    fi
    cp "$dir"/tinyxml.h "$dir"/tinyxml.cpp "$dir"/tinystr.h "$dir"/tinystr.cpp \
       "$dir"/tinyxmlerror.cpp "$dir"/tinyxmlparser.cpp "$TINYXML_SRC_DIR"/
    rm -rf "$work"
    touch "$TINYXML_SRC_DIR/.complete"
fi
