#!/usr/bin/env bash
# pack-web with eight tabs showing art with music: CPU, memory, bandwidth
# and key-to-screen time, then the same under attack (a ninth client holding
# 1,000 idle connections, a ninth session filling its drive).
# bench/run.sh runs it as: bash web/bench/web_load.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
node "$here/web_load.cjs" "${1:-build}" ${PACK_BENCH_QUICK:+8}
exec node "$here/web_load.cjs" "${1:-build}" ${PACK_BENCH_QUICK:+8} --attack
