#!/usr/bin/python3
"""The start-up questions against a real terminal: Debian's xterm as a
VT340 under Xvfb. termcheck, run as its program, must find what that xterm
is: XTVERSION, sixel in its device attributes, its palette, a cell size
from the window's pixels, and ambiguous characters one cell wide, or two
with -cjk_width; and pick sixel for the screen and for pictures.

Usage: xterm_detect.py TERMCHECK"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    termcheck = sys.argv[1]
    if not shutil.which("Xvfb") or not shutil.which("xterm"):
        print("Xvfb or xterm is missing")
        return 77
    read_fd, write_fd = os.pipe()
    # -noreset: the server would reset as each xterm leaves, and the next
    # one, coming during the reset, could not open the display.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                             "-noreset"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    # The server writes its number, then a newline, and ends when the
    # newline finds no reader: read up to the newline before closing.
    answer = b""
    while not answer.endswith(b"\n"):
        more = os.read(read_fd, 64)
        if not more:
            break
        answer += more
    os.close(read_fd)
    display = answer.decode().strip()
    if not display:
        xvfb.wait()
        print(f"Xvfb ended with {xvfb.returncode} before it named its display")
        return 1
    failures = []
    try:
        env = dict(os.environ, DISPLAY=":" + display)
        for name in ("TMUX", "COLORTERM", "PACK_COLOURS", "PACK_SCREEN", "PACK_GRAPHICS", "PACK_CONSOLE"):
            env.pop(name, None)
        # 80x25 (the card is text, in 80x25 cells) in a font of 12 points has
        # pixels enough for the pixel screen; xterm's "fixed" font in 80x26
        # has the cells for text, not the pixels.
        cases = (
            (["-geometry", "80x25", "-fa", "Mono", "-fs", "12"],
             ["Terminal  XTerm(", "asked, answered in", "Colours   palette:", "Graphics  sixel yes, kitty no, cell ",
              "(window pixels)", "take 1 cell", "Screen    sixel:", "Pictures  sixel;"]),
            (["-geometry", "80x26"], ["Screen    text: the window has fewer than 640x400 pixels"]),
            (["-geometry", "80x26", "-cjk_width"], ["take 2 cells", "Advice    Box lines and shades are drawn two cells wide"]),
        )
        with tempfile.TemporaryDirectory() as tmp:
            for flags, expect in cases:
                out = os.path.join(tmp, "findings.txt")
                if os.path.exists(out):
                    os.remove(out)
                run = subprocess.run(["xterm", "-ti", "vt340", *flags, "-e", termcheck, "--findings",
                                      out], env=env, timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                if not os.path.exists(out):
                    failures.append(f"xterm {' '.join(flags)} on :{display} ended with {run.returncode}, writing nothing: "
                                    + run.stderr.decode(errors="replace"))
                    continue
                text = open(out).read()
                for e in expect:
                    if e not in text:
                        failures.append(f"xterm {' '.join(flags)}: '{e}' not found in:\n{text}")
    finally:
        xvfb.terminate()
        xvfb.wait()
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
