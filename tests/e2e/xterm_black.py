#!/usr/bin/python3
"""Black is black in a real terminal with a light theme: xterm with its
factory colours (black on white) under Xvfb shows pictures after "cls" and
"type", and the screen left behind when "doscmd /C type" ends. Wherever
the console is, no cell may show the terminal's white background: a cell
whose four corners are all the theme's white is a hole (the pictures use
no white cells of their own; the cursor is drawn red). Screenshots are kept on failure, or always
in the folder named by PACK_XTERM_SHOTS.

Usage: xterm_black.py BIN_DIR SCREEN_DUMP PICTURE...   (exit 77: no Xvfb,
xterm or ImageMagick here)"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

SKIP = 77
COLS, ROWS = 80, 25
CELL_W, CELL_H = 6, 13  # xterm's 6x13 font, no inner border, no window border
WHITE = (255, 255, 255)


def left_rows(dump_tool, path):
    """The rows the last screen leaves: up to the last that shows anything
    on black, or to the cursor's row when it stands after text."""
    out = subprocess.run([dump_tool, path], check=True, capture_output=True, text=True).stdout.splitlines()
    head = out[0].split()
    row, col = int(head[3]), int(head[4])
    rows = row + 1 if col > 0 else row
    for line in out[1:]:
        r, c, ch, attr = map(int, line.split())
        blank = ch in (0, 32, 255)
        if (not blank or attr & 0x70) and r + 1 > rows:
            rows = r + 1
    return rows


def holes(shot, rows):
    """Cells of the first `rows` rows whose four corners are the theme's white."""
    px = shot.load()
    found = []
    for r in range(rows):
        for c in range(COLS):
            x0, y0 = c * CELL_W, r * CELL_H
            corners = [px[x0, y0], px[x0 + CELL_W - 1, y0], px[x0, y0 + CELL_H - 1], px[x0 + CELL_W - 1, y0 + CELL_H - 1]]
            if all(p == WHITE for p in corners):
                found.append((r, c))
    return found


def shoot(display, command, work, name, settle_until):
    """Runs `command` in xterm and gives the screenshot once `settle_until`
    holds for it (and the picture has stopped changing)."""
    script = os.path.join(work, name + ".sh")
    with open(script, "w") as f:
        f.write("#!/bin/sh\n" + command + "\n")
    os.chmod(script, 0o755)
    term = subprocess.Popen(["xterm", "-display", display, "-geometry", "%dx%d+0+0" % (COLS, ROWS), "-b", "0", "-bw", "0",
                             "-fn", "6x13", "-cr", "red", "-e", script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = os.path.join(work, name + ".png")
    try:
        end = time.time() + 40
        last = None
        while time.time() < end:
            time.sleep(0.3)
            subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                            "%dx%d+0+0" % (COLS * CELL_W, ROWS * CELL_H), out], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shot = Image.open(out).convert("RGB")
            data = shot.tobytes()
            if settle_until(shot) and data == last:
                return shot, out
            last = data
        return shot, out
    finally:
        term.kill()
        term.wait()


def main():
    bin_dir, dump_tool, pictures = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    for tool in ("Xvfb", "xterm", "import"):
        if not shutil.which(tool):
            print("skipped: no %s here" % tool)
            return SKIP
    keep = os.environ.get("PACK_XTERM_SHOTS")
    work = keep or tempfile.mkdtemp(prefix="pack-xterm-black-")
    os.makedirs(work, exist_ok=True)
    # -noreset: the server would reset as each xterm leaves, and the next
    # one could find it gone for a moment.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    failures = []
    try:
        display = ":" + xvfb.stdout.readline().decode().strip()
        env = "env -u COLORTERM -u PACK_COLOURS -u PACK_SCREEN -u PACK_CONSOLE -u TMUX PACK_AUDIO=none"
        for path in pictures:
            name = os.path.splitext(os.path.basename(path))[0]
            drive = os.path.join(work, name)
            os.makedirs(drive, exist_ok=True)
            shutil.copy(path, os.path.join(drive, "pic.ans"))
            common = "cd '%s'; %s DOS_DRIVE_C='%s' COMSPEC='%s/doscmd'" % (drive, env, drive, bin_dir)
            # Live: the console after cls and type, waiting for a key.
            live, live_png = shoot(display, "%s '%s/kit_probe' commands-wait cls 'type pic.ans'" % (common, bin_dir),
                                   work, name + "-live", lambda s: s.getpixel((COLS * CELL_W - 1, ROWS * CELL_H - 1)) != WHITE)
            found = holes(live, ROWS)
            if found:
                failures.append("%s live: %d cells show the white background, first %s (%s)"
                                % (name, len(found), found[:3], live_png))
            # Left behind: the last screen on the normal screen after doscmd ends.
            rows = left_rows(dump_tool, path)
            behind, behind_png = shoot(display, "%s '%s/doscmd' /C type pic.ans; sleep 60" % (common, bin_dir), work,
                                       name + "-behind", lambda s: rows == 0 or s.getpixel((0, 0)) != WHITE)
            found = holes(behind, rows)
            if found:
                failures.append("%s left behind: %d cells of its %d rows show the white background, first %s (%s)"
                                % (name, len(found), rows, found[:3], behind_png))
            print("%s: live and left behind (%d rows) looked at" % (name, rows))
    finally:
        xvfb.kill()
        xvfb.wait()
    for f in failures:
        print("FAIL " + f)
    if failures:
        print("(screenshots kept in %s)" % work)
        return 1
    if not keep:
        shutil.rmtree(work, ignore_errors=True)
    print("ok: no cell of the console shows the terminal's white")
    return 0


if __name__ == "__main__":
    sys.exit(main())
