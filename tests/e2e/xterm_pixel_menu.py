#!/usr/bin/python3
"""The pack's menu as pixels in a real terminal: the front end in
`xterm -ti vt340` (80x26, a row below the console; it says it has sixel
and fills in its window's pixel size) under Xvfb picks the pixel screen by itself; a screenshot taken
with ImageMagick's import must show every cell as the VGA font draws it in
two VGA colours (the terminal turns sixel's percentages back into 8 bits,
so a channel may be one off), and the cells read back as text must be the
menu. Keys reach xterm through xdotool.

Usage: xterm_pixel_menu.py BIN_DIR PACK_TREE FONT   (exit 77: no Xvfb, xterm, import or xdotool)"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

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


def scaled_glyphs(font_path, cell_w, cell_h):
    """Every glyph's ink scaled cell by cell to the terminal's cell, nearest
    pixel, as the pixel screen scales: mask bytes -> codes."""
    data = gzip.open(font_path).read()
    height = data[3]
    table = {}
    for code in range(256):
        rows = data[4 + code * height: 4 + (code + 1) * height]
        mask = bytes(1 if rows[y * height // cell_h] >> (7 - x * 8 // cell_w) & 1 else 0
                     for y in range(cell_h) for x in range(cell_w))
        table.setdefault(mask, []).append(code)
    return table


def read_cells(shot, ox, oy, cell_w, cell_h, glyphs):
    """The screen's text as the VGA font would have drawn it: each cell must
    hold at most two VGA colours in the shape of a glyph."""
    text, unread, foreign = [], 0, set()
    px = shot.load()
    for r in range(ROWS):
        line = ""
        for c in range(COLS):
            colours = [px[ox + c * cell_w + x, oy + r * cell_h + y] for y in range(cell_h) for x in range(cell_w)]
            indices = [vga_index(p) for p in colours]
            if None in indices:
                foreign |= {p for p, i in zip(colours, indices) if i is None}
                line += "?"
                unread += 1
                continue
            found = 32 if len(set(indices)) == 1 else None  # one colour: a blank (or a full block)
            for ink in set(indices) if found is None else ():
                mask = bytes(1 if i == ink else 0 for i in indices)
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


def screenshot(display, path):
    subprocess.run(["import", "-display", display, "-window", "root", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Image.open(path).convert("RGB")


def main():
    bin_dir, tree, font = (os.path.abspath(a) for a in sys.argv[1:4])
    for tool in ("Xvfb", "xterm", "import", "xdotool"):
        if not shutil.which(tool):
            print("skipped: no %s here" % tool)
            return SKIP
    work = tempfile.mkdtemp(prefix="pack-xterm-menu-")
    drive = os.path.join(work, "c")
    shutil.copytree(tree, os.path.join(drive, "DRAVPACK"))
    script = os.path.join(work, "run.sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\ncd '%s/DRAVPACK'\nexport PACK_AUDIO=none DOS_DRIVE_C='%s' COMSPEC='%s/doscmd' "
                "PATH='%s:/usr/bin:/bin'\nunset PACK_SCREEN PACK_GRAPHICS TMUX\nexec '%s/doscmd' /C dravpack\n"
                % (drive, drive, bin_dir, bin_dir, bin_dir))
    os.chmod(script, 0o755)
    try:
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1000x700x24", "-wr", "-nolisten", "tcp"],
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
    failures = []
    try:
        term = subprocess.Popen(["xterm", "-display", display, "-ti", "vt340", "-b", "0", "-geometry", "80x26+0+0",
                                 "-fa", "Mono", "-fs", "8", "-xrm", "XTerm*allowSendEvents: true", "-e", script],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = None
        for _ in range(50):
            time.sleep(0.1)
            found = subprocess.run(["xdotool", "search", "--pid", str(term.pid)], env=env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                window = found[0]
                break
        if window is None:
            failures.append("no xterm window")
            return 1

        def keys(*names):
            subprocess.run(["xdotool", "key", "--window", window] + list(names), env=env, check=True,
                       stderr=subprocess.DEVNULL)

        shot_path = os.path.join(work, "shot.png")

        def wait_for_text(want, seconds):
            end = time.time() + seconds
            while time.time() < end:
                time.sleep(0.3)
                shot = screenshot(display, shot_path)
                # The window's one-pixel border on the white root.
                box = shot.point(lambda v: 255 if v < 250 else 0).convert("L").getbbox()
                if not box:
                    continue
                ox, oy = box[0] + 1, box[1] + 1
                cell_w, cell_h = (box[2] - box[0] - 2) // COLS, (box[3] - box[1] - 2) // (ROWS + 1)
                if cell_w <= 0 or cell_h <= 0:
                    continue
                text, unread, foreign = read_cells(shot, ox, oy, cell_w, cell_h, scaled_glyphs(font, cell_w, cell_h))
                if any(want in line for line in text):
                    return text, unread, foreign, (cell_w, cell_h), shot
            return None

        first = wait_for_text("sound card", 10)
        if first is None:
            failures.append("the sound-card question never showed as VGA pixels")
            return 1
        keys("n", "Return")
        menu = wait_for_text("5. Exit", 10)
        if menu is None:
            failures.append("the menu never showed as VGA pixels")
            return 1
        text, unread, foreign, cell, shot = menu
        colours = {vga_index(p) for p in shot.getdata()} - {None}
        for want in ("1. Pack Statement", "5. Exit"):
            if not any(want in line for line in text):
                failures.append("the menu lacks %r" % want)
        # The cursor's underline may leave its cell unread.
        if unread > 1:
            failures.append("%d cells are no VGA glyph in VGA colours (colours off the palette: %s)"
                            % (unread, sorted(foreign)[:5]))
        if len(colours) < 4:
            failures.append("only VGA colours %s show" % sorted(colours))
        if not failures:
            print("ok: the menu in xterm (VT340) is VGA pixels, %dx%d-pixel cells, VGA colours %s"
                  % (cell[0], cell[1], sorted(colours)))
            for line in text:
                if line.strip("? ."):
                    print("   |" + line.rstrip())
        else:
            shot.save(os.path.join(work, "menu.png"))
            print("\n".join("   |" + line for line in text))
        return 1 if failures else 0
    finally:
        if term:
            term.kill()
            term.wait()
        xvfb.kill()
        xvfb.wait()
        for f in failures:
            print("FAIL " + f)
        if failures:
            print("(screenshots kept in %s)" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
