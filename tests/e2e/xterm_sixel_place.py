#!/usr/bin/python3
"""A sixel picture where the console sits, seen in a real terminal: the
intro player shows a red FLI frame in `xterm -ti vt340` of 120x40 under
Xvfb, and the screenshot of the text screen must show the console's black
80x25 area centred (or in the corner with PACK_ALIGN=topleft), the
terminal's own background around it, and the picture inside it where the
console placed it. On the pixel screen, which is scaled to the window, the
picture lies within the screen's black.

Usage: xterm_sixel_place.py VPREG   (exit 77: no Xvfb, xterm or ImageMagick here)"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixel_screen_compare as peer  # noqa: E402  (where the pixel screen goes in a window)

SKIP = 77


def red_fli(path, width=320, height=200, delay_ms=6000):
    """One FLC frame: palette entry 1 red, every pixel entry 1, shown 6 s
    from the moment the player starts."""
    palette = struct.pack("<HBB", 1, 0, 0) + bytes([0, 0, 0, 255, 0, 0] + [0, 0, 0] * 254)
    chunks = [(4, palette), (16, bytes([1]) * (width * height))]
    body = b"".join(struct.pack("<IH", 6 + len(p), t) + p for t, p in chunks)
    frame = struct.pack("<IHHH", 16 + len(body), 0xF1FA, len(chunks), 0) + b"\0" * 6 + body
    header = struct.pack("<IHHHHHHI", 128 + len(frame), 0xAF12, 1, width, height, 8, 0, delay_ms)
    header += b"\0" * (128 - len(header))
    with open(path, "wb") as f:
        f.write(header + frame)


def bbox(image, test):
    px = image.load()
    w, h = image.size
    xs, ys = [], []
    for y in range(h):
        for x in range(w):
            if test(px[x, y]):
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def is_red(p):
    return p[0] > 200 and p[1] < 60 and p[2] < 60


def is_black(p):
    return p[0] < 8 and p[1] < 8 and p[2] < 8


def screenshot(display, out):
    subprocess.run(["import", "-display", display, "-window", "root", out], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Image.open(out).convert("RGB")


def one(display, vpreg, work, align, screen="text"):
    """The screenshot's black and red boxes, once the picture shows."""
    script = os.path.join(work, "run.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\ncd '%s'\nexport PACK_AUDIO=none PACK_GRAPHICS=sixel COLORTERM=truecolor "
                "DOS_DRIVE_C='%s' PACK_ALIGN=%s PACK_SCREEN=%s\nexec '%s' x.mus /fli=red.flc\n"
                % (work, work, align, screen, vpreg))
    os.chmod(script, 0o755)
    term = subprocess.Popen(["xterm", "-display", display, "-ti", "vt340", "-b", "0", "-geometry", "120x40+0+0",
                             "-fa", "Mono", "-fs", "8", "-e", script],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # A loaded machine (two cores, other tests beside) may take many
        # seconds to bring xterm up; the loop ends as soon as the picture shows.
        end = time.time() + 40
        shot = None
        while time.time() < end:
            time.sleep(0.3)
            shot = screenshot(display, os.path.join(work, "shot.png"))
            # The picture is drawn in one go; a moment more lets it finish.
            if bbox(shot.resize((shot.width // 4, shot.height // 4)), is_red):
                time.sleep(0.3)
                shot = screenshot(display, os.path.join(work, "shot.png"))
                break
        return bbox(shot, is_black), bbox(shot, is_red), shot
    finally:
        term.kill()
        term.wait()


def main():
    vpreg = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xterm", "import"):
        if not shutil.which(tool):
            print("skipped: no %s here" % tool)
            return SKIP
    work = tempfile.mkdtemp(prefix="pack-xterm-")
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1100x700x24", "-wr", "-nolisten", "tcp", "-noreset"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    failures = []
    try:
        display = ":" + xvfb.stdout.readline().decode().strip()
        red_fli(os.path.join(work, "red.flc"))
        # The console's cells for a 320x200 picture in the pixel modes:
        # 77x24 cells, one column in, on the top row (rows 0-23).
        for align, top, left in (("centre", 7, 20), ("topleft", 0, 0)):
            black, red, shot = one(display, vpreg, work, align)
            if not red or not black:
                failures.append("%s: no picture shown (black %s, red %s)" % (align, black, red))
                shot.save(os.path.join(work, align + ".png"))
                continue
            # The xterm window with its one-pixel border, on a white root.
            ox, oy = black[0] + 1, black[1] + 1
            cw, ch = (black[2] - black[0] - 2) / 120, (black[3] - black[1] - 2) / 40

            def at_cell(row, col):
                return shot.getpixel((int(ox + (col + 0.5) * cw), int(oy + (row + 0.5) * ch)))

            want = (ox + (left + 1) * cw, oy + top * ch, ox + (left + 78) * cw, oy + (top + 24) * ch)
            if any(abs(a - b) > 2 for a, b in zip(red, want)):
                failures.append("%s: the picture is at %s, not %s (cells of %gx%g pixels)"
                                % (align, red, tuple(int(v) for v in want), cw, ch))
            # The console's own cells are black where the picture is not
            # (its last row, its first column); around it the terminal keeps
            # its own background.
            for row, col in ((top + 24, left + 40), (top + 10, left)):
                if not is_black(at_cell(row, col)):
                    failures.append("%s: console cell %d,%d is not black" % (align, row - top, col - left))
            outside = [(top + 25, left + 40), (top + 10, left + 80)]
            if top > 0:
                outside += [(top - 1, left + 40), (top + 10, left - 1)]
            for row, col in outside:
                if is_black(at_cell(row, col)) or is_red(at_cell(row, col)):
                    failures.append("%s: terminal cell %d,%d outside the console is drawn" % (align, row, col))
        black, red, shot = one(display, vpreg, work, "centre", "pixels")
        if not red or not black:
            failures.append("pixels: no picture shown (black %s, red %s)" % (black, red))
            shot.save(os.path.join(work, "pixels.png"))
        else:
            # The screen's place in the window (xterm: sixel from the corner,
            # no image past 1000 pixels), and the picture within it.
            ox, oy, ww, wh = black[0] + 1, black[1] + 1, black[2] - black[0] - 2, black[3] - black[1] - 2
            left, top, w, h = peer.place_in_window(ww, wh, wh // 40, 640, 400, True, 1000)
            screen = (ox + left, oy + top, ox + left + w, oy + top + h)
            if not (screen[0] <= red[0] and screen[1] <= red[1] and red[2] <= screen[2] and red[3] <= screen[3]):
                failures.append("pixels: the picture %s is not within the screen %s" % (red, screen))
            elif (red[2] - red[0]) * 2 < w:
                failures.append("pixels: the picture %s is small in the screen %s" % (red, screen))
    finally:
        xvfb.kill()
        xvfb.wait()
        if not failures:
            shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    if failures:
        print("(screenshots kept in %s)" % work)
        return 1
    print("ok: the sixel picture and the console are placed alike, centred and in the corner")
    return 0


if __name__ == "__main__":
    sys.exit(main())
