// Faults a user's machine brings, in a real terminal: a COMSPEC that points
// to nothing, and pack files that are missing or cannot be read (gone, a
// directory in their place, a pipe that would never end, no permission to
// read them, damaged bytes), one of each kind the programs name: the
// banner, an ANSI picture, a module, a GIF, an FLI, the form's template and
// a volume. Each gives its clear message or the documented behaviour, the
// program goes on or ends as documented, the terminal comes back, and no
// file is touched that the run's roads would not touch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "content.h"
#include "leave.h"
#include "pack_drive.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace robust {
namespace {

using Road = std::vector<std::pair<std::vector<Key>, std::string>>;  // keys, then what shows

// Follows a road; false (with the screen in `why`) when a step does not show.
bool follow(ProgramRun& run, const Road& road, std::string* why) {
  for (const auto& [keys, shows] : road) {
    run.pane().send(keys);
    if (!shows.empty() && !run.pane().wait_for(shows, 8000)) {
      *why = "waiting for \"" + shows + "\" after " + describe(keys) + ":\n" + run.pane().capture();
      return false;
    }
  }
  return true;
}

// After the road: the way out (unless the program has ended), then the
// checks every fault shares.
void finish(ProgramRun& run, const PackDrive& drive, const Snapshot& before, int status,
            const std::function<bool(const std::string&, char)>& allowed = nullptr) {
  if (!run.ended()) {
    LeaveReport out = leave(run);
    ASSERT_TRUE(out.ended) << out.trail << "\n" << out.last_screen;
  }
  ASSERT_TRUE(run.wait_ended(5000));
  EXPECT_EQ(run.status(), status) << run.pane().capture();
  std::string why;
  EXPECT_TRUE(run.terminal_restored(&why)) << why;
  EXPECT_TRUE(run.leftover_processes().empty()) << "still running:" << run.leftover_description();
  const Snapshot after = snapshot(drive.root());
  Changes left = unexplained(compare(before, after), allowed ? allowed : [](const std::string&, char) { return false; });
  EXPECT_TRUE(left.empty()) << "files the run should not have touched:" << left.describe();
}

// --- COMSPEC -------------------------------------------------------------

enum class Comspec { Unset, Missing, Directory, NotAProgram };

struct ComspecCase {
  const char* name;
  PackDrive::Layout layout;
  std::function<Launch(const PackDrive&)> launch;
  Road road;
  int status;
};

const ComspecCase kComspecCases[] = {
    // The menus still work: the question, the menu, the way out through item 5.
    {"dravpack", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "dravpack.exe"); },
     {{{}, "Could not execute COMMAND.COM"}, {{}, "Do you have a sound card?"}, {{bytes("n"), name("Enter")}, "5. Exit"}},
     0},
    {"gifs", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "art.dvk"); },
     {{{}, "Could not execute COMMAND.COM"}, {{}, "More!"}, {{name("Enter")}, "Could not execute COMMAND.COM"}}, 0},
    // The template is not copied: the form reports the open error, and
    // "Quit" ends it with status 1.
    {"drav", {}, [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravapp", "DRAV.DVK"); },
     {{{}, "Open error: drav.dbf"}, {{bytes("q")}, "Called from"}}, 1},
    // Every line of the install says so; the sequence goes on to its end.
    {"dravstall", {.installed = false, .distribution = true},
     [](const PackDrive& d) { return in_pack(d, "ZIP", "dravstall"); },
     {{{}, "Would you like to continue"},
      {{bytes("y"), name("Enter")}, "What is source drive"},
      {{name("Enter"), name("Enter"), name("Enter"), name("Enter")}, "To run type dravpack in C:\\DRAVPACK"}},
     0},
};

class BadComspec : public ::testing::TestWithParam<std::tuple<size_t, Comspec>> {};

TEST_P(BadComspec, EveryLineSaysSoAndTheProgramGoesOn) {
  const ComspecCase& c = kComspecCases[std::get<0>(GetParam())];
  PackDrive drive(c.layout);
  Launch launch = c.launch(drive);
  switch (std::get<1>(GetParam())) {
    case Comspec::Unset: launch.unset.push_back("COMSPEC"); break;
    case Comspec::Missing: launch.env["COMSPEC"] = drive.root() + "/DOS/COMMAND.COM"; break;
    case Comspec::Directory: launch.env["COMSPEC"] = drive.root(); break;
    case Comspec::NotAProgram:
      drive.drive().write_file("COMMAND.COM", "not a program\r\n");
      launch.env["COMSPEC"] = drive.host("COMMAND.COM");
      break;
  }
  const Snapshot before = snapshot(drive.root());
  ProgramRun run(drive, launch);
  std::string why;
  ASSERT_TRUE(follow(run, c.road, &why)) << why;
  finish(run, drive, before, c.status);
}

std::string comspec_case_name(const ::testing::TestParamInfo<std::tuple<size_t, Comspec>>& p) {
  const char* how[] = {"unset", "missing", "a_directory", "not_a_program"};
  return std::string(kComspecCases[std::get<0>(p.param)].name) + "_COMSPEC_" + how[static_cast<int>(std::get<1>(p.param))];
}

INSTANTIATE_TEST_SUITE_P(Programs, BadComspec,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kComspecCases)),
                                            ::testing::Values(Comspec::Unset, Comspec::Missing, Comspec::Directory,
                                                              Comspec::NotAProgram)),
                         comspec_case_name);

// --- Host tools at the prompt ---------------------------------------------

// Key mashing found it: "WC" typed at the pack's prompt started the host's
// wc, which waited for an end of input that the raw terminal cannot give;
// no key got the user back. Host tools are not programs of the pack's DOS;
// the pack's own programs are still found on the host's PATH.
TEST(HostTools, ThePromptDoesNotStartThemButFindsThePacksOwnOnThePath) {
  PackDrive drive({.installed = true, .distribution = true});
  Launch prompt{bin("doscmd"), {}, drive.pack_dir(), {}, {}, {}};
  prompt.env["PATH"] = fs::path(bin("un")).parent_path().string() + ":/usr/bin:/bin";
  ProgramRun run(drive, prompt);
  harness::TmuxPane& pane = run.pane();
  ASSERT_TRUE(pane.wait_for("C:\\DRAVPACK>")) << pane.capture();
  for (const char* tool : {"WC", "w", "cat", "more", "sort"}) {
    pane.type(tool);
    pane.press("Enter");
  }
  pane.type("echo still-here");
  pane.press("Enter");
  ASSERT_TRUE(pane.wait_for("\nstill-here")) << pane.capture();
  int bad = 0;
  for (const auto& row : pane.rows()) bad += row == "Bad command or file name";
  EXPECT_EQ(bad, 5) << pane.capture();
  pane.type("un");  // build/bin/un, on the host's PATH only
  pane.press("Enter");
  EXPECT_TRUE(pane.wait_for("Usage: un VOLUME [DIR]")) << pane.capture();
  pane.type("exit");
  pane.press("Enter");
  ASSERT_TRUE(run.wait_ended(5000)) << pane.capture();
  EXPECT_EQ(run.status(), 0);
  std::string why;
  EXPECT_TRUE(run.terminal_restored(&why)) << why;
}

// --- Pack files ------------------------------------------------------------

enum class Damage { Missing, Directory, Pipe, NoPermission, Garbage };

// Puts the damage in place of a pack file. The file as the program would
// name it, found without regard to case.
void damage(const PackDrive& drive, const std::string& dos_path, Damage how) {
  const std::string host = drive.host(dos_path);
  fs::remove_all(host);
  switch (how) {
    case Damage::Missing: break;
    case Damage::Directory: fs::create_directory(host); break;
    case Damage::Pipe: ASSERT_EQ(mkfifo(host.c_str(), 0644), 0); break;
    case Damage::NoPermission:
      std::ofstream(host) << "secret";
      fs::permissions(host, fs::perms::none);
      break;
    case Damage::Garbage: {
      std::ofstream out(host, std::ios::binary);
      uint32_t x = 12345;
      for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        out.put(static_cast<char>(x >> 24));
      }
      break;
    }
  }
}

// As root, permissions stop nobody: a run that must meet them goes as the
// user nobody, on a drive that is nobody's. The build may lie where nobody
// cannot enter (a checkout in a home directory of mode 0700), so the
// interpreter it runs is copied beside the drive, into the drive's own
// temporary directory, which nobody may enter.
void run_as_nobody(const PackDrive& drive, Launch& launch) {
  if (geteuid() != 0) return;
  const fs::path base = fs::path(drive.root()).parent_path();
  const fs::perms reachable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(base, reachable);
  const fs::path programs = base / "programs";
  fs::create_directory(programs);
  fs::permissions(programs, reachable);
  fs::copy_file(bin("doscmd"), programs / "doscmd");
  launch.env["COMSPEC"] = (programs / "doscmd").string();
  harness::shell_output("chown -R 65534:65534 " + harness::shell_quote(drive.root()));
  launch.user = "65534";
}

std::string first_picture() { return std::string(pack_content::kArtCatalogue[0][0].picture) + ".ans"; }

struct FileCase {
  const char* kind;
  std::string (*dos_path)();  // the damaged file (made when the test runs: the content tables are another unit's)
  std::function<Launch(const PackDrive&)> launch;
  std::function<Road(Damage)> road;  // what the program shows on its way with the damage
  std::function<int(Damage)> status;
  const char* needs = nullptr;  // a program this build may not have
};

int zero(Damage) { return 0; }

const std::string kNotFound = "File not found";

const FileCase kFileCases[] = {
    {"banner", [] { return std::string("DRAVPACK/pack.dvk"); }, [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "dravpack.exe"); },
     [](Damage how) {
       Road r = {{{}, "Do you have a sound card?"}, {{bytes("n"), name("Enter")}, "5. Exit"}};
       if (how == Damage::NoPermission) r.insert(r.begin(), {{}, "Access denied"});
       else if (how != Damage::Garbage) r.insert(r.begin(), {{}, kNotFound});
       return r;
     },
     zero},
    {"ANSI picture", [] { return "DRAVPACK/dravsi/" + first_picture(); },
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "art.dvk"); },
     [](Damage how) {
       Road r = {{{}, "More!"}, {{name("Enter")}, "Press any key to continue"}};
       if (how == Damage::NoPermission) r.push_back({{}, "Access denied"});
       else if (how != Damage::Garbage) r.push_back({{}, kNotFound});
       r.push_back({{bytes("x")}, "More!"});
       return r;
     },
     zero},
    {"module", [] { return std::string("DRAVPACK/dravmodz/orbital.s3m"); },
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravmodz", "dmp.exe", {"-l", "orbital"}); },
     [](Damage how) {
       // The player names the module and what is wrong with it, and ends.
       return Road{{{}, how == Damage::Missing ? "orbital: no module of that name" : "orbital"}};
     },
     [](Damage) { return 1; }},
    {"template", [] { return std::string("DRAVPACK/dravapp/main.dvk"); },
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravapp", "DRAV.DVK"); },
     [](Damage) {
       // The copy fails or copies a file that is no table: the open error,
       // and "Quit" ends the form with status 1.
       return Road{{{}, "Open error: drav.dbf"}, {{bytes("q")}, "Called from"}};
     },
     [](Damage) { return 1; }},
    {"GIF picture", [] { return std::string("DRAVPACK/dravgif/credits.gif"); },
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK/dravgif", "cshow.exe"); },
     [](Damage how) {
       // The list comes up with the other pictures (a pipe is not waited
       // on); a picture that cannot be read says so on its line.
       Road r = {{{}, "fire.gif"}};
       if (how == Damage::NoPermission) r.push_back({{}, "cannot be read"});
       if (how == Damage::Garbage) r.push_back({{}, "credits.gif"});
       return r;
     },
     zero, "cshow"},
    {"FLI animation", [] { return std::string("DRAVPACK/dravtro/dravtro.dvk"); },
     [](const PackDrive& d) { return in_pack(d, "DRAVPACK", "dravpack.exe"); },
     [](Damage) {
       // The intro player names the animation and what is wrong, and the
       // front end goes on to its menu.
       return Road{{{}, "Do you have a sound card?"}, {{bytes("y1"), name("Enter")}, "vpreg: dravtro.dvk:"},
                   {{bytes("x")}, "5. Exit"}};
     },
     zero, "vpreg"},
    {"volume", [] { return std::string("ZIP/dpack.3"); },
     [](const PackDrive& d) {
       return Launch{d.host("ZIP/un.dvk"), {"C:\\ZIP\\dpack.3", "dravsi"}, d.pack_dir(), {}, {}, {}};
     },
     [](Damage how) {
       const char* says = how == Damage::Missing    ? "Volume not found: C:\\ZIP\\dpack.3"
                          : how == Damage::Garbage ? "Not a volume: C:\\ZIP\\dpack.3"
                                                    : "C:\\ZIP\\dpack.3";
       return Road{{{}, says}};
     },
     [](Damage) { return 1; }},
};

class DamagedPackFile : public ::testing::TestWithParam<std::tuple<size_t, Damage>> {};

TEST_P(DamagedPackFile, ClearMessageAndTheDocumentedWayOn) {
  const FileCase& c = kFileCases[std::get<0>(GetParam())];
  const Damage how = std::get<1>(GetParam());
  if (c.needs && !fs::exists(bin(c.needs))) GTEST_SKIP() << c.needs << " is not in this build";
  PackDrive drive({.installed = true, .distribution = true});
  Launch launch = c.launch(drive);
  damage(drive, c.dos_path(), how);
  if (how == Damage::NoPermission) run_as_nobody(drive, launch);
  const Snapshot before = snapshot(drive.root());
  ProgramRun run(drive, launch);
  std::string why;
  ASSERT_TRUE(follow(run, c.road(how), &why)) << why;
  // A form ended by "Quit" leaves its working copy; the front end deletes
  // it after the form (the documented clean-up).
  finish(run, drive, before, c.status(how), [](const std::string& p, char k) {
    return k == 'a' && upper(p) == "DRAVPACK/DRAVAPP/DRAV.DBF";
  });
}

std::string file_case_name(const ::testing::TestParamInfo<std::tuple<size_t, Damage>>& p) {
  const char* how[] = {"missing", "a_directory", "a_pipe", "unreadable", "damaged"};
  std::string n = kFileCases[std::get<0>(p.param)].kind;
  for (char& ch : n) if (ch == ' ') ch = '_';
  return n + "_" + how[static_cast<int>(std::get<1>(p.param))];
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedPackFile,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kFileCases)),
                                            ::testing::Values(Damage::Missing, Damage::Directory, Damage::Pipe,
                                                              Damage::NoPermission, Damage::Garbage)),
                         file_case_name);

}  // namespace
}  // namespace robust
