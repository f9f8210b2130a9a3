#!/usr/bin/python3
"""Reads every GIF of a directory with PIL and prints, one line each:
name, width, height, mode, frames, palette entries, every frame decoded."""
import os
import sys

from PIL import Image

for name in sorted(os.listdir(sys.argv[1])):
    if not name.lower().endswith(".gif"):
        continue
    with Image.open(os.path.join(sys.argv[1], name)) as im:
        frames = getattr(im, "n_frames", 1)
        mode = im.mode
        palette = len(im.getpalette() or []) // 3
        decoded = 0
        for i in range(frames):
            im.seek(i)
            im.load()
            decoded += 1
        print(name, im.size[0], im.size[1], mode, frames, palette, decoded)
