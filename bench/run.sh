#!/usr/bin/env bash
# Runs every benchmark of the tree against the README's build (build/) and
# prints their figures, then one table of them all. Never run by the tests.
#
# Which benchmarks: the list below names every one. A file ending in .sh
# or .py directly in a folder named "bench" (bench/run.sh itself, bench/lib/
# and build folders excepted) that the list misses is run too, with a note
# to add it. run.sh runs each
# from the top of the tree as
#     bash FILE BUILD_DIR        or        python3 FILE BUILD_DIR
# A benchmark prints what it likes; each figure for the table is a line
#     | what | ours | peer | ratio | goal |
# (bench/lib/benchlib.py writes them: pairs run in turn, A B A B, shown as
# median [min-max]). A benchmark that fails is named in the table.
#
# A benchmark reads PACK_BENCH_QUICK: when it is set (as run.sh sets it
# unless told otherwise) it takes its shorter form, fewer pairs or a
# shorter play, still giving every figure of the table, so that the whole
# run takes a few minutes. A benchmark that needs much longer (a fresh
# build, say) runs only when asked by a variable of its own.
#
#   bench/run.sh [BUILD_DIR]          default: build
#   PACK_BENCH_ONLY=REGEX             only the benchmarks whose path matches
#   PACK_BENCH_FULL=1                 every benchmark at its full length (about 20 minutes)
set -uo pipefail
if [ "${PACK_BENCH_FULL:-}" = 1 ]; then
  unset PACK_BENCH_QUICK
else
  export PACK_BENCH_QUICK=1
fi
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
if [ ! -x "$build/bin/doscmd" ]; then
  echo "no build in $build: build it as README.md says (cmake -S . -B build && cmake --build build)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Every benchmark of the tree, by name.
benches=(
  appform/bench/peak_memory.sh
  artbrowser/bench/gifs_memory.sh
  bench/baud_pacing.py
  bench/bytes_per_cell.py
  bench/file_commands.py
  bench/first_question.sh
  bench/name_lookups.py
  bench/pixel_screen.py
  bench/snapshot_cost.py
  bench/startup.sh
  bench/terminal_questions.py
  bench/type_throughput.py
  frontend/bench/menu_redraw.sh
  installer/bench/dravstall_memory.sh
  platform/audio/bench/player_bench.py
  platform/dmp/bench/live_cpu_bench.py
  platform/dmp/bench/sound_server_bench.py
  platform/picture/bench/gif_frames.py
  platform/picture/bench/gif_playing.sh
  platform/picture/bench/picture_bench.sh
  platform/un/bench/un_vs_bsdtar.sh
  web/bench/web_attack.py
  web/bench/web_load.sh
)
# The benchmark programs built from C++ (bench/CMakeLists.txt and the
# folders' own), each run by the benchmark named beside it.
programs=(
  "artbrowser/bench/gifs_memory.cpp artbrowser/bench/gifs_memory.sh"
  "bench/runcommand_bench.cpp bench/startup.sh"
  "bench/spawn_pair.cpp bench/startup.sh"
  "bench/static_noop.cpp bench/startup.sh"
  "platform/picture/bench/picture_bench.cpp platform/picture/bench/picture_bench.sh"
  "platform/picture/bench/picture_render.cpp platform/picture/bench/gif_frames.py"
)
for p in "${programs[@]}"; do
  read -r source runner <<< "$p"
  if ! grep -q "$(basename "$source" .cpp)" "$runner"; then
    echo "note: $runner does not run $source" >&2
  fi
done
mapfile -t compiled < <(find . \( -name '.git' -o -name 'build*' -prune \) -prune -o -type f -name '*.cpp' -print |
  grep -E '(^|/)bench/[^/]+$' | sed 's|^\./||' | sort)
for f in "${compiled[@]}"; do
  if ! printf '%s\n' "${programs[@]}" | grep -q "^$f "; then
    echo "note: $f is a benchmark program that no listed benchmark runs" >&2
  fi
done
# A benchmark added to a bench folder but not to the list is said, not skipped.
mapfile -t found < <(find . \( -name '.git' -o -name 'build*' -prune \) -prune -o \
  -type f \( -name '*.sh' -o -name '*.py' \) -print | grep -E '(^|/)bench/[^/]+$' |
  grep -v '^\./bench/run\.sh$' | sed 's|^\./||' | sort)
for f in "${found[@]}"; do
  if ! printf '%s\n' "${benches[@]}" | grep -qx "$f"; then
    echo "note: $f is not in bench/run.sh's list; running it too" >&2
    benches+=("$f")
  fi
done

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
echo "== Table ($(( $(date +%s) - start )) s in all$([ -n "${PACK_BENCH_QUICK:-}" ] && echo ", the shorter forms"); ours and the peer as median [min-max] of pairs run in turn)"
echo
echo "| benchmark | what | ours | peer | ratio | goal |"
echo "|---|---|---|---|---|---|"
while IFS= read -r line; do
  file=${line%% *}
  echo "| ${file} ${line#* }"
done < "$table"
