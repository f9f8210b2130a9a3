// dravstall run as a program: scripted keys, the logging interpreter, the
// real unpacker and a distribution made by the real builder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"
#include "installer_fixture.h"

namespace fs = std::filesystem;
using harness::LoggedLine;

namespace {

// Typed lines: each ends with Enter.
std::string typed(std::initializer_list<std::string> lines) {
  std::string keys;
  for (const std::string& l : lines) keys += l + "\r";
  return keys;
}
const std::string kPauseKey = "x";

// The 20 lines of the install sequence for these answers.
std::vector<std::string> install_lines(const std::string& drive, const std::string& dir,
                                       const std::string& source) {
  return {"cls", drive + ":", "cd\\", "md\\" + dir, "cd\\" + dir,
          "md dravapp", "md dravgif", "md dravsi", "md dravmodz", "md dravtro",
          "copy " + source + "\\un.dvk", "ren un.dvk un.exe",
          "un " + source + "\\dpack.0", "un " + source + "\\dpack.1 dravapp",
          "un " + source + "\\dpack.2 dravgif", "un " + source + "\\dpack.3 dravsi",
          "un " + source + "\\dpack.4 dravmodz", "un " + source + "\\dpack.5 dravtro",
          "del un.exe", "cls"};
}

// Everything the logging interpreter saw in a whole default run.
std::vector<std::string> whole_run(const std::vector<std::string>& install) {
  std::vector<std::string> all = {"cls", "cls"};
  all.insert(all.end(), install.begin(), install.end());
  all.push_back("pause");
  return all;
}

// Every path below a host directory, relative, sorted.
std::vector<std::string> tree(const std::string& root) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

void expect_installed(const std::string& pack, const std::string& pack_name) {
  EXPECT_EQ(fixture::check_installed(pack), "") << pack_name;
}

// RunCommand writes a line break after every line, "cls" too: the screen
// of each step starts on the second row.
constexpr int kTop = 1;

const std::string kTryAgain = "Would you like to try again with other paths? ";

// Spoils the compressed data of the first member of a ZIP volume.
void damage_first_member(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char h[30];
  f.read(reinterpret_cast<char*>(h), 30);
  const int name = h[26] | h[27] << 8, extra = h[28] | h[29] << 8;
  f.seekp(30 + name + extra + 2);
  f.write("\xFF\x00\xFF", 3);
}

class Dravstall : public ::testing::Test {
 protected:
  // The distribution in C:\ZIP.
  void SetUp() override {
    ASSERT_EQ(fixture::build_distribution(base() + "/tree", drive_.host("ZIP")), 0);
  }
  // The drive's parent: the harness's own temporary directory, removed with
  // it, where the pack tree and a second drive can live.
  std::string base() const { return fs::path(drive_.root()).parent_path().string(); }
  harness::Result run(const std::string& keys, harness::Drive::Options o = {}) {
    o.keys = keys;
    return drive_.run(harness::bin_path("dravstall"), o);
  }
  harness::Drive drive_;
};

TEST_F(Dravstall, NoEndsAtOnceAndOtherAnswersAskAgain) {
  struct Case {
    std::string keys;
    int asked;  // times the question was put
  };
  const Case cases[] = {
      {typed({"n"}), 1},
      {typed({"N"}), 1},
      {typed({"nope"}), 1},
      {typed({"", "maybe", " y", "x", "n"}), 5},
      {typed({"", "", "N"}), 3},
  };
  for (const Case& c : cases) {
    harness::Result r = run(c.keys);
    EXPECT_EQ(r.status, 0) << c.keys;
    EXPECT_EQ(r.line_texts(), std::vector<std::string>(c.asked, "cls")) << c.keys;
    EXPECT_EQ(drive_.list(""), std::vector<std::string>{"ZIP"}) << c.keys;
    // The screen was cleared before each asking: the question shows once.
    EXPECT_EQ(r.row_text(kTop).substr(0, 50), "This pack requires a little over 3 MB of HD space.");
    EXPECT_EQ(r.text_at(kTop + 1, 0, 60), "Would you like to continue to DRAVSTALL the July 1994 Pack? ");
    EXPECT_EQ(r.row_text(kTop + 2).find_first_not_of(' '), std::string::npos) << c.keys;
  }
}

TEST_F(Dravstall, EmptyAnswersInstallFromCZipIntoCDravpack) {
  harness::Result r = run(typed({"y", "", "", "", ""}) + kPauseKey);
  EXPECT_EQ(r.status, 0);
  std::vector<LoggedLine> want;
  std::vector<std::string> lines = whole_run(install_lines("C", "DRAVPACK", "C:\\ZIP"));
  for (std::size_t i = 0; i < lines.size(); ++i)
    want.push_back({i < 7 ? "C:\\" : "C:\\DRAVPACK", lines[i]});  // in the pack directory from "md dravapp" on
  EXPECT_EQ(r.lines, want);
  expect_installed(drive_.host("DRAVPACK"), "C:\\DRAVPACK");
  EXPECT_FALSE(drive_.exists("DRAVPACK\\un.dvk"));
  EXPECT_FALSE(drive_.exists("DRAVPACK\\un.exe"));
  EXPECT_EQ(drive_.list(""), (std::vector<std::string>{"DRAVPACK", "ZIP"}));
  EXPECT_EQ(r.row_text(kTop).substr(0, 36), "To run type dravpack in C:\\DRAVPACK ");
}

// What the path questions look like, answered with the defaults.
TEST_F(Dravstall, PathQuestionsAsWritten) {
  // The sequence's last "cls" clears them: they are read from a run whose
  // keys end at the last question.
  harness::Result asked = run(typed({"y", "", "", ""}));
  EXPECT_EQ(asked.status, 255);
  const std::vector<std::string> rows = {
      "What is source drive (Default=C)? Do not put \":\" after drive letter.",
      "",
      "",
      "What is source directory (Default=ZIP)? ",
      "Do not put \"\\\" after directory",
      "C:\\",
      "",
      "What is target drive (Default=C)? Do not put \":\" after drive letter.",
      "",
      "",
      "What is target directory (Default=DRAVPACK)?",
      "Do not put \"\\\" after directory",
      "C:\\",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string row = asked.row_text(kTop + static_cast<int>(i));
    EXPECT_EQ(row.substr(0, rows[i].size()), rows[i]) << "row " << i;
    // The last row holds the break echo ("^C") after the prompt.
    if (i + 1 < rows.size()) {
      EXPECT_EQ(row.find_first_not_of(' ', rows[i].size()), std::string::npos) << "row " << i;
    }
  }
  EXPECT_EQ(drive_.list(""), std::vector<std::string>{"ZIP"});
}

TEST_F(Dravstall, YesBlankDrivesAndAnExistingPackDirectory) {
  drive_.write_file("DRAVPACK\\DRAVSI\\OLD.ANS", "kept");
  drive_.write_file("DRAVPACK\\dravapp\\drav.dvk", "replaced");
  harness::Result r = run(typed({"yes", " ", "", " ", ""}) + kPauseKey);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.line_texts(), whole_run(install_lines("C", "DRAVPACK", "C:\\ZIP")));
  EXPECT_EQ(drive_.read_file("DRAVPACK\\DRAVSI\\OLD.ANS"), "kept");
  // The volume's DRAV.DVK replaced the old drav.dvk instead of joining it.
  EXPECT_EQ(drive_.list("DRAVPACK\\dravapp"), (std::vector<std::string>{"drav.dvk", "main.dvk"}));
  EXPECT_EQ(drive_.read_file("DRAVPACK\\dravapp\\drav.dvk"), "#!/bin/sh\necho 'ran dravapp/DRAV.DVK'\n");
  EXPECT_FALSE(drive_.exists("DRAVPACK\\un.exe"));
  EXPECT_FALSE(drive_.exists("DRAVPACK\\un.dvk"));
}

// A blank directory answer is kept as typed: the source is then "C:\ ",
// which holds no distribution; the sequence runs to its end all the same.
TEST_F(Dravstall, BlankDirectoryAnswerIsNotTheDefault) {
  harness::Result r = run(typed({"y", "", " ", "", ""}) + kPauseKey);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.line_texts(), whole_run(install_lines("C", "DRAVPACK", "C:\\ ")));
  EXPECT_EQ(drive_.list(""), (std::vector<std::string>{"DRAVPACK", "ZIP"}));
  EXPECT_EQ(tree(drive_.host("DRAVPACK")),
            (std::vector<std::string>{"dravapp", "dravgif", "dravmodz", "dravsi", "dravtro"}));
  EXPECT_EQ(r.row_text(kTop).substr(0, 35), "To run type dravpack in C:\\DRAVPACK");
}

TEST_F(Dravstall, LowerCaseDriveIsUsedAsTyped) {
  const std::string d = base() + "/d";
  ASSERT_EQ(fixture::build_distribution(base() + "/tree-d", d + "/ZIP"), 0);
  harness::Drive::Options o;
  o.env["DOS_DRIVE_D"] = d;
  harness::Result r = run(typed({"y", "d", "", "d", ""}) + kPauseKey, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.line_texts(), whole_run(install_lines("d", "DRAVPACK", "d:\\ZIP")));
  EXPECT_EQ(r.row_text(kTop).substr(0, 35), "To run type dravpack in d:\\DRAVPACK");
  expect_installed(d + "/DRAVPACK", "d:\\DRAVPACK");
  EXPECT_EQ(drive_.list(""), std::vector<std::string>{"ZIP"});
}

// RunCommand cuts at 127 characters; the installer never lets it come to
// that. The longest line is "un " + source path + "\dpack.4 dravmodz".
TEST_F(Dravstall, PathsThatMakeALineLongerThan127AreAskedAgain) {
  const std::string fits(104, 'S');   // C:\ + 104 = 107: the un line is 127
  harness::Result ok = run(typed({"y", "", fits, "", ""}) + kPauseKey);
  std::vector<std::string> lines = whole_run(install_lines("C", "DRAVPACK", "C:\\" + fits));
  EXPECT_EQ(ok.line_texts(), lines);
  EXPECT_EQ(lines[18].size(), 127u);

  struct Case {
    std::vector<std::string> answers;
    std::string notice;
  };
  const Case cases[] = {
      {{"y", "", std::string(105, 'S'), "", ""},
       "With those paths a command line would be 128 characters long, over 127."},
      {{"y", "", std::string(120, 'S'), "", ""},
       "With those paths a command line would be 143 characters long, over 127."},
      {{"y", "", "", "", std::string(125, 'T')},
       "With those paths a command line would be 128 characters long, over 127."},
  };
  for (const Case& c : cases) {
    fs::remove_all(drive_.host("DRAVPACK"));
    std::string keys;
    for (const std::string& a : c.answers) keys += a + "\r";
    // Refused: cut short at the question whether to try again, nothing
    // has run but the clears.
    harness::Result cut = run(keys);
    EXPECT_EQ(cut.status, 255);
    EXPECT_EQ(cut.line_texts(), (std::vector<std::string>{"cls", "cls", "cls"}));
    EXPECT_EQ(drive_.list(""), std::vector<std::string>{"ZIP"});
    EXPECT_EQ(cut.row_text(kTop).substr(0, c.notice.size()), c.notice);
    EXPECT_EQ(cut.text_at(kTop + 1, 0, 46), kTryAgain);
    // Yes, and the defaults: the notice again above the questions, then the
    // whole install, no line cut.
    harness::Result asked = run(keys + typed({"y"}));
    EXPECT_EQ(asked.row_text(kTop).substr(0, c.notice.size()), c.notice);
    EXPECT_EQ(asked.row_text(kTop + 1).substr(0, 39), "Please answer the path questions again.");
    EXPECT_EQ(asked.row_text(kTop + 3).substr(0, 34), "What is source drive (Default=C)? ");
    harness::Result again = run(keys + typed({"y", "", "", "", ""}) + kPauseKey);
    EXPECT_EQ(again.status, 0);
    std::vector<std::string> want = {"cls", "cls", "cls", "cls"};
    for (const std::string& l : install_lines("C", "DRAVPACK", "C:\\ZIP")) want.push_back(l);
    want.push_back("pause");
    EXPECT_EQ(again.line_texts(), want);
    expect_installed(drive_.host("DRAVPACK"), "C:\\DRAVPACK");
  }
}

// A target the pack directory cannot be made on would put the pack into
// the root of whatever drive is current: refused instead, and the user
// asked whether to try again.
TEST_F(Dravstall, TargetThatCannotHoldThePackIsRefused) {
  struct Case {
    std::vector<std::string> answers;
    std::vector<std::string> lines;  // what ran before the asking again
    std::string notice;
  };
  const Case cases[] = {
      {{"y", "", "", "q", ""}, {"cls", "cls", "cls"}, "There is no drive q: to install the pack on."},
      {{"y", "", "", "C:", ""}, {"cls", "cls", "cls"}, "\"C:\" is not a drive letter."},
      {{"y", "", "", "", "GAMES\\DRAVPACK"},
       {"cls", "cls", "cls", "C:", "cd\\", "md\\GAMES\\DRAVPACK", "cd\\GAMES\\DRAVPACK", "cls"},
       "Could not make the pack directory C:\\GAMES\\DRAVPACK."},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (const std::string& a : c.answers) keys += a + "\r";
    harness::Result r = run(keys);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.line_texts(), c.lines) << c.notice;
    EXPECT_EQ(r.row_text(kTop).substr(0, c.notice.size()), c.notice);
    EXPECT_EQ(r.text_at(kTop + 1, 0, 46), kTryAgain) << c.notice;
    EXPECT_EQ(drive_.list(""), std::vector<std::string>{"ZIP"}) << c.notice;
  }
}

// After a refusal the user can stop without the break key: nothing is
// unpacked, and the last line and the exit status say so. The question is
// put until it gets a yes or a no; Esc empties a typed line, as everywhere.
TEST_F(Dravstall, RefusedPathsCanBeLeftWithNothingInstalled) {
  const std::string refused = typed({"y", "", "", "", "GAMES\\DRAVPACK"});
  const std::vector<std::string> ran = {"cls", "cls", "cls", "C:", "cd\\", "md\\GAMES\\DRAVPACK",
                                        "cd\\GAMES\\DRAVPACK", "cls"};
  struct Case {
    std::string keys;
    int asked;  // times the question was put
  };
  const Case cases[] = {
      {typed({"n"}), 1},
      {typed({"No thanks"}), 1},
      {typed({"", "x", "N"}), 3},
      {"y" + std::string("\x1b") + typed({"n"}), 1},
  };
  for (const Case& c : cases) {
    harness::Result r = run(refused + c.keys);
    EXPECT_EQ(r.status, 1) << c.keys;
    std::vector<std::string> want = ran;
    for (int i = 1; i < c.asked; ++i) want.push_back("cls");
    EXPECT_EQ(r.line_texts(), want) << c.keys;
    EXPECT_EQ(r.row_text(kTop).substr(0, 52), "Could not make the pack directory C:\\GAMES\\DRAVPACK.");
    EXPECT_EQ(r.text_at(kTop + 1, 0, 46), kTryAgain);
    EXPECT_EQ(r.row_text(kTop + 2).substr(0, 22), "Nothing was installed.") << c.keys;
    EXPECT_EQ(drive_.list(""), std::vector<std::string>{"ZIP"}) << c.keys;
  }
  // Esc took the "n" back: the "y" typed after it answers.
  harness::Result yes = run(refused + "n\x1b" + typed({"y", "", "", "", ""}) + kPauseKey);
  EXPECT_EQ(yes.status, 0);
  expect_installed(drive_.host("DRAVPACK"), "C:\\DRAVPACK");
}

// Bad source paths, a missing and a damaged volume: the messages of the
// interpreter and of the unpacker, and the sequence runs to its end.
TEST_F(Dravstall, BadSourcesWriteNothingOutsideThePackDirectory) {
  struct Wrong {
    std::string drive, dir, source;
  };
  for (const Wrong& w : {Wrong{"", "NOPE", "C:\\NOPE"}, Wrong{"q", "", "q:\\ZIP"}}) {
    fs::remove_all(drive_.host("DRAVPACK"));
    harness::Result wrong = run(typed({"y", w.drive, w.dir, "", ""}) + kPauseKey);
    EXPECT_EQ(wrong.status, 0) << w.source;
    EXPECT_EQ(wrong.line_texts(), whole_run(install_lines("C", "DRAVPACK", w.source)));
    EXPECT_EQ(tree(drive_.host("DRAVPACK")),
              (std::vector<std::string>{"dravapp", "dravgif", "dravmodz", "dravsi", "dravtro"}));
    EXPECT_EQ(drive_.list(""), (std::vector<std::string>{"DRAVPACK", "ZIP"}));
  }

  fs::remove_all(drive_.host("DRAVPACK"));
  fs::remove(drive_.host("ZIP\\dpack.3"));
  damage_first_member(drive_.host("ZIP\\dpack.2"));
  harness::Result bad = run(typed({"y", "", "", "", ""}) + kPauseKey);
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.line_texts(), whole_run(install_lines("C", "DRAVPACK", "C:\\ZIP")));
  EXPECT_NE(bad.terminal.find("Volume not found: C:\\ZIP\\dpack.3"), std::string::npos);
  EXPECT_NE(bad.terminal.find("Not unpacked"), std::string::npos);
  EXPECT_TRUE(drive_.list("DRAVPACK\\dravsi").empty());
  EXPECT_EQ(drive_.list("DRAVPACK\\dravgif"), (std::vector<std::string>{"TWO.GIF", "cshow"}));
  EXPECT_EQ(drive_.read_file("DRAVPACK\\dravtro\\dravtro.mus"), "file dravtro/dravtro.mus\n");
  EXPECT_FALSE(drive_.exists("DRAVPACK\\un.exe"));
  EXPECT_EQ(drive_.list(""), (std::vector<std::string>{"DRAVPACK", "ZIP"}));
  EXPECT_EQ(bad.row_text(kTop).substr(0, 35), "To run type dravpack in C:\\DRAVPACK");
}

}  // namespace
