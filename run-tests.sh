#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./deps/install.sh
jobs=$(nproc 2>/dev/null || echo 2)
# PACK_WERROR=ON (as CI sets it) makes warnings errors; unset, a build
# warns and goes on, and run-demo.sh's builds in the same directory too.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPACK_WERROR="${PACK_WERROR:-OFF}" >/dev/null
cmake --build build -j"$jobs"
cd build
ctest --output-on-failure -j"$jobs" --timeout 300
