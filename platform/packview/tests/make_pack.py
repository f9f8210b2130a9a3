#!/usr/bin/python3
"""Makes an art pack's ZIP for packview's tests from real files of the
corpus: a FILE_ID.DIZ, pictures with SAUCE (one tall, one with iCE colours,
one 103 columns wide), a GIF, a module, a nested ZIP, a ZIP nested deeper
than packview opens, an entry whose data is damaged, a GIF that is HTML,
an HTML page saved as a ZIP, and a name that would leave the directory.

usage: make_pack.py OUT.zip CORPUS_DIR"""
import io
import sys
import zipfile


def zip_bytes(members):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            z.writestr(name, data)
    return out.getvalue()


def main():
    out, corpus = sys.argv[1], sys.argv[2]

    def real(rel):
        with open(f"{corpus}/{rel}", "rb") as f:
            return f.read()

    inner = zip_bytes([("JAH-MENU.ANS", real("ans/x84_jah-menu.ans")), ("README.TXT", b"inner readme\r\n")])
    deep = b"the bottom\r\n"
    for level in range(6):
        deep = zip_bytes([(f"LEVEL{level}.ZIP" if level else "BOTTOM.TXT", deep)])
    diz = b"\x1b[1;33m  DEMO PACK 1994\x1b[0m\r\n  \x1b[36ma test pack\x1b[0m\r\n"
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("FILE_ID.DIZ", diz)
        z.writestr("LOF1.ANS", real("ans/a2u_md-lof1.ans"))
        z.writestr("US-PATH.ANS", real("ans/x84_us-path.ans"))
        z.writestr("CL-AL05.ANS", real("ans/alv_cl!-al05.ans"))
        z.writestr("WNTR.ASC", real("ans/x84_shl-wntr.asc"))
        z.writestr("HOPPER.GIF", real("gif/hopper.gif"))
        z.writestr("LIND.MOD", real("mod/lind.mod"))
        z.writestr("EXTRA.ZIP", inner)
        z.writestr("DEEP.ZIP", deep)
        z.writestr(zipfile.ZipInfo("BROKEN.ANS"), b"\x1b[31m" + b"X" * 500, compress_type=zipfile.ZIP_STORED)
        z.writestr("FAKE.GIF", b"<html>not a gif</html>")
        z.writestr("PAGE.ZIP", b"<!DOCTYPE html><html><body>saved page</body></html>")
        z.writestr("../ESCAPE.ANS", b"outside")
        z.writestr("LAST.NFO", b"the last file\r\n")
    data = bytearray(open(out, "rb").read())
    # One byte of the stored entry's data changed: its CRC no longer holds.
    at = data.find(b"BROKEN.ANS") + len("BROKEN.ANS") + 100
    data[at] = ord("Y")
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
