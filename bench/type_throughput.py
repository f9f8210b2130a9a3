#!/usr/bin/python3
""""type" to a pseudo-terminal of 80x25 against iconv -f CP437 -t UTF-8 of
the same file, in turn (A B A B): what a terminal reads (bytes) and how
long it takes. Picture by picture (every ANSI picture of the corpus, each
cut at its end-of-file mark and shown by a "doscmd /C type" of its own, as
from the shell: with the terminal's set-up, the picture, and the last
screen written again on the normal screen), with the palette and in 24-bit
colour; all pictures joined (one after another to about 6 MB, one "type"),
in 24-bit colour, with the palette and in the 16 colours; and the fixed
cost of a short "type" (a picture of about 3 KB): the set-up and the last
screen written again on the normal screen at the end (9,727 bytes at
7f1ecfd), and all the bytes beyond iconv's.

Usage: type_throughput.py BUILD_DIR"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SHORT = "a2u_xmascard.ans"  # 2,869 bytes
SIZE = (80, 25)
MODES = {"24-bit colour": {"COLORTERM": "truecolor", "PACK_COLOURS": "24bit"},
         "palette": {"COLORTERM": "truecolor", "PACK_COLOURS": "palette"},
         "16 colours": {"PACK_COLOURS": "16"}}


def picture_by_picture(doscmd, tmp, base):
    """Each picture's own "type" against iconv: bytes only (they do not vary
    from run to run)."""
    names = sorted(os.listdir(benchlib.ANSI_ART))
    path = os.path.join(tmp, "one.ans")
    for label, goal in (("palette", "<= 1.1x"), ("24-bit colour", "<= 1.5x")):
        env = dict(base, **MODES[label])
        ours = peer = 0
        ratios = []
        for name in names:
            with open(path, "wb") as f:
                f.write(benchlib.picture(name))
            o = benchlib.pty_run([doscmd, "/C", "type one.ans"], env=env, cwd=tmp, size=SIZE)[1]
            p = benchlib.pty_run(["iconv", "-f", "CP437", "-t", "UTF-8", path], env=env, cwd=tmp, size=SIZE)[1]
            print(f"{label}: {name}: type {o} bytes, iconv {p} bytes, {o / p:.2f}x")
            ours += o
            peer += p
            ratios.append(o / p)
        benchlib.row(f"type of each of {len(names)} pictures on its own, {label}, bytes (median ratio "
                     f"{statistics.median(ratios):.2f}x)", f"{ours / 1000:.1f} KB", f"iconv {peer / 1000:.1f} KB",
                     f"{ours / peer:.2f}x", goal)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    doscmd = os.path.join(build, "bin", "doscmd")
    pairs = 5 if benchlib.quick() else 9
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "mixed.ans")
        with open(big, "wb") as f:
            f.write(benchlib.mixed_art())
        short = os.path.join(tmp, "short.ans")
        with open(short, "wb") as f:
            f.write(benchlib.picture(SHORT))
        mb = os.path.getsize(big) / 1e6
        base = dict(os.environ, DOS_DRIVE_C=tmp)
        base.pop("PACK_CONSOLE", None)
        picture_by_picture(doscmd, tmp, base)
        for label, goal in (("24-bit colour", "bytes <= 1.3x, time <= 1.0x"), ("palette", "bytes <= 0.95x"),
                            ("16 colours", "")):
            env = dict(base, **MODES[label])
            ours, peer = benchlib.interleave(
                pairs, lambda: benchlib.pty_run([doscmd, "/C", "type mixed.ans"], env=env, cwd=tmp, size=SIZE)[:2],
                lambda: benchlib.pty_run(["iconv", "-f", "CP437", "-t", "UTF-8", big], env=env, cwd=tmp,
                                         size=SIZE)[:2])
            ot, pt = [t for t, _ in ours], [t for t, _ in peer]
            ob, pb = ours[0][1], peer[0][1]
            print(f"{label}: {mb:.1f} MB of art: type {ob} bytes, {mb / benchlib.figures(ot)[0]:.1f} MB/s; "
                  f"iconv {pb} bytes, {mb / benchlib.figures(pt)[0]:.1f} MB/s")
            benchlib.row(f"type of {mb:.1f} MB of mixed art to a pty, {label}, bytes", f"{ob / 1e6:.2f} MB",
                         f"iconv {pb / 1e6:.2f} MB", f"{ob / pb:.2f}x", goal.split(",")[0])
            benchlib.row(f"type of {mb:.1f} MB of mixed art to a pty, {label}, time", benchlib.span(ot, " ms", 1000),
                         "iconv " + benchlib.span(pt, " ms", 1000), f"{benchlib.ratio_of(ot, pt):.2f}x",
                         goal.split(", ")[1] if ", " in goal else "")
        env = dict(base, COLORTERM="truecolor", PACK_COLOURS="24bit")
        _, ob, out = benchlib.pty_run([doscmd, "/C", "type short.ans"], env=env, cwd=tmp, size=SIZE)
        _, pb, _ = benchlib.pty_run(["iconv", "-f", "CP437", "-t", "UTF-8", short], env=env, cwd=tmp, size=SIZE)
        # The fixed part: the set-up (up to its clear), and the undo with
        # the last screen written again on the normal screen.
        setup = out.index(b"\x1b[2J") + 4
        undo = out.rindex(b"\x1b[0m\x1b[r", 0, out.rindex(b"\x1b[?1049l"))
        fixed = setup + len(out) - undo
        print(f"short type ({SHORT}, {os.path.getsize(short)} bytes): {ob} bytes, iconv {pb}: "
              f"set-up {setup}, the picture {undo - setup}, undo and last screen {len(out) - undo}; "
              f"{ob - pb} bytes beyond iconv's")
        benchlib.row(f"type of a {os.path.getsize(short) / 1000:.1f} KB picture, 24-bit colour: set-up and last screen",
                     f"{fixed} B", "", "", "fixed cost halved: <= 4,860 B (was 9,727)")
        benchlib.row(f"type of a {os.path.getsize(short) / 1000:.1f} KB picture, 24-bit colour, bytes",
                     f"{ob} B ({ob - pb} B beyond iconv's)", f"iconv {pb} B", f"{ob / pb:.2f}x",
                     "(beyond iconv's was 13,423 B)")

if __name__ == "__main__":
    main()
