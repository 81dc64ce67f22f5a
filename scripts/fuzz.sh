#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target over its committed seeds and what earlier
# runs here found, for a bounded time each: scripts/fuzz.sh [seconds per target, default 60].
# Prints executions per second and the coverage each run added; exits non-zero on any finding,
# which is kept under build/fuzz/findings/<target>/ (add it to the seeds once it is fixed).
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
seconds=${1:-60}
# A fixed seed (FUZZ_SEED) makes a bounded run search the same inputs each time, so that what
# fails in one run fails again in the next.
seed=${FUZZ_SEED:-0}

bash scripts/setup.sh || exit 1
# Only the targets and what they link: the program and the tools are built by the other presets.
targets=()
for source in tests/fuzz/fuzz_*.cpp; do
    name=${source##*/}
    targets+=("${name%.cpp}")
done
bash scripts/build.sh fuzz "${targets[@]}" || exit 1

status=0
printf '%-14s %8s %10s %8s %8s  %s\n' target seconds exec/s cov+ corpus result
for binary in build/fuzz/fuzz/fuzz_*; do
    target=${binary##*/fuzz_}
    seeds=tests/fuzz/corpus/$target
    work=build/fuzz/corpus/$target
    findings=build/fuzz/findings/$target
    mkdir -p "$work" "$findings" "$seeds"
    log=build/fuzz/$target.log
    # The working corpus comes first: new inputs go there, never into the committed seeds.
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -seed="$seed" -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1
    rc=$?
    initial=$(grep -m1 -E 'INITED' "$log" | sed -nE 's/.*cov: ([0-9]+).*/\1/p')
    final=$(grep -E '(INITED|NEW|REDUCE|pulse|DONE) +cov:' "$log" | tail -n 1 | sed -nE 's/.*cov: ([0-9]+).*/\1/p')
    speed=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log")
    units=$(find "$work" -type f | wc -l)
    result=ok
    if [ "$rc" -ne 0 ]; then
        result="FAILED (see $log)"
        status=1
        grep -E -A12 '^==[0-9]+==ERROR|invariant broken|SUMMARY' "$log" | head -n 30 >&2
    fi
    printf '%-14s %8s %10s %8s %8s  %s\n' "$target" "$seconds" "${speed:-?}" \
        "$(( ${final:-0} - ${initial:-0} ))" "$units" "$result"
done
exit $status
