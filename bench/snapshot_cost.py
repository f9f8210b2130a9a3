#!/usr/bin/python3
"""What PACK_SNAPSHOT costs: "doscmd /C type" of every corpus picture with
the snapshot asked for and without, in turn (A B A B), picture by picture;
the cost of a picture is the median of its runs with the snapshot less the
median without, and the PNG's size. With PACK_BENCH_BEFORE (a build of the
tree before) its runs join the turns, so the two builds' costs stand side by
side; without it the peer column is empty.

Usage: snapshot_cost.py BUILD_DIR      PACK_BENCH_BEFORE=OTHER_BUILD_DIR (optional)"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
import benchlib  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.join(HERE, "..", "tests", "corpus", "ans")


def env_for(drive, snapshot=None):
    env = dict(os.environ, DOS_DRIVE_C=drive, PACK_AUDIO="none", TERM="xterm-256color")
    for name in ("TMUX", "PACK_SCREEN", "PACK_RECORD", "PACK_BAUD", "PACK_SNAPSHOT", "PACK_CONSOLE"):
        env.pop(name, None)
    if snapshot:
        env["PACK_SNAPSHOT"] = snapshot
    return env


def costs(builds, drive, snap, rounds):
    """{build: ([ms of the snapshot, per picture], [PNG bytes, per picture])}."""
    result = {b: ([], []) for b in builds}
    for pic in sorted(os.listdir(ART)):
        shutil.copy(os.path.join(ART, pic), os.path.join(drive, "pic.ans"))
        times = {b: {"plain": [], "snap": []} for b in builds}
        sizes = {b: 0 for b in builds}
        for _ in range(rounds):
            for b in builds:  # in turn: plain, snapshot, for each build
                cmd = [os.path.join(b, "bin", "doscmd"), "/C", "type pic.ans"]
                times[b]["plain"].append(benchlib.timed(cmd, env=env_for(drive)))
                times[b]["snap"].append(benchlib.timed(cmd, env=env_for(drive, snap)))
                sizes[b] = os.path.getsize(snap)
        for b in builds:
            cost = statistics.median(times[b]["snap"]) - statistics.median(times[b]["plain"])
            result[b][0].append(cost * 1000)
            result[b][1].append(sizes[b])
            print(f"  {pic:24s} {os.path.basename(b):16s} +{cost * 1000:.2f} ms, {sizes[b]} B")
    return result


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build"))
    before = os.environ.get("PACK_BENCH_BEFORE")
    builds = [build] + ([os.path.abspath(before)] if before else [])
    rounds = 7 if benchlib.quick() else 21
    with tempfile.TemporaryDirectory() as work:
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        got = costs(builds, drive, os.path.join(work, "snap.png"), rounds)
    ours_ms, ours_size = got[build]
    peer = "the build before" if before else ""
    if before:
        peer_ms, peer_size = got[builds[1]]
        benchlib.row("PACK_SNAPSHOT, time a corpus picture (peer: the build before)",
                     benchlib.span(ours_ms, " ms", digits=2), benchlib.span(peer_ms, " ms", digits=2),
                     f"{benchlib.ratio_of(ours_ms, peer_ms):.2f}x", "<= 5 ms")
        benchlib.row("PACK_SNAPSHOT, PNG bytes a corpus picture (peer: the build before)",
                     benchlib.span(ours_size, " B", digits=0), benchlib.span(peer_size, " B", digits=0),
                     f"{benchlib.ratio_of(ours_size, peer_size):.2f}x", "")
    else:
        benchlib.row("PACK_SNAPSHOT, time a corpus picture", benchlib.span(ours_ms, " ms", digits=2), peer, "",
                     "<= 5 ms")
        benchlib.row("PACK_SNAPSHOT, PNG bytes a corpus picture", benchlib.span(ours_size, " B", digits=0), peer,
                     "", "")
    return 0


if __name__ == "__main__":
    sys.exit(main())
