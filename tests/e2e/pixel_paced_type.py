#!/usr/bin/python3
"""A picture typed at a modem's pace (PACK_BAUD) on the pixel screen ends
as the same picture typed at full speed, though the screen was sent a
frame at a time and not a frame for every byte:

1. the paced run's PACK_SNAPSHOT equals the full-speed run's, pixel for
   pixel;
2. what the terminal received, every image decoded (sixel by sixel2png,
   kitty's PNG payloads here) and put where it was placed, shows that
   snapshot: the last frame carried the newest cells;
3. it took far fewer images than bytes (an image for every byte, or every
   wake-up of the pace, was the fault).

Pictures chosen for what a frame must carry: blinking cells, iCE colours,
9-pixel cells, and scrolling (each scroll redraws the screen).

    pixel_paced_type.py SCREEN_DUMP BIN_DIR PICTURE..."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixel_screen_compare as peer  # noqa: E402  (the decoders of the pixel screen's bytes)

BAUD = 57600
CELL_W, CELL_H = 10, 20


def images_sent(stream, mode):
    if mode == "sixel":
        return stream.count(b"\x1bP0;1;0q")
    # Kitty's cursor, image 1, is not the screen.
    return len([m for m in re.finditer(rb"\x1b_Ga=T,[^;]*?i=(\d+)", stream) if m.group(1) != b"1"])


def main():
    dump_tool, bin_dir = sys.argv[1:3]
    files = sys.argv[3:]
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in files:
            name = os.path.basename(path)
            ice, nine = peer.sauce_flags(path)
            width = 9 if nine else 8
            drive = os.path.join(tmp, "c")
            shutil.rmtree(drive, ignore_errors=True)
            os.makedirs(drive)
            shutil.copy(path, os.path.join(drive, "pic.ans"))
            env = dict(os.environ, DOS_DRIVE_C=drive, COMSPEC=os.path.join(bin_dir, "doscmd"), TERM="xterm")
            for var in ("PACK_SCREEN", "PACK_BAUD", "TMUX", "PACK_RECORD"):
                env.pop(var, None)
            _, cells = peer.screen_cells(dump_tool, path)
            data = open(path, "rb").read()
            shown_bytes = data.find(b"\x1a") if b"\x1a" in data else len(data)
            probe = [os.path.join(bin_dir, "doscmd"), "/C", "type pic.ans"]
            problems = []
            for mode in ("sixel", "kitty"):
                rows = peer.ROWS
                shots, streams = {}, {}
                for paced in (False, True):
                    shot = os.path.join(tmp, f"{mode}-{paced}.png")
                    run_env = dict(env, PACK_SCREEN=mode, PACK_SNAPSHOT=shot)
                    if paced:
                        run_env["PACK_BAUD"] = str(BAUD)
                    streams[paced] = peer.run_in_pty(probe, run_env, peer.COLS, rows, CELL_W, CELL_H)
                    shots[paced] = Image.open(shot).convert("RGB")
                if shots[True].tobytes() != shots[False].tobytes():
                    problems.append(f"{mode}: the paced snapshot differs from the full-speed one")
                stream = streams[True]
                sw, sh = peer.COLS * width, peer.ROWS * peer.FONT_H
                win_w, win_h = peer.COLS * CELL_W, rows * CELL_H
                place = peer.place_in_window(win_w, win_h, CELL_H, sw, sh, mode == "sixel")
                if mode == "sixel":
                    canvas, _ = peer.sixel_canvas(stream, tmp, win_w, win_h)
                    screen, _ = peer.unscale(canvas.point(peer.SIXEL_LEVELS * 3), place, sw, sh)
                    wrong = peer.wrong_cells(shots[False], screen, width, peer.FONT_H, cells, ice, (13, 14))
                else:
                    canvas, _, kitty_problems = peer.kitty_canvas(stream, CELL_W, CELL_H, win_w, win_h, width)
                    problems += [f"kitty: {p}" for p in kitty_problems]
                    screen, _ = peer.unscale(canvas, place, sw, sh)
                    wrong = peer.wrong_cells(shots[False], screen, width, peer.FONT_H, cells, ice)
                if wrong:
                    problems.append(f"{mode}: {len(wrong)} cells of the terminal's last picture are not the "
                                    f"full-speed screen, first {wrong[:5]}")
                images = images_sent(stream, mode)
                # A frame a thirtieth of a second is about an image for 100
                # bytes at this speed; an image a byte (or a wake-up) far more.
                if images > shown_bytes // 20:
                    problems.append(f"{mode}: {images} images for {shown_bytes} bytes")
                print(f"{name} {mode}: {images} images for {shown_bytes} bytes at {BAUD} bits per second")
            if problems:
                failures += 1
                print(f"{name}: " + "; ".join(problems))
            else:
                print(f"{name}: the paced screen ends as the full-speed one, in sixel and kitty")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
