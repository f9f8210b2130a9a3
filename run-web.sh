#!/usr/bin/env bash
# The pack in a web browser: installs what is missing, builds, and serves the
# demo pack on http://127.0.0.1:8080/ (PORT and LISTEN may be set), one
# private pack for each tab.
set -euo pipefail
cd "$(dirname "$0")"
./deps/install.sh
build=${PACK_BUILD_DIR:-$PWD/build}
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$build"
echo "Building pack-web (the first time takes a few minutes; log: $build/web-build.log)..."
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j"$jobs" --target pack-web pack_demo_tree termcheck; } > "$build/web-build.log" 2>&1; then
  tail -n 30 "$build/web-build.log" >&2
  echo "The build failed; the whole log is in $build/web-build.log" >&2
  exit 1
fi
exec "$build/bin/pack-web" --port "${PORT:-8080}" --listen "${LISTEN:-127.0.0.1}" "$@"
