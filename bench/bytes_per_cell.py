#!/usr/bin/python3
"""Bytes per cell: what a terminal reads of "type" of the mixed corpus
(every ANSI picture of tests/corpus/ans, each cut at its end-of-file mark,
one after another to about 6 MB) in each way of sending the 16 colours
(PACK_COLOURS=24bit, palette, 16), against iconv -f CP437 -t UTF-8 of the
same file, run in turn (A B A B). With the palette, the bytes that set the
terminal's 16 entries and put them back are counted too. The bytes are the
same on every run, so they are given once; the time as median [min-max].

Usage: bytes_per_cell.py BUILD_DIR"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
GOALS = {"24bit": 1.3, "palette": 1.05, "16": None}


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    doscmd = os.path.join(build, "bin", "doscmd")
    pairs = 3 if benchlib.quick() else 5
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "mixed.ans")
        with open(big, "wb") as f:
            f.write(benchlib.mixed_art())
        mb = os.path.getsize(big) / 1e6
        base = dict(os.environ, DOS_DRIVE_C=tmp)
        for name in ("PACK_CONSOLE", "TMUX", "PACK_SCREEN", "PACK_BAUD"):
            base.pop(name, None)
        for mode, goal in GOALS.items():
            env = dict(base, PACK_COLOURS=mode)
            ours, peer = benchlib.interleave(
                pairs, lambda: benchlib.pty_run([doscmd, "/C", "type mixed.ans"], env=env, cwd=tmp)[:2],
                lambda: benchlib.pty_run(["iconv", "-f", "CP437", "-t", "UTF-8", big], env=env, cwd=tmp)[:2])
            ours_bytes, peer_bytes = {b for _, b in ours}, {b for _, b in peer}
            if len(ours_bytes) != 1 or len(peer_bytes) != 1:
                print(f"{mode}: the bytes differ between runs: {sorted(ours_bytes)} / {sorted(peer_bytes)}")
                failed = True
            ob, pb = max(ours_bytes), max(peer_bytes)
            cells = ob / pb
            print(f"PACK_COLOURS={mode}: {mb:.1f} MB of art: type {ob} bytes, iconv {pb} bytes: {cells:.3f}x")
            benchlib.row(f"type of {mb:.1f} MB of mixed art to a pty, PACK_COLOURS={mode}, bytes", f"{ob / 1e6:.2f} MB",
                         f"iconv {pb / 1e6:.2f} MB", f"{cells:.3f}x", f"<= {goal}x" if goal else "")
            benchlib.row(f"type of {mb:.1f} MB of mixed art to a pty, PACK_COLOURS={mode}, time",
                         benchlib.span([t for t, _ in ours], " ms", 1000),
                         "iconv " + benchlib.span([t for t, _ in peer], " ms", 1000),
                         f"{benchlib.ratio_of([t for t, _ in ours], [t for t, _ in peer]):.2f}x", "")
            if goal and cells > goal:
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
