#!/usr/bin/env bash
# The README's test command: installs what is missing, builds both presets and runs every test
# (Linux unit tests; Windows-layer tests and end-to-end runs under Wine). Exits non-zero on any failure.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

bash scripts/setup.sh || exit 1
bash scripts/build.sh linux || exit 1
bash scripts/build.sh windows || exit 1

status=0
summary=()
for preset in linux windows; do
    echo "=== ctest: $preset ==="
    out=$(mktemp)
    ctest --preset "$preset" -j "$(nproc 2>/dev/null || echo 2)" --no-tests=error 2>&1 | tee "$out" | grep -E -v '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' || true
    rc=${PIPESTATUS[0]}
    summary+=("$preset: $(grep -E 'tests passed|tests failed' "$out" | tail -n 1)")
    rm -f "$out"
    [ "$rc" -eq 0 ] || status=1
done

# Every fuzz target over its seeds and a short search (a regression of a fixed finding fails here).
echo "=== fuzz ==="
if FUZZ_SEED=1 bash scripts/fuzz.sh 12; then
    summary+=("fuzz: every target ran clean")
else
    summary+=("fuzz: a target failed")
    status=1
fi

echo "=== summary ==="
printf '%s\n' "${summary[@]}"
exit $status
