#!/bin/bash
# Rewrites the golden document of every recorded machine under tests/data/machines/ from
# assetscan-replay, after an inventory change. Review the diff (git diff tests/data/machines)
# before committing: each machine's README.md says which values were checked by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/linux/CMakeCache.txt ] || cmake --preset linux
cmake --build build/linux --target assetscan-replay -j2
ASSETSCAN_UPDATE_GOLDEN=1 ctest --test-dir build/linux -R '^replay_golden\.' --output-on-failure
