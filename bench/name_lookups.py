#!/usr/bin/python3
"""What a name costs doscmd in a large directory: one command on one file
among 10,000 files against the same among 10, in turn, A B A B:
  type F1.DAT       the name as it is on the disk     goal <= 1.5x
  type f1.dat       another case (found by reading the directory)
  del F1.DAT        one file removed (a fresh copy before each run)
  rem a remark      an internal command that looks at no file
The files hold slices of the corpus (ANSI art, GIF, modules, FLI), 0 to
4 KB each; what type shows is compared with the file.

Usage: name_lookups.py BUILD_DIR [DOSCMD]   (DOSCMD: another doscmd to time)"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import benchlib  # noqa: E402
from file_commands import corpus_bytes, fill  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    doscmd = sys.argv[2] if len(sys.argv) > 2 else os.path.join(build, "bin", "doscmd")
    data = corpus_bytes()
    pairs = 15 if benchlib.quick() else 40
    work = tempfile.mkdtemp(prefix="name-lookups-", dir=os.environ.get("PACK_BENCH_TMP"))
    env = dict(os.environ, DOS_DRIVE_C=work)
    env.pop("PACK_CONSOLE", None)
    few, many = os.path.join(work, "FEW"), os.path.join(work, "MANY")
    picture = data[:3000]
    try:
        for directory, count in ((few, 10), (many, 10000)):
            fill(directory, count, "DAT", data)
            with open(os.path.join(directory, "F1.DAT"), "wb") as f:
                f.write(picture)
            with open(os.path.join(directory, "KEEP.DAT"), "wb") as f:
                f.write(picture)
        shown = subprocess.run([doscmd, "/C", "type F1.DAT"], env=env, cwd=many, stdin=subprocess.DEVNULL,
                               capture_output=True).stdout
        if len(shown) < 100:
            raise SystemExit(f"type F1.DAT showed {len(shown)} bytes")

        def dos(line, directory):
            return lambda: benchlib.timed([doscmd, "/C", line], env=env, cwd=directory)

        def fresh_copy(directory):
            return lambda: shutil.copyfile(os.path.join(directory, "KEEP.DAT"), os.path.join(directory, "F1.DAT"))

        for what, line, goal, prepare in (
                ("type F1.DAT", "type F1.DAT", "<= 1.5x", None),
                ("type f1.dat (another case)", "type f1.dat", "", None),
                ("del F1.DAT", "del F1.DAT", "<= 1.5x", fresh_copy),
                ("rem a remark", "rem a remark", "about 1x", None)):
            a, b = benchlib.interleave(pairs, dos(line, many), dos(line, few),
                                       prepare(many) if prepare else None, prepare(few) if prepare else None)
            benchlib.row(f"{what} among 10,000 files", benchlib.span(a, " ms", 1000),
                         "among 10 " + benchlib.span(b, " ms", 1000), f"{benchlib.ratio_of(a, b):.2f}x", goal)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
