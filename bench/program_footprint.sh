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

# scan_once PROGRAM SETTINGS: one scan in a fresh installation directory with SETTINGS (a
# settings.ini text, or nothing) written into it; sets scan_working_set, scan_resident (MiB),
# scan_seconds and scan_queries, and keeps its debug.log as $work/last-debug.log.
scan_once() {
    local program=$1 settings=$2 rss
    install="$prefix/drive_c/Program Files/Asset Scan Bench"
    rm -rf "$install"
    mkdir -p "$install"
    cp "$program" "$install/assetscan.exe"
    [ -z "$settings" ] || printf '%s' "$settings" >"$install/settings.ini"
    (cd "$install" && WINEDEBUG=-all,trace+wbemprox /usr/bin/time -f '%M %e' -o "$install/maxrss" \
        "$wine_run" "$prefix" 'C:\Program Files\Asset Scan Bench\assetscan.exe' >/dev/null 2>"$install/wine.trace") || true
    scan_working_set=$(grep -ao 'Max Memory=[0-9]*MB' "$install/debug.log" 2>/dev/null | tail -n 1 | tr -dc 0-9 || true)
    scan_working_set=${scan_working_set:-0}
    read -r rss scan_seconds < <(tail -n 1 "$install/maxrss")
    scan_resident=$((rss / 1024))
    scan_queries=$(grep -c 'wbem_services_ExecQuery' "$install/wine.trace" || true)
    cp "$install/debug.log" "$work/last-debug.log" 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w || true
}

# report PREFIX: the figures of the arrays PREFIX_ws, PREFIX_rss, PREFIX_s and PREFIX_q.
report() {
    local -n ws=$1_ws rss=$1_rss s=$1_s q=$1_q
    echo "peak working set:    $(printf '%s\n' "${ws[@]}" | spread) MiB (min / median / max of ${#ws[@]} runs)"
    echo "peak resident set:   $(printf '%s\n' "${rss[@]}" | spread) MiB (min / median / max of ${#rss[@]} runs)"
    echo "scan time:           $(printf '%s\n' "${s[@]}" | spread) s (min / median / max of ${#s[@]} runs)"
    echo "WMI queries:         $(printf '%s\n' "${q[@]}" | spread) per scan (min / median / max of ${#q[@]} runs)"
}

# keep PREFIX: appends the last scan's figures to the arrays PREFIX_ws, PREFIX_rss, PREFIX_s, PREFIX_q.
keep() {
    local -n ws=$1_ws rss=$1_rss s=$1_s q=$1_q
    ws+=("$scan_working_set")
    rss+=("$scan_resident")
    s+=("$scan_seconds")
    q+=("$scan_queries")
}

# The prefix is made by the first wine-run.sh; let that not count as a scan.
[ -f "$prefix/system.reg" ] || "$wine_run" "$prefix" cmd /c exit >/dev/null 2>&1 || true
if [ "$store_apps" -gt 0 ]; then
    # An earlier layout goes first (Wine's reg import /reg:64 would not delete a "[-key]" of that view).
    for key in 'AppModel\StateRepository\Cache' 'Appx\AppxAllUserStore'; do
        "$wine_run" "$prefix" reg delete "HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\$key" /f /reg:64 >/dev/null 2>&1 || true
    done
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
        # On and off in turn, so that the machine's other load weighs on both alike; the step's
        # cost is the median of each pair's difference.
        on_ws=() on_rss=() on_s=() on_q=() off_ws=() off_rss=() off_s=() off_q=() added_s=() added_ws=() added_rss=()
        step_lines= step_spans=()
        for ((i = 1; i <= runs; i++)); do
            scan_once "$program" ""
            keep on
            step_lines=$(grep -a 'CMachine::ScanStoreApps' "$work/last-debug.log" | tr -d '\r' | sed 's/^[^:]*:[^:]*:[^:]*: [^ ]* //' || true)
            # The debug log's clock has whole seconds: from the line before the step's first to its
            # last line is the step's time, give or take a second.
            step_spans+=("$(tr -d '\r' <"$work/last-debug.log" | awk '
                { split($2, t, ":"); now = t[1] * 3600 + t[2] * 60 + t[3] }
                /CMachine::ScanStoreApps/ { if (first == "") first = before; last = now }
                { before = now }
                END { if (first != "") print last - first; else print 0 }')")
            scan_once "$program" $'[GENERAL]\r\nASSETSCAN_STORE_APPS=0\r\n'
            keep off
            added_s+=("$(awk -v a="${on_s[-1]}" -v b="$scan_seconds" 'BEGIN { printf "%.2f", a - b }')")
            added_ws+=("$((on_ws[-1] - scan_working_set))")
            added_rss+=("$((on_rss[-1] - scan_resident))")
        done
        echo "-- Store-apps step on"
        report on
        printf '%s\n' "$step_lines" | sed 's/^/  log: /'
        echo "step's log span:     $(printf '%s\n' "${step_spans[@]}" | spread) s (whole seconds; min / median / max of $runs runs)"
        echo "-- Store-apps step off (ASSETSCAN_STORE_APPS=0)"
        report off
        echo "-- what the step adds (on - off, each pair of runs)"
        echo "scan time:           $(printf '%s\n' "${added_s[@]}" | spread) s (min / median / max of $runs pairs)"
        echo "peak working set:    $(printf '%s\n' "${added_ws[@]}" | spread) MiB (min / median / max of $runs pairs)"
        echo "peak resident set:   $(printf '%s\n' "${added_rss[@]}" | spread) MiB (min / median / max of $runs pairs)"
    else
        plain_ws=() plain_rss=() plain_s=() plain_q=()
        for ((i = 1; i <= runs; i++)); do
            scan_once "$program" ""
            keep plain
        done
        report plain
    fi
done
