"""The distribution builder checked with Python's zipfile as the reader:
which member lands in which volume, with which bits, and what the builder
refuses to pack.

usage: builder_test.py PACK_DISTBUILD UN DRAVSTALL FUNCTION_OUTPUT
"""
import os
import stat
import subprocess
import sys
import tempfile
import unittest
import zipfile

TOOL, UN, DRAVSTALL, FUNCTION_OUTPUT = sys.argv[1:5]
HERE = os.path.dirname(os.path.abspath(__file__))
VOLUMES = ["dpack.0", "dpack.1", "dpack.2", "dpack.3", "dpack.4", "dpack.5"]

# A small pack tree: (path below the tree, mode); the content names the path.
TREE = [
    ("dravpack", 0o755), ("pack.dvk", 0o644), ("playmus.dvk", 0o755),
    ("DRAVAPP/DRAV.DVK", 0o755), ("DRAVAPP/main.dvk", 0o600),
    ("dravgif/ONE.GIF", 0o644), ("dravsi/ONE.ANS", 0o644), ("dravsi/TWO.ANS", 0o644),
    ("dravmodz/tune.mod", 0o644), ("dravmodz/deep/er.mod", 0o644),
    ("dravtro/dravtro.man", 0o755), ("dravtro/sb.cfg", 0o644),
]
# What each volume must hold: the top's own files, then each subdirectory.
EXPECTED = {
    "dpack.0": ["dravpack", "pack.dvk", "playmus.dvk"],
    "dpack.1": ["DRAV.DVK", "main.dvk"],
    "dpack.2": ["ONE.GIF"],
    "dpack.3": ["ONE.ANS", "TWO.ANS"],
    "dpack.4": ["deep/", "deep/er.mod", "tune.mod"],
    "dpack.5": ["dravtro.man", "sb.cfg"],
}


def make_tree(root, entries=TREE):
    for sub in ["DRAVAPP", "dravgif", "dravsi", "dravmodz", "dravtro"]:
        os.makedirs(os.path.join(root, sub), exist_ok=True)
    for rel, mode in entries:
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("content of " + rel + "\n")
        os.chmod(path, mode)


def build(tree, out):
    return subprocess.run([TOOL, "--pack", tree, "--out", out, "--un", UN, "--installer", DRAVSTALL],
                          capture_output=True, text=True)


def members(volume):
    with zipfile.ZipFile(volume) as z:
        return {i.filename: (stat.S_IMODE(i.external_attr >> 16), i.external_attr >> 16, z.read(i))
                for i in z.infolist()}


class Builder(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.tree = os.path.join(self.tmp.name, "tree")
        self.out = os.path.join(self.tmp.name, "dist")
        make_tree(self.tree)

    def tearDown(self):
        self.tmp.cleanup()

    def test_each_volume_holds_its_directory(self):
        r = build(self.tree, self.out)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), sorted(VOLUMES + ["un.dvk", "dravstall"]))
        subdir = {"dpack.0": "", "dpack.1": "DRAVAPP/", "dpack.2": "dravgif/", "dpack.3": "dravsi/",
                  "dpack.4": "dravmodz/", "dpack.5": "dravtro/"}
        modes = dict(TREE)
        for vol in VOLUMES:
            got = members(os.path.join(self.out, vol))
            self.assertEqual(sorted(got), EXPECTED[vol], vol)
            for name, (perm, full, data) in got.items():
                rel = subdir[vol] + name
                if name.endswith("/"):
                    self.assertTrue(stat.S_ISDIR(full), rel)
                    continue
                self.assertTrue(stat.S_ISREG(full), rel)
                self.assertEqual(perm, modes[rel], rel)
                self.assertEqual(data, ("content of " + rel + "\n").encode(), rel)
        for name, source in [("un.dvk", UN), ("dravstall", DRAVSTALL)]:
            path = os.path.join(self.out, name)
            with open(path, "rb") as a, open(source, "rb") as b:
                self.assertEqual(a.read(), b.read(), name)
            self.assertTrue(os.access(path, os.X_OK), name)

    def test_bsdtar_reads_the_volumes(self):
        self.assertEqual(build(self.tree, self.out).returncode, 0)
        listing = subprocess.run(["bsdtar", "-tf", os.path.join(self.out, "dpack.4")],
                                 capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(sorted(listing), EXPECTED["dpack.4"])

    def test_unzip_finds_no_errors(self):
        self.assertEqual(build(self.tree, self.out).returncode, 0)
        for vol in VOLUMES:
            r = subprocess.run(["unzip", "-tq", os.path.join(self.out, vol)], capture_output=True, text=True)
            self.assertEqual(r.returncode, 0, vol + ": " + r.stdout + r.stderr)

    def test_rebuilding_replaces_the_volumes(self):
        self.assertEqual(build(self.tree, self.out).returncode, 0)
        os.remove(os.path.join(self.tree, "dravsi", "TWO.ANS"))
        self.assertEqual(build(self.tree, self.out).returncode, 0)
        self.assertEqual(sorted(members(os.path.join(self.out, "dpack.3"))), ["ONE.ANS"])
        self.assertFalse([n for n in os.listdir(self.out) if n.endswith(".part")])

    def test_refuses_trees_that_would_not_install_whole(self):
        def missing_subdir(t):
            os.rename(os.path.join(t, "dravtro"), os.path.join(t, "intro"))
        def unknown_subdir(t):
            os.makedirs(os.path.join(t, "extras"))
        def link(t):
            os.symlink("/etc/passwd", os.path.join(t, "dravsi", "LINK.ANS"))
        def fifo(t):
            os.mkfifo(os.path.join(t, "dravgif", "PIPE.GIF"))
        cases = [(missing_subdir, "the subdirectory dravtro is missing"),
                 (unknown_subdir, "extras: no volume holds this directory"),
                 (link, "LINK.ANS: a link cannot go into a volume"),
                 (fifo, "PIPE.GIF: neither a plain file nor a directory")]
        for change, message in cases:
            with self.subTest(message=message):
                tmp = tempfile.TemporaryDirectory()
                tree, out = os.path.join(tmp.name, "tree"), os.path.join(tmp.name, "dist")
                make_tree(tree)
                change(tree)
                r = build(tree, out)
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stderr)
                self.assertFalse(os.path.exists(out))
                tmp.cleanup()

    def test_warns_about_names_dos_cannot_type(self):
        with open(os.path.join(self.tree, "dravsi", "a-very-long-name.ans"), "w") as f:
            f.write("x")
        r = build(self.tree, self.out)
        self.assertEqual(r.returncode, 0)
        self.assertIn("a-very-long-name.ans: not a DOS short name", r.stderr)

    def test_the_cmake_function_built_the_checked_in_tree(self):
        self.assertEqual(sorted(os.listdir(FUNCTION_OUTPUT)), sorted(VOLUMES + ["un.dvk", "dravstall"]))
        self.assertEqual(sorted(members(os.path.join(FUNCTION_OUTPUT, "dpack.4"))),
                         ["songs/", "songs/TUNE.MOD"])
        self.assertEqual(sorted(members(os.path.join(FUNCTION_OUTPUT, "dpack.0"))), ["dravpack", "pack.dvk"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
