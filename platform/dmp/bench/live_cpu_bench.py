#!/usr/bin/python3
"""CPU of dmp playing live, as a user runs it: in a pseudo-terminal (the
bytes it writes are read and counted there), on the SDL output with SDL's
dummy driver (no sound device on this machine: the dummy driver takes the
samples at the real-time pace of a device and drops them), for SECONDS
seconds, then Esc.

Pairs run in turn on each corpus module: A the channel view (level bars,
the default), B the pattern view (key 2). The figure is CPU time (user +
system of dmp and all its threads, from wait4's rusage) over wall time,
as a percentage of one core; goal about 1%. A third figure is the silent
sink (PACK_AUDIO=none), which paces itself by the clock.

With --against OTHER_BUILD each run of ours is followed by the same run
of OTHER_BUILD's dmp (an older tree, say), and the table gives both and
their ratio.

Usage: live_cpu_bench.py [BUILD_DIR] [--seconds S] [--pairs N] [--against OTHER_BUILD]
"""
import argparse
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.normpath(os.path.join(HERE, "../../../bench/lib")))
import benchlib  # noqa: E402

CORPUS = os.path.normpath(os.path.join(HERE, "../../../tests/corpus/mod"))


def play_live(dmp, module, seconds, keys, env, cwd):
    """(CPU seconds, wall seconds, bytes written to the terminal, output)."""
    master, slave = pty.openpty()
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
    chunks = []
    sent_keys = False
    sent_end = False
    status = None
    while status is None:
        now = time.perf_counter() - start
        if not sent_keys and keys and now > 0.5:
            os.write(master, keys)
            sent_keys = True
        if not sent_end and now > seconds:
            os.write(master, b"\x1b")
            sent_end = True
        r, _, _ = select.select([master], [], [], 0.05)
        if r:
            try:
                data = os.read(master, 1 << 16)
                if data:
                    chunks.append(data)
            except OSError:
                pass
        done, st, ru = os.wait4(pid, os.WNOHANG)
        if done:
            status = (st, ru)
        if now > seconds + 15:
            os.kill(pid, 9)
    wall = time.perf_counter() - start
    os.close(master)
    ru = status[1]
    out = b"".join(chunks)
    return ru.ru_utime + ru.ru_stime, wall, len(out), out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "../../../build"))
    ap.add_argument("--seconds", type=float, default=4.0 if benchlib.quick() else 12.0)
    ap.add_argument("--pairs", type=int, default=1 if benchlib.quick() else 2)
    ap.add_argument("--against")
    args = ap.parse_args()
    dmp = os.path.abspath(os.path.join(args.build, "bin", "dmp"))
    other = os.path.abspath(os.path.join(args.against, "bin", "dmp")) if args.against else None
    work = tempfile.mkdtemp(prefix="dmp-live-")
    try:
        base_env = {k: v for k, v in os.environ.items() if not k.startswith("PACK_")}
        base_env.update(TERM="xterm-256color", COLUMNS="80", LINES="25")
        sdl = dict(base_env, SDL_AUDIODRIVER="dummy")
        silent = dict(base_env, PACK_AUDIO="none")
        cpu = {"channels": [], "pattern": [], "silent": []}
        other_cpu = {"channels": [], "pattern": [], "silent": []}
        byte_rate = {"channels": [], "pattern": [], "silent": []}
        names = sorted(os.listdir(CORPUS))
        for name in names:
            shutil.copy(os.path.join(CORPUS, name), os.path.join(work, name))
        for _ in range(args.pairs):
            for name in names:
                for what, keys, env in (("channels", b"", sdl), ("pattern", b"2", sdl), ("silent", b"", silent)):
                    c, w, n, out = play_live(dmp, name, args.seconds, keys, env, work)
                    if what != "silent" and not re.search(rb"Out (\x1b\[[0-9;]*m)?sdl", out):
                        raise RuntimeError("dmp did not play on SDL's dummy driver: " + name)
                    cpu[what].append(c / w * 100)
                    byte_rate[what].append(n / w)
                    print("%-22s %-8s cpu %.3f s in %.1f s = %.2f%% of a core, %d bytes to the terminal"
                          % (name, what, c, w, c / w * 100, n), flush=True)
                    if other:
                        c, w, n, out = play_live(other, name, args.seconds, keys, env, work)
                        other_cpu[what].append(c / w * 100)
                        print("%-22s %-8s other: cpu %.3f s in %.1f s = %.2f%% of a core"
                              % (name, what, c, w, c / w * 100), flush=True)
        for what in ("channels", "pattern", "silent"):
            out = "SDL dummy driver" if what != "silent" else "PACK_AUDIO=none"
            benchlib.row("dmp playing live, %s view, %s, %% of a core (%d modules x %d, %.0f s each)"
                         % ("channel" if what == "silent" else what.rstrip("s"), out, len(names), args.pairs,
                            args.seconds),
                         benchlib.span(cpu[what], "%", digits=2),
                         benchlib.span(other_cpu[what], "%", digits=2) if other else "-",
                         "%.2fx" % benchlib.ratio_of(cpu[what], other_cpu[what]) if other else "-",
                         "about 1%")
            benchlib.row("dmp playing live, %s, bytes a second to the terminal" % what,
                         benchlib.span(byte_rate[what], "", digits=0), "-", "-", "-")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
