#!/usr/bin/python3
"""Writes the pictures of this folder: small ANSI screens that tell apart
how black reaches the terminal and which SGR parameters count. Each one
looks different where black is left to the terminal's own background (a
light theme shows through), or where SGR 90-97 and 100-107 are taken as
bright colours (ANSI.SYS ignores them). Run it from this folder; the files
are kept in the repository."""

E = "\x1b["
CRLF = "\r\n"


def sgr(*codes):
    return E + ";".join(str(c) for c in codes) + "m"


pictures = {}

# Mostly blanks and clears: a few words at scattered places, reached by
# cursor moves over cells nothing writes; a clear in blue that the next
# clear (in black) takes back; an erase to the end of a row after text.
p = sgr(0, 44) + E + "2J" + "gone" + sgr(0) + E + "2J"
p += E + "3;10H" + sgr(1, 37) + "a word" + sgr(0)
p += E + "8;40H" + sgr(0, 32) + "and another" + sgr(0) + E + "K"
p += E + "12;1H" + sgr(0, 33, 41) + " red bar " + sgr(0) + E + "K"
p += E + "14;5H" + sgr(0, 36) + "cyan" + E + "20C" + "after a move" + sgr(0)
p += E + "18;70H" + sgr(0, 1, 35) + "edge" + sgr(0)
p += E + "22;1H" + sgr(0, 30, 47) + "grey" + sgr(0) + E + "K" + CRLF
pictures["mostly_blank.ans"] = p

# Ends with a scroll: more lines than the screen has, short ones, the
# last followed by CR LF, so the bottom row comes in by scrolling and
# nothing writes it.
p = sgr(0) + E + "2J"
for i in range(30):
    p += sgr(0, 31 + i % 7) + "line %d" % (i + 1) + sgr(0) + CRLF
pictures["ends_with_scroll.ans"] = p

# SGR 90-97 and 100-107 beside the colours ANSI.SYS knows: every one of
# them leaves the attribute as it was; bold still brightens, and a blanks'
# background set by 40-47 stays.
p = sgr(0) + E + "2J"
for n in range(8):
    p += sgr(0, 30 + n, 40 + (7 - n)) + "%d" % n + sgr(90 + n) + "x" + sgr(100 + n) + "y" + sgr(1) + "b" + sgr(0) + " "
p += CRLF
for n in range(8):
    p += sgr(0, 40 + n) + sgr(100 + (7 - n)) + "    " + sgr(0) + " "
p += CRLF + sgr(0, 32) + sgr(97, 107) + "green on black" + sgr(0) + CRLF
p += sgr(0, 1, 34) + sgr(91) + "bright blue" + sgr(0) + CRLF
pictures["bright_sgr.ans"] = p

for name, text in pictures.items():
    with open(name, "wb") as f:
        f.write(text.encode("latin-1"))
