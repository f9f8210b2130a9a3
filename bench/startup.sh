#!/usr/bin/env bash
# Start-up cost and peak memory of the small programs: doscmd /C cls
# spawned 300 times a round against /bin/true (goal: at most 1.0x) and
# against a static C++ program that does nothing (goal: at most 1.1x),
# rounds in turn; RunCommand's round trip from a kit program against a
# bare fork+exec+wait, rounds in turn; peak memory.
#   bench/startup.sh BUILD_DIR
set -euo pipefail
bin=$(realpath "${1:-build}")/bin
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
rounds=10
[ -n "${PACK_BENCH_QUICK:-}" ] && rounds=6
env -u PACK_CONSOLE DOS_DRIVE_C="$tmp" "$bin/spawn_pair" "$rounds" 300 "doscmd /C cls, spawned" "<= 1.0x" \
  -- "$bin/doscmd" /C cls -- /bin/true
env -u PACK_CONSOLE DOS_DRIVE_C="$tmp" "$bin/spawn_pair" "$rounds" 300 "doscmd /C cls against a static no-op, spawned" \
  "<= 1.1x" -- "$bin/doscmd" /C cls -- "$bin/static_noop"
env -u PACK_CONSOLE DOS_DRIVE_C="$tmp" COMSPEC="$bin/doscmd" "$bin/runcommand_bench" "$rounds" 100 </dev/null 2>&1 >/dev/null
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null </dev/null | tail -1; }
true_kb=$(peak /bin/true)
cls_kb=$(DOS_DRIVE_C=$tmp peak "$bin/doscmd" /C cls)
cp "$(dirname "$0")/../tests/corpus/ans/x84_us-path.ans" "$tmp/pic.ans"
type_kb=$(DOS_DRIVE_C=$tmp peak "$bin/doscmd" /C 'type pic.ans')
probe_kb=$(DOS_DRIVE_C=$tmp COMSPEC=$bin/doscmd peak "$bin/kit_probe" commands cls 'type pic.ans')
echo "peak memory: doscmd /C cls $cls_kb KB, doscmd /C type $type_kb KB, kit_probe $probe_kb KB, /bin/true $true_kb KB"
echo "| peak memory, doscmd /C cls | $cls_kb KB | /bin/true $true_kb KB | $(awk -v a="$cls_kb" -v b="$true_kb" 'BEGIN {printf "%.2fx", a / b}') | about /bin/true's |"
