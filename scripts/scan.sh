#!/usr/bin/env bash
# The README's scan command: builds assetscan.exe, installs it into a Wine prefix under
# "C:\Program Files\Asset Scan\", runs one scan there and prints where the document and the
# debug log are. A second run reuses the prefix and the installation's settings.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

bash scripts/setup.sh
bash scripts/build.sh windows assetscan

prefix=${ASSETSCAN_SCAN_PREFIX:-$top/build/scan-prefix}
install_dir="$prefix/drive_c/Program Files/Asset Scan"
mkdir -p "$install_dir"
# Created on first use by wine-run.sh; touch nothing else of the prefix.
cp build/windows/bin/assetscan.exe "$install_dir/assetscan.exe"

attempts=1
limit=()
if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/assetscan-i386; then
    # Wine under qemu-i386 at times crashes or deadlocks inside Wine in a process with two
    # threads; such a run is ended and repeated. The program itself exits 0 on every path.
    attempts=3
    limit=(timeout 120)
    "$top/scripts/wine-run.sh" "$prefix" cmd /c exit >/dev/null 2>&1 || true  # makes the prefix
fi
for ((attempt = 1; attempt <= attempts; attempt++)); do
    logged=$(stat -c %s "$install_dir/debug.log" 2>/dev/null || echo 0)
    set +e
    (cd "$install_dir" && "${limit[@]}" "$top/scripts/wine-run.sh" "$prefix" 'C:\Program Files\Asset Scan\assetscan.exe')
    rc=$?
    set -e
    # Under qemu a reported hardware fault comes from inside Wine (the run ended early).
    if [ "$rc" -eq 0 ] && [ "$attempts" -gt 1 ] &&
        tail -c +"$((logged + 1))" "$install_dir/debug.log" 2>/dev/null | grep -qa ': Exception [A-Z_]* (0x'; then
        rc=1
    fi
    [ "$rc" -eq 0 ] && break
    if [ "$attempt" -lt "$attempts" ]; then
        echo "assetscan.exe: attempt $attempt ended with code $rc under qemu-i386; trying again"
        WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
    fi
done
echo "assetscan.exe exited with code $rc"
for f in assetscan.xml debug.log; do
    if [ -f "$install_dir/$f" ]; then
        echo "$f: $install_dir/$f"
    else
        echo "$f: not written ($install_dir/$f)"
    fi
done
exit $rc
