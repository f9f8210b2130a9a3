#!/usr/bin/env python3
"""What `cmake --install` leaves, moved to another prefix: the programs in
bin/, the demo pack, its distribution and the page in share/dravpack, and an
installed pack-web that serves the page and a session of that pack with the
installed interpreter, found from where it is. Usage: install_test.py BUILD_DIR"""
import base64
import os
import random
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "tests"))
from ws_client import http_get, read_exact, read_frame  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
MARK = b"\n#installed-interpreter\n"


def check(cond, what):
    if not cond:
        raise AssertionError(what)


def session_shows(port, text, look, seconds=20):
    """Opens a session (/ws), reads its screen until `text` shows, and gives
    what `look` finds while the session is still open."""
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall(("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (port, key)).encode())
    head = b""
    while b"\r\n\r\n" not in head:
        head += read_exact(s, 1)
    check(head.startswith(b"HTTP/1.1 101"), "no session: " + head.decode(errors="replace"))
    # As the page does: the size of its screen, 80x25 (a masked frame).
    mask = os.urandom(4)
    size = b"R" + struct.pack("<HH", 80, 25)
    s.sendall(bytes([0x82, 0x80 | len(size)]) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(size)))
    # The writer moves over blanks rather than writing them: the text is
    # looked for without its escapes and blanks.
    want = text.replace(" ", "").encode()
    screen = b""
    end = time.time() + seconds
    while want not in re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]| ", b"", screen):
        check(time.time() < end, "the session never showed %r; its screen: %r" % (text, screen[-400:]))
        op, payload = read_frame(s)
        if op == 2 and payload[:1] == b"T":
            screen += payload[1:]
    found = look()
    s.close()
    return found


def main():
    work = tempfile.mkdtemp(prefix="pack-install-")
    os.chmod(work, 0o755)  # the session users read the installed pack
    server = None
    try:
        first = os.path.join(work, "first")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", first], check=True, stdout=subprocess.DEVNULL)
        # A prefix is a tree that may move: nothing in it names where it was made.
        prefix = os.path.join(work, "moved")
        shutil.move(first, prefix)
        data = os.path.join(prefix, "share/dravpack")
        for rel in ["bin/doscmd", "bin/termcheck", "bin/packview", "bin/pack-web"]:
            check(os.access(os.path.join(prefix, rel), os.X_OK), rel + " is not installed as a program")
        for rel in ["pack/dravpack.exe", "pack/dravtro/dravtro.man", "pack/dravapp/DRAV.DVK", "dist/dravstall",
                    "dist/un.dvk", "web/index.html", "web/pack.js", "web/vga.ttf"]:
            check(os.path.isfile(os.path.join(data, rel)), "share/dravpack/" + rel + " is not installed")
        check(sorted(f for f in os.listdir(os.path.join(data, "dist")) if f.startswith("dpack."))
              == ["dpack.%d" % i for i in range(6)], "the distribution's six volumes")
        check(not os.path.exists(os.path.join(data, "web/assets.stamp")), "the build's stamp file is installed")

        # Marks that tell the installed files from the build tree's: the
        # page, the interpreter (bytes after its end change nothing it
        # runs), and a pack whose front end is the interpreter (its prompt).
        with open(os.path.join(data, "web/index.html"), "a") as f:
            f.write("<!-- the installed page -->\n")
        with open(os.path.join(prefix, "bin/doscmd"), "ab") as f:
            f.write(MARK)
        shutil.copy(os.path.join(prefix, "bin/doscmd"), os.path.join(data, "pack/dravpack.exe"))

        drives = os.path.join(work, "drives")
        os.mkdir(drives, 0o711)
        first_uid = 100000 + 16 * random.randrange(20000)
        server = subprocess.Popen([os.path.join(prefix, "bin/pack-web"), "--port", "0", "--first-uid", str(first_uid),
                                   "--drives", drives],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd="/",
                                  env={**os.environ, "TMPDIR": drives})
        line = server.stdout.readline().decode()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        check(m, "the installed pack-web did not start: " + line + server.stderr.read1().decode(errors="replace"))
        port = int(m.group(1))
        status, page = http_get(port, "/")
        check(status == 200 and b"the installed page" in page, "the installed page: %d" % status)
        status, font = http_get(port, "/assets/vga.ttf")
        check(status == 200 and b"font/ttf" in font, "the installed font: %d" % status)
        if os.geteuid() == 0:  # a session runs as a user of its own
            # The session's interpreter is a copy of the installed one.
            def interpreters():
                found = []
                for d in os.listdir(drives):
                    if not d.startswith("drive-") or not os.path.isdir(os.path.join(drives, d)):
                        continue  # the server's own mark beside the drives
                    with open(os.path.join(drives, d, "bin/doscmd"), "rb") as f:
                        found.append(f.read().endswith(MARK))
                return found
            found = session_shows(port, "C:\\DRAVPACK>", interpreters)
            check(found == [True], "the session's interpreter is not the installed one: %s" % found)
        print("ok: installed under %s, moved, and served" % prefix)
        return 0
    except (AssertionError, OSError) as e:
        print("FAIL: %s" % e)
        if server:
            server.terminate()
            print("--- pack-web's log ---\n" + server.communicate(timeout=10)[1].decode(errors="replace"))
            server = None
        return 1
    finally:
        if server:
            server.terminate()
            server.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
