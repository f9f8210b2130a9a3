#!/usr/bin/python3
"""Throughput of "type" of a large ANSI picture to a pseudo-terminal, in
MB/s of input, against iconv -f CP437 -t UTF-8 of the same file (best of ten
runs each)."""
import os
import pty
import select
import subprocess
import sys
import tempfile
import time


def drain_run(argv, env, cwd):
    master, slave = pty.openpty()
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.DEVNULL, env=env, cwd=cwd)
    os.close(slave)
    total = 0
    while True:
        r, _, _ = select.select([master], [], [], 5)
        if not r:
            break
        try:
            data = os.read(master, 1 << 16)
        except OSError:
            break
        if not data:
            break
        total += len(data)
    p.wait()
    elapsed = time.perf_counter() - start
    os.close(master)
    return elapsed, total


def main():
    doscmd, picture = sys.argv[1], sys.argv[2]
    copies = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    data = open(picture, "rb").read()
    eof = data.find(b"\x1a")
    if eof >= 0:
        data = data[:eof]
    with tempfile.TemporaryDirectory() as tmp:
        big = os.path.join(tmp, "big.ans")
        with open(big, "wb") as f:
            f.write(data * copies)
        size = os.path.getsize(big) / 1e6
        env = dict(os.environ, DOS_DRIVE_C=tmp, COLORTERM="truecolor")
        env.pop("PACK_CONSOLE", None)
        best_type = min(drain_run([doscmd, "/C", "type big.ans"], env, tmp)[0] for _ in range(10))
        best_iconv = min(drain_run(["iconv", "-f", "CP437", "-t", "UTF-8", big], env, tmp)[0] for _ in range(10))
    print(f"input {size:.1f} MB: type {size / best_type:.1f} MB/s, iconv {size / best_iconv:.1f} MB/s")


if __name__ == "__main__":
    main()
