#!/usr/bin/env bash
# Long key-mash and stop runs: every program with seeds 1..SEEDS (default
# 50) and streams of KEYS keys (default 400), then the break key and
# SIGTERM at random moments with STOP_SEEDS seeds (default 20). Prints, per
# program, the streams run, the keys sent and the failures.
#   tests/robustness/run_long.sh [BUILD_DIR]
set -uo pipefail
build=${1:-$(dirname "$0")/../../build}
seeds=${SEEDS:-50}
keys=${KEYS:-400}
stop_seeds=${STOP_SEEDS:-20}
log=$(mktemp /tmp/robust-long-XXXXXX)
start=$(date +%s)
ROBUST_MASH_SEEDS=$seeds ROBUST_MASH_KEYS=$keys "$build/bin/robust_key_mash_tests" > "$log.mash" 2>&1
ROBUST_STOP_SEEDS=$stop_seeds "$build/bin/robust_signal_tests" --gtest_filter='Programs/*' > "$log.stop" 2>&1
end=$(date +%s)
printf '%-16s %8s %8s %8s\n' program streams keys failed
for p in dravpack gifs drav dravstall cshow dmp "doscmd prompt"; do
  streams=$(grep -c "^  \[$p seed " "$log.mash")
  failed=$(grep -A3 "Google Test trace:" "$log.mash" | grep -c ": $p, seed ")
  printf '%-16s %8d %8d %8d\n' "$p" "$streams" $((streams * keys)) "$failed"
done
echo
printf '%-30s %8s %8s\n' "stopped at random" runs "failed (a failing test stops at its first seed)"
for p in dravpack gifs drav dravstall cshow dmp doscmd_prompt; do
  for how in break_key SIGTERM; do
    name="${p}_$how"
    ok=$(grep -c "OK \] .*/${name} " "$log.stop")
    bad=$(grep -c "FAILED  \] .*/${name}," "$log.stop")
    skipped=$(grep -c "SKIPPED \] .*/${name} " "$log.stop")
    runs=$(( (ok + bad) * stop_seeds ))
    [ "$skipped" -gt 0 ] && runs=skipped
    printf '%-30s %8s %8d\n' "$name" "$runs" "$bad"
  done
done
echo
echo "$(( end - start )) s; logs: $log.mash $log.stop"
grep -q "FAILED" "$log.mash" "$log.stop" && exit 1
exit 0
