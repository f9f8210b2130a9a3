#!/usr/bin/python3
# Makes the page's web font from the console's PSF font: each glyph's set
# pixels traced into outlines of unit squares, so that the browser draws the
# VGA glyphs cell for cell. Usage: vga_webfont.py FONT.psf[.gz] OUT.ttf
import gzip
import struct
import sys

try:
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.ttGlyphPen import TTGlyphPen
except ImportError:
    raise SystemExit('vga_webfont.py needs fontTools (Debian: python3-fonttools; see deps/install.sh)')

PIXEL = 64  # font units per VGA pixel


def read_psf1(path):
    """Glyph rows (one int per scan line, high bit leftmost) and each glyph's
    Unicode code points, from a PSF1 file with its Unicode table."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] == b'\x1f\x8b':
        data = gzip.decompress(data)
    if data[:2] != b'\x36\x04':
        raise SystemExit(f'{path}: not a PSF1 font')
    mode, height = data[2], data[3]
    count = 512 if mode & 1 else 256
    glyphs = [list(data[4 + g * height:4 + (g + 1) * height]) for g in range(count)]
    codes = [[] for _ in range(count)]
    if mode & 2:
        table, at = data[4 + count * height:], 0
        for g in range(count):
            in_sequence = False
            while at + 2 <= len(table):
                (v,) = struct.unpack_from('<H', table, at)
                at += 2
                if v == 0xFFFF:
                    break
                if v == 0xFFFE:
                    in_sequence = True  # combining sequences: not single code points
                elif not in_sequence:
                    codes[g].append(v)
    else:
        raise SystemExit(f'{path}: the font has no Unicode table')
    return height, glyphs, codes


def outline(rows, height):
    """The boundary of the set pixels as closed loops in font units, each edge
    with the ink on its right (clockwise outside, counter-clockwise holes), so
    that neighbouring pixels share no edge inside the glyph."""
    def on(x, y):
        return 0 <= x < 8 and 0 <= y < height and rows[y] & (0x80 >> x)

    # Edges on the pixel grid, y counted downward from the top.
    edges = {}
    for y in range(height):
        for x in range(8):
            if not on(x, y):
                continue
            if not on(x, y - 1):
                edges.setdefault((x, y), []).append((x + 1, y))
            if not on(x + 1, y):
                edges.setdefault((x + 1, y), []).append((x + 1, y + 1))
            if not on(x, y + 1):
                edges.setdefault((x + 1, y + 1), []).append((x, y + 1))
            if not on(x - 1, y):
                edges.setdefault((x, y + 1), []).append((x, y))
    loops = []
    while edges:
        start = next(iter(edges))
        loop, point = [start], start
        while True:
            nxt = edges[point].pop()
            if not edges[point]:
                del edges[point]
            if nxt == start:
                break
            loop.append(nxt)
            point = nxt
        # Drop the points in the middle of straight runs.
        corners = [p for i, p in enumerate(loop)
                   if not (loop[i - 1][0] == p[0] == loop[(i + 1) % len(loop)][0] or
                           loop[i - 1][1] == p[1] == loop[(i + 1) % len(loop)][1])]
        loops.append(corners)
    return loops


def main():
    if len(sys.argv) != 3:
        raise SystemExit('usage: vga_webfont.py FONT.psf[.gz] OUT.ttf')
    height, glyphs, codes = read_psf1(sys.argv[1])
    em = height * PIXEL
    advance = 8 * PIXEL
    names = ['.notdef'] + [f'g{g:03d}' for g in range(len(glyphs))]
    cmap, outlines, metrics = {}, {}, {}
    empty = TTGlyphPen(None).glyph()
    outlines['.notdef'] = empty
    metrics['.notdef'] = (advance, 0)
    for g, rows in enumerate(glyphs):
        name = names[g + 1]
        pen = TTGlyphPen(None)
        xmin = advance
        for loop in outline(rows, height):
            # The top of the cell is the ascent, the bottom the baseline: the
            # line box is exactly one em, whatever the browser rounds.
            points = [(x * PIXEL, em - y * PIXEL) for x, y in loop]
            xmin = min([xmin] + [p[0] for p in points])
            pen.moveTo(points[0])
            for p in points[1:]:
                pen.lineTo(p)
            pen.closePath()
        outlines[name] = pen.glyph()
        # A left side bearing other than xMin makes browsers move the glyph.
        metrics[name] = (advance, xmin if xmin < advance else 0)
        for c in codes[g]:
            cmap.setdefault(c, name)

    fb = FontBuilder(em, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=em, descent=0, lineGap=0)
    fb.setupNameTable({'familyName': 'VGA', 'styleName': 'Regular'})
    fb.setupOS2(sTypoAscender=em, sTypoDescender=0, sTypoLineGap=0,
                usWinAscent=em, usWinDescent=0, fsSelection=0x40 | 0x80,
                xAvgCharWidth=advance, version=4)
    fb.setupPost(isFixedPitch=1)
    fb.save(sys.argv[2])


if __name__ == '__main__':
    main()
