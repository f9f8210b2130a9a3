#!/usr/bin/python3
"""Cost of a GIF animation's frame drawn as our viewers draw it
(picture_render: giflib, then libchafa with our threads) against the
chafa command with its default threads, same cells and symbols, in turn
(A B A B): the whole animation and its first frame alone, so that a frame
costs (all - first) / (frames - 1), in wall time and in CPU time (user +
system of the process and its threads). The cells both draw for the first
frame of every corpus GIF are compared (colours and symbols, without the
cursor moves).

Then the first frame of a large animation (the corpus animation's frames
at four times their size, written by PIL), ours against chafa's in turn,
and, with PACK_BENCH_BEFORE (a build of the tree before), that build's in
the same turns.

Usage: gif_frames.py BUILD_DIR      PACK_BENCH_BEFORE=OTHER_BUILD_DIR (optional)"""
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "bench", "lib"))
import benchlib  # noqa: E402

CORPUS = os.path.join(HERE, "..", "..", "..", "tests", "corpus", "gif")
# --stretch: exactly the cells asked for, as our layout gives them.
CHAFA = ["chafa", "-f", "symbols", "-c", "full", "--symbols", "block+space-wide-inverted", "--stretch"]
CELLS = {"chi.gif": "67x25", "hopper.gif": "50x25", "test.colors.gif": "67x25", "text_mono.gif": "80x12"}


def run(cmd):
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, ru = os.wait4(p.pid, 0)
    if status != 0:
        raise SystemExit(f"{cmd[0]} ended with status {status}")
    return time.perf_counter() - t, ru.ru_utime + ru.ru_stime


def cells(data):
    """The drawn cells: SGR colours and glyphs, without cursor moves, resets and line ends."""
    data = re.sub(rb"\x1b\[[0-9;]*H", b"", data)
    return data.replace(b"\x1b[0m", b"").replace(b"\n", b"").replace(b"\r", b"")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "..", "build"))
    render = os.path.join(build, "bin", "picture_render")
    pairs = 5 if benchlib.quick() else 9
    from PIL import Image
    same_all = True
    for name, size in CELLS.items():
        path = os.path.join(CORPUS, name)
        mine = subprocess.run([render, path, "symbols"], capture_output=True).stdout
        theirs = subprocess.run(CHAFA + ["-s", size, "--animate", "off", path], capture_output=True).stdout
        same = cells(mine) == cells(theirs)
        same_all = same_all and same
        print(f"{name}: first frame, the same cells as chafa's: {'yes' if same else 'NO'}")
    benchlib.row("GIF pictures of the corpus, first frame: cells against chafa's", "same" if same_all else "DIFFERENT",
                 "chafa", "", "same")
    for name, size in (("chi.gif", CELLS["chi.gif"]),):
        path = os.path.join(CORPUS, name)
        frames = Image.open(path).n_frames
        ours_all, ours_one = [render, path, "symbols", "ALL"], [render, path, "symbols"]
        peer_all = CHAFA + ["-s", size, "--duration", "0", "--speed", "1000", path]
        peer_one = CHAFA + ["-s", size, "--animate", "off", path]
        a_all, b_all = benchlib.interleave(pairs, lambda: run(ours_all), lambda: run(peer_all))
        a_one, b_one = benchlib.interleave(pairs, lambda: run(ours_one), lambda: run(peer_one))

        def per_frame(all_runs, one_runs, k):
            m_all = statistics.median(r[k] for r in all_runs)
            m_one = statistics.median(r[k] for r in one_runs)
            return (m_all - m_one) / (frames - 1)

        for k, what in ((0, "wall"), (1, "CPU")):
            ours, peer = per_frame(a_all, a_one, k), per_frame(b_all, b_one, k)
            lo_hi = lambda runs: benchlib.span([r[k] for r in runs], " ms", 1000)  # noqa: E731
            print(f"{name}, {frames} frames, {what}: ours all {lo_hi(a_all)}, first {lo_hi(a_one)}; "
                  f"chafa all {lo_hi(b_all)}, first {lo_hi(b_one)}")
            benchlib.row(f"animated GIF frame ({name}, {size} cells), {what} time",
                         f"{ours * 1000:.2f} ms", f"chafa (default threads) {peer * 1000:.2f} ms",
                         f"{ours / peer:.2f}x", "<= 1.0x" if k == 0 else "no more than chafa's")


def large_first_frame(render, pairs):
    """The first frame of a large animation: ours, chafa's (and the build
    before's) in turn."""
    import tempfile
    from PIL import Image, ImageSequence
    src = Image.open(os.path.join(CORPUS, "chi.gif"))
    frames = []
    for f in ImageSequence.Iterator(src):
        big = f.convert("RGB").resize((f.width * 4, f.height * 4), Image.NEAREST).quantize(256)
        big.info = {}
        frames.append(big)
    before = os.environ.get("PACK_BENCH_BEFORE")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "large.gif")
        frames[0].save(path, save_all=True, append_images=frames[1:], duration=80, loop=0)
        size = "80x25"
        runs = {"ours": [render, path, "symbols"], "chafa": CHAFA + ["-s", size, "--animate", "off", path]}
        if before:
            runs["before"] = [os.path.join(os.path.abspath(before), "bin", "picture_render"), path, "symbols"]
        times = {k: [] for k in runs}
        for _ in range(pairs):
            for k, cmd in runs.items():  # in turn
                times[k].append(run(cmd)[0])
        w, h = frames[0].size
        what = f"first frame of a large animated GIF ({w}x{h}, {len(frames)} frames, {os.path.getsize(path) // 1024} KB)"
        print(what + ": " + ", ".join(f"{k} {benchlib.span(v, ' ms', 1000)}" for k, v in times.items()))
        benchlib.row(f"{what}, wall time", benchlib.span(times["ours"], " ms", 1000),
                     "chafa " + benchlib.span(times["chafa"], " ms", 1000),
                     f"{benchlib.ratio_of(times['ours'], times['chafa']):.2f}x", "<= 1.0x")
        if before:
            benchlib.row(f"{what}, wall time (peer: the build before)", benchlib.span(times["ours"], " ms", 1000),
                         benchlib.span(times["before"], " ms", 1000),
                         f"{benchlib.ratio_of(times['ours'], times['before']):.2f}x", "")


if __name__ == "__main__":
    main()
    large_first_frame(os.path.join(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "..", "build")), "bin", "picture_render"),
                      7 if benchlib.quick() else 15)
