#!/usr/bin/python3
"""doscmd's file commands on directories of 1,000, 10,000 and 100,000
files (30,000 in the shorter form), each against the least a program can do for the same job
(bench/file_loops.c: the names read once, then one loop of system calls),
in turn, A B A B:
  ren *.a *.b       against a loop of rename(2)      goal <= 2.0x, linear
  copy *.b \\DST     against a read/write loop        goal <= 2.0x
  del *.b           against a loop of unlink(2)      goal <= 1.1x, linear
  dir               against ls -l                    linear
and copy of one 1 GB file (256 MB in the shorter form) against cp
(copy_file_range). The files hold
slices of the corpus (ANSI art, GIF, modules, FLI), 0 to 4 KB each; the
copies are compared with their sources.

Usage: file_commands.py BUILD_DIR"""
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "..", "tests", "corpus")


def corpus_bytes():
    blobs = []
    for sub in ("ans", "gif", "mod", "fli"):
        d = os.path.join(CORPUS, sub)
        for name in sorted(os.listdir(d)):
            with open(os.path.join(d, name), "rb") as f:
                blobs.append(f.read())
    return b"".join(blobs)


def fill(directory, count, ext, data):
    os.makedirs(directory, exist_ok=True)
    pos = 0
    for i in range(count):
        size = (i * 2654435761) % 4097
        if pos + size > len(data):
            pos = 0
        with open(os.path.join(directory, "F%06d.%s" % (i, ext)), "wb") as f:
            f.write(data[pos:pos + size])
        pos += size


def empty(directory):
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)


def fresh(directory):
    """Empty, with every dirty page written back first, so that no run
    pays for the writing that the one before it left behind. The shorter
    form does not wait for the disk (a sync waits for every writer of the
    machine): its pairs, run in turn, share what is left behind alike."""
    empty(directory)
    if not benchlib.quick():
        os.sync()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    doscmd = os.path.join(build, "bin", "doscmd")
    loops = os.path.join(build, "bin", "file_loops")
    data = corpus_bytes()
    quick = benchlib.quick()
    # The shorter form: the same commands over a range of 30 times, not 100
    # (most of the time went on making, syncing and removing 100,000 files).
    sizes = [(1000, 3), (10000, 3), (30000, 2)] if quick else [(1000, 5), (10000, 5), (100000, 3)]
    work = tempfile.mkdtemp(prefix="file-commands-", dir=os.environ.get("PACK_BENCH_TMP"))
    env = dict(os.environ, DOS_DRIVE_C=work)
    env.pop("PACK_CONSOLE", None)

    def dos(line):
        return lambda: benchlib.timed([doscmd, "/C", line], env=env, cwd=os.path.join(work, "S"))

    def loop(*args):
        return lambda: benchlib.timed([loops] + list(args))

    src, dst, peer_dst = (os.path.join(work, n) for n in ("S", "DST", "PEER"))
    try:
        per_file = {}
        for count, pairs in sizes:
            empty(src)
            fill(src, count, "a", data)
            # ren: ours a -> b, the loop b -> a, so each finds COUNT files.
            a, b = benchlib.interleave(pairs, dos("ren *.a *.b"), loop("rename", src, "b", "a"))
            names = sorted(os.listdir(src))
            if len(names) != count or not all(n.endswith(".a") for n in names):
                raise SystemExit(f"ren left {len(names)} files, not {count} named *.a")
            benchlib.row(f"ren *.a *.b, {count} files", benchlib.span(a, " ms", 1000),
                         "rename(2) loop " + benchlib.span(b, " ms", 1000), f"{benchlib.ratio_of(a, b):.2f}x",
                         "<= 2.0x")
            per_file.setdefault("ren", []).append((count, statistics.median(a) / count))
            for n in names:
                os.rename(os.path.join(src, n), os.path.join(src, n[:-1] + "b"))

            # copy: both into empty directories, which are then compared.
            a, b = benchlib.interleave(pairs, dos("copy *.b \\DST"), loop("copy", src, "b", peer_dst),
                                       lambda: fresh(dst), lambda: fresh(peer_dst))
            cmp = filecmp.dircmp(dst, peer_dst)
            if cmp.left_only or cmp.right_only or len(os.listdir(dst)) != count:
                raise SystemExit(f"copy made {len(os.listdir(dst))} files, the loop {len(os.listdir(peer_dst))}")
            _, mismatch, errors = filecmp.cmpfiles(dst, src, os.listdir(dst), shallow=False)
            if mismatch or errors:
                raise SystemExit(f"copy: {len(mismatch) + len(errors)} copies differ from their sources")
            benchlib.row(f"copy *.b \\DST, {count} files", benchlib.span(a, " ms", 1000),
                         "read/write loop " + benchlib.span(b, " ms", 1000), f"{benchlib.ratio_of(a, b):.2f}x",
                         "<= 2.0x")
            per_file.setdefault("copy", []).append((count, statistics.median(a) / count))

            # dir: the listing to /dev/null, against ls -l of the same.
            a, b = benchlib.interleave(pairs, dos("dir"), lambda: benchlib.timed(["ls", "-l", src]))
            benchlib.row(f"dir, {count} files", benchlib.span(a, " ms", 1000),
                         "ls -l " + benchlib.span(b, " ms", 1000), f"{benchlib.ratio_of(a, b):.2f}x", "linear")
            per_file.setdefault("dir", []).append((count, statistics.median(a) / count))

            # del: ours on DST's copies, the loop on the peer's.
            def refill():
                empty(dst)
                empty(peer_dst)
                benchlib.timed([loops, "copy", src, "b", dst])
                benchlib.timed([loops, "copy", src, "b", peer_dst])
            a, b = [], []
            for _ in range(pairs):
                refill()
                a.append(benchlib.timed([doscmd, "/C", "del *.b"], env=env, cwd=dst))
                b.append(benchlib.timed([loops, "unlink", peer_dst, "b"]))
                if os.listdir(dst) or os.listdir(peer_dst):
                    raise SystemExit("del left files behind")
            benchlib.row(f"del *.b, {count} files", benchlib.span(a, " ms", 1000),
                         "unlink(2) loop " + benchlib.span(b, " ms", 1000), f"{benchlib.ratio_of(a, b):.2f}x",
                         "<= 1.1x")
            per_file.setdefault("del", []).append((count, statistics.median(a) / count))

        # Linear: the cost per file at the largest size against the smallest.
        for what, points in per_file.items():
            (n0, c0), (n1, c1) = points[0], points[-1]
            print(f"{what}: {c0 * 1e6:.1f} us a file at {n0} files, {c1 * 1e6:.1f} us at {n1} "
                  f"({c1 / c0:.2f}x per file)")
            benchlib.row(f"{what}: cost a file, {n1} against {n0} files", f"{c1 / c0:.2f}x", "", "",
                         "linear (about 1x)")

        # One 1 GB file: copy against cp, in turn.
        empty(src)
        big = os.path.join(src, "BIG.DAT")
        size = (256 if quick else 1024) * 1024 * 1024
        with open(big, "wb") as f:
            chunk = (data * (1 + (1 << 24) // len(data)))[:1 << 24]
            for _ in range(size // len(chunk)):
                f.write(chunk)
        out_dir = os.path.join(work, "BIGOUT")
        a, b = benchlib.interleave(2 if quick else 4, dos("copy BIG.DAT \\BIGOUT"),
                                   lambda: benchlib.timed(["cp", big, os.path.join(peer_dst, "BIG.DAT")]),
                                   lambda: fresh(out_dir), lambda: fresh(peer_dst))
        if not filecmp.cmp(big, os.path.join(out_dir, "BIG.DAT"), shallow=False):
            raise SystemExit("the copy of the big file differs")
        benchlib.row(f"copy of one {size >> 20} MB file", benchlib.span(a, " ms", 1000),
                     "cp " + benchlib.span(b, " ms", 1000), f"{benchlib.ratio_of(a, b):.2f}x", "<= 1.0x")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
