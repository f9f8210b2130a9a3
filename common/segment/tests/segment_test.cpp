// The console segment against a hostile neighbour: names planted where a
// segment might be made, a PACK_CONSOLE that is not the user's own, another
// user trying to open it, a file system with no room, and a segment full
// of random bytes. And the saved terminal: its undo stack and its one
// restore per run. The cases that need another user or a mount run as
// root (CI does) and are skipped otherwise, saying why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "harness.h"
#include "common/segment/segment.h"
#include "common/terminal/terminal_setup.h"

namespace fs = std::filesystem;

namespace {

using harness::Drive;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/pack-segment-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.insert(e.path().filename().string());
    return out;
  }

 private:
  std::string path_;
};

const passwd* nobody() { return getpwnam("nobody"); }

// The kit's test program as the first program of a run (no PACK_CONSOLE):
// each line is run through the interpreter, a child that attaches.
harness::Result first_program(const Drive& d, const std::vector<std::string>& lines,
                              std::map<std::string, std::string> env) {
  env["PACK_CONSOLE"] = "";
  std::vector<std::string> args = {"commands"};
  args.insert(args.end(), lines.begin(), lines.end());
  Drive::Options o;
  o.env = env;
  o.log_commands = false;
  return d.run(harness::bin_path("kit_probe"), o, args);
}

int last_pid() {
  std::ifstream in("/proc/sys/kernel/ns_last_pid");
  int pid = 0;
  in >> pid;
  return pid;
}

TEST(ConsoleSegment, NamesPlantedInTheRuntimeDirectoryAreLeftAlone) {
  // The process ids of the next few hundred processes, each name taken by
  // a link to a file of the user's, a file anyone may write, or a
  // directory. The run must neither write through them nor stumble on
  // them: the directory change of the first line lasts into the second.
  enum Plant { Link, OpenFile, Directory };
  for (Plant plant : {Link, OpenFile, Directory}) {
    SCOPED_TRACE(plant == Link ? "links" : plant == OpenFile ? "files open to anyone" : "directories");
    TempDir runtime, victims;
    chmod(runtime.path().c_str(), 01777);
    const std::string victim = victims / "precious.txt";
    std::ofstream(victim) << "keep me";
    const int next = last_pid();
    for (int pid = next + 1; pid <= next + 400; ++pid) {
      std::string name = runtime / ("pack-console-" + std::to_string(pid));
      if (plant == Link) fs::create_symlink(victim, name);
      if (plant == OpenFile) {
        std::ofstream(name) << "planted";
        chmod(name.c_str(), 0666);
        if (const passwd* pw = nobody(); pw && geteuid() == 0) {
          ASSERT_EQ(chown(name.c_str(), pw->pw_uid, pw->pw_gid), 0);
        }
      }
      if (plant == Directory) fs::create_directory(name);
    }
    const auto planted = runtime.names();
    Drive d;
    d.make_dir("SUB");
    auto r = first_program(d, {"cd sub", "cd"}, {{"XDG_RUNTIME_DIR", runtime.path()}});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.terminal.find("C:\\SUB"), std::string::npos) << "the directory change was lost";
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(harness::read_file(victim), "keep me");
    EXPECT_EQ(runtime.names(), planted) << "the run left something behind, or took something away";
    if (plant == OpenFile) {
      EXPECT_EQ(harness::read_file(runtime / ("pack-console-" + std::to_string(next + 1))), "planted");
    }
  }
}

// A segment file that any check would pass but for the one the case
// breaks: it queues a command line for the interpreter's prompt and puts
// the cursor far off the screen.
std::string hostile_segment(const TempDir& dir) {
  std::string path = dir / "console";
  segment::Segment* s = segment::create_at(path.c_str());
  if (!s) throw std::runtime_error("cannot make a segment");
  for (char c : std::string("del secret.txt\r")) segment::queue_push(s, static_cast<uint8_t>(c));
  s->model.row = 2000000;
  s->model.col = -7;
  munmap(s, sizeof *s);
  return path;
}

TEST(ConsoleSegment, APackConsoleThatIsNotTheUsersOwnIsRefused) {
  struct Case {
    const char* what;
    const char* reason;  // in the refusal
    bool needs_root;
    void (*spoil)(const std::string& path, const TempDir& dir);
  };
  const Case cases[] = {
      {"another user's file, open to anyone", "belongs to another user", true,
       [](const std::string& p, const TempDir&) {
         chmod(p.c_str(), 0666);
         EXPECT_EQ(chown(p.c_str(), nobody()->pw_uid, nobody()->pw_gid), 0);
       }},
      {"the user's file, readable by others", "others may use it (mode 0644, not 0600)", false,
       [](const std::string& p, const TempDir&) { chmod(p.c_str(), 0644); }},
      {"a file of another size", "is not a console segment of this version", false,
       [](const std::string& p, const TempDir&) { EXPECT_EQ(truncate(p.c_str(), sizeof(segment::Segment) + 1), 0); }},
      {"a link to the user's segment", "cannot be opened", false,
       [](const std::string& p, const TempDir& dir) {
         fs::rename(p, dir / "real");
         fs::create_symlink(dir / "real", p);
       }},
      {"a directory", "cannot be opened", false,
       [](const std::string& p, const TempDir&) {
         fs::remove(p);
         fs::create_directory(p);
       }},
      {"a pipe", "is not a plain file", false,
       [](const std::string& p, const TempDir&) {
         fs::remove(p);
         ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && (geteuid() != 0 || !nobody())) {
      std::printf("skipped: %s (needs root and the user nobody)\n", c.what);
      continue;
    }
    TempDir dir;
    std::string path = hostile_segment(dir);
    c.spoil(path, dir);
    std::string before = fs::is_regular_file(path) ? harness::read_file(path) : "";
    Drive d;
    d.write_file("secret.txt", "secret");
    Drive::Options o;
    o.keys = "exit\r";
    o.env = {{"PACK_CONSOLE", path}};
    o.log_commands = false;
    auto r = d.run(harness::bin_path("doscmd"), o);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.errors.find("PACK_CONSOLE=" + path + " refused: "), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(c.reason), std::string::npos) << r.errors;
    EXPECT_TRUE(d.exists("secret.txt")) << "the queued keys were run";
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(harness::read_file(path), before) << "the refused file was written";
    }
  }
}

TEST(ConsoleSegment, AnotherUserCannotOpenIt) {
  const passwd* pw = nobody();
  if (geteuid() != 0 || !pw) GTEST_SKIP() << "needs root and the user nobody";
  // The interpreter's stand-in looks at the segment its parent made, and
  // tries it as nobody.
  TempDir runtime, notes;
  const std::string script = notes / "comspec.sh";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\n"
      << "dir=$(dirname \"$PACK_CONSOLE\")\n"
      << "stat -c '%a %u %F' \"$dir\" \"$PACK_CONSOLE\" > '" << notes / "modes" << "'\n"
      << "echo \"$dir\" > '" << notes / "dir" << "'\n"
      << "if setpriv --reuid=" << pw->pw_uid << " --regid=" << pw->pw_gid
      << " --clear-groups -- sh -c 'cat \"$PACK_CONSOLE\" > /dev/null' 2>/dev/null;"
      << " then echo opened; else echo refused; fi > '" << notes / "nobody" << "'\n";
  }
  chmod(script.c_str(), 0755);
  Drive d;
  auto r = first_program(d, {"x"}, {{"XDG_RUNTIME_DIR", runtime.path()}, {"COMSPEC", script}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(harness::read_file(notes / "modes"), "700 0 directory\n600 0 regular file\n");
  EXPECT_EQ(harness::read_file(notes / "nobody"), "refused\n");
  EXPECT_EQ(fs::path(harness::read_file(notes / "dir")).parent_path().string(), runtime.path());
  EXPECT_TRUE(runtime.names().empty()) << "the segment's directory was left behind";
}

TEST(ConsoleSegment, TheRuntimeDirectoryComesFromTheEnvironmentInTurn) {
  // XDG_RUNTIME_DIR, else TMPDIR, else /tmp; the stand-in interpreter
  // says where the segment was.
  TempDir runtime, tmp, notes;
  const std::string script = notes / "comspec.sh";
  std::ofstream(script) << "#!/bin/sh\ndirname \"$(dirname \"$PACK_CONSOLE\")\" >> '" << notes / "where" << "'\n";
  chmod(script.c_str(), 0755);
  Drive d;
  first_program(d, {"x"}, {{"XDG_RUNTIME_DIR", runtime.path()}, {"TMPDIR", tmp.path()}, {"COMSPEC", script}});
  first_program(d, {"x"}, {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", tmp.path()}, {"COMSPEC", script}});
  first_program(d, {"x"}, {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", ""}, {"COMSPEC", script}});
  EXPECT_EQ(harness::read_file(notes / "where"), runtime.path() + "\n" + tmp.path() + "\n/tmp\n");
}

TEST(ConsoleSegment, NoRoomForItGivesANoteAndConsolesOfTheirOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir runtime;
  if (mount("tmpfs", runtime.path().c_str(), "tmpfs", 0, "size=64k,mode=1777") != 0)
    GTEST_SKIP() << "mounting a small tmpfs failed: " << std::strerror(errno);
  {
    std::ofstream filler(runtime / "filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  Drive d;
  d.make_dir("SUB");
  auto r = first_program(d, {"cd sub", "echo still here"}, {{"XDG_RUNTIME_DIR", runtime.path()}});
  // A first program that starts no child needs no file at all.
  Drive::Options alone;
  alone.env = {{"PACK_CONSOLE", ""}, {"XDG_RUNTIME_DIR", runtime.path()}};
  alone.log_commands = false;
  auto ver = d.run(harness::bin_path("doscmd"), alone, {"/C", "ver"});
  const auto left = runtime.names();
  umount2(runtime.path().c_str(), MNT_DETACH);
  EXPECT_EQ(r.status, 0) << "a full file system must not end the run (135 is SIGBUS)";
  EXPECT_NE(r.errors.find("Note: the console could not be shared (no room for it in " + runtime.path()),
            std::string::npos)
      << r.errors;
  EXPECT_NE(r.terminal.find("still here"), std::string::npos);
  EXPECT_EQ(ver.status, 0);
  EXPECT_EQ(ver.errors, "") << "doscmd /C ver tried to make a segment file";
  EXPECT_EQ(left, std::set<std::string>{"filler"});
}

TEST(ConsoleSegment, RandomBytesInTheSegmentEndNoProgram) {
  // A segment whose header is right and everything else random: the
  // interpreter attaches, runs its lines and ends normally.
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir dir;
    std::string path = dir / "console";
    segment::Segment* s = segment::create_at(path.c_str());
    ASSERT_NE(s, nullptr);
    std::mt19937 random(seed);
    auto* bytes = reinterpret_cast<uint8_t*>(s);
    const std::size_t header = offsetof(segment::Segment, model);
    for (std::size_t i = header; i < sizeof *s; ++i) bytes[i] = static_cast<uint8_t>(random());
    munmap(s, sizeof *s);
    Drive d;
    d.make_dir("SUB");
    Drive::Options o;
    o.env = {{"PACK_CONSOLE", path}};
    o.log_commands = false;
    o.timeout_seconds = 20;
    auto r = d.run(harness::bin_path("kit_probe"), o, {"commands", "cd \\sub", "echo hi", "cd"});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.terminal.find("hi"), std::string::npos);
  }
}

// The saved terminal on a pseudo-terminal: the undo of a later change is
// written before that of the set-up, the user's settings come back, and
// only the first restore of a run does anything.
TEST(SavedTerminal, UndoesNewestFirstAndOnlyOnce) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  terminal::Saved saved{};
  terminal::setup(slave, slave, &saved);
  struct termios during;
  ASSERT_EQ(tcgetattr(slave, &during), 0);
  EXPECT_EQ(during.c_lflag & ICANON, 0u);
  EXPECT_TRUE(terminal::add_undo("<palette back>"));
  EXPECT_TRUE(terminal::add_undo("<pixels off>"));
  EXPECT_FALSE(terminal::add_undo(std::string(terminal::kUndoBytes, 'x'))) << "the stack has a fixed size";
  // What set-up wrote is read away first.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[4096];
  while (read(master, buf, sizeof buf) > 0) {
  }
  terminal::restore();
  EXPECT_FALSE(terminal::restore_for_gone_creator(&saved)) << "the terminal was given back already";
  ssize_t n = read(master, buf, sizeof buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)),
            "<pixels off><palette back>\x1b[0m\x1b[r\x1b[?25h\x1b[?1049l");
  struct termios after;
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_FALSE(terminal::is_set_up());
  close(master);
  close(slave);
}

}  // namespace
