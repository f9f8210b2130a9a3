#!/usr/bin/python3
"""What dmp playing live costs the sound server, against openmpt123: a
private pulseaudio with a null sink (it takes samples at a device's pace
and drops them), dmp on SDL's pulseaudio driver in a pseudo-terminal, and
openmpt123 on its pulseaudio output, each playing a corpus module for
SECONDS seconds, in turn (A B A B). The figure is the server's CPU time
(user + system, from /proc) over the wall time of the play, as a
percentage of one core; the players' own CPU is given too.

Also the time from a key to the sound it changes: dmp is paused with
Space until what was queued has played out (the device then plays
silence), and Space again lets it go on; the null sink's monitor is
recorded with parec, and the time from that key to the first block of the
monitor that is loud again is the latency. Whatever a key changes (a
mute, a solo, a setting) waits behind the same queue.

Needs pulseaudio and pulseaudio-utils (parec); without them it says so
and gives no row.

Usage: sound_server_bench.py [BUILD_DIR] [--seconds S] [--pairs N]
"""
import argparse
import array
import os
import pty
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "../../../bench/lib")))
import benchlib  # noqa: E402

CORPUS = os.path.normpath(os.path.join(HERE, "../../../tests/corpus/mod"))
MODULES = ["ode2ptk.mod", "roadblas.xm", "inside_out.s3m"]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Server:
    """A pulseaudio of our own, on a socket in a directory of our own."""

    def __init__(self, work):
        self.dir = os.path.join(work, "pulse")
        os.makedirs(self.dir)
        self.socket = os.path.join(self.dir, "native")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir)
        self.proc = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", "module-null-sink sink_name=null",
             "-L", f"module-native-protocol-unix socket={self.socket} auth-anonymous=1"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            if subprocess.run(["pactl", "info"], env=self.client_env(os.environ),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.1)
        raise RuntimeError("pulseaudio did not start")

    def client_env(self, base):
        return dict(base, PULSE_SERVER="unix:" + self.socket, PULSE_SINK="null")

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def play_dmp(dmp, module, seconds, env, cwd, server, keys=()):
    """(server CPU s, player CPU s, wall s) of dmp playing in a pty;
    keys: (time, bytes) sent meanwhile."""
    master, slave = pty.openpty()
    server_before = cpu_seconds(server.proc.pid)
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.dup2(slave, 0)
        os.dup2(slave, 1)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 2)
        os.chdir(cwd)
        os.execve(dmp, [dmp, module], env)
    os.close(slave)
    pending = sorted(keys)
    sent_end = False
    status = None
    played = None
    while status is None:
        now = time.perf_counter() - start
        while pending and now >= pending[0][0]:
            os.write(master, pending.pop(0)[1])
        if not sent_end and now > seconds:
            played = now
            server_after = cpu_seconds(server.proc.pid)
            os.write(master, b"\x1b")
            sent_end = True
        r, _, _ = select.select([master], [], [], 0.02)
        if r:
            try:
                os.read(master, 1 << 16)
            except OSError:
                pass
        done, st, ru = os.wait4(pid, os.WNOHANG)
        if done:
            status = ru
        if now > seconds + 15:
            os.kill(pid, signal.SIGKILL)
    os.close(master)
    if played is None:
        raise RuntimeError("dmp ended before its time: " + module)
    return server_after - server_before, status.ru_utime + status.ru_stime, played


def play_openmpt123(module, seconds, env, cwd, server):
    server_before = cpu_seconds(server.proc.pid)
    start = time.perf_counter()
    p = subprocess.Popen(["openmpt123", "--batch", "--quiet", "--end-time", str(seconds), module],
                         env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, st, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(st) != 0:
        raise RuntimeError("openmpt123 failed on " + module)
    return cpu_seconds(server.proc.pid) - server_before, ru.ru_utime + ru.ru_stime, wall


def key_latency(dmp, work, env, server):
    """Seconds from the key that ends a pause to the first loud block of
    the null sink's monitor; None if none was heard."""
    rate, block = 48000, 240  # 5 ms blocks of 16-bit mono
    rec = subprocess.Popen(["parec", "--device=null.monitor", "--format=s16le", "--rate=%d" % rate,
                            "--channels=1", "--latency-msec=5"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    os.set_blocking(rec.stdout.fileno(), False)
    samples = []  # (arrival time, peak of the block)

    def drain():
        while True:
            r, _, _ = select.select([rec.stdout], [], [], 0)
            if not r:
                return
            data = os.read(rec.stdout.fileno(), block * 2 * 16)
            if not data:
                return
            now = time.perf_counter()
            a = array.array("h", data[: len(data) // 2 * 2])
            for i in range(0, len(a), block):
                chunk = a[i:i + block]
                samples.append((now, max((abs(v) for v in chunk), default=0)))

    master, slave = pty.openpty()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.dup2(slave, 0)
        os.dup2(slave, 1)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 2)
        os.chdir(work)
        os.execve(dmp, [dmp, "inside_out.s3m"], env)
    os.close(slave)
    start = time.perf_counter()
    pressed = None
    quiet_peak = 0
    latency = None
    while time.perf_counter() - start < 8:
        now = time.perf_counter() - start
        if pressed is None and now > 2.0:
            os.write(master, b" ")
            time.sleep(1.0)
            drain()
            quiet_peak = max((p for t, p in samples[-40:]), default=0)
            os.write(master, b" ")
            pressed = time.perf_counter()
        r, _, _ = select.select([master], [], [], 0.005)
        if r:
            try:
                os.read(master, 1 << 16)
            except OSError:
                pass
        drain()
        if pressed is not None and latency is None:
            for t, p in samples:
                if t > pressed and p > max(4 * quiet_peak, 500):
                    latency = t - pressed
                    break
            if latency is not None or time.perf_counter() - pressed > 2:
                break
    os.write(master, b"\x1b")
    os.waitpid(pid, 0)
    os.close(master)
    rec.terminate()
    rec.wait()
    return latency


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "../../../build"))
    ap.add_argument("--seconds", type=float, default=4.0 if benchlib.quick() else 10.0)
    ap.add_argument("--pairs", type=int, default=1)
    args = ap.parse_args()
    for tool in ("pulseaudio", "pactl", "parec", "openmpt123"):
        if not shutil.which(tool):
            print(f"note: {tool} is not installed (apt-get install pulseaudio pulseaudio-utils openmpt123);"
                  " no sound-server figures", file=sys.stderr)
            return
    dmp = os.path.abspath(os.path.join(args.build, "bin", "dmp"))
    work = tempfile.mkdtemp(prefix="dmp-pulse-")
    server = None
    try:
        server = Server(work)
        for name in MODULES:
            shutil.copy(os.path.join(CORPUS, name), os.path.join(work, name))
        base = {k: v for k, v in os.environ.items() if not k.startswith("PACK_") and not k.startswith("SDL_")}
        base.update(TERM="xterm-256color", COLUMNS="80", LINES="25")
        env = server.client_env(base)
        dmp_env = dict(env, SDL_AUDIODRIVER="pulseaudio")
        ours_server, peer_server, ours_self, peer_self = [], [], [], []
        for _ in range(args.pairs):
            for name in MODULES:
                s, c, w = play_dmp(dmp, name, args.seconds, dmp_env, work, server)
                ours_server.append(s / w * 100)
                ours_self.append(c / w * 100)
                print(f"{name:16} dmp        server {s / w * 100:.2f}%  itself {c / w * 100:.2f}%", flush=True)
                s, c, w = play_openmpt123(name, args.seconds, env, work, server)
                peer_server.append(s / w * 100)
                peer_self.append(c / w * 100)
                print(f"{name:16} openmpt123 server {s / w * 100:.2f}%  itself {c / w * 100:.2f}%", flush=True)
        latencies = [key_latency(dmp, work, dmp_env, server) for _ in range(max(2, args.pairs))]
        heard = [x * 1000 for x in latencies if x is not None]
        benchlib.row("sound server (pulseaudio, null sink) while dmp plays live, %% of a core (%d modules x %d, %.0f s)"
                     % (len(MODULES), args.pairs, args.seconds),
                     benchlib.span(ours_server, "%", digits=2), benchlib.span(peer_server, "%", digits=2),
                     "%.2fx" % benchlib.ratio_of(ours_server, peer_server), "<= 1.5x openmpt123's")
        benchlib.row("dmp itself on pulseaudio, % of a core", benchlib.span(ours_self, "%", digits=2),
                     benchlib.span(peer_self, "%", digits=2), "%.2fx" % benchlib.ratio_of(ours_self, peer_self), "-")
        benchlib.row("dmp, key to sound (Space ending a pause, to the null sink's monitor), ms",
                     benchlib.span(heard, " ms", digits=0) if heard else "not heard", "-", "-", "< 100 ms")
    finally:
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
