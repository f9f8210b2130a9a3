#!/usr/bin/env python3
"""pack-web against hostile and careless clients, over raw sockets: who may
open a session (Origin and Host), clients that stop reading or never answer
the close, a saved application swapped for a FIFO, and what the server leaves
behind when it is stopped. Usage: connections_test.py BUILD_DIR"""
import base64
import os
import random
import re
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ws_client import http_get, read_exact, read_frame  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
# Clear of the ranges systemd gives out (the server refuses those).
FIRST_UID = 100000 + 16 * random.randrange(20000)
DRIVES = tempfile.mkdtemp(prefix="pack-web-conn-")
os.chmod(DRIVES, 0o711)  # the session users pass through to their own drives
WORK = tempfile.mkdtemp(prefix="pack-web-conn-work-")

# A pack whose front end is the interpreter itself: the visitor gets its prompt.
PROMPT_PACK = os.path.join(WORK, "prompt-pack")
shutil.copytree(os.path.join(BUILD, "pack/tree"), PROMPT_PACK)
shutil.copy(os.path.join(BUILD, "bin/doscmd"), os.path.join(PROMPT_PACK, "dravpack.exe"))


class Server:
    started = 0

    def __init__(self, *args, files=None, drives=None):
        Server.started += 1
        self.drives = drives or os.path.join(DRIVES, "server-%d" % Server.started)
        def limit_files():
            if files:
                resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))
        self.proc = subprocess.Popen(
            [os.path.join(BUILD, "bin/pack-web"), "--port", "0", "--first-uid", str(FIRST_UID),
             "--pack", PROMPT_PACK, "--drives", self.drives, "--per-client", "16", *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env={**os.environ, "TMPDIR": DRIVES},
            preexec_fn=limit_files)
        self.log = ""
        self.lock = threading.Lock()
        threading.Thread(target=self._drain, args=(self.proc.stderr,), daemon=True).start()
        line = self.proc.stdout.readline().decode()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            raise RuntimeError("pack-web did not start: " + line + self.log)
        self.port = int(m.group(1))
        self.fds_at_start = self.fds()

    def _drain(self, pipe):
        for raw in pipe:
            with self.lock:
                self.log += raw.decode(errors="replace")

    def logged(self, pattern, seconds=10):
        end = time.time() + seconds
        while time.time() < end:
            with self.lock:
                found = re.findall(pattern, self.log)
            if found:
                return found
            time.sleep(0.05)
        raise AssertionError("the log never said %r:\n%s" % (pattern, self.log))

    def fds(self):
        """What a tab can hold in the server: sockets and terminals."""
        links = []
        for n in os.listdir("/proc/%d/fd" % self.proc.pid):
            try:
                links.append(os.readlink("/proc/%d/fd/%s" % (self.proc.pid, n)))
            except FileNotFoundError:
                pass  # closed meanwhile
        return sorted(l for l in links if l.startswith(("socket:", "/dev/pt")))

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


def session_processes():
    """What runs as the session users (a zombie runs nothing)."""
    out = subprocess.run(["ps", "-eo", "uid=,pid=,state=,comm="], capture_output=True, text=True).stdout
    return [l for l in out.splitlines() if FIRST_UID <= int(l.split()[0]) < FIRST_UID + 16 and l.split()[2] != "Z"]


def drives_left():
    """Paths of the sessions' drives of every server (each has a directory of its own)."""
    return sorted(os.path.join(DRIVES, d, n) for d in os.listdir(DRIVES) if os.path.isdir(os.path.join(DRIVES, d))
                  for n in os.listdir(os.path.join(DRIVES, d)) if n.startswith("drive-"))


# --- a WebSocket client, by hand, so that it can misbehave -----------------
def connect(port, headers=None, rcvbuf=None, src=None):
    """Opens /ws (from the loopback address src); gives (socket, status, response head)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if src:
        s.bind((src, 0))
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.settimeout(10)
    s.connect(("127.0.0.1", port))
    h = {"Host": "127.0.0.1:%d" % port, "Upgrade": "websocket", "Connection": "Upgrade",
         "Sec-WebSocket-Key": base64.b64encode(os.urandom(16)).decode(), "Sec-WebSocket-Version": "13"}
    h.update(headers or {})
    s.sendall(("GET /ws HTTP/1.1\r\n" + "".join("%s: %s\r\n" % kv for kv in h.items() if kv[1] is not None)
               + "\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = s.recv(1)
        if not chunk:
            break
        head += chunk
    status = int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/") else 0
    return s, status, head.decode(errors="replace")


def send_frame(s, payload, opcode=2):
    mask = os.urandom(4)
    n = len(payload)
    head = bytes([0x80 | opcode])
    if n < 126:
        head += bytes([0x80 | n])
    elif n < 65536:
        head += bytes([0x80 | 126]) + struct.pack(">H", n)
    else:
        head += bytes([0x80 | 127]) + struct.pack(">Q", n)
    s.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))


def read_until_close(s, seconds=15):
    """The text messages before the server's close frame."""
    texts, screen = [], b""
    end = time.time() + seconds
    while time.time() < end:
        op, payload = read_frame(s)
        if op == 8:
            return texts, screen
        if op == 1:
            texts.append(payload.decode())
        elif op == 2 and payload[:1] == b"T":
            screen += payload[1:]
    raise AssertionError("no close within %d s" % seconds)


def next_text(s, seconds=15):
    """The next text message (None at the close)."""
    end = time.time() + seconds
    while time.time() < end:
        op, payload = read_frame(s)
        if op == 8:
            return None
        if op == 1:
            return payload.decode()
    raise AssertionError("no text message within %d s" % seconds)


def save_application(name=b"RIVERS.DVK", body=b"\x03" + b"\0" * 200):
    """What the form does when it saves: a new .DVK file in the drive's dravapp."""
    drive = os.path.join(drives_left()[0], "c", "DRAVPACK", "dravapp")
    path = os.path.join(drive, name.decode())
    with open(path, "wb") as f:
        f.write(body)
    st = os.stat(drive)
    os.chown(path, st.st_uid, st.st_gid)
    return path


def wait_prompt(s, seconds=15):
    screen = b""
    end = time.time() + seconds
    while b"C:\\DRAVPACK>" not in screen:
        if time.time() > end:
            raise AssertionError("no prompt; the screen: %r" % screen[-400:])
        op, payload = read_frame(s)
        if op == 2 and payload[:1] == b"T":
            screen += payload[1:]
    return screen


# --- the cases ---------------------------------------------------------------
cases = []


def case(fn):
    cases.append(fn)
    return fn


@case
def only_this_servers_own_page_opens_a_session(server):
    """A page of another site may open a WebSocket to any address, and one
    whose name it points at 127.0.0.1 (DNS rebinding) sends that name as the
    Host; neither reaches a pack. Clients that are no page (no Origin) do."""
    p = server.port
    table = [
        # Origin, Host, opens?
        (None, None, True),
        ("http://127.0.0.1:%d" % p, None, True),
        ("http://localhost:%d" % p, "localhost:%d" % p, True),
        ("http://LOCALHOST:%d" % p, "localhost:%d" % p, True),
        ("http://[::1]:%d" % p, "[::1]:%d" % p, True),
        ("https://127.0.0.1:%d" % p, None, True),  # behind a local TLS proxy
        ("http://evil.example", None, False),
        ("http://127.0.0.1:%d" % (p + 1), None, False),  # another server of this machine
        ("http://127.0.0.1:%d.evil.example" % p, None, False),
        ("null", None, False),  # a sandboxed frame or a file
        ("http://evil.example:%d" % p, "evil.example:%d" % p, False),  # rebinding
        (None, "evil.example:%d" % p, False),
        ("http://127.0.0.1.evil.example:%d" % p, "127.0.0.1.evil.example:%d" % p, False),
    ]
    for origin, host, opens in table:
        s, status, head = connect(p, {"Origin": origin, **({"Host": host} if host else {})})
        s.close()
        if (status == 101) != opens:
            raise AssertionError("Origin %s, Host %s: %d (%s)" % (origin, host, status, head.splitlines()[0]))
    # Pages and files of a rebinding name are refused too.
    status, _ = http_get(p, "/", host="evil.example:%d" % p)
    if status == 200:
        raise AssertionError("GET / for Host evil.example gave 200")
    status, _ = http_get(p, "/", host="localhost:%d" % p)
    if status != 200:
        raise AssertionError("GET / for Host localhost gave %d" % status)


@case
def every_session_is_there_right_after_the_start(_):
    # The sandbox's probe at the start ran as the first session user.
    fresh = Server("--sessions", "3")
    try:
        clients = []
        for _ in range(3):
            s, status, _ = connect(fresh.port)
            assert status == 101, status
            clients.append(s)
        for s in clients:
            wait_prompt(s)
            s.close()
    except (OSError, AssertionError) as e:
        raise AssertionError("%s; its log:\n%s" % (e, fresh.log))
    finally:
        fresh.stop()


@case
def a_client_that_stops_reading_or_never_answers_the_close_is_let_go(server):
    # Two sessions: one client fills its own window with the pack's output
    # and reads no more; one reads its prompt and then stops, so that it
    # never answers the close. A third is refused as busy and never answers.
    stalled, status, _ = connect(server.port, rcvbuf=4096)
    assert status == 101, status
    wait_prompt(stalled)
    for _ in range(4):
        send_frame(stalled, b"Ktype dravmodz\\nightcab.dvk\r")
    silent, status, _ = connect(server.port)
    assert status == 101, status
    wait_prompt(silent)
    refused, status, _ = connect(server.port)
    assert status == 101, status
    time.sleep(0.5)
    server.logged(r"(?s)ended: idle.*ended: idle")
    # The sessions are over: within a few seconds the server holds no more
    # than it did before they came, though all three are still connected.
    end = time.time() + 12
    while time.time() < end and server.fds() != server.fds_at_start:
        time.sleep(0.2)
    left = server.fds()
    for c in (stalled, silent, refused):
        c.close()
    if left != server.fds_at_start:
        raise AssertionError("the server still holds %s\n(at its start %s)" % (left, server.fds_at_start))


@case
def a_saved_application_swapped_for_a_fifo_stalls_nothing_and_downloads_as_saved(server):
    s, status, _ = connect(server.port)
    assert status == 101, status
    wait_prompt(s)
    # The pack saves an application: a new file in its dravapp directory.
    drive = os.path.join(drives_left()[0], "c", "DRAVPACK", "dravapp")
    path = os.path.join(drive, "RIVERS.DVK")
    with open(path, "wb") as f:
        f.write(b"\x03" + b"\0" * 200)
    st = os.stat(drive)
    os.chown(path, st.st_uid, st.st_gid)
    url = None
    end = time.time() + 10
    while url is None and time.time() < end:
        op, payload = read_frame(s)
        if op == 1 and '"file"' in payload.decode():
            url = re.search(r'"url":"([^"]+)"', payload.decode()).group(1)
    assert url, "no download was offered"
    # What the session put there since is a FIFO that nobody writes.
    os.unlink(path)
    os.mkfifo(path)
    os.chown(path, st.st_uid, st.st_gid)
    result = {}

    def download():
        try:
            result["status"], result["data"] = http_get(server.port, url, timeout=4)
        except OSError as e:
            result["status"] = repr(e)
    t = threading.Thread(target=download, daemon=True)
    t.start()
    time.sleep(0.3)
    try:
        status, _ = http_get(server.port, "/", timeout=3)
    except OSError as e:
        status = repr(e)
    t.join(5)
    # Let a stalled server go on, for the cases after this one.
    try:
        w = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
        os.close(w)
    except OSError:
        pass
    s.close()
    # The download is what was saved when it was offered.
    saved = result.get("data", b"").endswith(b"\r\n\r\n\x03" + b"\0" * 200)
    if status != 200 or result.get("status") != 200 or not saved:
        raise AssertionError("with the FIFO, the download gave %s (the saved file: %s) and the page %s"
                             % (result.get("status"), saved, status))


@case
def connections_past_the_servers_file_limit_wait_without_taking_a_core(server):
    crowded = Server(files=64)
    try:
        held = [socket.create_connection(("127.0.0.1", crowded.port)) for _ in range(80)]
        time.sleep(0.2)

        def cpu_seconds():
            fields = open("/proc/%d/stat" % crowded.proc.pid).read().split(") ")[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        before = cpu_seconds()
        time.sleep(1.5)
        spent = cpu_seconds() - before
        for s in held:
            s.close()
        # Once they are gone, the server takes connections again.
        status, _ = http_get(crowded.port, "/", timeout=5)
        if spent > 0.5 or status != 200:
            raise AssertionError("with every descriptor taken the server spent %.2f s of CPU in 1.5 s; "
                                 "then the page gave %s" % (spent, status))
    finally:
        crowded.stop()


@case
def request_bodies_are_refused_not_held(server):
    def resident_mb():
        for line in open("/proc/%d/status" % server.proc.pid):
            if line.startswith("VmRSS"):
                return int(line.split()[1]) / 1024
    before = resident_mb()
    held = []
    # A hundred requests whose megabyte of body is all but the last byte there.
    for _ in range(100):
        s = socket.create_connection(("127.0.0.1", server.port))
        held.append(s)
        try:
            s.sendall(b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000\r\n\r\n" + b"x" * 999999)
        except OSError:
            pass  # refused before the body was through
    time.sleep(0.5)
    grown = resident_mb() - before
    for s in held:
        s.close()
    s = socket.create_connection(("127.0.0.1", server.port), timeout=5)
    s.sendall(b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nhello")
    answer = s.recv(100)
    s.close()
    if grown > 30 or not answer.startswith(b"HTTP/1.1 413"):
        raise AssertionError("the server grew by %.0f MB, and answered a body with %r" % (grown, answer[:40]))


@case
def the_server_stopped_by_a_signal_leaves_no_process_drive_or_terminal(server):
    # SIGHUP: the terminal that ran the server was closed.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        one = Server()
        clients = []
        for _ in range(2):
            s, status, _ = connect(one.port)
            assert status == 101, status
            wait_prompt(s)
            clients.append(s)
        if len(session_processes()) < 2 or len(drives_left()) < 2:
            raise AssertionError("two sessions were not running")
        one.stop(sig)
        for c in clients:
            c.close()
        end = time.time() + 5
        while time.time() < end and (session_processes() or drives_left()):
            time.sleep(0.1)
        if session_processes() or drives_left() or one.proc.returncode != 0:
            raise AssertionError("%s: pack-web ended with %s and left %s and the drives %s" % (
                sig.name, one.proc.returncode, session_processes(), drives_left()))


@case
def a_refused_visitor_reads_why_and_the_log_names_every_client(_):
    one = Server("--per-client", "1")
    proxied = Server("--per-client", "1", "--trust-proxy")
    try:
        first, status, _ = connect(one.port)
        assert status == 101, status
        wait_prompt(first)
        second, status, _ = connect(one.port)
        assert status == 101, status
        why = json_or_none(next_text(second))
        if not why or why.get("type") != "busy" or "a pack open already" not in why.get("reason", ""):
            raise AssertionError("the second tab of one address read %r" % why)
        # Another address is another visitor.
        other, status, _ = connect(one.port, src="127.0.0.2")
        assert status == 101, status
        wait_prompt(other)
        one.logged(r"refused a session for 127\.0\.0\.1: your address has a pack open")
        one.logged(r"session \w+ started for 127\.0\.0\.2")
        for c in (first, second, other):
            c.close()
        one.logged(r"session \w+ for 127\.0\.0\.2 ended: tab closed")
        # Behind a trusted proxy the visitor is the address it forwards last.
        tabs = []
        for forwarded in ("10.0.0.1", "203.0.113.9, 10.0.0.2"):
            t, status, _ = connect(proxied.port, {"X-Forwarded-For": forwarded})
            assert status == 101, status
            wait_prompt(t)
            tabs.append(t)
        again, status, _ = connect(proxied.port, {"X-Forwarded-For": "10.0.0.1"})
        why = json_or_none(next_text(again))
        if not why or why.get("type") != "busy":
            raise AssertionError("a second tab forwarded for 10.0.0.1 read %r" % why)
        proxied.logged(r"session \w+ started for 10\.0\.0\.2")
        proxied.logged(r"refused a session for 10\.0\.0\.1")
        for t in tabs + [again]:
            t.close()
    finally:
        one.stop()
        proxied.stop()


def json_or_none(text):
    import json
    return json.loads(text) if text else None


@case
def a_tab_that_only_sends_resizes_ends_at_its_idle_time(_):
    idle = Server("--idle", "2")
    try:
        s, status, _ = connect(idle.port)
        assert status == 101, status
        wait_prompt(s)
        t0 = time.time()
        ended = None
        s.settimeout(0.3)
        while ended is None and time.time() - t0 < 10:
            send_frame(s, b"R" + struct.pack("<HH", 80 + int(time.time() * 10) % 3, 25))
            try:
                op, payload = read_frame(s)
            except socket.timeout:
                continue
            if op == 1 and '"ended"' in payload.decode():
                ended = time.time() - t0
        s.close()
        if ended is None or not 1.5 < ended < 6:
            raise AssertionError("a tab sending only resizes ended after %s s (idle time 2 s)" % ended)
        idle.logged(r"ended: idle")
    finally:
        idle.stop()


@case
def a_session_warns_before_its_lifetime_is_up_and_then_ends(_):
    short = Server("--lifetime", "10")
    try:
        s, status, _ = connect(short.port)
        assert status == 101, status
        t0 = time.time()
        wait_prompt(s)
        s.settimeout(0.5)
        seen = {}
        while "ended" not in seen and time.time() - t0 < 18:
            send_frame(s, b"K ")  # a visitor who is there
            try:
                op, payload = read_frame(s)
            except socket.timeout:
                continue
            if op == 1:
                m = json_or_none(payload.decode())
                seen.setdefault(m["type"], (time.time() - t0, m.get("reason", "")))
        s.close()
        warned, ended = seen.get("warning"), seen.get("ended")
        if not warned or not ended or not 4 < warned[0] < 8 or not 9 < ended[0] < 14 or "time is up" not in ended[1]:
            raise AssertionError("with a lifetime of 10 s: %r" % seen)
    finally:
        short.stop()


def refused_answer(port, src=None):
    """What a connection that is refused reads (it sends nothing)."""
    s = socket.create_connection(("127.0.0.1", port), timeout=3, source_address=(src, 0) if src else None)
    data = b""
    while True:
        chunk = s.recv(4096)
        if not chunk:
            break
        data += chunk
    s.close()
    return (int(data.split(b" ", 2)[1]) if data.startswith(b"HTTP/") else 0), data


@case
def connections_are_capped_in_all_and_by_address_and_slow_requests_are_let_go(_):
    capped = Server("--connections", "16", "--client-connections", "4")
    try:
        held = [socket.create_connection(("127.0.0.1", capped.port)) for _ in range(4)]
        # One more from that address is told so at once, and closed.
        status, data = refused_answer(capped.port)
        if status != 503 or b"too many connections from this address" not in data:
            raise AssertionError("a fifth connection from one address: %d %r" % (status, data[-80:]))
        # Another address is served meanwhile.
        status, _ = http_get(capped.port, "/", src="127.0.0.2")
        if status != 200:
            raise AssertionError("another address got %d" % status)
        # In all: sixteen at once, from as many addresses.
        crowd = [socket.create_connection(("127.0.0.1", capped.port), source_address=("127.0.1.%d" % i, 0))
                 for i in range(1, 13)]
        time.sleep(0.2)
        status, data = refused_answer(capped.port, src="127.0.2.1")
        if status != 503 or b"as many connections as it takes" not in data:
            raise AssertionError("a seventeenth connection: %d %r" % (status, data[-80:]))
        capped.logged(r"refused 1 connection of 127\.0\.0\.1: too many connections from this address")
        # None of them sent a whole request: within a few seconds they are closed.
        t0 = time.time()
        for c in held + crowd:
            c.settimeout(10)
            if c.recv(1) != b"":
                raise AssertionError("a connection that sent nothing got an answer")
        waited = time.time() - t0
        for c in held + crowd:
            c.close()
        if waited > 9:
            raise AssertionError("connections without a request were closed after %.1f s" % waited)
        status, _ = http_get(capped.port, "/", timeout=3)
        if status != 200:
            raise AssertionError("after the crowd the page gave %d" % status)
    finally:
        capped.stop()


@case
def a_server_killed_and_started_again_leaves_no_drive_of_the_one_killed(_):
    drives = os.path.join(DRIVES, "killed")
    killed = Server(drives=drives)
    clients = []
    for _ in range(2):
        s, status, _ = connect(killed.port)
        assert status == 101, status
        wait_prompt(s)
        clients.append(s)
    killed.stop(signal.SIGKILL)
    for c in clients:
        c.close()
    left = [d for d in drives_left() if d.startswith(drives)]
    if len(left) != 2:
        raise AssertionError("the killed server's drives: %s" % left)
    again = Server(drives=drives)
    try:
        again.logged(r"removed 2 left by an earlier server")
        mounts = [l for l in open("/proc/self/mountinfo") if drives in l]
        left = [d for d in drives_left() if d.startswith(drives)]
        if left or mounts:
            raise AssertionError("left after the new start: %s %s" % (left, mounts))
        # And the killed server's sessions went with it.
        end = time.time() + 5
        while time.time() < end and session_processes():
            time.sleep(0.1)
        if session_processes():
            raise AssertionError("still running: %s" % session_processes())
        # A second server on the same drives is refused (it would remove the first's).
        second = subprocess.run([os.path.join(BUILD, "bin/pack-web"), "--port", "0", "--first-uid", str(FIRST_UID),
                                 "--pack", PROMPT_PACK, "--drives", drives], capture_output=True, text=True, timeout=10)
        if second.returncode == 0 or "another pack-web is using" not in second.stderr:
            raise AssertionError("a second server on one drives directory: %d %s" % (second.returncode, second.stderr))
    finally:
        again.stop()


@case
def recordings_are_regular_files_only(_):
    casts = os.path.join(WORK, "casts")
    os.makedirs(casts, exist_ok=True)
    with open(os.path.join(casts, "good.cast"), "w") as f:
        f.write('{"version": 2, "width": 80, "height": 25}\n')
    os.symlink("/etc/hostname", os.path.join(casts, "link.cast"))
    os.mkfifo(os.path.join(casts, "fifo.cast"))
    os.mkdir(os.path.join(casts, "dir.cast"))
    played = Server("--recordings", casts)
    try:
        table = [("/casts/good.cast", 200), ("/play/good.cast", 200), ("/casts/link.cast", 404),
                 ("/play/link.cast", 404), ("/casts/fifo.cast", 404), ("/play/fifo.cast", 404),
                 ("/casts/dir.cast", 404), ("/casts/none.cast", 404)]
        got = [(path, http_get(played.port, path, timeout=3)[0]) for path, _ in table]
        if got != table:
            raise AssertionError("recordings answered %s" % got)
    finally:
        played.stop()


@case
def a_saved_application_downloads_after_its_pack_has_ended(server):
    s, status, _ = connect(server.port)
    assert status == 101, status
    wait_prompt(s)
    save_application()
    offer = json_or_none(next_text(s))
    if not offer or offer.get("type") != "file":
        raise AssertionError("no download was offered: %r" % offer)
    send_frame(s, b"Kexit\r")
    ended = json_or_none(next_text(s))
    if not ended or ended.get("type") != "ended":
        raise AssertionError("after exit: %r" % ended)
    # The drive is gone, the tab stays connected, and the download answers.
    end = time.time() + 5
    while time.time() < end and drives_left():
        time.sleep(0.1)
    s.settimeout(1)
    try:
        op, _ = read_frame(s)
        raise AssertionError("the tab with a download was closed (%d)" % op)
    except socket.timeout:
        pass
    status, data = http_get(server.port, offer["url"])
    s.close()
    time.sleep(0.3)
    after_close, _ = http_get(server.port, offer["url"])
    if drives_left() or status != 200 or not data.endswith(b"\x03" + b"\0" * 200) or after_close != 200:
        raise AssertionError("after the end: drives %s, download %d, after the tab closed %d"
                             % (drives_left(), status, after_close))
    server.logged(r"ended: the pack ended")


def main():
    if os.geteuid() != 0:
        print("SKIP: the sessions' users need root")
        return 77
    failed = 0
    for fn in [c for c in cases if os.environ.get("ONLY", "") in c.__name__]:
        let_go = "let_go" in fn.__name__
        server = Server("--sessions", "2" if let_go else "4", "--idle", "2" if let_go else "600")
        t0 = time.time()
        try:
            fn(server)
            print("ok   %s (%d ms)" % (fn.__name__, (time.time() - t0) * 1000))
        except Exception as e:  # noqa: BLE001 - every case is reported
            failed += 1
            print("FAIL %s\n     %s\n--- server log ---\n%s" % (fn.__name__, e, server.log))
        finally:
            server.stop()
        end = time.time() + 5
        while time.time() < end and (session_processes() or drives_left()):
            time.sleep(0.1)
    shutil.rmtree(WORK, ignore_errors=True)
    shutil.rmtree(DRIVES, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
