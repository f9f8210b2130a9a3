#!/usr/bin/python3
"""The console drawn as pixels, against peers, on real pictures:

1. the PACK_SNAPSHOT PNG of "type" against ansilove's PNG of the same file,
   at 8 or 9 pixels a cell as the file's SAUCE says, iCE colours as it says:
   colours exact per pixel. ansilove draws with the IBM ROM font and we with
   console-data's VGA font; the glyphs where the two fonts differ (found
   here by drawing every code through ansilove) are compared where their
   bitmaps agree, and elsewhere must show one of the colours ansilove shows
   in that cell;
2. what a terminal receives in sixel mode, each image decoded by sixel2png
   and put where the terminal draws it (the window's corner in sixel
   display mode), read back at the screen's own pixels from where the
   screen is placed in the window (scaled to fit, aspect kept, centred),
   against the snapshot (sixel colours are percentages, so a decoded
   channel may be one off the VGA value); scaled again, it must be what
   the window shows, pixel for pixel;
3. what it receives in kitty mode, each PNG payload decoded here and put
   at the cell and pixel offset it is placed at, read back the same way,
   against the snapshot pixel for pixel.

The screen of "type" is the file's last 25 rows; ansilove draws them all,
so our row r is the canvas row r plus the rows that scrolled off."""
import base64
import fcntl
import gzip
import io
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

import numpy
from PIL import Image, ImageChops

VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]
ROWS, COLS, FONT_H = 25, 80, 16


def sauce_flags(path):
    data = open(path, "rb").read()
    if len(data) < 128 or data[-128:-121] != b"SAUCE00":
        return False, False
    s = data[-128:]
    if s[94] != 1 or s[95] not in (1, 2):
        return False, False
    return bool(s[105] & 1), (s[105] >> 1 & 3) == 2


def read_font(path):
    data = gzip.open(path).read()
    assert data[0:2] == b"\x36\x04", "not a PSF1 font"
    height = data[3]
    assert height == FONT_H
    return [data[4 + g * height: 4 + (g + 1) * height] for g in range(256)]


def glyph_mask(bitmap, code, width):
    """Ink of a glyph, row by row, with the ninth column as VGA makes it."""
    rows = []
    for byte in bitmap:
        row = [bool(byte >> (7 - x) & 1) for x in range(8)]
        if width == 9:
            row.append(row[7] if 0xC0 <= code <= 0xDF else False)
        rows.append(row)
    return rows


def ansilove_font(tmp, width):
    """ansilove's own glyphs, read back from its picture of every code."""
    skip = {9, 10, 13, 26, 27}
    codes = [c for c in range(256) if c not in skip]
    src = os.path.join(tmp, "glyphs.ans")
    png = os.path.join(tmp, "glyphs.png")
    with open(src, "wb") as f:
        f.write(b"\x1b[0;37;40m" + bytes(codes))
    subprocess.run(["ansilove", "-q", "-b", str(width), "-o", png, src], check=True, stdout=subprocess.DEVNULL)
    im = Image.open(png).convert("RGB")
    masks = {}
    for i, code in enumerate(codes):
        r, c = divmod(i, COLS)
        masks[code] = [[im.getpixel((c * width + x, r * FONT_H + y)) != (0, 0, 0) for x in range(width)]
                       for y in range(FONT_H)]
    return masks


def screen_cells(dump_tool, path):
    out = subprocess.run([dump_tool, path], check=True, capture_output=True, text=True).stdout.splitlines()
    scrolls = int(out[0].split()[1])
    cells = {}
    for line in out[1:]:
        r, c, ch, attr = map(int, line.split())
        cells[(r, c)] = (ch, attr)
    return scrolls, cells


def run_in_pty(argv, env, cols, rows, cell_w, cell_h):
    """Runs a program on a pseudo-terminal of the given size (pixel fields
    filled in) and gives every byte it wrote there."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, cols * cell_w, rows * cell_h))
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env, close_fds=True)
    os.close(slave)
    out = bytearray()
    while True:
        ready, _, _ = select.select([master], [], [], 20)
        if not ready:
            proc.kill()
            break
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
    os.close(master)
    proc.wait(timeout=10)
    return bytes(out)


CUP = re.compile(rb"\x1b\[(\d+);(\d+)H")


def sixel_set_pixels(dcs, width, height):
    """The pixels a sixel image sets, as a mask (its colours are
    sixel2png's business; this reads only where ink goes)."""
    mask = Image.new("L", (width, height), 0)
    px = mask.load()
    data = dcs[dcs.index(b"q") + 1:]
    i, x, band = 0, 0, 0
    while i < len(data):
        c = data[i]
        if c == ord('"') or c == ord("#"):  # raster attributes, colour choice or definition
            i += 1
            while i < len(data) and (48 <= data[i] <= 57 or data[i] == ord(";")):
                i += 1
            continue
        count = 1
        if c == ord("!"):
            j = i + 1
            while 48 <= data[j] <= 57:
                j += 1
            count, c, i = int(data[i + 1:j]), data[j], j
        if c == ord("$"):
            x = 0
        elif c == ord("-"):
            x, band = 0, band + 1
        elif 63 <= c <= 126:
            bits = c - 63
            for _ in range(count):
                for k in range(6):
                    if bits >> k & 1 and x < width and band * 6 + k < height:
                        px[x, band * 6 + k] = 255
                x += 1
        i += 1
    return mask


SIXEL = re.compile(rb"\x1bP[0-9;]*q")


def sixel_canvas(stream, tmp, width, height):
    """The terminal's picture: every sixel image put where the cursor stood,
    or in the screen's corner in sixel display mode (DECSDM)."""
    canvas = Image.new("RGB", (width, height), (1, 2, 3))  # a colour no image has
    at = (0, 0)
    pos = 0
    images = 0
    display_mode = False
    while True:
        # A sixel image (the start-up questions are DCS strings too).
        six = SIXEL.search(stream, pos)
        dcs = six.start() if six else -1
        cup = CUP.search(stream, pos)
        sdm = re.compile(rb"\x1b\[\?80([hl])").search(stream, pos)
        if sdm and (dcs < 0 or sdm.start() < dcs) and (not cup or sdm.start() < cup.start()):
            display_mode = sdm.group(1) == b"h"
            pos = sdm.end()
            continue
        if cup and (dcs < 0 or cup.start() < dcs):
            at = (int(cup.group(1)) - 1, int(cup.group(2)) - 1)
            pos = cup.end()
            continue
        if dcs < 0:
            break
        end = stream.index(b"\x1b\\", dcs)
        path = os.path.join(tmp, f"frame{images}.six")
        png = path + ".png"
        with open(path, "wb") as f:
            f.write(stream[dcs:end + 2])
        subprocess.run(["sixel2png", "-i", path, "-o", png], check=True)
        image = Image.open(png).convert("RGB")
        raster = re.match(rb'\x1bP[0-9;]*q"1;1;(\d+);(\d+)', stream[dcs:end])
        w, h = int(raster.group(1)), int(raster.group(2))
        assert image.size == (w, h), f"sixel2png gave {image.size}, the image says {w}x{h}"
        cell_w, cell_h = width // COLS, height // ROWS
        origin = (0, 0) if display_mode else (at[1] * cell_w, at[0] * cell_h)
        # Pixels the image leaves unset are transparent (P2=1): they keep
        # what was there.
        canvas.paste(image, origin, sixel_set_pixels(stream[dcs:end], w, h))
        images += 1
        pos = end + 2
    return canvas, images


def kitty_canvas(stream, cell_w, cell_h, window_w, window_h, screen_cell_w):
    """The terminal's picture: kitty images by layer and id, each placed at
    the cell the cursor is in, X and Y pixels into it, at its own size (or,
    with c and r, over that many cells of screen_cell_w x 16 pixels). A
    deletion while the program runs must only take images that newer ones
    cover; the deletions after the last image are the program's end, and
    must take every image: the picture is the one before them."""
    commands = []  # (keys, payload, cursor position)
    at = (0, 0)
    pos = 0
    while True:
        apc = stream.find(b"\x1b_G", pos)
        cup = CUP.search(stream, pos)
        if cup and (apc < 0 or cup.start() < apc):
            at = (int(cup.group(1)) - 1, int(cup.group(2)) - 1)
            pos = cup.end()
            continue
        if apc < 0:
            break
        end = stream.index(b"\x1b\\", apc)
        keys, _, payload = stream[apc + 3:end].decode().partition(";")
        commands.append((dict(item.split("=", 1) for item in keys.split(",") if item), payload, at))
        pos = end + 2
    last_image = max((i for i, (k, _, _) in enumerate(commands) if k.get("a") == "T"), default=-1)
    placed = {}  # id -> (z, x, y, image)
    pending = None
    problems = []

    def covered(victim):
        z, x, y, image = placed[victim]
        mask = Image.new("1", (window_w, window_h), 0)
        mask.paste(1, (x, y, x + image.width, y + image.height))
        for i, (z2, x2, y2, image2) in placed.items():
            if i > victim and z2 >= z:
                mask.paste(0, (x2, y2, x2 + image2.width, y2 + image2.height))
        return mask.getbbox() is None

    ending = set()
    for n, (k, payload, at) in enumerate(commands):
        if pending is None and k.get("a") == "q":
            continue  # the start-up question whether the terminal has kitty graphics
        if pending is None and k.get("a") == "d":
            if k.get("q") != "2":
                problems.append("a deletion that asks for a reply")
            victims = [int(k["i"])] if k["d"] == "I" else [i for i, v in placed.items() if v[0] == int(k["z"])]
            for v in victims:
                if v not in placed:
                    continue
                if n > last_image:
                    ending.add(v)
                    continue
                if v != 1 and placed[v][0] < 0 and not covered(v):
                    problems.append(f"image {v} deleted while it still shows")
                del placed[v]
            continue
        if pending is None:
            if not (k.get("a") == "T" and k.get("f") == "100" and k.get("q") == "2"):
                problems.append(f"unexpected command {k}")
                continue
            pending = dict(k, data=payload, at=at)
        else:
            pending["data"] += payload
        if k.get("m", "0") == "0":
            p, pending = pending, None
            image = Image.open(io.BytesIO(base64.b64decode(p["data"]))).convert("RGBA")
            row, col = p["at"]
            if "c" in p:
                cols, rows = int(p["c"]), int(p["r"])
                if image.size != (cols * screen_cell_w, rows * FONT_H):
                    problems.append(f"image {image.size} placed over {cols}x{rows} cells")
                image = image.resize((cols * cell_w, rows * cell_h), Image.NEAREST)
                x, y = col * cell_w, row * cell_h
            else:
                ox, oy = int(p.get("X", "0")), int(p.get("Y", "0"))
                if not (0 <= ox < cell_w and 0 <= oy < cell_h):
                    problems.append(f"image {p['i']} placed {ox},{oy} into a cell of {cell_w}x{cell_h}")
                x, y = col * cell_w + ox, row * cell_h + oy
            placed[int(p["i"])] = (int(p.get("z", "0")), x, y, image)
    if ending != set(placed):
        problems.append(f"images left at the end: {sorted(set(placed) - ending)}")
    screen = Image.new("RGB", (window_w, window_h), (1, 2, 3))
    cursor = None
    for i in sorted(placed, key=lambda i: (placed[i][0], i)):
        z, x, y, image = placed[i]
        if i == 1:
            cursor = (x, y, image)
            continue
        screen.paste(image.convert("RGB"), (x, y))
    return screen, cursor, problems


def vga_or_near(colour):
    """ansilove also takes 24-bit colours from a file (a PabloDraw
    extension DOS never had, which our console ignores): a colour that is
    not a VGA one matches the VGA colour within 4 of it."""
    if colour in VGA:
        return {colour}
    return {v for v in VGA if max(abs(a - b) for a, b in zip(v, colour)) <= 4}


def compare_with_ansilove(snap, path, cells, scrolls, ice, width, fonts, ours_font, tmp):
    png = os.path.join(tmp, "ansilove.png")
    args = ["ansilove", "-q", "-b", str(width)] + (["-i"] if ice else []) + ["-o", png, path]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    theirs = Image.open(png).convert("RGB")
    if snap.size != (COLS * width, ROWS * FONT_H):
        return [f"snapshot is {snap.size}"], 0
    rows = min(ROWS, theirs.height // FONT_H - scrolls)
    bad = []
    for r in range(rows):
        for c in range(min(COLS, theirs.width // width)):
            box = (c * width, r * FONT_H, (c + 1) * width, (r + 1) * FONT_H)
            ours_cell = snap.crop(box)
            their_cell = theirs.crop((box[0], box[1] + scrolls * FONT_H, box[2], box[3] + scrolls * FONT_H))
            if ours_cell.tobytes() == their_cell.tobytes():
                continue
            ch, attr = cells[(r, c)]
            ours_mask = glyph_mask(ours_font[ch], ch, width)
            their_mask = fonts[width].get(ch, ours_mask)
            a, b = ours_cell.load(), their_cell.load()
            seen = set()
            for colour in their_cell.getdata():
                seen |= vga_or_near(colour)
            for y in range(FONT_H):
                wrong = [x for x in range(width)
                         if (ours_mask[y][x] == their_mask[y][x] and a[x, y] not in vga_or_near(b[x, y]))
                         or (ours_mask[y][x] != their_mask[y][x] and a[x, y] not in seen)]
                if wrong:
                    bad.append((r, c, ch, attr, wrong[0], y, a[wrong[0], y], b[wrong[0], y]))
                    break
    return bad, rows


# A decoded sixel channel within 1 of a VGA level is that level.
SIXEL_LEVELS = [min((0, 85, 170, 255), key=lambda l: abs(l - v)) if min(abs(l - v) for l in (0, 85, 170, 255)) <= 1
                else v for v in range(256)]


def fit(room_w, room_h, sw, sh):
    """The largest size in the room, aspect kept; a whole scale where that
    fills nine tenths as much."""
    if room_w * sh <= room_h * sw:
        w, h = room_w, room_w * sh // sw
    else:
        w, h = room_h * sw // sh, room_h
    whole = min(room_w // sw, room_h // sh)
    if whole >= 1 and 10 * whole * sw >= 9 * w:
        w, h = whole * sw, whole * sh
    return w, h


def room(size, limit, own):
    """(room, in the corner) for a screen centred in `size` whose images
    reach `limit` at most from the corner."""
    if limit is None or limit >= size:
        return size, False
    if 2 * limit - size >= own:
        return 2 * limit - size, False
    return limit, True


def place_in_window(win_w, win_h, cell_h, sw, sh, sixel, graphic_size=None):
    """(left, top, width, height) of the pixel screen in a window: centred,
    as large as fits; for sixel within what an image from the corner in
    sixel display mode reaches (xterm draws the bands that begin above its
    last row or at its top, and no image past its maxGraphicSize)."""
    limit_h = graphic_size
    if sixel:
        reach = min(win_h, ((win_h - cell_h) // 6 + 1) * 6)
        limit_h = reach if graphic_size is None else min(reach, graphic_size)
    room_w, corner_x = room(win_w, graphic_size, sw)
    room_h, corner_y = room(win_h, limit_h, sh)
    w, h = fit(room_w, room_h, sw, sh)
    return (0 if corner_x else (win_w - w) // 2), (0 if corner_y else (win_h - h) // 2), w, h


def source_of(to, frm):
    """Window pixel -> screen pixel, nearest by the pixel's centre."""
    return [min((2 * x + 1) * frm // (2 * to), frm - 1) for x in range(to)]


def unscale(canvas, place, sw, sh):
    """The screen at its own sw x sh pixels, read from the window's picture
    where it is placed (the first window pixel of each screen pixel); and
    how many window pixels of the place are not that screen scaled again."""
    left, top, w, h = place
    shown = numpy.asarray(canvas.convert("RGB"))[top:top + h, left:left + w]
    fx, fy = numpy.array(source_of(w, sw)), numpy.array(source_of(h, sh))
    first_x, first_y = numpy.searchsorted(fx, numpy.arange(sw)), numpy.searchsorted(fy, numpy.arange(sh))
    screen = shown[first_y][:, first_x]
    again = screen[fy][:, fx]
    unscaled = int(numpy.count_nonzero(numpy.any(again != shown, axis=2)))
    return Image.fromarray(numpy.ascontiguousarray(screen), "RGB"), unscaled


def drawn_outside(canvas, place, background):
    """Pixels of the window outside the place that are not `background`."""
    left, top, w, h = place
    rest = canvas.convert("RGB").copy()
    rest.paste(background, (left, top, left + w, top + h))
    diff = ImageChops.difference(rest, Image.new("RGB", rest.size, background)).convert("L")
    return rest.width * rest.height - diff.histogram()[0]


def wrong_cells(expected, got, cell_w, cell_h, cells, ice, cursor_lines=()):
    """Cells where `got` differs from `expected`. A blinking cell may be in
    its hidden phase (all its background); the cursor may add its
    underline in one cell (the given scan lines, in the cell's scale)."""
    wrong = []
    cursor_seen = False
    for r in range(ROWS):
        for c in range(COLS):
            box = (c * cell_w, r * cell_h, (c + 1) * cell_w, (r + 1) * cell_h)
            e, g = expected.crop(box), got.crop(box)
            if e.tobytes() == g.tobytes():
                continue
            attr = cells[(r, c)][1]
            if not ice and attr & 0x80 and set(g.getdata()) == {VGA[attr >> 4 & 7]}:
                continue  # blinking, in its hidden phase
            if cursor_lines and not cursor_seen:
                ep, gp = e.load(), g.load()
                lines = {y for y in range(cell_h) for x in range(cell_w) if ep[x, y] != gp[x, y]}
                if lines <= set(cursor_lines):
                    cursor_seen = True
                    continue
            wrong.append((r, c))
    return wrong


def main():
    dump_tool, bin_dir, font_path = sys.argv[1:4]
    files = sys.argv[4:]
    ours_font = read_font(font_path)
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        fonts = {8: ansilove_font(tmp, 8), 9: ansilove_font(tmp, 9)}
        differing = sorted(c for c in fonts[8] if fonts[8][c] != glyph_mask(ours_font[c], c, 8))
        print(f"glyphs drawn differently by ansilove's font: {len(differing)} codes")
        for path in files:
            name = os.path.basename(path)
            ice, nine = sauce_flags(path)
            width = 9 if nine else 8
            drive = os.path.join(tmp, "c")
            shutil.rmtree(drive, ignore_errors=True)
            os.makedirs(drive)
            shutil.copy(path, os.path.join(drive, "pic.ans"))
            env = dict(os.environ, DOS_DRIVE_C=drive, COMSPEC=os.path.join(bin_dir, "doscmd"), TERM="xterm")
            env.pop("PACK_SCREEN", None)
            env.pop("TMUX", None)
            scrolls, cells = screen_cells(dump_tool, path)
            problems = []

            # 1. snapshot against ansilove
            snap_path = os.path.join(tmp, "snap.png")
            subprocess.run([os.path.join(bin_dir, "doscmd"), "/C", "type pic.ans"],
                           env=dict(env, PACK_SNAPSHOT=snap_path), check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
            snap = Image.open(snap_path).convert("RGB")
            bad, rows = compare_with_ansilove(snap, path, cells, scrolls, ice, width, fonts, ours_font, tmp)
            if rows <= 0:
                print(f"{name}: no rows to compare")
                continue
            if bad:
                problems.append(f"snapshot: {len(bad)} cells differ from ansilove, first {bad[:3]}")

            # 2. sixel, decoded by sixel2png, at two cell sizes: 80x26 cells of
            # 10x20 pixels (scaled by about 1.22) and of 9x18 (640x400, centred).
            probe = [os.path.join(bin_dir, "doscmd"), "/C", "type pic.ans"]
            sw, sh = COLS * width, ROWS * FONT_H
            for cell_w, cell_h in ((10, 20), (9, 18)):
                shot = os.path.join(tmp, "sixel-snap.png")
                win_w, win_h = COLS * cell_w, (ROWS + 1) * cell_h
                stream = run_in_pty(probe, dict(env, PACK_SCREEN="sixel", PACK_SNAPSHOT=shot), COLS, ROWS + 1, cell_w, cell_h)
                canvas, images = sixel_canvas(stream, tmp, win_w, win_h)
                place = place_in_window(win_w, win_h, cell_h, sw, sh, True)
                screen, unscaled = unscale(canvas.point(SIXEL_LEVELS * 3), place, sw, sh)
                wrong = wrong_cells(Image.open(shot).convert("RGB"), screen, width, FONT_H, cells, ice, (13, 14))
                outside = drawn_outside(canvas, place, (1, 2, 3))
                if images == 0 or wrong or unscaled or outside:
                    problems.append(f"sixel {cell_w}x{cell_h}: {images} images, {len(wrong)} cells wrong, first "
                                    f"{wrong[:5]}; {unscaled} pixels not the screen scaled to {place}, {outside} drawn "
                                    "outside it")

            # 3. kitty, payload decoded here: placed to the pixel, at its own size
            shot = os.path.join(tmp, "kitty-snap.png")
            stream = run_in_pty(probe, dict(env, PACK_SCREEN="kitty", PACK_SNAPSHOT=shot), COLS, ROWS, 10, 20)
            canvas, cursor, kitty_problems = kitty_canvas(stream, 10, 20, COLS * 10, ROWS * 20, width)
            problems += [f"kitty: {p}" for p in kitty_problems]
            place = place_in_window(COLS * 10, ROWS * 20, 20, sw, sh, False)
            screen, unscaled = unscale(canvas, place, sw, sh)
            kitty_snap = Image.open(shot).convert("RGB")
            wrong = wrong_cells(kitty_snap, screen, width, FONT_H, cells, ice)
            if wrong or unscaled:
                problems.append(f"kitty: {len(wrong)} cells differ from the snapshot, first {wrong[:5]}; "
                                f"{unscaled} pixels not the screen scaled to {place}")
            if cursor is not None:
                x, y, image = cursor
                fy = source_of(place[3], sh)
                lines = sorted({fy[y + dy - place[1]] % FONT_H for dy in range(image.height) for dx in range(image.width)
                                if image.getpixel((dx, dy))[3]})
                if lines != [13, 14]:
                    problems.append(f"kitty cursor drawn on scan lines {lines}")

            if problems:
                failures += 1
                print(f"{name}: " + "; ".join(problems))
            else:
                print(f"{name}: snapshot, sixel and kitty agree ({rows} rows, {width}-pixel cells{', iCE' if ice else ''})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
