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

set +e
(cd "$install_dir" && "$top/scripts/wine-run.sh" "$prefix" 'C:\Program Files\Asset Scan\assetscan.exe')
rc=$?
set -e
echo "assetscan.exe exited with code $rc"
for f in assetscan.xml debug.log; do
    if [ -f "$install_dir/$f" ]; then
        echo "$f: $install_dir/$f"
    else
        echo "$f: not written ($install_dir/$f)"
    fi
done
exit $rc
