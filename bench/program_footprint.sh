#!/usr/bin/env bash
# Size, peak memory, time and WMI queries of the Windows program. Reports figures; asserts nothing.
#   - the program's file size and that of its separate debug information (assetscan.debug beside
#     it, named by the program's debug link), when there is one;
#   - the peak memory of one scan under Wine, as the program sees it (the last "Max Memory=" line
#     the watchdog writes to debug.log: the process's working set) and as Linux sees the process
#     tree (largest resident set, which includes qemu's own memory where qemu runs the 32-bit side);
#   - the wall time of one scan, Wine's start included, and the WMI queries it makes (the
#     ExecQuery calls in Wine's wbemprox trace).
# Each run scans in a fresh installation directory of its own Wine prefix.
# With STORE_APPS=N (e.g. 150), the prefix is first laid out with N Store packages registered for
# STORE_USERS users (default 5; bench/store_apps_machine.py), and each program scans both with the
# Store-apps step on and with it off ([GENERAL] ASSETSCAN_STORE_APPS=0): the difference of the
# medians is what the step adds to a scan.
# Usage: bench/program_footprint.sh [program.exe ...]   (default build/windows/bin/assetscan.exe)
# Environment: RUNS (scans per program, default 3), ASSETSCAN_BENCH_PREFIX (default build/bench-prefix),
# STORE_APPS, STORE_USERS.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=${RUNS:-3}
store_apps=${STORE_APPS:-0}
store_users=${STORE_USERS:-5}
prefix=${ASSETSCAN_BENCH_PREFIX:-$top/build/bench-prefix}
wine_run=$top/scripts/wine-run.sh
[ $# -gt 0 ] || set -- "$top/build/windows/bin/assetscan.exe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }

# min / median / max of the numbers on stdin.
spread() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%s / %s / %s", v[1], v[int((NR + 1) / 2)], v[NR]; else printf "none" }'; }

# The median of the numbers on stdin.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print 0 }'; }

# measure PROGRAM SETTINGS: RUNS scans, each in a fresh installation directory with SETTINGS (a
# settings.ini text, or nothing) written into it; prints the figures and keeps the medians of the
# working set, resident set and time in last_working_set, last_resident and last_seconds.
measure() {
    local program=$1 settings=$2
    local working_sets=() resident=() seconds=() queries=() i peak rss elapsed
    for ((i = 1; i <= runs; i++)); do
        install="$prefix/drive_c/Program Files/Asset Scan Bench"
        rm -rf "$install"
        mkdir -p "$install"
        cp "$program" "$install/assetscan.exe"
        [ -z "$settings" ] || printf '%s' "$settings" >"$install/settings.ini"
        (cd "$install" && WINEDEBUG=-all,trace+wbemprox /usr/bin/time -f '%M %e' -o "$install/maxrss" \
            "$wine_run" "$prefix" 'C:\Program Files\Asset Scan Bench\assetscan.exe' >/dev/null 2>"$install/wine.trace") || true
        peak=$(grep -ao 'Max Memory=[0-9]*MB' "$install/debug.log" 2>/dev/null | tail -n 1 | tr -dc 0-9 || true)
        working_sets+=("${peak:-0}")
        read -r rss elapsed < <(tail -n 1 "$install/maxrss")
        resident+=("$((rss / 1024))")
        seconds+=("$elapsed")
        queries+=("$(grep -c 'wbem_services_ExecQuery' "$install/wine.trace" || true)")
        WINEPREFIX=$prefix wineserver -w || true
    done
    echo "peak working set:    $(printf '%s\n' "${working_sets[@]}" | spread) MiB (min / median / max of $runs runs)"
    echo "peak resident set:   $(printf '%s\n' "${resident[@]}" | spread) MiB (min / median / max of $runs runs)"
    echo "scan time:           $(printf '%s\n' "${seconds[@]}" | spread) s (min / median / max of $runs runs)"
    echo "WMI queries:         $(printf '%s\n' "${queries[@]}" | spread) per scan (min / median / max of $runs runs)"
    last_working_set=$(printf '%s\n' "${working_sets[@]}" | median)
    last_resident=$(printf '%s\n' "${resident[@]}" | median)
    last_seconds=$(printf '%s\n' "${seconds[@]}" | median)
}

# The prefix is made by the first wine-run.sh; let that not count as a scan.
[ -f "$prefix/system.reg" ] || "$wine_run" "$prefix" cmd /c exit >/dev/null 2>&1 || true
if [ "$store_apps" -gt 0 ]; then
    reg=$(python3 "$top/bench/store_apps_machine.py" "$prefix" "$store_apps" "$store_users")
    "$wine_run" "$prefix" reg import "$reg" /reg:64 >/dev/null 2>&1 || { echo "importing the Store packages failed" >&2; exit 1; }
    WINEPREFIX=$prefix wineserver -w || true
    echo "Store apps:          $store_apps packages for $store_users users laid out in $prefix"
fi

for program in "$@"; do
    program=$(realpath -- "$program")
    [ -f "$program" ] || { echo "no program at $program" >&2; exit 1; }
    echo "== $program"
    echo "program size:        $(stat -c %s "$program") bytes ($(mib "$(stat -c %s "$program")"))"
    # The debug link: the debug file's name, NUL-padded, then a checksum.
    link=
    rm -f "$work/link"
    i686-w64-mingw32-objcopy --dump-section .gnu_debuglink="$work/link" "$program" "$work/copy" 2>/dev/null || true
    if [ -f "$work/link" ]; then
        link=$(tr '\0' '\n' <"$work/link" | head -n 1 || true)
    fi
    if [ -n "$link" ] && [ -f "$(dirname "$program")/$link" ]; then
        debug_size=$(stat -c %s "$(dirname "$program")/$link")
        echo "debug information:   $link, $debug_size bytes ($(mib "$debug_size"))"
    else
        echo "debug information:   no debug link (whatever there is lies inside the program)"
    fi

    if [ "$store_apps" -gt 0 ]; then
        echo "-- Store-apps step on"
        measure "$program" ""
        on=("$last_working_set" "$last_resident" "$last_seconds")
        echo "-- Store-apps step off (ASSETSCAN_STORE_APPS=0)"
        measure "$program" $'[GENERAL]\r\nASSETSCAN_STORE_APPS=0\r\n'
        off=("$last_working_set" "$last_resident" "$last_seconds")
        awk -v a="${on[2]}" -v b="${off[2]}" -v w="$((on[0] - off[0]))" -v r="$((on[1] - off[1]))" \
            'BEGIN { printf "the step adds:       %+.2f s, %+d MiB working set, %+d MiB resident set (medians, on - off)\n", a - b, w, r }'
    else
        measure "$program" ""
    fi
done
