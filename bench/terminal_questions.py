#!/usr/bin/python3
"""What the start-up questions cost: the time from starting `doscmd` (its
prompt, the first program of a run) to its first prompt on a
pseudo-terminal that answers every query at once, on one that answers
nothing (the wait for the sentinel, at most 100 ms), and with input that
is no terminal (no questions), run in turn. Also the bytes of the batch.

Usage: terminal_questions.py BUILD_DIR"""
import os
import pty
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ANSWERS = (b"\x1bP>|XTerm(379)\x1b\\" + b"".join(b"\x1b]4;%d;rgb:0000/0000/0000\x1b\\" % n for n in range(16))
           + b"\x1b[2;2R\x1b[?63;1;2;4;6;9;15;16;22c")


def first_prompt(doscmd, env, cwd, answer, input_tty=True):
    """Seconds until the prompt shows; the bytes written before it."""
    master, slave = pty.openpty()
    stdin = slave if input_tty else subprocess.DEVNULL
    start = time.perf_counter()
    p = subprocess.Popen([doscmd], stdin=stdin, stdout=slave, stderr=subprocess.DEVNULL, env=env, cwd=cwd,
                         start_new_session=True)
    os.close(slave)
    out = b""
    answered = False
    elapsed = None
    while elapsed is None:
        r, _, _ = select.select([master], [], [], 5)
        if not r:
            break
        try:
            out += os.read(master, 1 << 16)
        except OSError:
            break
        if answer and not answered and b"\x1b[c" in out:
            os.write(master, ANSWERS)
            answered = True
        if b"C:\\>" in out:
            elapsed = time.perf_counter() - start
    p.kill()
    p.wait()
    os.close(master)
    return elapsed, out


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    doscmd = os.path.join(build, "bin", "doscmd")
    rounds = 5 if benchlib.quick() else 15
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, DOS_DRIVE_C=tmp, TERM="xterm-256color")
        for name in ("PACK_CONSOLE", "TMUX", "COLORTERM", "PACK_COLOURS", "PACK_SCREEN", "PACK_BAUD"):
            env.pop(name, None)
        answering, silent, untty = [], [], []
        batch = 0
        for _ in range(rounds):
            t, out = first_prompt(doscmd, env, tmp, True)
            answering.append(t)
            batch = out.find(b"\x1b[c") + 3 - out.find(b"\x1b_G")
            silent.append(first_prompt(doscmd, env, tmp, False)[0])
            untty.append(first_prompt(doscmd, env, tmp, False, input_tty=False)[0])
        ms = lambda v: benchlib.span(v, " ms", 1000)  # noqa: E731
        print(f"the batch of queries: {batch} bytes")
        benchlib.row("first prompt, terminal answers at once", ms(answering), "input no terminal " + ms(untty),
                     f"{benchlib.ratio_of(answering, untty):.2f}x", "")
        benchlib.row("first prompt, terminal answers nothing", ms(silent), "input no terminal " + ms(untty),
                     f"+{(benchlib.figures(silent)[0] - benchlib.figures(untty)[0]) * 1000:.0f} ms",
                     "at most 100 ms more, once")
    return 0


if __name__ == "__main__":
    sys.exit(main())
