// doscmd at the edges of its world: symbolic links out of the drive, a
// current directory deeper than DOS allows, the null device and the other
// device names, and the interactive prompt as COMMAND.COM kept it (the
// break key, the first row after cls, dir's layout, del's answer line).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "doscmd_run.h"
#include "harness.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

using harness::Drive;
using doscmd_test::commands;
using doscmd_test::screen_has;

// The interactive prompt with the keys typed at it.
harness::Result prompt(const Drive& d, const std::string& keys, const std::string& start = "\\") {
  Drive::Options o;
  o.keys = keys;
  o.start_dir = start;
  o.log_commands = false;
  o.timeout_seconds = 20;
  return d.run(harness::bin_path("doscmd"), o);
}

std::string trimmed_row(const harness::Result& r, int row) {
  std::string s = r.row_text(row);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A host directory outside the drive, with a secret and a program.
class Outside {
 public:
  Outside() {
    char tmpl[] = "/tmp/doscmd-outside-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::ofstream(dir_ + "/secret.txt") << "the secret outside";
    std::ofstream(dir_ + "/prog.exe") << "#!/bin/sh\ntouch '" << dir_ << "/ran'\n";
    fs::permissions(dir_ + "/prog.exe", fs::perms::owner_all);
  }
  ~Outside() { fs::remove_all(dir_); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

TEST(DriveBox, LinksOutOfTheDriveAreRefusedForEveryCommand) {
  Outside out;
  Drive d;
  d.write_file("REAL/a.txt", "inside text");
  d.make_dir("SUB");
  d.make_dir("DEST");
  fs::create_directory_symlink(out.dir(), d.host("SUB/link"));
  fs::create_symlink(out.dir() + "/secret.txt", d.host("SUB/flink.txt"));
  fs::create_symlink(out.dir() + "/nothing", d.host("SUB/dangle.txt"));
  fs::create_directory_symlink("../REAL", d.host("SUB/inlink"));
  struct Case { const char* line; };
  const Case cases[] = {
      {"type sub\\link\\secret.txt"}, {"type sub\\flink.txt"}, {"copy sub\\link\\secret.txt dest"},
      {"copy sub\\flink.txt dest"},   {"copy real\\a.txt sub\\link"}, {"copy real\\a.txt sub\\dangle.txt"},
      {"dir sub\\link"},              {"cd sub\\link"},         {"del sub\\link\\secret.txt"},
      {"del sub\\link"},              {"ren sub\\link\\secret.txt x.txt"}, {"md sub\\link\\new"},
      {"rd sub\\link"},               {"sub\\link\\prog"},      {"if exist sub\\link\\secret.txt echo leak"},
      {"copy sub\\*.txt dest"},
      // A path written with slashes looks like a switch; switches stand anywhere.
      {"type /sub/link/secret.txt"}, {"del /sub/link/secret.txt"}, {"dir /sub/link"}, {"cd /sub/link"},
      {"copy /sub/link/secret.txt dest"}, {"copy /b sub\\link\\secret.txt dest"},
      {"copy /v real\\a.txt sub\\link"}, {"if exist /sub/link/secret.txt echo leak"},
  };
  for (const Case& c : cases) {
    auto r = commands(d, {c.line, "cd"}, {.start_dir = "\\"});
    EXPECT_TRUE(screen_has(r, "Access denied")) << c.line;
    EXPECT_FALSE(screen_has(r, "the secret outside")) << c.line;
    EXPECT_FALSE(screen_has(r, "leak")) << c.line;
    bool stayed = false;  // "cd" shows the root still
    for (int row = 0; row < 25; ++row) stayed = stayed || trimmed_row(r, row) == "C:\\";
    EXPECT_TRUE(stayed) << c.line;
  }
  EXPECT_EQ(d.list("DEST"), std::vector<std::string>{});
  std::vector<std::string> outside;
  for (const auto& e : fs::directory_iterator(out.dir())) outside.push_back(e.path().filename());
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(outside, (std::vector<std::string>{"prog.exe", "secret.txt"})) << "nothing made, run or taken outside";

  // A link that stays inside the drive works as the directory it names.
  auto r = commands(d, {"type sub\\inlink\\a.txt", "copy sub\\inlink\\a.txt dest", "cd sub\\inlink", "cd"});
  EXPECT_TRUE(screen_has(r, "inside text"));
  EXPECT_TRUE(screen_has(r, "1 file(s) copied"));
  EXPECT_TRUE(screen_has(r, "C:\\SUB\\INLINK"));
  EXPECT_FALSE(screen_has(r, "Access denied"));
  EXPECT_EQ(d.read_file("DEST/a.txt"), "inside text");
}

// Started from a shell in a directory whose DOS name is longer than DOS
// holds, doscmd says so and runs nothing (not in the drive's root either).
TEST(DriveBox, ACurrentDirectoryDeeperThanDosAllowsIsRefused) {
  Drive d;
  std::string deep = "DEEP";
  while (deep.size() < 140) deep += "/LEVEL" + std::to_string(deep.size());
  fs::create_directories(d.host(deep));
  std::string doscmd = harness::bin_path("doscmd");
  auto run_in = [&](const std::string& dir, const std::string& line) {
    return harness::shell_output("cd '" + d.host(dir) + "' && env -u PACK_CONSOLE DOS_DRIVE_C='" + d.root() +
                                 "' '" + doscmd + "' /C " + line + " </dev/null; echo \"status=$?\"");
  };
  std::string said = run_in(deep, "md made");
  EXPECT_NE(said.find("The current directory is deeper than DOS allows:"), std::string::npos) << said;
  EXPECT_NE(said.find("at most 127 fit."), std::string::npos) << said;
  EXPECT_NE(said.find("status=1"), std::string::npos) << said;
  EXPECT_FALSE(d.exists("made"));
  EXPECT_FALSE(d.exists(deep + "/made"));
  // One that fits works where it is.
  said = run_in("DEEP", "md made");
  EXPECT_NE(said.find("status=0"), std::string::npos) << said;
  EXPECT_TRUE(d.exists("DEEP/made"));
}

TEST(Devices, NulIsTheNullDeviceAndDeviceNamesAreNoDirectories) {
  Drive d;
  d.write_file("P/a.txt", "some text");
  d.make_dir("P/SUB");
  auto r = commands(d, {"copy a.txt nul", "copy a.txt SUB\\NUL.TXT", "type nul", "if exist sub\\nul echo dir-yes",
                        "if exist a.txt\\nul echo file-wrong", "if exist none\\nul echo none-wrong", "md con",
                        "md aux", "md SUB\\nul", "md prn.txt"},
                    {.start_dir = "\\P"});
  EXPECT_TRUE(screen_has(r, "        1 file(s) copied"));
  EXPECT_TRUE(screen_has(r, "dir-yes"));
  EXPECT_FALSE(screen_has(r, "wrong"));
  EXPECT_EQ(d.list("P"), (std::vector<std::string>{"SUB", "a.txt"}));
  EXPECT_EQ(d.list("P/SUB"), std::vector<std::string>{});
  EXPECT_EQ(d.read_file("P/a.txt"), "some text");
  int refusals = 0;
  for (int row = 0; row < 25; ++row) refusals += trimmed_row(r, row) == "Unable to create directory";
  EXPECT_EQ(refusals, 4);
}

// The break key at the prompt ends the command that runs (type, a program)
// with ^C and comes back to the prompt; the interpreter goes on.
TEST(Prompt, TheBreakKeyEndsTheCommandNotTheInterpreter) {
  Drive d;
  std::string text;
  // Long enough that writing it takes many of the 50 ms between looks at the keyboard.
  for (int i = 0; i < 1000000; ++i) text += "line " + std::to_string(i) + " of a long text\r\n";
  d.write_file("big.txt", text);
  fs::copy_file(harness::bin_path("kit_probe"), d.host("probe.exe"));
  auto r = prompt(d, "type big.txt\r\x1c" "echo after type\r" "probe answers 1\r\x1c" "echo after program\r\x1c" "exit\r");
  EXPECT_EQ(r.status, 0) << "the interpreter ended by exit";
  EXPECT_FALSE(screen_has(r, "line 999999 of a long text")) << "type ran to its end";
  EXPECT_TRUE(screen_has(r, "^C"));
  EXPECT_TRUE(screen_has(r, "C:\\>echo after type"));
  EXPECT_TRUE(screen_has(r, "C:\\>echo after program"));
  EXPECT_TRUE(screen_has(r, "C:\\>exit"));
}

// The same in a real terminal: the break key arrives while type writes.
TEST(Prompt, TheBreakKeyInATerminalEndsTypeAndThePromptGoesOn) {
  Drive d;
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += "line " + std::to_string(i) + " of a long text\r\n";
  d.write_file("big.txt", text);
  harness::TmuxPane pane("env DOS_DRIVE_C='" + d.root() + "' PACK_AUDIO=none '" + harness::bin_path("doscmd") +
                             "'; echo \"doscmd-ended=$?\"",
                         d.root());
  ASSERT_TRUE(pane.wait_for("C:\\>")) << pane.capture();
  pane.send_keys("type big.txt", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for(" of a long text")) << pane.capture();
  pane.send_keys("C-\\");
  ASSERT_TRUE(pane.wait_for("^C")) << pane.capture();
  pane.send_keys("ver", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for("DOS command interpreter of the pack")) << pane.capture();
  EXPECT_EQ(pane.capture().find("line 999999 of"), std::string::npos) << "type ran to its end";
  pane.send_keys("exit", true);
  pane.send_keys("Enter");
  EXPECT_TRUE(pane.wait_for("doscmd-ended=0")) << pane.capture();
}

TEST(Prompt, AfterClsThePromptStandsOnTheFirstRow) {
  Drive d;
  auto r = prompt(d, "echo one\rcls\rexit\r");
  EXPECT_EQ(trimmed_row(r, 0), "C:\\>exit");
}

// dir as DOS shows it: "." and ".." in a subdirectory, the columns, the
// count of entries and the bytes free.
TEST(Prompt, DirListsDotEntriesAndTheBytesFree) {
  Drive d;
  d.make_dir("EMPTY");
  d.write_file("FULL/readme.txt", std::string(1234, 'x'));
  d.make_dir("FULL/sub");
  auto r = commands(d, {"dir empty"});
  EXPECT_EQ(trimmed_row(r, 1), " Volume in drive C has no label");
  EXPECT_EQ(trimmed_row(r, 2).substr(0, 25), " Volume Serial Number is ");
  EXPECT_EQ(trimmed_row(r, 3), " Directory of C:\\EMPTY");
  EXPECT_EQ(trimmed_row(r, 5).substr(0, 27), ".            <DIR>         ");
  EXPECT_EQ(trimmed_row(r, 6).substr(0, 27), "..           <DIR>         ");
  // DOS counts every entry it lists, "." and ".." too; only files add bytes.
  EXPECT_EQ(trimmed_row(r, 7), "        2 file(s)              0 bytes");
  EXPECT_EQ(trimmed_row(r, 8).substr(trimmed_row(r, 8).size() - 11), " bytes free");
  EXPECT_EQ(trimmed_row(r, 8).size() - std::string(" bytes free").size(), 32u) << "the numbers end in one column";
  r = commands(d, {"dir full"});
  EXPECT_EQ(trimmed_row(r, 7).substr(0, 27), "README   TXT         1,234 ");
  EXPECT_EQ(trimmed_row(r, 8).substr(0, 27), "SUB          <DIR>         ");
  EXPECT_EQ(trimmed_row(r, 9), "        4 file(s)          1,234 bytes");
  EXPECT_EQ(trimmed_row(r, 10).size() - std::string(" bytes free").size(), 32u) << "the numbers end in one column";
  r = commands(d, {"dir"});
  EXPECT_FALSE(screen_has(r, "<DIR>         ") && screen_has(r, "..  ")) << "the root has no dot entries";
}

// del *.* reads its answer as a line: the Enter after it runs nothing.
TEST(Prompt, DelAllReadsItsAnswerAsALine) {
  Drive d;
  d.write_file("P/a.txt", "a");
  d.write_file("P/b.txt", "b");
  auto r = prompt(d, "del *.*\rmaybe\rnever mind\r" "del *.*\ryes\rexit\r", "\\P");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(d.list("P"), std::vector<std::string>{});
  EXPECT_TRUE(screen_has(r, "All files in directory will be deleted!"));
  EXPECT_TRUE(screen_has(r, "Are you sure (Y/N)?maybe"));
  EXPECT_TRUE(screen_has(r, "Are you sure (Y/N)?never mind"));
  EXPECT_TRUE(screen_has(r, "Are you sure (Y/N)?yes"));
  EXPECT_FALSE(screen_has(r, "Bad command or file name"));
}

}  // namespace


// The break key ends an outside program started at the prompt as it ends
// the kit's programs: status 255 (what "if errorlevel" reads), "^C", the
// prompt back and the next command run, in a real terminal. The status is
// kept only once the program has ended, so the echo shows both.
TEST(Prompt, TheBreakKeyEndsAnOutsideProgramAndThePromptGoesOn) {
  Drive d;
  for (const char* prog : {"cshow", "dmp"}) fs::copy_file(harness::bin_path(prog), d.host(std::string(prog) + ".exe"));
  fs::copy_file(harness::corpus_path("gif/chi.gif"), d.host("chi.gif"));
  fs::copy_file(harness::corpus_path("mod/lind.mod"), d.host("lind.mod"));
  harness::TmuxPane pane("env DOS_DRIVE_C='" + d.root() + "' PACK_AUDIO=none '" + harness::bin_path("doscmd") +
                             "'; echo \"doscmd-ended=$?\"",
                         d.root());
  ASSERT_TRUE(pane.wait_for("C:\\>")) << pane.capture();
  const std::string terminal_before = pane.format("#{cursor_flag} #{keypad_cursor_flag} #{mouse_any_flag}");
  struct Case {
    const char* line;
    const char* running;  // on the screen while it runs
    const char* after;    // the echo that follows it
  } cases[] = {{"cshow", "GIF Picture Viewer", "after cshow"}, {"dmp -l lind", "module player", "after dmp"}};
  for (const Case& c : cases) {
    pane.send_keys("cls", true);
    pane.press("Enter");
    pane.send_keys(c.line, true);
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for(c.running)) << pane.capture();
    pane.press("C-\\");
    ASSERT_TRUE(pane.wait_for("^C")) << c.line << "\n" << pane.capture();
    pane.send_keys(std::string("if errorlevel 255 echo ") + c.after, true);
    pane.press("Enter");
    EXPECT_TRUE(pane.wait_for("\n" + std::string(c.after))) << c.line << " did not end with status 255\n" << pane.capture();
    EXPECT_EQ(pane.format("#{cursor_flag} #{keypad_cursor_flag} #{mouse_any_flag}"), terminal_before) << c.line;
  }
  pane.send_keys("exit", true);
  pane.press("Enter");
  EXPECT_TRUE(pane.wait_for("doscmd-ended=0")) << pane.capture();
}

// A drive given as a relative path is the directory it names from where
// the interpreter started, however it is written, for its own commands and
// for the programs it starts in other directories.
TEST(Drives, ARelativeDriveIsTakenFromWhereTheProgramStarted) {
  Drive d;
  d.write_file("drv/hello.txt", "hello from the drive");
  d.write_file("drv/sub/s.txt", "from below");
  d.write_file("drv/sub/probe.exe", "#!/bin/sh\necho \"root=$DOS_DRIVE_C\"\n");
  fs::permissions(d.host("drv/sub/probe.exe"), fs::perms::owner_all);
  const std::string doscmd = harness::bin_path("doscmd");
  auto run = [&](const std::string& from, const std::string& root, const std::string& line) {
    return harness::shell_output("cd " + harness::shell_quote(d.host(from)) + " && env -u PACK_CONSOLE DOS_DRIVE_C=" +
                                 harness::shell_quote(root) + " " + harness::shell_quote(doscmd) + " /C " +
                                 harness::shell_quote(line) + " </dev/null 2>&1");
  };
  EXPECT_NE(run("", "drv", "type hello.txt").find("hello from the drive"), std::string::npos);
  EXPECT_NE(run("", "./drv/", "type sub\\s.txt").find("from below"), std::string::npos);
  EXPECT_NE(run("drv/sub", "..", "type \\hello.txt").find("hello from the drive"), std::string::npos);
  EXPECT_NE(run("drv/sub", "../../drv", "dir \\").find("HELLO    TXT"), std::string::npos);
  EXPECT_NE(run("", "drv", "sub\\probe").find("root=" + d.host("drv") + "\n"), std::string::npos);
}
