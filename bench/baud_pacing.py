#!/usr/bin/python3
"""Wall-clock figures of "type" at PACK_BAUD, read where a terminal reads
them: on an 80x25 pseudo-terminal that this script holds as the terminal.

On 2,400-byte pictures (the first 2,400 bytes of real art from
tests/corpus) it runs doscmd /C "type pic.ans" at PACK_BAUD=2400 in pairs,
in turn: paced to the end (A), then with Esc sent 3 s in (B). It gives the
time the picture takes (from the first byte after the terminal's set-up to
the last before its restore; goal 10 s within 5%), the longest gap between
two reads of the terminal (goal at most 50 ms), and the time from Esc to
the picture's last byte (goal at most 50 ms). A stretch of the picture
made only of colour changes gives the terminal nothing to read until what
follows it (12 bytes take 50 ms at 2400), so the gap is also shown beyond
the picture's own longest such stretch. Each run's screen, as the
terminal shows it just before the restore, is replayed into a tmux pane and
compared with the screen at full speed.

    bench/baud_pacing.py BUILD_DIR     (PACK_BENCH_QUICK=1: fewer pictures)
"""
import fcntl
import os
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PICTURES = ["x84_shl-wntr.asc", "alv_bs-ansilove.ans", "alv_cl!-al05.ans", "x84_us-path.ans", "a2u_md-lof1.ans",
            "enig_MSGLIST.ANS", "a2u_xmascard.ans"]
SIZE = 2400
BAUD = 2400
SETUP_END = b"\x1b[2J"            # the set-up clears the console last
RESTORE = b"\x1b[?1049l"          # the restore leaves the alternate screen
DEVICE_ATTRIBUTES = (b"\x1b[c", b"\x1b[0c")


def run(doscmd, drive, baud, esc_after=None):
    """Runs type; gives a list of (time, bytes) reads, the Esc time and the
    exit time, all counted from the spawn."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    env = {k: v for k, v in os.environ.items() if not k.startswith("PACK_")}
    env.update(DOS_DRIVE_C=drive, TERM="xterm-256color", COLORTERM="truecolor", PACK_AUDIO="none")
    if baud:
        env["PACK_BAUD"] = str(baud)
    start = time.perf_counter()
    p = subprocess.Popen([doscmd, "/C", "type pic.ans"], stdin=slave, stdout=slave, stderr=slave, env=env,
                         cwd=drive, start_new_session=True)
    os.close(slave)
    reads = []
    esc_at = None
    while True:
        now = time.perf_counter() - start
        wait = 5.0
        if esc_after is not None and esc_at is None:
            wait = max(0.0, esc_after - now)
        r, _, _ = select.select([master], [], [], wait)
        now = time.perf_counter() - start
        if esc_after is not None and esc_at is None and now >= esc_after:
            os.write(master, b"\x1b")
            esc_at = time.perf_counter() - start
            continue
        if not r:
            break
        try:
            data = os.read(master, 1 << 16)
        except OSError:
            break
        if not data:
            break
        reads.append((now, data))
        # A terminal answers the device-attributes query (a VT220 without
        # graphics), so no start-up wait is spent on it.
        if any(q in data for q in DEVICE_ATTRIBUTES):
            os.write(master, b"\x1b[?62;22c")
    p.wait()
    exit_at = time.perf_counter() - start
    os.close(master)
    return reads, esc_at, exit_at


def picture_window(reads):
    """Indexes of the first and last reads that carry the picture: after the
    set-up, up to the byte before the restore."""
    starts, offset = [], 0
    for _, data in reads:
        starts.append(offset)
        offset += len(data)
    stream = b"".join(d for _, d in reads)
    begin = stream.find(SETUP_END) + len(SETUP_END)
    for query in DEVICE_ATTRIBUTES:  # the start-up questions end with this one
        if stream.find(query) >= 0:
            begin = max(begin, stream.find(query) + len(query))
    end = stream.find(RESTORE)
    first = next(i for i, at in enumerate(starts) if at + len(reads[i][1]) > begin)
    last = max(i for i, at in enumerate(starts) if at < end)
    return first, last


TOKEN = re.compile(rb"\x1b\[[0-9;?=]*[ -/]*[@-~]|\x1b.?|.", re.S)


def silent_stretch(data):
    """The longest stretch of the picture, in bytes, that gives a terminal
    nothing to read: escape sequences that only change the colours or the
    modes, up to and with the next thing that shows (a character, a line
    break, a cursor move). At 2400 bits per second, 12 bytes take 50 ms."""
    longest = run = 0
    for t in TOKEN.findall(data):
        run += len(t)
        silent = t.startswith(b"\x1b") and (len(t) < 3 or t[-1:] not in b"ABCDHfuJK")
        if not silent:
            longest = max(longest, run)
            run = 0
    return max(longest, run)


def shown_before_restore(reads):
    stream = b"".join(d for _, d in reads)
    cut = stream.find(RESTORE)
    return stream[:cut] if cut >= 0 else stream


_panes = 0


def seen(capture):
    """The cells of a capture-pane -e screen as the eye sees them: a blank
    shows no foreground and a full block (not blinking) no background, so
    those colours, which the writer may leave out, are not compared; reverse
    video shows the two colours swapped."""
    out = []
    for line in capture.decode("utf-8", "replace").split("\n")[:25]:
        fg = bg = None
        blink = reverse = False
        row = []
        i = 0
        while i < len(line):
            m = re.match(r"\x1b\[([0-9;]*)m", line[i:])
            if m:
                p = [int(x) if x else 0 for x in m.group(1).split(";")]
                j = 0
                while j < len(p):
                    v = p[j]
                    if v == 0:
                        fg = bg = None
                        blink = reverse = False
                    elif v == 7:
                        reverse = True
                    elif v == 27:
                        reverse = False
                    elif v == 5:
                        blink = True
                    elif v == 25:
                        blink = False
                    elif v == 39:
                        fg = None
                    elif v == 49:
                        bg = None
                    elif v in (38, 48) and j + 4 < len(p) + 1 and p[j + 1] == 2:
                        if v == 38:
                            fg = tuple(p[j + 2:j + 5])
                        else:
                            bg = tuple(p[j + 2:j + 5])
                        j += 4
                    j += 1
                i += len(m.group(0))
                continue
            ch = line[i]
            front, back = (bg, fg) if reverse else (fg, bg)
            row.append((ch, None if ch == " " else front, None if ch == "\u2588" and not blink else back, blink))
            i += 1
        row += [(" ", None, None, False)] * (80 - len(row))
        out.append(row)
    return out


def tmux_screen(stream, tmp, tag):
    """What an 80x25 tmux pane shows after the bytes: rows with colours,
    once two looks in a row agree."""
    global _panes
    _panes += 1
    path = os.path.join(tmp, "%s%d.bytes" % (tag, _panes))
    with open(path, "wb") as f:
        f.write(stream)
    sock = "baudbench%d-%d" % (os.getpid(), _panes)
    subprocess.run(["tmux", "-L", sock, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                    "stty raw -echo -opost; cat '%s'; touch '%s.done'; sleep 60" % (path, path)], check=True)
    try:
        for _ in range(1000):
            if os.path.exists(path + ".done"):
                break
            time.sleep(0.01)
        shot = None
        for _ in range(100):
            time.sleep(0.05)
            again = subprocess.run(["tmux", "-L", sock, "capture-pane", "-p", "-e", "-t", "0"],
                                   capture_output=True).stdout
            if again == shot:
                break
            shot = again
        return seen(shot or b"")
    finally:
        subprocess.run(["tmux", "-L", sock, "kill-server"], capture_output=True)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
    doscmd = os.path.join(build, "bin", "doscmd")
    sys.path.insert(0, os.path.join(ROOT, "bench", "lib"))
    import benchlib
    pictures = PICTURES[:3] if os.environ.get("PACK_BENCH_QUICK") else PICTURES
    if shutil.which("tmux") is None:
        print("tmux is missing")
        return 1
    tmp = tempfile.mkdtemp()
    durations, gaps, esc_to_last, esc_to_exit = [], [], [], []
    beyond = []
    mismatches = []
    try:
        print("type of %d bytes at PACK_BAUD=%d (%.2f s on the line), pairs in turn: paced, then Esc at 3 s" %
              (SIZE, BAUD, SIZE * 10 / BAUD))
        for name in pictures:
            data = open(os.path.join(ROOT, "tests/corpus/ans", name), "rb").read()
            eof = data.find(b"\x1a")
            data = (data[:eof] if eof >= 0 else data)[:SIZE]
            if len(data) < SIZE:
                continue
            with open(os.path.join(tmp, "pic.ans"), "wb") as f:
                f.write(data)
            full_reads, _, _ = run(doscmd, tmp, 0)
            full_screen = tmux_screen(shown_before_restore(full_reads), tmp, "full")

            def paced():
                reads, _, _ = run(doscmd, tmp, BAUD)
                first, last = picture_window(reads)
                took = reads[last][0] - reads[first - 1][0]
                gap = max(b[0] - a[0] for a, b in zip(reads[first - 1:last], reads[first:last + 1]))
                same = tmux_screen(shown_before_restore(reads), tmp, "paced") == full_screen
                return took, gap, same

            def skipped():
                reads, esc_at, exit_at = run(doscmd, tmp, BAUD, esc_after=3.0)
                _, last = picture_window(reads)
                same = tmux_screen(shown_before_restore(reads), tmp, "esc") == full_screen
                return reads[last][0] - esc_at, exit_at - esc_at, same

            floor = silent_stretch(data) * 10 / BAUD
            a, b = benchlib.interleave(1, paced, skipped)
            beyond.extend(max(0.0, gap - floor) for _, gap, _ in a)
            for took, gap, same in a:
                durations.append(took)
                gaps.append(gap)
                if not same:
                    mismatches.append(name + " paced")
            for to_last, to_exit, same in b:
                esc_to_last.append(to_last)
                esc_to_exit.append(to_exit)
                if not same:
                    mismatches.append(name + " after Esc")
            print("  %-20s picture %.3f s, longest gap %.1f ms (its longest silent stretch %.1f ms); "
                  "Esc: last byte after %.1f ms, exit after %.1f ms; screen as at full speed: %s" %
                  (name, a[0][0], a[0][1] * 1000, floor * 1000, b[0][0] * 1000, b[0][1] * 1000,
                   "yes" if a[0][2] and b[0][2] else "NO"))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    line_time = SIZE * 10 / BAUD
    benchlib.row("type 2,400 B at PACK_BAUD=2400: picture time", benchlib.span(durations, " s", digits=3),
                 "%.2f s on the line" % line_time, "%.3fx" % (benchlib.figures(durations)[0] / line_time),
                 "10 s within 5%")
    benchlib.row("type at PACK_BAUD=2400: longest gap between terminal reads", benchlib.span(gaps, " ms", 1000),
                 "%.1f ms a byte" % (10000 / BAUD), "", "<= 50 ms")
    benchlib.row("type at PACK_BAUD=2400: longest gap beyond the picture's own silent stretch",
                 benchlib.span(beyond, " ms", 1000), "", "", "")
    benchlib.row("type at PACK_BAUD=2400: Esc to the picture's last byte", benchlib.span(esc_to_last, " ms", 1000),
                 "", "", "<= 50 ms")
    benchlib.row("type at PACK_BAUD=2400: Esc to the end of doscmd", benchlib.span(esc_to_exit, " ms", 1000), "", "", "")
    benchlib.row("type at PACK_BAUD=2400: screen, paced and after Esc, as at full speed",
                 "all %d" % (2 * len(durations)) if not mismatches else "differs: " + ", ".join(mismatches),
                 "tmux pane", "", "the same")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
