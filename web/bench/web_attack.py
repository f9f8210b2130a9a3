#!/usr/bin/env python3
"""pack-web under attack, measured: a flood of idle connections, a visitor
making directories by the ten thousand, a drive filled by typed-ahead
copies, a server killed and started again. Each gives the key-to-echo time
of another visitor at the prompt (median, 99th percentile, slowest) or what
the kernel's figures say. Needs root (session users, mounts).
Usage: web_attack.py BUILD_DIR [--quick]"""
import base64
import os
import random
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
QUICK = "--quick" in sys.argv or os.environ.get("PACK_BENCH_QUICK")
FIRST_UID = 100000 + 16 * random.randrange(20000)
TOP = tempfile.mkdtemp(prefix="pack-web-attack-")
os.chmod(TOP, 0o711)
PROMPT_PACK = os.path.join(TOP, "prompt-pack")


def row(what, ours, goal=""):
    print("| %s | %s | | | %s |" % (what, ours, goal), flush=True)


class Server:
    all = []

    def __init__(self, *args, drives=None):
        Server.all.append(self)
        self.drives = drives or tempfile.mkdtemp(dir=TOP, prefix="drives-")
        self.proc = subprocess.Popen(
            [os.path.join(BUILD, "bin/pack-web"), "--port", "0", "--first-uid", str(FIRST_UID), "--pack",
             PROMPT_PACK, "--drives", self.drives, "--per-client", "16", *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.log = ""
        threading.Thread(target=self._drain, daemon=True).start()
        line = self.proc.stdout.readline().decode()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            time.sleep(0.2)
            raise RuntimeError("pack-web did not start: " + line + self.log)
        self.port = int(m.group(1))

    def _drain(self):
        for raw in self.proc.stderr:
            self.log += raw.decode(errors="replace")

    def alive(self):
        return self.proc.poll() is None

    def cpu_seconds(self):
        fields = open("/proc/%d/stat" % self.proc.pid).read().split(") ")[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def resident_mb(self):
        for line in open("/proc/%d/status" % self.proc.pid):
            if line.startswith("VmRSS"):
                return int(line.split()[1]) / 1024
        return 0

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def drive_dirs(self):
        return sorted(os.path.join(self.drives, n) for n in os.listdir(self.drives) if n.startswith("drive-"))


# --- a WebSocket client -----------------------------------------------------
class Tab:
    def __init__(self, port):
        self.s = socket.create_connection(("127.0.0.1", port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.s.sendall(("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (port, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            head += self.s.recv(1)
        if b" 101 " not in head.split(b"\r\n")[0]:
            raise RuntimeError("no WebSocket: %r" % head)
        self.screen = b""

    def send(self, payload):
        mask = os.urandom(4)
        n = len(payload)
        head = bytes([0x82]) + (bytes([0x80 | n]) if n < 126 else bytes([0x80 | 126]) + struct.pack(">H", n))
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.s.sendall(head + mask + masked)

    def keys(self, text):
        for i in range(0, len(text), 4000):
            self.send(b"K" + text[i:i + 4000].encode())

    def _exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.s.recv(n - len(data))
            if not chunk:
                raise EOFError
            data += chunk
        return data

    def frame(self):
        b0, b1 = self._exact(2)
        n = b1 & 0x7F
        if n == 126:
            n = struct.unpack(">H", self._exact(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", self._exact(8))[0]
        payload = self._exact(n)
        if b0 & 0x0F == 2 and payload[:1] == b"T":
            self.screen = (self.screen + payload[1:])[-200000:]
        return b0 & 0x0F, payload

    def wait_for(self, text, seconds=30):
        end = time.time() + seconds
        while text not in self.screen:
            if time.time() > end:
                raise RuntimeError("no %r; the screen: %r" % (text, self.screen[-300:]))
            self.frame()

    def echoed(self, word, seconds=30):
        """Waits for `echo WORD` typed to have run: the word twice, in the
        command line and in its output."""
        end = time.time() + seconds
        while self.screen.count(word) < 2:
            if time.time() > end:
                raise RuntimeError("%r never ran; the screen: %r" % (word, self.screen[-300:]))
            try:
                self.frame()
            except socket.timeout:
                raise RuntimeError("%r: no output for a while; the screen: %r" % (word, self.screen[-600:]))

    def close(self):
        self.s.close()


class Typist:
    """A visitor at the prompt who types a key and waits for its echo, over
    and over: the times from each key to the first screen bytes after it."""

    def __init__(self, port):
        self.tab = Tab(port)
        self.tab.wait_for(b"C:\\DRAVPACK>")
        self.times = []
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        self.tab.s.settimeout(5)
        n = 0
        while self.running:
            key = b"x" if n % 2 == 0 else b"\b"
            n += 1
            t0 = time.perf_counter()
            try:
                self.tab.send(b"K" + key)
                while True:
                    op, payload = self.tab.frame()
                    if op == 2 and payload[:1] == b"T":
                        break
                self.times.append(time.perf_counter() - t0)
            except (socket.timeout, OSError, EOFError):
                self.times.append(5.0)
                if not self.running:
                    break
            time.sleep(0.05)

    def take(self):
        got, self.times = self.times, []
        return got

    def stop(self):
        self.running = False
        self.thread.join(6)
        self.tab.close()


def stats(times):
    if not times:
        return "no keys"
    s = sorted(times)
    p99 = s[min(len(s) - 1, max(0, int(0.99 * len(s) + 0.5) - 1))]
    return "%d keys: median %.1f ms, p99 %.1f ms, slowest %.1f ms" % (
        len(s), 1000 * s[len(s) // 2], 1000 * p99, 1000 * s[-1])


def p99_ms(times):
    s = sorted(times)
    return 1000 * s[min(len(s) - 1, max(0, int(0.99 * len(s) + 0.5) - 1))] if s else float("inf")


# --- the attacks ----------------------------------------------------------
class IdleFlood:
    """A client holding `count` connections that never send a request,
    from many loopback addresses, opening a new one whenever one is closed."""

    def __init__(self, port, count, addresses=100):
        self.port, self.count, self.addresses = port, count, addresses
        self.running = True
        self.opened = 0
        self.held = []
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        import selectors
        sel = selectors.DefaultSelector()
        i = 0
        while self.running:
            while len(self.held) < self.count and self.running:
                src = "127.0.%d.%d" % (1 + (i % self.addresses) // 250, 1 + (i % self.addresses) % 250)
                i += 1
                try:
                    s = socket.create_connection(("127.0.0.1", self.port), timeout=2, source_address=(src, 0))
                except OSError:
                    time.sleep(0.01)
                    continue
                s.setblocking(False)
                sel.register(s, selectors.EVENT_READ)
                self.held.append(s)
                self.opened += 1
            for key, _ in sel.select(timeout=0.05):
                s = key.fileobj
                try:
                    data = s.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    sel.unregister(s)
                    s.close()
                    self.held.remove(s)
        for s in self.held:
            s.close()

    def stop(self):
        self.running = False
        self.thread.join(10)


def idle_connections():
    server = Server()
    try:
        typist = Typist(server.port)
        flood = IdleFlood(server.port, 1100)
        seconds = 8 if QUICK else 15
        t0 = time.time()
        cpu0 = server.cpu_seconds()
        while time.time() - t0 < seconds:
            time.sleep(0.5)
        cpu = server.cpu_seconds() - cpu0
        times = typist.take()
        opened, held = flood.opened, len(flood.held)
        flood.stop()
        typist.stop()
        refused = sum(int(n) for n in re.findall(r"refused (\d+) connection", server.log))
        row("1,100 idle connections held for %d s (%d opened): server alive" % (seconds, opened),
            "yes" if server.alive() else "NO", "lives")
        row("  meanwhile a visitor's echo", stats(times), "each within 1 s")
        row("  connections refused at the caps; server CPU", "%d; %.0f%% of a core" % (refused, 100 * cpu / seconds), "")
        del held
    finally:
        server.stop()


def many_directories():
    count = 5000 if QUICK else 30000
    server = Server("--drive-files", str(count + 10000))
    try:
        maker = Tab(server.port)
        maker.wait_for(b"C:\\DRAVPACK>")
        maker.keys("md \\D\recho MADE-D\r")
        maker.echoed(b"MADE-D")
        typist = Typist(server.port)
        time.sleep(0.5)
        typist.take()
        t0 = time.time()
        batch = 200
        made = 0
        maker.s.settimeout(30)
        while made < count:
            lines = "".join("md \\D\\%d\r" % (made + i) for i in range(batch))
            maker.screen = b""
            maker.keys(lines + "echo BATCH-%d\r" % made)
            maker.echoed(b"BATCH-%d" % made, 60)
            made += batch
        spent = time.time() - t0
        during = typist.take()
        made_there = len(os.listdir(os.path.join(server.drive_dirs()[0], "c", "D")))
        maker.close()
        t1 = time.time()
        while time.time() - t1 < 4:
            time.sleep(0.1)
        after = typist.take()
        typist.stop()
        row("%d directories made in %.0f s (%d on the drive): another visitor's echo" % (count, spent, made_there),
            stats(during), "p99 <= 50 ms")
        row("  the 4 s after that tab closed", stats(after), "slowest <= 200 ms")
        ended = re.findall(r"ended: tab closed \(its drive held (\d+) MB in (\d+) files\)", server.log)
        if ended:
            row("  the closed drive, from its file system's figures", "%s MB in %s files" % ended[0], "")
    finally:
        server.stop()


def full_drive():
    server = Server("--drive-size", "64")
    try:
        tab = Tab(server.port)
        tab.wait_for(b"C:\\DRAVPACK>")
        drive = server.drive_dirs()[0]
        peak = [0]
        sampling = [True]

        def sample():
            while sampling[0] and os.path.isdir(drive):
                st = os.statvfs(drive)
                peak[0] = max(peak[0], (st.f_blocks - st.f_bfree) * st.f_frsize)
                time.sleep(0.002)
        t = threading.Thread(target=sample, daemon=True)
        t.start()
        # Typed ahead all at once: far more than the drive takes.
        tab.keys("".join("md \\F%d\rcopy dravmodz\\*.* \\F%d\r" % (i, i) for i in range(12)))
        tab.keys("echo TYPED-AHEAD-DONE\r")
        tab.echoed(b"TYPED-AHEAD-DONE", 120)
        sampling[0] = False
        t.join()
        full = tab.screen.count(b"Insufficient disk space")
        tab.close()
        row("typed-ahead copies of 110 MB onto a 64 MB drive: the most it held", "%.1f MB (%d refusals seen)"
            % (peak[0] / 1048576, full), "<= 70 MB")
    finally:
        server.stop()


def killed_server():
    drives = tempfile.mkdtemp(dir=TOP, prefix="killed-")
    first = Server(drives=drives)
    tabs = [Tab(first.port) for _ in range(2)]
    for t in tabs:
        t.wait_for(b"C:\\DRAVPACK>")
    first.stop(signal.SIGKILL)
    before = len(first.drive_dirs())
    for t in tabs:
        t.close()
    again = Server(drives=drives)
    try:
        end = time.time() + 5
        while time.time() < end and "left by an earlier server" not in again.log:
            time.sleep(0.05)
        said = re.search(r"removed (\d+) left by an earlier server", again.log)
        mounts = sum(1 for line in open("/proc/self/mountinfo") if drives in line)
        row("a server killed with SIGKILL holding %d drives, started again" % before,
            "%s removed; %d drives and %d mounts left" % (said.group(1) if said else "?", len(again.drive_dirs()),
                                                          mounts), "none left")
    finally:
        again.stop()


def main():
    if os.geteuid() != 0:
        print("web_attack: skipped (the session users and the drives' mounts need root)")
        return 0
    shutil.copytree(os.path.join(BUILD, "pack/tree"), PROMPT_PACK)
    shutil.copy(os.path.join(BUILD, "bin/doscmd"), os.path.join(PROMPT_PACK, "dravpack.exe"))
    try:
        only = os.environ.get("ONLY", "")
        for fn in (idle_connections, many_directories, full_drive, killed_server):
            if only in fn.__name__:
                try:
                    fn()
                except Exception as e:  # noqa: BLE001 - said, and the others still run
                    row(fn.__name__.replace("_", " "), "FAILED: %s" % e)
                    for server in Server.all:
                        print(server.log[-3000:], file=sys.stderr)
    finally:
        shutil.rmtree(TOP, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
