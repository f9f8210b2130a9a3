// The whole program with the harness: scripted keys from the terminal, the
// command lines through a logging COMSPEC, the files left on the drive and
// the screen read back from the console segment.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "dbase_table.h"
#include "harness.h"
#include "peer_tools.h"

namespace {

// Terminal bytes of the keys.
const std::string Esc = "\x1b", Enter = "\r", Up = "\x1b[A", Down = "\x1b[B", PgDn = "\x1b[6~";

std::string template_bytes() { return harness::read_file(DRAV_TEMPLATE_PATH); }

std::string today_iso() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char buf[16];
  strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  return buf;
}

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

bool screen_shows(const harness::Result& r, const std::string& text) {
  for (int row = 0; row < 25; ++row)
    if (contains(r.text_at(row, 0, 80), text)) return true;
  return false;
}

class DravProgram : public ::testing::Test {
 protected:
  void SetUp() override { drive.write_file("DRAVAPP\\main.dvk", template_bytes()); }

  harness::Result run(const std::string& keys, std::map<std::string, std::string> env = {}) {
    harness::Drive::Options o;
    o.start_dir = "\\DRAVAPP";
    o.keys = keys;
    o.env = std::move(env);
    o.timeout_seconds = 20;
    harness::Result r = drive.run(harness::bin_path("drav"), o);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  std::vector<std::string> files() const { return drive.list("DRAVAPP"); }
  std::string host(const std::string& name) const { return drive.host("DRAVAPP\\" + name); }

  harness::Drive drive;
};

TEST_F(DravProgram, ExitLeavesNoNewFileAndRestoresTheScreen) {
  // The screen the front end left: a banner typed by the interpreter.
  drive.write_file("DRAVAPP\\banner.txt", "\x1b[1;33mThe front end's banner\x1b[0m\r\nsecond line\r\n");
  harness::Drive::Options o;
  o.start_dir = "\\DRAVAPP";
  std::string doscmd = harness::bin_path("doscmd");
  harness::Result before = drive.run("/bin/sh", o, {"-c", "'" + doscmd + "' /C type banner.txt"});
  ASSERT_TRUE(screen_shows(before, "The front end's banner"));

  o.keys = Esc + "e";
  harness::Result r = drive.run(
      "/bin/sh", o, {"-c", "'" + doscmd + "' /C type banner.txt && exec '" + harness::bin_path("drav") + "'"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.line_texts(), (std::vector<std::string>{"copy main.dvk drav.dbf", "del drav.dbf"}));
  EXPECT_EQ(files(), (std::vector<std::string>{"banner.txt", "main.dvk"}));
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      ASSERT_EQ(r.screen.cells[row][col].ch, before.screen.cells[row][col].ch) << row << "," << col;
      ASSERT_EQ(r.screen.cells[row][col].attr, before.screen.cells[row][col].attr) << row << "," << col;
    }
}

TEST_F(DravProgram, EscOnPageOneShowsTheBoxAtOnceWithoutPageTwo) {
  harness::Result r = run(Esc + "e");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.terminal, "Is above Information OK ?"));
  EXPECT_FALSE(contains(r.terminal, "Position applied For:"));
  EXPECT_TRUE(contains(r.terminal, "Address : Street"));
}

TEST_F(DravProgram, PageTwoEndedWithEnterShowsPageOneWithTheValuesTyped) {
  // Page 1, PgDn; page 2: Courier, two languages, Enter in the last field;
  // then the keys end while page 1 is shown again.
  harness::Result r = run("rivers" + Enter + "anna" + Enter + PgDn + "c" + "asm" + Enter + "english" + Enter);
  EXPECT_EQ(r.status, 255) << "the keyboard ended";
  EXPECT_EQ(r.text_at(4, 1, 5), "Name:");
  EXPECT_EQ(r.text_at(4, 22, 15), "ANNA           ");
  EXPECT_EQ(r.attr_at(4, 22), 0x0A);
  EXPECT_EQ(r.text_at(4, 9, 4), "VERS") << "(the break echo covers the field's first two cells)";
  EXPECT_TRUE(contains(r.terminal, "Position applied For:"));
}

TEST_F(DravProgram, NoReturnsToPageOneWithEveryEntryKept) {
  harness::Result r = run("rivers" + Enter + "anna" + Enter + "25" + Esc + "n");
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.text_at(4, 22, 15), "ANNA           ");
  EXPECT_EQ(r.text_at(4, 55, 2), "25");
  EXPECT_EQ(r.text_at(4, 9, 4), "VERS");
  EXPECT_FALSE(screen_shows(r, "Is above Information OK")) << "the box is gone";
  EXPECT_FALSE(contains(r.terminal, "Position applied For:")) << "page 1 again, not page 2";
}

TEST_F(DravProgram, TheNoticeNamesTheFileBeforeTheRename) {
  harness::Result r = run("rivers" + Enter + Esc + "y");
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(screen_shows(r, "The name of saved file is : RIVERS.DVK"));
  EXPECT_TRUE(screen_shows(r, " or any other DRAV HQ."));
  EXPECT_TRUE(screen_shows(r, " This application was brought to you by"));
  EXPECT_EQ(r.line_texts(), (std::vector<std::string>{"copy main.dvk drav.dbf"}));
}

TEST_F(DravProgram, YesWithRiversLeavesRiversDvkWithOneRecord) {
  harness::Result r = run("rivers" + Enter + "anna" + Enter + "25" + Esc + "y" + Enter);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.line_texts(), (std::vector<std::string>{"copy main.dvk drav.dbf", "ren drav.dbf RIVERS.DVK"}));
  EXPECT_FALSE(drive.exists("DRAVAPP\\drav.dbf"));
  ASSERT_TRUE(drive.exists("DRAVAPP\\RIVERS.DVK"));
  EXPECT_EQ(files().size(), 2u);
  dbase::Table t;
  ASSERT_TRUE(t.open(host("RIVERS.DVK").c_str(), false));
  EXPECT_EQ(t.record_count(), 1u);
  ASSERT_TRUE(t.read_record(0));
  EXPECT_EQ(t.field_text(t.find_field("LNAME")), "RIVERS         ");
}

TEST_F(DravProgram, EscOnTheBoxSavesAsYesDoes) {
  harness::Result r = run("oak" + Enter + Esc + Esc + Enter);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(r.line_texts(), (std::vector<std::string>{"copy main.dvk drav.dbf", "ren drav.dbf OAK.DVK"}));
  dbase::Table t;
  ASSERT_TRUE(t.open(host("OAK.DVK").c_str(), false));
  EXPECT_EQ(t.record_count(), 1u);
}

TEST_F(DravProgram, TheSavedFileHoldsEveryEntryForDbfreadAndDbview) {
  std::string keys;
  const char* page1[] = {"rivers", "anna", "25", "wave", "5551234567", "1 harbour road", "oslo", "viken",
                         "norway", "0150", "north bbs 555-1", "south bbs 555-2", "east bbs 555-3", "tallow",
                         "grist", "quill", "drift", "artist", "14400", "1600"};
  for (const char* t : page1) {
    keys += t;
    std::string s = t;
    if (s != "25" && s != "5551234567" && s != "14400") keys += Enter;
  }
  keys += "s" + std::string("c, pascal") + Enter + "english" + Enter;  // page 2
  keys += Esc + "y" + Enter;                                            // page 1 again, save
  harness::Result r = run(keys);
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string path = host("RIVERS.DVK");
  peer::Output json = peer::dbfread_json(path);
  ASSERT_EQ(json.status, 0) << json.text;
  EXPECT_TRUE(contains(json.text, "\"date\": \"" + today_iso() + "\"")) << json.text;
  const char* expected =
      "\"records\": [{\"AGE\": 25, \"AVG_CPS\": 1600, \"BBS1\": \"NORTH BBS 555-1\", \"BBS2\": \"SOUTH BBS 555-2\", "
      "\"BBS3\": \"EAST BBS 555-3\", \"CITY\": \"OSLO\", \"COUNTRY\": \"NORWAY\", \"FNAME\": \"ANNA\", "
      "\"HANDLE\": \"WAVE\", \"LNAME\": \"RIVERS\", \"MOD_SPEED\": 14400, \"PHONE\": \"(555)123-4567\", "
      "\"POSITION\": \"S\", \"POS_GROUP\": \"ARTIST\", \"PREV_GROUP\": \"DRIFT\", \"PROG_LANG\": \"C, PASCAL\", "
      "\"SPK_LANG\": \"ENGLISH\", \"STATE\": \"VIKEN\", \"STREET\": \"1 HARBOUR ROAD\", \"VOUCHER1\": \"TALLOW\", "
      "\"VOUCHER2\": \"GRIST\", \"VOUCHER3\": \"QUILL\", \"ZIP\": \"0150\"}]";
  EXPECT_TRUE(contains(json.text, expected)) << json.text;
  EXPECT_EQ(std::count(json.text.begin(), json.text.end(), '['), 1 + 23 + 1) << "23 fields, one record list";

  peer::Output info = peer::dbview("-i", path);
  EXPECT_TRUE(contains(info.text, "Number of recs: 1")) << info.text;
  peer::Output rows = peer::dbview("-b -t -d '|'", path);
  EXPECT_EQ(rows.text,
            "RIVERS|ANNA|25|WAVE|1 HARBOUR ROAD|OSLO|VIKEN|0150|NORWAY|(555)123-4567|NORTH BBS 555-1|"
            "SOUTH BBS 555-2|EAST BBS 555-3|TALLOW|GRIST|QUILL|DRIFT|ARTIST|14400|1600|S|C, PASCAL|ENGLISH|\n");
}

// A template that holds records: the working copy is empty before the first
// page, and the saved file has exactly one record.
TEST_F(DravProgram, ATemplateWithRecordsGivesAnEmptyWorkingCopy) {
  {
    dbase::Table t;
    ASSERT_TRUE(t.open(host("main.dvk").c_str(), true));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(t.append_blank());
      ASSERT_TRUE(t.set_text(0, "OLD" + std::to_string(i)));
      ASSERT_TRUE(t.close({1994, 1, 1}));
      ASSERT_TRUE(t.open(host("main.dvk").c_str(), true));
    }
  }
  harness::Result first = run("");
  EXPECT_EQ(first.status, 255) << "the keyboard ended on page 1";
  dbase::Table t;
  ASSERT_TRUE(t.open(host("drav.dbf").c_str(), false));
  EXPECT_EQ(t.record_count(), 0u);
  EXPECT_EQ(t.field_count(), 23);
  ASSERT_TRUE(t.open(host("main.dvk").c_str(), false));
  EXPECT_EQ(t.record_count(), 3u) << "the template is only read";

  harness::Result r = run("willow" + Enter + Esc + "y" + Enter);
  EXPECT_EQ(r.status, 0) << r.errors;
  ASSERT_TRUE(t.open(host("WILLOW.DVK").c_str(), false));
  EXPECT_EQ(t.record_count(), 1u);
  ASSERT_TRUE(t.read_record(0));
  EXPECT_EQ(t.field_text(0), "WILLOW         ");
}

TEST_F(DravProgram, AMissingTemplateGivesTheErrorBoxAndQuitEndsWithStatusOne) {
  std::filesystem::remove(host("main.dvk"));
  harness::Result r = run(Esc + "q");  // Esc shows the box again
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.errors, "Open error: drav.dbf (file not found) (DOS Error 2)\n")) << r.errors;
  EXPECT_TRUE(contains(r.errors, "(DOS Error 2)")) << r.errors;
  EXPECT_TRUE(contains(r.errors, "\nCalled from PREP_FILE(")) << r.errors;
  EXPECT_TRUE(contains(r.errors, "\nCalled from MAIN(")) << r.errors;
  EXPECT_TRUE(contains(r.terminal, " Quit ") && contains(r.terminal, " Retry "));
  EXPECT_FALSE(contains(r.terminal, " Default ")) << "an open cannot be skipped";
  EXPECT_EQ(r.line_texts(), (std::vector<std::string>{"copy main.dvk drav.dbf"}));
  EXPECT_TRUE(files().empty());
}

TEST_F(DravProgram, RetryAfterTheTemplateIsBackGoesOn) {
  std::filesystem::remove(host("main.dvk"));
  // An interpreter that finds the template back for the second copy.
  std::string script = drive.root() + "/../comspec-back.sh";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\n"
      << "if [ \"$2\" = 'copy main.dvk drav.dbf' ]; then\n"
      << "  if [ -e '" << drive.root() << "/../copied-once' ]; then cp '" << DRAV_TEMPLATE_PATH << "' main.dvk;\n"
      << "  else : > '" << drive.root() << "/../copied-once'; fi\n"
      << "fi\n"
      << "exec '" << harness::bin_path("doscmd") << "' \"$@\"\n";
  }
  chmod(script.c_str(), 0755);
  harness::Result r = run("r" + std::string("pine") + Enter + Esc + "y" + Enter, {{"COMSPEC", script}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(drive.exists("DRAVAPP\\PINE.DVK"));
  EXPECT_FALSE(drive.exists("DRAVAPP\\drav.dbf"));
}

TEST_F(DravProgram, ADamagedTemplateIsReportedAndNothingIsSaved) {
  std::string good = template_bytes();
  int header = 32 + 32 * 23 + 1;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  const Case cases[] = {
      {"short file", good.substr(0, 40), "header length beyond the end of the file"},
      {"wrong header length", patched(8, std::string("\x50\x00", 2)), "no header terminator"},
      {"no terminator", patched(static_cast<size_t>(header - 1), " "), "no header terminator"},
      {"record count the file cannot hold", patched(4, std::string("\x05\0\0\0", 4)), "file too short for its record count"},
  };
  for (const Case& c : cases) {
    drive.write_file("DRAVAPP\\main.dvk", c.bytes);
    harness::Result r = run("q");
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(contains(r.errors, "Open error: drav.dbf (" + std::string(c.reason))) << c.what << ": " << r.errors;
    EXPECT_FALSE(contains(r.errors, "DOS Error")) << c.what << ": no system error to name";
  }
}

TEST_F(DravProgram, ADiskThatFillsWhileSavingIsReported) {
  // The file size limit lets the copy of the template through but not the
  // record: the append fails as on a full disk. (The limit holds for the
  // harness's terminal capture as well, so only the error output is read.)
  harness::Drive::Options o;
  o.start_dir = "\\DRAVAPP";
  o.keys = "ash" + Enter + Esc + "y" + "r" + "q";
  harness::Result r =
      drive.run("/bin/bash", o, {"-c", "ulimit -f 1 && exec '" + harness::bin_path("drav") + "'"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.errors, "Append error: drav.dbf (insufficient disk space) (DOS Error 39)")) << r.errors;
  EXPECT_TRUE(contains(r.errors, "\nCalled from SAVE_REC(")) << r.errors;
  dbase::Table t;
  ASSERT_TRUE(t.open(host("drav.dbf").c_str(), false)) << "the working copy is still a sound table";
  EXPECT_EQ(t.record_count(), 0u);
}

TEST_F(DravProgram, ARefusedRenameIsReportedAndRetried) {
  // An interpreter that refuses the first rename.
  std::string script = drive.root() + "/../comspec-refuse.sh";
  std::string mark = drive.root() + "/../refused-once";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\n"
      << "case \"$2\" in ren*) if [ ! -e '" << mark << "' ]; then : > '" << mark
      << "'; echo 'Access denied'; exit 1; fi;; esac\n"
      << "exec '" << harness::bin_path("doscmd") << "' \"$@\"\n";
  }
  chmod(script.c_str(), 0755);
  harness::Result r = run("elm" + Enter + Esc + "y" + Enter + "r", {{"COMSPEC", script}});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(contains(r.terminal, "Rename error: ELM.DVK"));
  EXPECT_TRUE(drive.exists("DRAVAPP\\ELM.DVK"));
  EXPECT_FALSE(drive.exists("DRAVAPP\\drav.dbf"));
}

TEST_F(DravProgram, ATakenNameIsNeverOverwritten) {
  drive.write_file("DRAVAPP\\RIVERS.DVK", "an earlier application");
  harness::Result r = run("rivers" + Enter + Esc + "y" + Enter);
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(contains(r.terminal, "The name of saved file is : RIVERS1.DVK"));
  EXPECT_EQ(r.line_texts().back(), "ren drav.dbf RIVERS1.DVK");
  EXPECT_EQ(drive.read_file("DRAVAPP\\RIVERS.DVK"), "an earlier application");
  dbase::Table t;
  ASSERT_TRUE(t.open(host("RIVERS1.DVK").c_str(), false));
  EXPECT_EQ(t.record_count(), 1u);
  EXPECT_FALSE(drive.exists("DRAVAPP\\drav.dbf"));
}

// An accented last name keeps its letter: "müller" typed in a UTF-8
// terminal is MÜLLER (code page 437's 0x9A), the file is MÜLLER.DVK, on
// the host as the interpreter writes every name (code page 437 bytes, in
// the case of the name it renames: "müller.dvk"), found by any case of the
// name, and dbfread reads the name back from it.
TEST_F(DravProgram, AnAccentedLastNameKeepsItsLetter) {
  harness::Result r = run("m\xC3\xBCller" + Enter + Esc + "y" + Enter);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(contains(r.terminal, "The name of saved file is : M\xC3\x9CLLER.DVK")) << r.terminal;
  EXPECT_EQ(r.line_texts().back(), "ren drav.dbf M\x9ALLER.DVK");
  EXPECT_EQ(files(), (std::vector<std::string>{"main.dvk", "m\x81ller.dvk"}));
  peer::Output read = peer::run("/usr/bin/python3 -c " +
                                peer::quoted("import sys, dbfread\n"
                                             "print([r['LNAME'] for r in dbfread.DBF(sys.argv[1], encoding='cp437')])") +
                                " " + peer::quoted(host("m\x81ller.dvk")) + " 2>&1");
  EXPECT_EQ(read.text, "['M\xC3\x9CLLER']\n");
  // The interpreter finds it by its small letters, ü among them.
  std::string found = harness::shell_output(
      "cd " + peer::quoted(host("")) + " && env -u PACK_CONSOLE DOS_DRIVE_C=" + peer::quoted(drive.root()) + " " +
      peer::quoted(harness::bin_path("doscmd")) + " /C " + peer::quoted("if exist m\x81ller.dvk echo found") +
      " </dev/null 2>&1");
  EXPECT_TRUE(contains(found, "found")) << found;
  // A second MÜLLER, by any case, gets a number.
  r = run("M\xC3\xBCLLER" + Enter + Esc + "y" + Enter);
  EXPECT_EQ(r.line_texts().back(), "ren drav.dbf M\x9ALLER1.DVK");
}

TEST_F(DravProgram, LastNamesThatNoDosNameCanHoldStillGiveTheFile) {
  struct Case {
    std::string typed;
    const char* file;
  };
  const Case cases[] = {
      {"new town", "NEWTOWN.DVK"},
      {"", "APPLICNT.DVK"},
      {"..\\..\\boot", "BOOT.DVK"},
      {"a b;del *.*", "ABDEL.DVK"},
  };
  for (const Case& c : cases) {
    harness::Result r = run(c.typed + Enter + Esc + "y" + Enter);
    EXPECT_EQ(r.status, 0) << c.typed << r.errors;
    EXPECT_EQ(r.line_texts().back(), std::string("ren drav.dbf ") + c.file) << c.typed;
    EXPECT_TRUE(drive.exists(std::string("DRAVAPP\\") + c.file)) << c.typed;
    EXPECT_FALSE(drive.exists("DRAVAPP\\drav.dbf")) << c.typed;
    std::filesystem::remove(host(c.file));
  }
  EXPECT_EQ(files(), std::vector<std::string>{"main.dvk"});
  EXPECT_TRUE(drive.list("").size() == 1) << "nothing written outside the form's directory";
}

TEST_F(DravProgram, ThePickerOpensOnPageTwoAndTheToneSounds) {
  harness::Result r = run(PgDn);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.text_at(6, 24, 13), "Courier      ");
  EXPECT_EQ(r.attr_at(6, 24), 0x0F);
  EXPECT_EQ(r.attr_at(7, 24), 0x70);
  EXPECT_FALSE(contains(r.terminal, "\a"));

  harness::Result toned = run(PgDn + Esc);
  EXPECT_EQ(toned.status, 255);
  EXPECT_TRUE(contains(toned.terminal, "\a")) << "the blank position was refused with the tone";
  EXPECT_EQ(toned.text_at(6, 1, 22), "Programming Languages:") << "the box is gone";
}

}  // namespace
