"""Shared pieces of the benchmarks that bench/run.sh runs: pairs timed in
turn (A B A B), their figures as median [min-max], table rows, and a
pseudo-terminal reader that counts the bytes a terminal would get.

A table row is a line "| what | ours | peer | ratio | goal |"; run.sh
gathers every such line into the table it prints at the end."""
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import termios
import time


def figures(values):
    """(median, min, max) of a list of numbers."""
    return statistics.median(values), min(values), max(values)


def span(values, unit="", scale=1.0, digits=1):
    m, lo, hi = figures([v * scale for v in values])
    return f"{m:.{digits}f}{unit} [{lo:.{digits}f}-{hi:.{digits}f}]"


def row(what, ours, peer, ratio, goal):
    line = f"| {what} | {ours} | {peer} | {ratio} | {goal} |"
    print(line, flush=True)
    return line


def timed(cmd, env=None, cwd=None, check=True):
    """Wall seconds of one run of cmd, output thrown away."""
    t = time.perf_counter()
    p = subprocess.run(cmd, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - t
    if check and p.returncode != 0:
        raise RuntimeError(f"{cmd[0]} ended with status {p.returncode}")
    return elapsed


def interleave(pairs, run_a, run_b, prepare_a=None, prepare_b=None):
    """Runs A then B, PAIRS times (each prepare untimed first); gives the
    two lists of what the runs returned (seconds, or any figure)."""
    a, b = [], []
    for _ in range(pairs):
        if prepare_a:
            prepare_a()
        a.append(run_a())
        if prepare_b:
            prepare_b()
        b.append(run_b())
    return a, b


def ratio_of(a, b):
    return statistics.median(a) / statistics.median(b)


def pty_run(argv, env=None, cwd=None, size=None):
    """Runs argv with a pseudo-terminal as its standard output and reads
    everything it writes there; gives (seconds, bytes read, the bytes).
    `size` (columns, rows) gives the pseudo-terminal a window size, as a
    terminal has; without it the size is unknown."""
    master, slave = pty.openpty()
    if size:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", size[1], size[0], 0, 0))
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.DEVNULL,
                         env=env, cwd=cwd)
    os.close(slave)
    chunks = []
    while True:
        r, _, _ = select.select([master], [], [], 10)
        if not r:
            break
        try:
            data = os.read(master, 1 << 16)
        except OSError:
            break
        if not data:
            break
        chunks.append(data)
    p.wait()
    elapsed = time.perf_counter() - start
    os.close(master)
    out = b"".join(chunks)
    return elapsed, len(out), out


def quick():
    """PACK_BENCH_QUICK=1 (run.sh's default): the shorter form, fewer pairs."""
    return os.environ.get("PACK_BENCH_QUICK", "") not in ("", "0")


ANSI_ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "corpus", "ans")


def picture(name):
    """A corpus ANSI picture, cut at its end-of-file mark (its SAUCE record
    is not drawn)."""
    with open(os.path.join(ANSI_ART, name), "rb") as f:
        data = f.read()
    eof = data.find(b"\x1a")
    return data if eof < 0 else data[:eof]


def mixed_art(size=6 << 20):
    """Mixed real art: every ANSI picture of the corpus, one after another,
    repeated to about `size` bytes."""
    mixed = b"".join(picture(n) for n in sorted(os.listdir(ANSI_ART)))
    return mixed * max(1, size // len(mixed))
