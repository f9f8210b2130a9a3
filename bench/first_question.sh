#!/usr/bin/env bash
# The first five minutes, timed: from ./run-demo.sh in a fresh clone to the
# installer's first question, in an 80x25 tmux pane, for two revisions run
# in turn (A B A B), and the lines the build left on the normal screen by
# then. It builds the whole pack twice a pair, so it runs only when asked:
#
#   PACK_BENCH_FIRST_RUN=1 bench/run.sh
#   PACK_BENCH_FIRST_RUN=1 bash bench/first_question.sh BUILD_DIR
#
# PACK_BENCH_BEFORE (default 7f1ecfd, main before run-demo.sh was quieted)
# and PACK_BENCH_AFTER (default this checkout's HEAD) are the revisions;
# PACK_BENCH_PAIRS (default 2) the pairs; PACK_BENCH_CPUS (a taskset list
# such as 0-5) keeps the builds to those cores on a shared machine.
set -euo pipefail
if [ "${PACK_BENCH_FIRST_RUN:-}" != 1 ]; then
  echo "skipped: set PACK_BENCH_FIRST_RUN=1 to time a fresh clone's first run (minutes)"
  exit 0
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
before=$(git -C "$repo" rev-parse --short "${PACK_BENCH_BEFORE:-7f1ecfd}")
after=$(git -C "$repo" rev-parse --short "${PACK_BENCH_AFTER:-HEAD}")
pairs=${PACK_BENCH_PAIRS:-2}
work=$(mktemp -d)
sock=$work/tmux.sock
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
limit=()
[ -n "${PACK_BENCH_CPUS:-}" ] && limit=(taskset -c "$PACK_BENCH_CPUS")

# One fresh clone at a revision: prints "SECONDS LINES".
one() {
  local rev=$1 dir=$work/clone start now lines=
  rm -rf "$dir"
  git clone -q --no-local "$repo" "$dir"
  git -C "$dir" checkout -q "$rev"
  start=$(date +%s.%N)
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$dir' && PACK_AUDIO=none ${limit[*]} ./run-demo.sh; sleep 600"
  until tmux -S "$sock" capture-pane -p | grep -q "Would you like to continue"; do
    sleep 0.2
    now=$(date +%s.%N)
    if [ "$(echo "$now - $start > 1200" | bc)" = 1 ]; then echo "$rev: no question after 20 minutes" >&2; exit 1; fi
  done
  now=$(date +%s.%N)
  # The normal screen, kept while the installer has the alternate one.
  lines=$(tmux -S "$sock" capture-pane -p -a 2>/dev/null | grep -c . || true)
  tmux -S "$sock" kill-server 2>/dev/null || true
  echo "$(echo "$now - $start" | bc) $lines"
}

a=() b=()
for ((r = 1; r <= pairs; ++r)); do
  read -r s l < <(one "$before")
  echo "$before: $s s to the first question, $l lines on the normal screen"
  a+=("$s")
  read -r s l < <(one "$after")
  echo "$after: $s s to the first question, $l lines on the normal screen"
  b+=("$s")
done
/usr/bin/python3 - "${b[*]}" "${a[*]}" <<'PY'
import statistics, sys
ours = [float(x) for x in sys.argv[1].split()]
peer = [float(x) for x in sys.argv[2].split()]
f = lambda v: f"{statistics.median(v):.1f} s [{min(v):.1f}-{max(v):.1f}]"
print(f"| fresh clone to the installer's question (now / before) | {f(ours)} | {f(peer)} | "
      f"{statistics.median(ours) / statistics.median(peer):.2f} | about a minute |")
PY
