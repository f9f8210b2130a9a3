#!/usr/bin/env bash
# Runs the benchmarks against a built tree (build/) and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/build/bin
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "== RunCommand round trip"
DOS_DRIVE_C=$tmp COMSPEC=$bin/doscmd "$bin/runcommand_bench" 300 </dev/null >/dev/null
echo "== type to a pseudo-terminal"
/usr/bin/python3 bench/type_throughput.py "$bin/doscmd" tests/corpus/ans/x84_us-path.ans 200
echo "== peak memory (maximum resident set size)"
peak() { /usr/bin/time -f "%M" "$@" 2>&1 >/dev/null </dev/null | tail -1; }
echo "doscmd /C cls: $(DOS_DRIVE_C=$tmp peak $bin/doscmd /C cls) KB"
cp tests/corpus/ans/x84_us-path.ans "$tmp/pic.ans"
echo "doscmd /C type pic.ans: $(DOS_DRIVE_C=$tmp peak $bin/doscmd /C 'type pic.ans') KB"
echo "kit_probe (kit test program): $(DOS_DRIVE_C=$tmp COMSPEC=$bin/doscmd peak $bin/kit_probe commands cls 'type pic.ans') KB"
echo "/bin/true for scale: $(peak /bin/true) KB"
if [ "${PACK_BENCH_FIRST_RUN:-}" = 1 ]; then
  echo "== first run: fresh clone to the installer's question (main before and now)"
  bash bench/first_question.sh "${PACK_BENCH_BEFORE:-7f1ecfd}" HEAD
fi
for extra in bench/*.bench.sh; do
  [ -e "$extra" ] && bash "$extra"
done
exit 0
