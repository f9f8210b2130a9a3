#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./deps/install.sh
jobs=$(nproc 2>/dev/null || echo 2)
# PACK_WERROR=ON (as CI sets it) makes warnings errors; unset, a build
# warns and goes on, and run-demo.sh's builds in the same directory too.
# PACK_DEBUG_INFO=OFF (as CI sets it) leaves the debug information out:
# the same code and the same checks, a quarter less compiling, a fifth of
# the disk.
optimise="-O2 -g -DNDEBUG"
if [ "${PACK_DEBUG_INFO:-ON}" = OFF ]; then optimise="-O2 -DNDEBUG"; fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPACK_WERROR="${PACK_WERROR:-OFF}" \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimise" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimise" >/dev/null
cmake --build build -j"$jobs"
cd build
ctest --output-on-failure -j"$jobs" --timeout 300
