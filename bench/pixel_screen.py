#!/usr/bin/python3
"""The screen drawn as pixels, on a pseudo-terminal of 80x26 cells of 10x20
pixels (the screen scaled to fit it), with the text screen as the measure
beside it:

1. a keystroke echoed in the application form: the bytes the terminal
   reads for it and the time from the key to its last byte, with the text
   screen, sixel and kitty in turn key by key (A B C A B C) on a name typed
   into the form's first field;
2. "type" of every corpus picture: how many images (frames) the terminal
   gets and its bytes, text, sixel and kitty in turn;
3. "type" at a modem's pace (PACK_BAUD=9600) of the first 1,200 bytes of a
   few corpus pictures, sixel and kitty: the images of the screen the
   terminal gets (a frame is one image or a few) and its bytes, against the
   build named by PACK_BENCH_BEFORE (a build of the tree before, to compare
   with) in turn, picture by picture; without it, against the same type
   at full speed.

Usage: pixel_screen.py BUILD_DIR      PACK_BENCH_BEFORE=OTHER_BUILD_DIR (optional)"""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "..", "tests", "corpus", "ans")
COLS, ROWS, CELL_W, CELL_H = 80, 26, 10, 20
MODES = ("text", "sixel", "kitty")
PACED_PICTURES = ["x84_shl-wntr.asc", "alv_bs-ansilove.ans", "alv_cl!-al05.ans", "x84_us-path.ans"]
PACED_SIZE, PACED_BAUD = 1200, 9600
QUIET = 0.005  # a response has ended when nothing came for this long (the cursor blinks every 114 ms)


def open_pty():
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, COLS * CELL_W, ROWS * CELL_H))
    return master, slave


def clean_env(**extra):
    env = dict(os.environ, PACK_COLOURS="24bit", TERM="xterm-256color", PACK_AUDIO="none", **extra)
    for name in ("TMUX", "PACK_GRAPHICS", "PACK_CONSOLE", "PACK_RECORD", "PACK_BAUD"):
        env.pop(name, None)
    return env


def read_for(fd, seconds):
    """Reads whatever comes for a while (the cursor blinks meanwhile)."""
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        r, _, _ = select.select([fd], [], [], max(0, end - time.perf_counter()))
        if r:
            try:
                if not os.read(fd, 1 << 16):
                    return
            except OSError:
                return


def drain(fd, quiet):
    """Reads until nothing comes for `quiet` seconds; (bytes, time of the last byte)."""
    got = bytearray()
    last = time.perf_counter()
    while True:
        r, _, _ = select.select([fd], [], [], quiet)
        if not r:
            return bytes(got), last
        try:
            data = os.read(fd, 1 << 16)
        except OSError:
            return bytes(got), last
        if not data:
            return bytes(got), last
        got += data
        last = time.perf_counter()


class Form:
    """The application form in a pseudo-terminal, in one screen mode."""

    def __init__(self, build, tree, work, mode):
        drive = os.path.join(work, mode)
        shutil.copytree(tree, os.path.join(drive, "DRAVPACK"))
        env = clean_env(DOS_DRIVE_C=drive, COMSPEC=os.path.join(build, "bin", "doscmd"), PACK_SCREEN=mode)
        self.master, slave = open_pty()
        self.proc = subprocess.Popen([os.path.join(build, "bin", "drav")], stdin=slave, stdout=slave, stderr=slave,
                                     env=env, cwd=os.path.join(drive, "DRAVPACK", "dravapp"), close_fds=True)
        os.close(slave)
        read_for(self.master, 1.5)  # the form's first page

    def key(self, k):
        t0 = time.perf_counter()
        os.write(self.master, k)
        data, last = drain(self.master, QUIET)
        return len(data), (last - t0) * 1000

    def close(self):
        self.proc.kill()
        self.proc.wait()
        os.close(self.master)


def images(data, mode):
    """Images of the screen in a terminal's bytes (kitty's cursor, image 1, not counted)."""
    if mode == "sixel":
        return data.count(b"\x1bP0;1;0q")
    if mode == "kitty":
        return len([m for m in re.finditer(rb"\x1b_Ga=T,[^;]*?i=(\d+)", data) if m.group(1) != b"1"])
    return 0


def type_in_pty(doscmd, drive, mode, baud=None):
    """doscmd /C "type pic.ans" on a pseudo-terminal: (images, bytes, seconds)."""
    env = clean_env(DOS_DRIVE_C=drive, PACK_SCREEN=mode)
    if baud:
        env["PACK_BAUD"] = str(baud)
    master, slave = open_pty()
    t0 = time.perf_counter()
    p = subprocess.Popen([doscmd, "/C", "type pic.ans"], stdin=slave, stdout=slave, stderr=slave, env=env,
                         close_fds=True)
    os.close(slave)
    data, _ = drain(master, 2.0)
    p.wait()
    took = time.perf_counter() - t0
    os.close(master)
    return images(data, mode), len(data), took


def paced_type(build, work):
    """Section 3: the paced type, this build against the one before (or
    against itself at full speed), in turn."""
    before = os.environ.get("PACK_BENCH_BEFORE")
    doscmd = os.path.join(build, "bin", "doscmd")
    if before:
        peer_doscmd = os.path.join(os.path.abspath(before), "bin", "doscmd")
        peer_name, peer_baud = "the build before", PACED_BAUD
    else:
        peer_doscmd, peer_name, peer_baud = doscmd, "the same type at full speed", None
    drive = os.path.join(work, "paced")
    os.makedirs(drive)
    pictures = PACED_PICTURES[:2] if benchlib.quick() else PACED_PICTURES
    pairs = 1 if benchlib.quick() else 2
    ours = {m: {"images": [], "bytes": []} for m in ("sixel", "kitty")}
    peer = {m: {"images": [], "bytes": []} for m in ("sixel", "kitty")}
    line_time = PACED_SIZE * 10 / PACED_BAUD
    print(f"type of {PACED_SIZE} B at PACK_BAUD={PACED_BAUD} ({line_time:.2f} s on the line), "
          f"this build and {peer_name} in turn")
    for _ in range(pairs):
        for pic in pictures:
            with open(os.path.join(drive, "pic.ans"), "wb") as f:
                f.write(benchlib.picture(pic)[:PACED_SIZE])
            for m in ("sixel", "kitty"):
                a, b = benchlib.interleave(1, lambda: type_in_pty(doscmd, drive, m, PACED_BAUD),
                                           lambda: type_in_pty(peer_doscmd, drive, m, peer_baud))
                for side, got in ((ours, a[0]), (peer, b[0])):
                    side[m]["images"].append(got[0])
                    side[m]["bytes"].append(got[1])
                print(f"  {pic:20s} {m}: {a[0][0]} images, {a[0][1]} B in {a[0][2]:.2f} s; "
                      f"{peer_name}: {b[0][0]} images, {b[0][1]} B")
    # A frame a display interval (1/30 s) over the line's time, and the first.
    frames_goal = int(line_time * 30) + 1
    for m in ("sixel", "kitty"):
        what = f"type of {PACED_SIZE:,} B at PACK_BAUD={PACED_BAUD}, {m} screen (peer: {peer_name})"
        benchlib.row(f"{what}: images of the screen", benchlib.span(ours[m]["images"], digits=0),
                     benchlib.span(peer[m]["images"], digits=0),
                     f"{benchlib.ratio_of(ours[m]['images'], peer[m]['images']):.2f}x",
                     f"<= {frames_goal} frames (30 a second), an image or two each")
        benchlib.row(f"{what}: bytes", benchlib.span(ours[m]["bytes"], " B", digits=0),
                     benchlib.span(peer[m]["bytes"], " B", digits=0),
                     f"{benchlib.ratio_of(ours[m]['bytes'], peer[m]['bytes']):.2f}x", "<= 20,000 B")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    tree = os.path.join(build, "pack", "tree")
    name = b"Jonathan" if benchlib.quick() else b"Jonathan Q. Public of Bitburg"
    with tempfile.TemporaryDirectory() as work:
        forms = {m: Form(build, tree, work, m) for m in MODES}
        sizes = {m: [] for m in MODES}
        times = {m: [] for m in MODES}
        try:
            for ch in name:
                for m in MODES:  # in turn, key by key
                    n, ms = forms[m].key(bytes([ch]))
                    sizes[m].append(n)
                    times[m].append(ms)
        finally:
            for f in forms.values():
                f.close()
        for m in ("sixel", "kitty"):
            benchlib.row(f"form keystroke echo, {m} screen (peer: text screen): bytes",
                         benchlib.span(sizes[m], " B", digits=0), benchlib.span(sizes["text"], " B", digits=0),
                         f"{benchlib.ratio_of(sizes[m], sizes['text']):.0f}x", "<= 16384 B")
            benchlib.row(f"form keystroke echo, {m} screen (peer: text screen): key to last byte",
                         benchlib.span(times[m], " ms", digits=2), benchlib.span(times["text"], " ms", digits=2),
                         f"{benchlib.ratio_of(times[m], times['text']):.1f}x", "<= 5 ms")

        drive = os.path.join(work, "type")
        os.makedirs(drive)
        pairs = 1 if benchlib.quick() else 3
        results = {m: {"images": [], "bytes": []} for m in MODES}
        for _ in range(pairs):
            for pic in sorted(os.listdir(ART)):
                shutil.copy(os.path.join(ART, pic), os.path.join(drive, "pic.ans"))
                for m in MODES:  # in turn
                    n_images, n_bytes, _ = type_in_pty(os.path.join(build, "bin", "doscmd"), drive, m)
                    results[m]["images"].append(n_images)
                    results[m]["bytes"].append(n_bytes)
        for m in ("sixel", "kitty"):
            r = results[m]
            benchlib.row(f"type of a corpus picture, {m} screen: images of the screen sent",
                         f"max {max(r['images'])}", "", "", "<= 1 frame")
            benchlib.row(f"type of a corpus picture, {m} screen (peer: text screen): bytes",
                         benchlib.span(r["bytes"], " B", digits=0),
                         benchlib.span(results["text"]["bytes"], " B", digits=0),
                         f"{benchlib.ratio_of(r['bytes'], results['text']['bytes']):.1f}x", "")

        paced_type(build, work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
