#!/usr/bin/env bash
# Long fuzzing runs: configures a clang build with libFuzzer, AddressSanitizer
# and UBSan (build-fuzz), builds every fuzz target of the tree (those of
# tests/fuzz and the picture decoders'), and runs each for SECONDS, several
# at once. Prints for each target the inputs run, their rate, the corpus
# and the faults found; the input of a fault is kept beside its log.
#
#   tests/fuzz/run_long.sh [SECONDS]        (default 600)
#
# Environment:
#   JOBS        fuzzing processes at once (default: half the cores, at least 1)
#   WORKERS     processes per target: a count, or a count and NAME=COUNT
#               pairs, e.g. "1 ansi_fuzz=3" (default 1)
#   BUILD_JOBS  parallel compile jobs (default 4)
#   TARGETS     names of the targets to run, blank-separated (default: all)
#   BUILD_DIR   the build directory (default: build-fuzz at the top)
# Each target's corpus grows in BUILD_DIR/fuzz-long/NAME/corpus from run to
# run; its seeds are copied afresh from what its test names. The exit
# status is 0 when no target found a fault.
set -euo pipefail

seconds=${1:-600}
case $seconds in '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-fuzz}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${JOBS:-$(( cores / 2 > 0 ? cores / 2 : 1 ))}
build_jobs=${BUILD_JOBS:-4}

configure=(-S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
           -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPACK_FUZZ=ON -DPACK_TESTS=ON)
echo "Configuring $build"
cmake "${configure[@]}" >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }

# The fuzz targets are the tests named *_fuzz: their programs, and the
# seed files, seed directories, dictionaries and input limits their tests
# name (numbers like the test's run time are not paths and are left out
# when copying).
# ctest gives a test's command only once its program is built: the names
# come first, the commands after the build.
fuzz_tests() {
  (cd "$build" && ctest --show-only=json-v1) | /usr/bin/python3 -c '
import json, sys
for t in json.load(sys.stdin).get("tests", []):
    name, cmd = t["name"], t.get("command") or []
    if not name.endswith("_fuzz"):
        continue
    options = [a for a in cmd[1:] if a.startswith(("-dict=", "-max_len=", "-only_ascii="))]
    seeds = [a for a in cmd[1:] if not a.startswith("-")]
    # Tabs run together when read back: an empty field is written as "-".
    print("\t".join([name, cmd[0] if cmd else "-", " ".join(options) or "-"] + seeds))
'
}
names=$(fuzz_tests | cut -f1 | tr '\n' ' ')
if [ -n "${TARGETS:-}" ]; then
  chosen=
  for n in $TARGETS; do
    case " $names " in *" $n "*) chosen="$chosen $n" ;; *) echo "no fuzz target $n" >&2; exit 2 ;; esac
  done
  names=$chosen
fi
[ -n "${names// /}" ] || { echo "no fuzz targets configured" >&2; exit 1; }
echo "Building: $names"
# The seed directories are made by the targets' own build steps.
cmake --build "$build" -j"$build_jobs" --target $names >"$build.build.log" 2>&1 ||
  { tail -40 "$build.build.log" >&2; exit 1; }
plan=$build/fuzz-long/plan.txt
mkdir -p "$build/fuzz-long"
fuzz_tests | while IFS=$'\t' read -r name rest; do
  case " $names " in *" $name "*) printf '%s\t%s\n' "$name" "$rest" ;; esac
done >"$plan"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# Processes per target: WORKERS is a count for every target, or a count
# and NAME=COUNT pairs ("1 ansi_fuzz=3"); the workers of a target share its
# corpus, and their executions add up.
workers_of() {
  local n=1 w
  for w in ${WORKERS:-1}; do
    case $w in
      "$1"=*) echo "${w#*=}"; return ;;
      *=*) ;;
      *) n=$w ;;
    esac
  done
  echo "$n"
}

prepare() {
  local name=$1 work=$build/fuzz-long/$1
  shift
  rm -rf "$work/seeds" "$work"/log.* "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-* "$work"/slow-unit-*
  mkdir -p "$work/corpus" "$work/seeds"
  local s
  for s in "$@"; do
    if [ -d "$s" ]; then cp -r "$s"/. "$work/seeds/"; elif [ -f "$s" ]; then cp "$s" "$work/seeds/"; fi
  done
}

run_worker() {
  local name=$1 exe=$2 options=$3 worker=$4 work=$build/fuzz-long/$1
  [ "$options" = - ] && options=
  # shellcheck disable=SC2086
  "$exe" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
         -artifact_prefix="$work/" $options "$work/corpus" "$work/seeds" >"$work/log.$worker" 2>&1 || true
}

queue=()
while IFS=$'\t' read -r name exe options seeds; do
  # shellcheck disable=SC2086
  prepare "$name" $seeds
  for ((w = 1; w <= $(workers_of "$name"); ++w)); do queue+=("$name"$'\t'"$exe"$'\t'"$options"$'\t'"$w"); done
done <"$plan"

echo "Running each target for $seconds s: ${#queue[@]} processes, $jobs at once"
running=0
for item in "${queue[@]}"; do
  IFS=$'\t' read -r name exe options w <<<"$item"
  run_worker "$name" "$exe" "$options" "$w" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

faults_total=0
printf '\n%-20s %8s %14s %10s %8s %7s  %s\n' target workers executions "exec/s" corpus faults "fault inputs"
while IFS=$'\t' read -r name _; do
  work=$build/fuzz-long/$name
  execs=0 rate=0 workers=0
  for log in "$work"/log.*; do
    [ -f "$log" ] || continue
    workers=$((workers + 1))
    e=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    # A worker ended without its final figures: its last progress line.
    [ -n "$e" ] || e=$(sed -n 's/^#\([0-9]*\).*/\1/p' "$log" | tail -1)
    r=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    execs=$((execs + ${e:-0}))
    rate=$((rate + ${r:-0}))
  done
  corpus=$(find "$work/corpus" -type f | wc -l)
  inputs=$(find "$work" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | sort)
  faults=0
  [ -n "$inputs" ] && faults=$(echo "$inputs" | wc -l)
  faults_total=$((faults_total + faults))
  printf '%-20s %8s %14s %10s %8s %7s  %s\n' "$name" "$workers" "$execs" "$rate" "$corpus" "$faults" \
         "$(echo $inputs)"
done <"$plan"
echo
echo "Logs: $build/fuzz-long/NAME/log.WORKER"
[ "$faults_total" -eq 0 ]
