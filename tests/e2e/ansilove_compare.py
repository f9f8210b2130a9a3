#!/usr/bin/python3
"""Compares our screen after "type" with ansilove's rendering of the same
file, cell by cell: every 8x16 block of ansilove's picture must show only
the cell's foreground and background colours, blanks only the background,
full blocks only the foreground, half blocks both. ansilove draws on an
endless canvas; our screen keeps the last 25 rows, so our row r is lined up
with the canvas row r plus the rows that scrolled off."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def near_colour(a, b):
    # ansilove's palette differs from VGA's by a step or two in places
    return all(abs(x - y) <= 4 for x, y in zip(a, b))


def near(colour, seen):
    return any(near_colour(colour, s) for s in seen)


def within(seen, allowed):
    return all(any(near_colour(s, a) for a in allowed) for s in seen)


def compare(dump_tool, path):
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "out.png")
        subprocess.run(["ansilove", "-q", "-b", "8", "-o", png, path], check=True, stdout=subprocess.DEVNULL)
        image = Image.open(png).convert("RGB")
    width, height = image.size
    canvas_rows = height // 16
    cells = {}
    out = subprocess.run([dump_tool, path], check=True, capture_output=True, text=True).stdout.splitlines()
    scrolls = int(out[0].split()[1])
    for line in out[1:]:
        r, c, ch, attr = map(int, line.split())
        cells[(r, c)] = (ch, attr)
    # Our screen row r shows the file's row r + scrolls.
    rows = min(25, canvas_rows - scrolls)
    if rows <= 0:
        return None
    pixels = image.load()
    bad = []
    for r in range(rows):
        for c in range(min(80, width // 8)):
            ch, attr = cells[(r, c)]
            fg = VGA[attr & 15]
            bgs = {VGA[(attr >> 4) & 7]}
            if attr & 0x80:
                bgs.add(VGA[((attr >> 4) & 7) | 8])  # iCE colours
            top = (r + scrolls) * 16
            block = [[pixels[c * 8 + x, top + y] for x in range(8)] for y in range(16)]
            seen = {p for row in block for p in row}
            if ch in (0, 32, 255):
                ok = within(seen, bgs)
            elif ch == 219:
                ok = within(seen, {fg})
            else:
                ok = within(seen, bgs | {fg}) and (ch not in (220, 223, 221, 222) or near(fg, seen))
            if not ok:
                bad.append((r, c, ch, attr, sorted(seen)))
    return bad, rows


def main():
    dump_tool, files = sys.argv[1], sys.argv[2:]
    failures = 0
    compared = 0
    for path in files:
        result = compare(dump_tool, path)
        if result is None:
            print(f"{os.path.basename(path)}: no rows to compare")
            continue
        bad, rows = result
        compared += 1
        if bad:
            failures += 1
            print(f"{os.path.basename(path)}: {len(bad)} cells differ, first: {bad[:3]}")
        else:
            print(f"{os.path.basename(path)}: all cells agree ({rows} rows)")
    if compared == 0:
        print("nothing compared")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
