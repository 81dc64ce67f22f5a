#!/usr/bin/env bash
# Runs a Windows test program under Wine in a network namespace of its own whose only interfaces
# are the loopback and a tun device with an IPv4 address, in a Wine prefix of its own: Wine's
# network services start with the first program of a prefix, and must start in the namespace.
# Exits 77 (skipped) where no namespace or tun device can be made.
# Usage: run_in_tunnel_namespace.sh <prefix> <program.exe> [args...]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ "${1:-}" != --inside ]; then
    if ! command -v ip >/dev/null || ! unshare -n true 2>/dev/null; then
        echo "run_in_tunnel_namespace: no network namespace (or no ip command) here; skipped"
        exit 77
    fi
    exec unshare -n "${BASH_SOURCE[0]}" --inside "$@"
fi
shift
prefix=$(realpath -m -- "$1")
shift
ip link set lo up
if ! ip tuntap add tun0 mode tun 2>/dev/null; then
    echo "run_in_tunnel_namespace: no tun device can be made here; skipped"
    exit 77
fi
ip link set tun0 up
ip addr add 192.0.2.1/24 dev tun0
# A wineserver left from an earlier run belongs to another namespace.
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
status=0
"$top/scripts/wine-run.sh" "$prefix" "$@" || status=$?
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
exit $status
