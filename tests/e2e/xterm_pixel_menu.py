#!/usr/bin/python3
"""The pack's menu as pixels in a real terminal, at the sizes people have:
the front end in `xterm -ti vt340` under Xvfb (it says it has sixel and
fills in its window's pixel size) at 80x24, 80x25 and 132x43 picks the
pixel screen by itself. Each screenshot taken with ImageMagick's import
must show the 640x400 screen scaled to fit the window, aspect kept and
centred, the window's own background around it (nothing scrolled away at
80x25, no notice at 80x24); read back at the screen's own pixels it must be
every cell as the VGA font draws it in two VGA colours (the terminal turns
sixel's percentages back into 8 bits, so a channel may be one off), the
menu's text; and scaled again it must be the screenshot, pixel for pixel.
Keys reach xterm through xdotool.

Usage: xterm_pixel_menu.py BIN_DIR PACK_TREE FONT   (exit 77: no Xvfb, xterm, import or xdotool)"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixel_screen_compare as peer  # noqa: E402  (where the pixel screen goes in a window, read back)

SKIP = 77
ROWS, COLS = 25, 80
VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def vga_index(colour):
    for i, v in enumerate(VGA):
        if max(abs(a - b) for a, b in zip(v, colour)) <= 1:
            return i
    return None


def glyph_table(font_path):
    """Every glyph's ink at the VGA's 8x16: mask bytes -> codes."""
    data = gzip.open(font_path).read()
    height = data[3]
    table = {}
    for code in range(256):
        rows = data[4 + code * height: 4 + (code + 1) * height]
        mask = bytes(1 if rows[y] >> (7 - x) & 1 else 0 for y in range(16) for x in range(8))
        table.setdefault(mask, []).append(code)
    return table


def vga_indices(screen):
    """The screen as VGA colour indexes (255: a colour off the palette), and
    the colours off it."""
    lut = {colour: vga_index(colour) for _, colour in screen.getcolors(1 << 20)}
    foreign = {c for c, i in lut.items() if i is None}
    pixels = numpy.asarray(screen.convert("RGB")).astype(numpy.uint32)
    packed = pixels[:, :, 0] << 16 | pixels[:, :, 1] << 8 | pixels[:, :, 2]
    index = numpy.full(packed.shape, 255, dtype=numpy.uint8)
    for colour, i in lut.items():
        if i is not None:
            index[packed == (colour[0] << 16 | colour[1] << 8 | colour[2])] = i
    return index, foreign


def read_cells(screen, glyphs):
    """The screen's text (at its own 640x400) as the VGA font would have
    drawn it: each cell must hold at most two VGA colours in the shape of a
    glyph."""
    index, foreign = vga_indices(screen)
    text, unread = [], 0
    for r in range(ROWS):
        line = ""
        for c in range(COLS):
            cell = index[r * 16:(r + 1) * 16, c * 8:(c + 1) * 8]
            inks = numpy.unique(cell)
            if inks[-1] == 255:
                line += "?"
                unread += 1
                continue
            found = 32 if len(inks) == 1 else None  # one colour: a blank (or a full block)
            for ink in inks if found is None else ():
                mask = (cell == ink).astype(numpy.uint8).tobytes()
                if mask in glyphs:
                    # Glyphs drawn alike (blank: 0, 32, 255) read as the printable one.
                    found = min(glyphs[mask], key=lambda code: (not 32 <= code < 127, code))
                    break
            if found is None:
                unread += 1
                line += "?"
            else:
                line += bytes([found]).decode("cp437") if 32 <= found < 127 else "."
        text.append(line)
    return text, unread, foreign


def screen_in(shot, window, rows):
    """The pixel screen in a screenshot: (its place in the window, the
    screen at its own pixels, how many window pixels its scaling does not
    give back, how many pixels around it are not the window's background)."""
    wx, wy, ww, wh = window
    place = peer.place_in_window(ww, wh, wh // rows, 640, 400, True, 1000)
    inside = shot.crop((wx, wy, wx + ww, wy + wh))
    screen, unscaled = peer.unscale(inside, place, 640, 400)
    around = peer.drawn_outside(inside, place, inside.getpixel((0, 0))) if place[0] or place[1] else 0
    return place, screen, unscaled, around


def screenshot(display, path):
    subprocess.run(["import", "-display", display, "-window", "root", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Image.open(path).convert("RGB")


SIZES = [("80x24", 12), ("80x25", 12), ("132x43", 8)]  # geometry, font size


def run_at(bin_dir, drive, work, glyphs, geometry, font_size, failures):
    script = os.path.join(work, "run.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\ncd '%s/DRAVPACK'\nexport PACK_AUDIO=none DOS_DRIVE_C='%s' COMSPEC='%s/doscmd' "
                "PATH='%s:/usr/bin:/bin'\nunset PACK_SCREEN PACK_GRAPHICS TMUX\nexec '%s/doscmd' /C dravpack\n"
                % (drive, drive, bin_dir, bin_dir, bin_dir))
    os.chmod(script, 0o755)
    try:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1400x1000x24", "-wr", "-nolisten", "tcp", "-noreset"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except OSError as e:
        print("skipped: Xvfb does not start (%s)" % e)
        return SKIP
    number = xvfb.stdout.readline().decode().strip()
    if not number:
        print("skipped: Xvfb does not start")
        xvfb.kill()
        return SKIP
    display = ":" + number
    env = dict(os.environ, DISPLAY=display)
    term = None
    name = geometry
    try:
        term = subprocess.Popen(["xterm", "-display", display, "-ti", "vt340", "-b", "0", "-geometry", geometry + "+0+0",
                                 "-fa", "Mono", "-fs", str(font_size), "-xrm", "XTerm*allowSendEvents: true",
                                 "-e", script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = None
        for _ in range(50):
            time.sleep(0.1)
            found = subprocess.run(["xdotool", "search", "--pid", str(term.pid)], env=env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                window = found[0]
                break
        if window is None:
            failures.append(name + ": no xterm window")
            return 1

        def keys(*names):
            subprocess.run(["xdotool", "key", "--window", window] + list(names), env=env, check=True,
                           stderr=subprocess.DEVNULL)

        shot_path = os.path.join(work, "shot-%s.png" % geometry)

        def wait_for_text(want, seconds):
            """Screenshots until the screen reads `want`: (text, unread, foreign, place, unscaled, around, shot)."""
            end = time.time() + seconds
            last = None
            while time.time() < end:
                time.sleep(0.3)
                shot = screenshot(display, shot_path)
                if last is None or shot.tobytes() != last:
                    last = shot.tobytes()  # still drawing: look again once it stands
                    continue
                # The window's one-pixel border on the white root.
                box = shot.point(lambda v: 255 if v < 250 else 0).convert("L").getbbox()
                if not box:
                    continue
                window_box = (box[0] + 1, box[1] + 1, box[2] - box[0] - 2, box[3] - box[1] - 2)
                place, screen, unscaled, around = screen_in(shot, window_box, int(geometry.split("x")[1]))
                text, unread, foreign = read_cells(screen, glyphs)
                if any(want in line for line in text):
                    return text, unread, foreign, place, unscaled, around, shot, window_box
            return None

        first = wait_for_text("sound card", 15)
        if first is None:
            failures.append(name + ": the sound-card question never showed as VGA pixels")
            return 1
        keys("n", "Return")
        menu = wait_for_text("5. Exit", 15)
        if menu is None:
            failures.append(name + ": the menu never showed as VGA pixels")
            return 1
        text, unread, foreign, place, unscaled, around, shot, window_box = menu
        colours = {vga_index(colour) for _, colour in shot.getcolors(1 << 24)} - {None}
        for want in ("1. Pack Statement", "5. Exit"):
            if not any(want in line for line in text):
                failures.append("%s: the menu lacks %r" % (name, want))
        # The cursor's underline may leave its cell unread.
        if unread > 1:
            failures.append("%s: %d cells are no VGA glyph in VGA colours (colours off the palette: %s)"
                            % (name, unread, sorted(foreign)[:5]))
        if unscaled:
            failures.append("%s: %d pixels are not the screen scaled to %dx%d" % (name, unscaled, place[2], place[3]))
        if around:
            failures.append("%s: %d pixels around the screen are not the window's background" % (name, around))
        if len(colours) < 4:
            failures.append("%s: only VGA colours %s show" % (name, sorted(colours)))
        if not any(f.startswith(name) for f in failures):
            print("ok: %s (a window of %dx%d pixels): the menu as VGA pixels, %dx%d at %d,%d, VGA colours %s"
                  % (name, window_box[2], window_box[3], place[2], place[3], place[0], place[1], sorted(colours)))
            for line in text:
                if line.strip("? ."):
                    print("   |" + line.rstrip())
        else:
            print("\n".join("   |" + line for line in text))
        return 0
    finally:
        if term:
            term.kill()
            term.wait()
        xvfb.kill()
        xvfb.wait()


def main():
    bin_dir, tree, font = (os.path.abspath(a) for a in sys.argv[1:4])
    for tool in ("Xvfb", "xterm", "import", "xdotool"):
        if not shutil.which(tool):
            print("skipped: no %s here" % tool)
            return SKIP
    work = tempfile.mkdtemp(prefix="pack-xterm-menu-")
    glyphs = glyph_table(font)
    failures = []
    try:
        for geometry, font_size in SIZES:
            drive = os.path.join(work, "c-" + geometry)
            shutil.copytree(tree, os.path.join(drive, "DRAVPACK"))
            if run_at(bin_dir, drive, work, glyphs, geometry, font_size, failures) == SKIP:
                return SKIP
    finally:
        for f in failures:
            print("FAIL " + f)
        if failures or os.environ.get("PACK_KEEP_SCREENSHOTS"):
            print("(screenshots kept in %s)" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
