#!/usr/bin/env bash
# The first five minutes, timed: from ./run-demo.sh in a fresh clone to the
# installer's first question, in an 80x25 tmux pane, for two revisions run
# in turn (A B A B). Also counts the lines left on the normal screen by then
# (what the build printed). Takes minutes: bench/run.sh runs it only with
# PACK_BENCH_FIRST_RUN=1.
#
#   bench/first_question.sh REV_A REV_B [ROUNDS]
#
# PACK_BENCH_CPUS (a taskset list such as 0-5) keeps the builds to those
# cores, so a shared machine is not taken over.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
a=${1:?revision A} b=${2:?revision B} rounds=${3:-2}
work=$(mktemp -d)
sock=$work/tmux.sock
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
limit=()
[ -n "${PACK_BENCH_CPUS:-}" ] && limit=(taskset -c "$PACK_BENCH_CPUS")

one() {
  local rev=$1 n=$2 dir start end
  dir=$work/clone-$n
  git clone -q --no-local "$repo" "$dir"
  git -C "$dir" checkout -q "$rev"
  start=$(date +%s.%N)
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$dir' && PACK_AUDIO=none ${limit[*]} ./run-demo.sh; sleep 600"
  until tmux -S "$sock" capture-pane -p | grep -q "Would you like to continue"; do
    sleep 0.2
    if [ "$(echo "$(date +%s.%N) - $start > 1200" | bc)" = 1 ]; then echo "$rev: no question after 20 minutes"; return; fi
  done
  end=$(date +%s.%N)
  # The normal screen, kept while the installer has the alternate one.
  local lines
  lines=$(tmux -S "$sock" capture-pane -p -a 2>/dev/null | grep -c . || true)
  tmux -S "$sock" kill-server 2>/dev/null || true
  printf '%s: %.1f s to the first question, %s lines on the normal screen\n' "$rev" "$(echo "$end - $start" | bc)" "$lines"
  rm -rf "$dir"
}

for ((r = 1; r <= rounds; ++r)); do
  one "$a" "a$r"
  one "$b" "b$r"
done
