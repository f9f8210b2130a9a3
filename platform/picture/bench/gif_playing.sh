#!/usr/bin/env bash
# A GIF animation playing at its own pace (chi.gif: 31 frames of 100 ms,
# round and round) in an 80x25 tmux pane: the CPU time of the player and
# of the tmux server that reads it, over the same 6 s after the first 4 s
# (by then our viewer is on its second time round, whose frames it sends
# as first drawn), for cshow and for the chafa command (its default
# threads, the same cells and symbols), in turn, A B A B.
#   platform/picture/bench/gif_playing.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(realpath "${1:-$here/../../../build}")/bin
pairs=3
[ -n "${PACK_BENCH_QUICK:-}" ] && pairs=2
work=$(mktemp -d)
cleanup() {
  local status=$?
  for s in "$work"/tmux*; do
    if [ -S "$s" ]; then tmux -S "$s" kill-server 2>/dev/null || true; fi
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
mkdir -p "$work/gif"
cp "$here/../../../tests/corpus/gif/chi.gif" "$work/gif/"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
n=0
# Prints "player_ms tmux_ms" for one run of the pane command $2 in a tmux
# server of its own at socket $1 (keys $3 sent after 0.5 s).
one() {
  local sock=$1
  shift
  # A tmux server that could not start (a busy machine) is tried once more.
  tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$work/gif" "$1" ||
    { sleep 1; rm -f "$sock"; tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 -c "$work/gif" "$1"; }
  local pane server
  pane=$(tmux -S "$sock" display -p '#{pane_pid}')
  server=$(tmux -S "$sock" display -p '#{pid}')
  sleep 0.5
  [ -n "$2" ] && tmux -S "$sock" send-keys "$2"
  sleep 3.5
  local p0 s0 p1 s1
  p0=$(ticks "$pane"); s0=$(ticks "$server")
  sleep 6
  p1=$(ticks "$pane"); s1=$(ticks "$server")
  tmux -S "$sock" kill-server 2>/dev/null || true
  echo "$(( (p1 - p0) * 1000 / hz )) $(( (s1 - s0) * 1000 / hz ))"
}
ours=() peer=() ours_t=() peer_t=()
for _ in $(seq "$pairs"); do
  n=$((n + 1))
  read -r a b < <(one "$work/tmux$n" "exec env PACK_GRAPHICS=symbols DOS_DRIVE_C=$work $bin/cshow" Enter)
  ours+=("$a"); ours_t+=("$b")
  n=$((n + 1))
  read -r a b < <(one "$work/tmux$n" "exec chafa -f symbols -c full --symbols block+space-wide-inverted --stretch -s 67x25 --duration 20 chi.gif" "")
  peer+=("$a"); peer_t+=("$b")
done
[ "${#ours[@]}" -eq "$pairs" ] && [ "${#peer[@]}" -eq "$pairs" ] || { echo "a run gave no figure" >&2; exit 1; }
med() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
lo() { printf '%s\n' "$@" | sort -n | head -1; }
hi() { printf '%s\n' "$@" | sort -n | tail -1; }
row() {  # what, ours..., --, peer...
  local what=$1; shift
  local a=() b=() into=a
  for v in "$@"; do
    if [ "$v" = -- ]; then into=b; continue; fi
    if [ $into = a ]; then a+=("$v"); else b+=("$v"); fi
  done
  local ma mb
  ma=$(med "${a[@]}"); mb=$(med "${b[@]}")
  echo "| $what | $ma ms [$(lo "${a[@]}")-$(hi "${a[@]}")] | chafa $mb ms [$(lo "${b[@]}")-$(hi "${b[@]}")] | $(awk -v a="$ma" -v b="$mb" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }') | ${goal} |"
}
echo "CPU over 6 s of chi.gif at 10 frames a second (cshow; chafa): player ${ours[*]}; ${peer[*]} ms, tmux ${ours_t[*]}; ${peer_t[*]} ms"
goal="less than chafa's" row "GIF playing at 10 fps for 6 s in a tmux pane: the player's CPU" "${ours[@]}" -- "${peer[@]}"
goal="" row "GIF playing at 10 fps for 6 s in a tmux pane: the tmux server's CPU" "${ours_t[@]}" -- "${peer_t[@]}"
