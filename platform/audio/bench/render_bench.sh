#!/usr/bin/env bash
# Benchmarks of the players, as whole programs:
#  1. CPU time (user + system) to play each corpus module through
#     "dmp -l" to PACK_AUDIO=wav:, against "openmpt123 --render" of the same
#     module in the same format (48 kHz, stereo, 16 bits, no dither);
#     the median of RUNS runs each, and the ratio (target: 1.05 at most).
#  2. Peak memory (maximum resident set) of dmp (rendering to a WAV, and
#     playing in real time on the silent sink) and of intromod while its
#     child runs.
# Usage: render_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../build-audio}
runs=${2:-5}
bin=$(cd "$build/bin" && pwd)
corpus=$(cd "$here/../../../../shared/corpus/mod" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "user sys maxrss_kb" of one command
measure() { /usr/bin/time -f "%U %S %M" -o "$work/time" "$@" </dev/null >/dev/null 2>&1 || true; cat "$work/time"; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

printf '%-22s %10s %10s %7s %10s\n' module openmpt123 dmp ratio dmp_rss_kb
for path in "$corpus"/*; do
  name=$(basename "$path")
  base=${name%.*}
  cp "$path" "$work/$name"
  : > "$work/peer"; : > "$work/ours"; : > "$work/rss"
  for _ in $(seq "$runs"); do
    measure openmpt123 --render --no-float --dither 0 -q --force "$work/$name" \
      | awk '{print $1 + $2}' >> "$work/peer"
    (cd "$work" && PACK_AUDIO="wav:$work/dmp.wav" measure "$bin/dmp" -l "$base") > "$work/one"
    awk '{print $1 + $2}' "$work/one" >> "$work/ours"
    awk '{print $3}' "$work/one" >> "$work/rss"
  done
  peer=$(median < "$work/peer")
  ours=$(median < "$work/ours")
  rss=$(median < "$work/rss")
  ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')
  printf '%-22s %9.2fs %9.2fs %7s %10s\n' "$name" "$peer" "$ours" "$ratio" "$rss"
done

# Peak memory while playing in real time: dmp for three seconds, intromod
# with a child that sleeps three seconds.
cp "$corpus/inside_out.s3m" "$work/song.s3m"
printf '#!/bin/sh\nsleep 3\n' > "$work/wait.exe"
chmod +x "$work/wait.exe"
dmp_rss=$( (cd "$work" && (sleep 3; printf '\033') | PACK_AUDIO=none /usr/bin/time -f "%M" "$bin/dmp" -l song 2>&1 >/dev/null | tail -1) )
intromod_rss=$( (cd "$work" && PACK_AUDIO=none /usr/bin/time -f "%M" "$bin/intromod" wait.exe song -q 2>&1 </dev/null >/dev/null | tail -1) )
echo "peak memory, playing in real time (PACK_AUDIO=none): dmp ${dmp_rss} kB, intromod ${intromod_rss} kB"
