#!/usr/bin/env bash
# Configures and builds one preset (linux, linux-sanitize or windows): scripts/build.sh <preset> [target...]
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
preset=${1:?usage: build.sh <preset> [target...]}
shift
jobs=$(nproc 2>/dev/null || echo 2)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A target added to a CMakeLists.txt since the last configure is unknown to the generated build
# until it is configured again, so a change there configures anew.
stale=$(find . -path ./build -prune -o \( -name CMakeLists.txt -o -name CMakePresets.json \) \
    -newer "build/$preset/.configured" -print -quit 2>/dev/null || true)
if [ ! -f "build/$preset/CMakeCache.txt" ] || [ ! -f "build/$preset/.configured" ] || [ -n "$stale" ]; then
    if ! cmake --preset "$preset" >"$log" 2>&1; then
        cat "$log" >&2
        echo "build: configuring preset $preset failed" >&2
        exit 1
    fi
    touch "build/$preset/.configured"
fi
targets=()
for t in "$@"; do targets+=(--target "$t"); done
if ! cmake --build --preset "$preset" -j "$jobs" "${targets[@]}" >"$log" 2>&1; then
    grep -E -B2 -A12 'error|Error' "$log" | head -n 150 >&2 || tail -n 80 "$log" >&2
    echo "build: building preset $preset failed" >&2
    exit 1
fi
