#!/usr/bin/env bash
# Benchmarks of the picture output, with figures for the report:
#  1. time per frame from decoded RGBA to terminal bytes (picture_bench),
#  2. the chafa command on the same GIFs with the same cells and symbols
#     (one thread, like ours), as whole commands and per animation frame,
#     beside our picture_render doing the same work,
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
"$bin/picture_bench" --benchmark_filter='Render|Decode' 2>/dev/null | grep -E '^(Render|Decode)'

echo
echo "== 2. whole commands, median of 15 runs (ms)"
/usr/bin/python3 - "$bin" "$corpus" <<'PY'
import subprocess, sys, time, statistics
bin_dir, corpus = sys.argv[1], sys.argv[2]
def median_ms(cmd, n=15):
    times = []
    for _ in range(n):
        t = time.perf_counter()
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - t) * 1000)
    return statistics.median(times)
cells = {"chi.gif": "67x25", "hopper.gif": "50x25", "test.colors.gif": "67x25", "text_mono.gif": "80x12"}
chafa = ["chafa", "-f", "symbols", "-c", "full", "--symbols", "block+space-wide-inverted", "--threads", "1"]
print(f"{'picture':18} {'ours':>8} {'chafa 1t':>9} {'chafa dflt':>11}")
for name, size in cells.items():
    path = f"{corpus}/gif/{name}"
    ours = median_ms([f"{bin_dir}/picture_render", path])
    theirs = median_ms(chafa + ["-s", size, "--animate", "off", path])
    default = median_ms(["chafa", "-s", "80x25", "--animate", "off", path])
    print(f"{name:18} {ours:8.1f} {theirs:9.1f} {default:11.1f}")
path = f"{corpus}/gif/chi.gif"
ours_all = median_ms([f"{bin_dir}/picture_render", path, "symbols", "ALL"], 7)
ours_one = median_ms([f"{bin_dir}/picture_render", path], 7)
theirs_all = median_ms(chafa + ["-s", "67x25", "--duration", "0", "--speed", "1000", path], 7)
theirs_one = median_ms(chafa + ["-s", "67x25", "--animate", "off", path], 7)
print(f"chi.gif, all 31 frames: ours {ours_all:.1f} ms, chafa {theirs_all:.1f} ms")
print(f"  per frame after the first: ours {(ours_all - ours_one) / 30:.2f} ms, "
      f"chafa {(theirs_all - theirs_one) / 30:.2f} ms")
PY

echo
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
echo "cshow: $(grep -E 'Maximum resident' "$work/cshow.time" | sed 's/.*: //') KB peak RSS"
cp "$corpus/fli/a.fli" "$work/tro/dravtro.dvk"
cp "$corpus/mod/lind.mod" "$work/tro/dravtro.mus"
echo "device=sb" > "$work/tro/vpreg.cfg"
(cd "$work/tro" && PACK_AUDIO=wav:$work/tro/out.wav PACK_GRAPHICS=symbols DOS_DRIVE_C=$work \
  /usr/bin/time -v -o "$work/vpreg.time" "$bin/vpreg" dravtro.mus /fli=dravtro.dvk </dev/null >/dev/null 2>&1) || true
echo "vpreg: $(grep -E 'Maximum resident' "$work/vpreg.time" | sed 's/.*: //') KB peak RSS," \
     "$(grep -E 'Elapsed' "$work/vpreg.time" | sed 's/.*: //') for 384 frames of 5/70 s (27.43 s)"
echo "for scale: /bin/true $( /usr/bin/time -f %M /bin/true 2>&1 ) KB," \
     "chafa on chi.gif $( /usr/bin/time -f %M chafa -s 80x25 --animate off "$corpus/gif/chi.gif" 2>&1 >/dev/null | tail -1 ) KB"
