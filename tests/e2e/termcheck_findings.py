#!/usr/bin/env python3
"""termcheck --findings on a DOS drive: FILE is a DOS path, written only on
the drive, never through a link, a FIFO or a device; on the host (no DOS
drive set) any path, as before. Usage: termcheck_findings.py TERMCHECK"""
import os
import pty
import sys
import tempfile

TERMCHECK = sys.argv[1]


def run(name, env):
    """termcheck on a terminal of its own (it asks the terminal questions); its exit status."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(TERMCHECK, ["termcheck", "--findings", name], env)
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.close(fd)
    return os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])


def main():
    top = tempfile.mkdtemp(prefix="termcheck-findings-")
    drive, outside = os.path.join(top, "c"), os.path.join(top, "outside")
    os.makedirs(os.path.join(drive, "SUB"))
    os.mkdir(outside)
    os.symlink(os.path.join(outside, "LINKED.TXT"), os.path.join(drive, "L.TXT"))
    os.mkfifo(os.path.join(drive, "PIPE.TXT"))
    os.chdir(os.path.join(drive, "SUB"))
    env = {"PATH": "/usr/bin:/bin", "TERM": "xterm", "DOS_DRIVE_C": drive}
    table = [
        # DOS path, written?, where (relative to the drive)
        ("C:\\FOUND.TXT", True, "FOUND.TXT"),
        ("..\\UP.TXT", True, "UP.TXT"),          # from the directory it runs in
        ("here.txt", True, "SUB/here.txt"),
        ("C:\\L.TXT", False, None),             # a link out of the drive
        ("C:\\PIPE.TXT", False, None),          # a FIFO: refused, not waited on
        ("\\..\\..\\outside\\X.TXT", False, None),
        (os.path.join(outside, "ABS.TXT"), False, None),  # a host path is no DOS path
        ("C:\\NODIR\\X.TXT", False, None),
    ]
    failed = []
    for name, written, where in table:
        status = run(name, env)
        if written:
            path = os.path.join(drive, where)
            if status != 0 or not os.path.isfile(path) or os.path.getsize(path) == 0:
                failed.append("%s: status %d, %s missing" % (name, status, where))
        elif status == 0:
            failed.append("%s: written (status 0)" % name)
    if os.listdir(outside):
        failed.append("written outside the drive: %s" % os.listdir(outside))
    # On the host, without a DOS drive, a host path as given.
    host_file = os.path.join(outside, "HOST.TXT")
    if run(host_file, {"PATH": "/usr/bin:/bin", "TERM": "xterm"}) != 0 or not os.path.isfile(host_file):
        failed.append("a host path without a DOS drive was not written")
    for line in failed:
        print("FAIL " + line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
