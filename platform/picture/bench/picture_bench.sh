#!/usr/bin/env bash
# Benchmarks of the picture output, with figures for the report:
#  1. time per frame from decoded RGBA to terminal bytes (picture_bench),
#  2. (gif_frames.py, beside this: a frame against the chafa command)
#  3. peak memory of cshow (list, a still, an animation, the slideshow, in a
#     tmux pane) and of vpreg (the corpus animation played to its end).
# Usage: picture_bench.sh [BUILD_DIR]   (default: the README's build/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build}
bin=$(cd "$build/bin" && pwd)
corpus=$(cd "$here/../../../tests/corpus" && pwd)
work=$(mktemp -d)
trap 'tmux -S "$work/tmux" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

echo "== 1. RGBA frame to terminal bytes, in process"
# The shorter form gives each case a tenth of a second, not half of one.
min_time=()
[ -n "${PACK_BENCH_QUICK:-}" ] && min_time=(--benchmark_min_time=0.1)
"$bin/picture_bench" --benchmark_filter='Render|Decode' "${min_time[@]}" 2>/dev/null | grep -E '^(Render|Decode)'

echo
# 2. whole commands beside the chafa command: gif_frames.py, in turn.

echo "== 3. peak memory"
mkdir -p "$work/gif" "$work/tro"
cp "$corpus"/gif/*.gif "$work/gif/"
tmux -S "$work/tmux" -f /dev/null new-session -d -x 80 -y 25 -c "$work/gif" \
  "PACK_GRAPHICS=symbols DOS_DRIVE_C=$work /usr/bin/time -v -o $work/cshow.time $bin/cshow; sleep 60"
sleep 0.5
keys() { tmux -S "$work/tmux" send-keys "$@"; sleep "${PAUSE:-0.6}"; }
keys Enter; PAUSE=3.5 keys Space          # chi.gif, the animation, once round
keys Down Enter; keys Space               # hopper
keys Down Enter; keys Space               # test.colors (807x606)
keys Down Enter; keys Space               # text_mono
PAUSE=22 keys S; keys Escape              # the slideshow through
sleep 1
cshow_kb=$(grep -E 'Maximum resident' "$work/cshow.time" | sed 's/.*: //')
echo "cshow: $cshow_kb KB peak RSS"
echo "| peak memory, cshow (list, pictures, slideshow) | $cshow_kb KB | | | |"
cp "$corpus/fli/a.fli" "$work/tro/dravtro.dvk"
cp "$corpus/mod/lind.mod" "$work/tro/dravtro.mus"
echo "device=sb" > "$work/tro/vpreg.cfg"
(cd "$work/tro" && PACK_AUDIO=wav:$work/tro/out.wav PACK_GRAPHICS=symbols DOS_DRIVE_C=$work \
  /usr/bin/time -v -o "$work/vpreg.time" "$bin/vpreg" dravtro.mus /fli=dravtro.dvk </dev/null >/dev/null 2>&1) || true
vpreg_kb=$(grep -E 'Maximum resident' "$work/vpreg.time" | sed 's/.*: //')
echo "| peak memory, vpreg (the corpus intro to its end) | $vpreg_kb KB | | | |"
echo "vpreg: $vpreg_kb KB peak RSS," \
     "$(grep -E 'Elapsed' "$work/vpreg.time" | sed 's/.*: //') for 384 frames of 5/70 s (27.43 s)"
echo "for scale: /bin/true $( /usr/bin/time -f %M /bin/true 2>&1 ) KB," \
     "chafa on chi.gif $( /usr/bin/time -f %M chafa -s 80x25 --animate off "$corpus/gif/chi.gif" 2>&1 >/dev/null | tail -1 ) KB"
