#!/usr/bin/python3
"""Benchmarks of the players, as whole programs.

1. CPU time (user + system, from wait4's rusage) to play each corpus module
   through "dmp -l" to PACK_AUDIO=wav:, against "openmpt123 --render" of the
   same module in the same format (48 kHz, stereo, 16 bits, no dither). Runs
   alternate between the two so that a busy machine slows both alike; the
   fastest and the median run of each are reported with their ratios
   (target: 1.05 at most). The fastest run is the steadier figure on a
   shared machine.
   With --instructions, the instruction counts under callgrind as well,
   which a busy machine does not change.
2. Peak memory (maximum resident set) of dmp rendering to a WAV and
   playing in real time on the silent sink, and of intromod while its
   child runs (its own, without the child's).

Usage: player_bench.py [BUILD_DIR] [--runs N] [--instructions]   (default: build/)
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.normpath(os.path.join(HERE, "../../../tests/corpus/mod"))


def run(cmd, env=None, cwd=None, stdin=subprocess.DEVNULL):
    p = subprocess.Popen(cmd, stdin=stdin, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, env=env, cwd=cwd)
    _, status, ru = os.wait4(p.pid, 0)
    return ru.ru_utime + ru.ru_stime, ru.ru_maxrss


def peak_kb(pid):
    """VmHWM of a running process: its own peak resident set."""
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def render_rss_kb(cmd, env, cwd):
    """Peak resident set of a whole run, by /usr/bin/time (a small parent,
    so that the fork does not lend the child a large starting figure)."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, env=env, cwd=cwd,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    return int(out.strip().splitlines()[-1])


def instructions(cmd, env, cwd):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd,
                         env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True).stderr
    m = re.search(r"Collected : (\d+)", out)
    return int(m.group(1)) if m else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build", nargs="?", default=os.path.join(HERE, "../../../build"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--instructions", action="store_true")
    args = ap.parse_args()
    bin_dir = os.path.abspath(os.path.join(args.build, "bin"))
    work = tempfile.mkdtemp(prefix="player-bench-")
    try:
        env = dict(os.environ, PACK_AUDIO="wav:" + os.path.join(work, "dmp.wav"))
        print("%-22s %15s %15s %13s %10s%s" % ("module", "openmpt123 min/med", "dmp min/med",
                                                "ratio min/med", "dmp_rss_kB",
                                                "  instr. ratio" if args.instructions else ""))
        for name in sorted(os.listdir(CORPUS)):
            shutil.copy(os.path.join(CORPUS, name), os.path.join(work, name))
            base = os.path.splitext(name)[0]
            peer_cmd = ["openmpt123", "--render", "--no-float", "--dither", "0", "-q", "--force", name]
            ours_cmd = [os.path.join(bin_dir, "dmp"), "-l", base]
            peer, ours, rss = [], [], []
            for _ in range(args.runs):
                peer.append(run(peer_cmd, cwd=work)[0])
                ours.append(run(ours_cmd, env=env, cwd=work)[0])
            rss.append(render_rss_kb(ours_cmd, env, work))
            p, o = statistics.median(peer), statistics.median(ours)
            pm, om = min(peer), min(ours)
            extra = ""
            if args.instructions:
                pi = instructions(peer_cmd, None, work)
                oi = instructions(ours_cmd, env, work)
                extra = "  %.3f (%d / %d)" % (oi / pi if pi else 0, oi, pi)
            print("%-22s %7.3f/%.3fs %7.3f/%.3fs %6.3f/%.3f %10d%s" % (
                name, pm, p, om, o, om / pm if pm else 0, o / p if p else 0,
                statistics.median(rss), extra))
            print("| dmp -l %s, CPU seconds | %.3f [%.3f-%.3f] | openmpt123 --render %.3f [%.3f-%.3f] | %.2fx | <= 1.05x |" % (
                name, o, om, max(ours), p, pm, max(peer), o / p if p else 0), flush=True)

        # Real-time playing: dmp for three seconds, then Esc; intromod with a
        # child that sleeps three seconds.
        shutil.copy(os.path.join(CORPUS, "inside_out.s3m"), os.path.join(work, "song.s3m"))
        with open(os.path.join(work, "wait.exe"), "w") as f:
            f.write("#!/bin/sh\nsleep 3\n")
        os.chmod(os.path.join(work, "wait.exe"), 0o755)
        silent = dict(os.environ, PACK_AUDIO="none")
        r, w = os.pipe()
        p = subprocess.Popen([os.path.join(bin_dir, "dmp"), "-l", "song"], stdin=r,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=silent, cwd=work)
        os.close(r)
        time.sleep(3)
        dmp_rss = peak_kb(p.pid)
        os.write(w, b"\x1b")
        os.close(w)
        p.wait()
        p = subprocess.Popen([os.path.join(bin_dir, "intromod"), "wait.exe", "song", "-q"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, env=silent, cwd=work)
        time.sleep(2)
        intromod_rss = peak_kb(p.pid)
        p.wait()
        print("peak memory playing in real time (PACK_AUDIO=none): dmp %d kB, intromod %d kB"
              % (dmp_rss, intromod_rss))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
