#!/usr/bin/env bash
# Installs what is missing, builds, and opens the pack's DOS prompt on a
# demo drive C: (build/demo/c unless DOS_DRIVE_C is set).
set -euo pipefail
cd "$(dirname "$0")"
./deps/install.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" >/dev/null
export DOS_DRIVE_C=${DOS_DRIVE_C:-$PWD/build/demo/c}
mkdir -p "$DOS_DRIVE_C/DEMO"
cp tests/corpus/ans/*.ans tests/corpus/ans/*.ANS "$DOS_DRIVE_C/DEMO/" 2>/dev/null || true
export COMSPEC=$PWD/build/bin/doscmd
cd "$DOS_DRIVE_C/DEMO"
echo "The pack's DOS prompt on C: = $DOS_DRIVE_C. Try: dir, type x84_us-path.ans, exit."
exec "$COMSPEC"
