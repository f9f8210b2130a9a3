#!/usr/bin/python3
"""Writes the pictures of this folder: small ANSI screens drawn the way
artists relied on the PC's wrap (the character written in column 80 takes
the cursor to the next row at once; the last cell of the screen scrolls at
once). Each one looks different under a wrap that waits for the next
character. Run it from this folder; the files are kept in the repository."""

E = "\x1b["
CRLF = "\r\n"


def sgr(*codes):
    return E + ";".join(str(c) for c in codes) + "m"


def blocks(colour, n, bright=False):
    return sgr(1 if bright else 0, 30 + colour) + "\xdb" * n


def text_on(fg, bg, s):
    return sgr(0, 30 + fg, 40 + bg) + s


def band(i, n=80):
    """n cells of a stripe: blocks and shades in two colours."""
    pattern = "\xdb\xdb\xb2\xb1\xb0 \xb0\xb1\xb2\xdb"
    out = sgr(0, 30 + (i % 7) + 1, 40 + ((i + 3) % 7))
    return out + "".join(pattern[(k + i) % len(pattern)] for k in range(n))


def row_of_text(s, fg, bg):
    return text_on(fg, bg, (s * 80)[:80])


pictures = {}

# Rows filled to column 80, each ended by CR LF: every one leaves an empty
# row after it.
p = text_on(7, 0, "Full rows then CR LF") + CRLF
for i in range(6):
    p += band(i) + sgr(0) + CRLF
p += text_on(15, 4, " the end ") + sgr(0) + CRLF
pictures["full_rows_crlf.ans"] = p

# Full row, CR LF, ESC[A: back up to the row below the full one, which is
# drawn then (a common way of drawing in two passes).
p = text_on(14, 1, "Full rows then CR LF and ESC[A") + sgr(0) + CRLF
for i in range(5):
    p += band(i) + sgr(0) + CRLF + E + "A"
    p += blocks(i + 1, 30, True) + text_on(0, 7, " under the band ") + sgr(0) + CRLF
pictures["full_rows_up.ans"] = p

# Full row, then ESC[A and ESC[nC: jumping back into the full row to patch it.
p = text_on(10, 0, "Full rows then ESC[A and ESC[nC") + CRLF
for i in range(5):
    p += band(i + 2)
    p += E + "A" + E + "%dC" % (10 + 7 * i) + text_on(15, 5, "<patch>") + sgr(0) + CRLF + CRLF
pictures["full_rows_up_forward.ans"] = p

# Full row, then ESC[nC straight away: along the next row.
p = ""
for i in range(6):
    p += band(i) + E + "%dC" % (4 + 9 * i) + blocks(i + 1, 6, True) + sgr(0) + CRLF
pictures["full_rows_forward.ans"] = p

# Full row, ESC[s, more rows, ESC[u: the saved place is the next row's start.
p = ""
for i in range(4):
    p += band(i + 1) + E + "s" + CRLF + text_on(7, 1, "  filler row %d  " % i) + sgr(0)
    p += E + "u" + text_on(0, 6, "<saved place>") + sgr(0) + CRLF + CRLF
pictures["full_rows_save_restore.ans"] = p

# A screen whose last row is full: it scrolls at once, and the CR LF after
# it scrolls again. The full row is on black: the row a scroll brings in
# takes the colours of the moment, which ansilove's endless canvas, where
# nothing scrolls, cannot show.
p = ""
for i in range(24):
    p += text_on(7, 0, "row %2d " % (i + 1)) + blocks(i % 7 + 1, 20 + i) + sgr(0) + CRLF
p += row_of_text("last row to column 80 ", 14, 0) + sgr(0) + CRLF
p += text_on(15, 2, "after the full last row") + sgr(0)
pictures["full_last_row.ans"] = p

# The last cell of the screen written by a position: it scrolls at once,
# and ESC[A then reaches the row it is on.
p = ""
for i in range(24):
    p += text_on(7, 0, "row %2d " % (i + 1)) + band(i, 30 + i) + sgr(0) + CRLF
p += E + "25;80H" + blocks(4, 1, True) + E + "A" + text_on(0, 3, "<on the row of the last cell") + sgr(0)
pictures["full_last_cell.ans"] = p

for name, content in pictures.items():
    with open(name, "wb") as f:
        f.write(content.encode("latin-1"))
