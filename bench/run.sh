#!/usr/bin/env bash
# Runs every benchmark of the tree against the README's build (build/) and
# prints their figures, then one table of them all. Never run by the tests.
#
# How a benchmark is found: every file ending in .sh or .py that lies
# directly in a folder named "bench" anywhere in the tree (bench/run.sh
# itself, bench/lib/ and build folders excepted) is one. run.sh runs each
# from the top of the tree as
#     bash FILE BUILD_DIR        or        python3 FILE BUILD_DIR
# A benchmark prints what it likes; each figure for the table is a line
#     | what | ours | peer | ratio | goal |
# (bench/lib/benchlib.py writes them: pairs run in turn, A B A B, shown as
# median [min-max]). A benchmark that fails is named in the table.
#
#   bench/run.sh [BUILD_DIR]          default: build
#   PACK_BENCH_ONLY=REGEX             only the benchmarks whose path matches
#   PACK_BENCH_QUICK=1                fewer pairs and sizes: a look, not a figure
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
if [ ! -x "$build/bin/doscmd" ]; then
  echo "no build in $build: build it as README.md says (cmake -S . -B build && cmake --build build)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mapfile -t benches < <(find . \( -name '.git' -o -name 'build*' -prune \) -prune -o \
  -type f \( -name '*.sh' -o -name '*.py' \) -print | grep -E '(^|/)bench/[^/]+$' |
  grep -v '^\./bench/run\.sh$' | sed 's|^\./||' | sort)

table=$tmp/table
: > "$table"
start=$(date +%s)
for b in "${benches[@]}"; do
  if [ -n "${PACK_BENCH_ONLY:-}" ] && ! [[ $b =~ $PACK_BENCH_ONLY ]]; then continue; fi
  echo
  echo "== $b"
  t0=$(date +%s)
  case $b in
    *.py) runner=/usr/bin/python3 ;;
    *) runner=bash ;;
  esac
  "$runner" "$b" "$build" </dev/null 2>&1 | tee "$tmp/out"
  status=${PIPESTATUS[0]}
  echo "($b: $(( $(date +%s) - t0 )) s)"
  grep -E '^\|.*\|$' "$tmp/out" | sed "s#^#$b #" >> "$table"
  if [ "$status" -ne 0 ]; then
    echo "$b | FAILED (status $status) | | | |" >> "$table"
  fi
done

echo
echo "== Table ($(( $(date +%s) - start )) s in all; ours and the peer as median [min-max] of pairs run in turn)"
echo
echo "| benchmark | what | ours | peer | ratio | goal |"
echo "|---|---|---|---|---|---|"
while IFS= read -r line; do
  file=${line%% *}
  echo "| ${file} ${line#* }"
done < "$table"
