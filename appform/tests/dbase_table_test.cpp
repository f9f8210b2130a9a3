// The dBASE III reader and writer: what we write is read back by dbfread
// and dbview, real files of others are read by us, and damaged headers are
// refused with a reason.
#include "dbase_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dos_error.h"
#include "harness.h"
#include "peer_tools.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  TempDir() {
    char tmpl[] = "/tmp/drav-dbf-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

void spit(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

dbase::Field field(const char* name, char type, int length, int decimals = 0) {
  dbase::Field f;
  std::strncpy(f.name, name, 10);
  f.type = type;
  f.length = length;
  f.decimals = decimals;
  return f;
}

const dbase::Field kFields[] = {field("LNAME", 'C', 15), field("AGE", 'N', 2), field("PHONE", 'C', 13),
                                field("MOD_SPEED", 'N', 5), field("PRICE", 'N', 7, 2)};
constexpr int kFieldCount = 5;
const dbase::Date kDate{1994, 7, 3};

// A table with one record of known values, closed with kDate.
std::string make_one_record(const TempDir& dir) {
  std::string path = dir.file("one.dbf");
  EXPECT_TRUE(dbase::Table::create(path.c_str(), kFields, kFieldCount, {1990, 1, 1}));
  dbase::Table t;
  EXPECT_TRUE(t.open(path.c_str(), true));
  EXPECT_TRUE(t.append_blank());
  EXPECT_TRUE(t.set_text(0, "RIVERS"));
  EXPECT_TRUE(t.set_number(1, 25));
  EXPECT_TRUE(t.set_text(2, "(555)123-4567"));
  EXPECT_TRUE(t.set_number(3, 14400));
  EXPECT_TRUE(t.set_number(4, 12));
  EXPECT_TRUE(t.close(kDate));
  return path;
}

TEST(DbaseTable, WritesTheHeaderOtherReadersExpect) {
  TempDir dir;
  std::string bytes = harness::read_file(make_one_record(dir));
  int header = 32 + 32 * kFieldCount + 1;
  int record = 1 + 15 + 2 + 13 + 5 + 7;
  ASSERT_EQ(bytes.size(), static_cast<size_t>(header + record + 1));
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x03);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 94) << "year byte is year - 1900";
  EXPECT_EQ(bytes[2], 7);
  EXPECT_EQ(bytes[3], 3);
  EXPECT_EQ(std::string(bytes.data() + 4, 4), std::string("\x01\0\0\0", 4));
  EXPECT_EQ(static_cast<uint8_t>(bytes[8]) | (static_cast<uint8_t>(bytes[9]) << 8), header);
  EXPECT_EQ(static_cast<uint8_t>(bytes[10]) | (static_cast<uint8_t>(bytes[11]) << 8), record);
  EXPECT_EQ(static_cast<uint8_t>(bytes[header - 1]), 0x0D);
  EXPECT_EQ(bytes.substr(header, record),
            " RIVERS         25(555)123-456714400  12.00");
  EXPECT_EQ(static_cast<uint8_t>(bytes.back()), 0x1A);
}

TEST(DbaseTable, ReadsBackWhatItWrote) {
  TempDir dir;
  std::string path = make_one_record(dir);
  dbase::Table t;
  ASSERT_TRUE(t.open(path.c_str(), false));
  EXPECT_EQ(t.record_count(), 1u);
  EXPECT_EQ(t.last_update(), kDate);
  ASSERT_EQ(t.field_count(), kFieldCount);
  EXPECT_EQ(t.find_field("mod_speed"), 3);
  EXPECT_EQ(t.find_field("NOPE"), -1);
  ASSERT_TRUE(t.read_record(0));
  EXPECT_FALSE(t.deleted());
  EXPECT_EQ(t.field_text(0), "RIVERS         ");
  EXPECT_EQ(t.field_text(3), "14400");
  EXPECT_FALSE(t.read_record(1));
}

TEST(DbaseTable, DbfreadReadsOurTable) {
  TempDir dir;
  peer::Output out = peer::dbfread_json(make_one_record(dir));
  ASSERT_EQ(out.status, 0) << out.text;
  EXPECT_NE(out.text.find("\"date\": \"1994-07-03\""), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("[\"MOD_SPEED\", \"N\", 5]"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("\"records\": [{\"AGE\": 25, \"LNAME\": \"RIVERS\", \"MOD_SPEED\": 14400, "
                          "\"PHONE\": \"(555)123-4567\", \"PRICE\": 12.0}]"),
            std::string::npos)
      << out.text;
}

TEST(DbaseTable, DbviewReadsOurTable) {
  TempDir dir;
  std::string path = make_one_record(dir);
  peer::Output info = peer::dbview("-i", path);
  ASSERT_EQ(info.status, 0) << info.text;
  EXPECT_NE(info.text.find("Last update   : 07/03/1994"), std::string::npos) << info.text;
  EXPECT_NE(info.text.find("Number of recs: 1"), std::string::npos) << info.text;
  peer::Output rows = peer::dbview("-b -t -d '|'", path);
  EXPECT_EQ(rows.text, "RIVERS|25|(555)123-4567|14400|12.00|\n");
}

TEST(DbaseTable, ReadsTheCorpusTables) {
  dbase::Table t;
  ASSERT_TRUE(t.open(DRAV_CORPUS_DIR "/NullTest.dbf", false));
  EXPECT_EQ(t.record_count(), 3u);
  EXPECT_EQ(t.field_count(), 5);
  EXPECT_EQ(t.last_update(), (dbase::Date{1995, 7, 26}));
  ASSERT_TRUE(t.read_record(1));
  EXPECT_EQ(t.field_text(t.find_field("MY_TEXT")).substr(0, 19), "Number two has data");
  EXPECT_EQ(t.field_text(t.find_field("MY_INT")), "        42");
  EXPECT_EQ(t.field_text(t.find_field("MY_DATE")), "20141203");

  ASSERT_TRUE(t.open(DRAV_CORPUS_DIR "/blockgroups.dbf", false));
  EXPECT_EQ(t.record_count(), 663u);
  EXPECT_EQ(t.field_count(), 43);
  EXPECT_EQ(t.record_length(), 355);
  ASSERT_TRUE(t.read_record(0));
  EXPECT_EQ(t.field_text(t.find_field("BKG_KEY")), "060750179029");
  ASSERT_TRUE(t.read_record(662));
  EXPECT_FALSE(t.read_record(663));
}

// Damaged copies of a good table: each must be refused, with its reason.
TEST(DbaseTable, RefusesDamagedHeaders) {
  TempDir dir;
  std::string good = harness::read_file(make_one_record(dir));
  int header = 32 + 32 * kFieldCount + 1;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  auto with = [&](int at, std::string patch) {
    std::string b = good;
    b.replace(static_cast<size_t>(at), patch.size(), patch);
    return b;
  };
  const Case cases[] = {
      {"empty file", "", "too short for a table header"},
      {"short file", good.substr(0, 20), "too short for a table header"},
      {"header cut off", good.substr(0, 100), "beyond the end of the file"},
      {"unknown version", with(0, "\x30"), "not a dBASE III table"},
      {"header length too small", with(8, std::string("\x40\x00", 2)), "too small for one field"},
      {"header length inside the fields", with(8, std::string("\x60\x00", 2)), "no header terminator"},
      {"header length beyond the file", with(8, std::string("\xFF\x7F", 2)), "beyond the end of the file"},
      {"header length far past the fields", [&] {
         std::string b = with(8, std::string("\x00\x04", 2));  // 1024
         b.resize(2000, ' ');
         return b;
       }(), "header length does not match"},
      {"no terminator", with(header - 1, " "), "no header terminator"},
      {"record count the file cannot hold", with(4, std::string("\x02\0\0\0", 4)), "too short for its record count"},
      {"huge record count", with(4, "\xFF\xFF\xFF\xFF"), "too short for its record count"},
      {"record length wrong", with(10, std::string("\x30\x00", 2)), "record length does not match"},
      {"field of length 0", with(32 + 16, std::string("\0", 1)), "length 0"},
      {"field without a name", with(32, std::string("\0", 1)), "bad name"},
      {"field of unknown type", with(32 + 11, "Q"), "unknown type"},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("bad.dbf");
    spit(path, c.bytes);
    dbase::Table t;
    dbase::Status s = t.open(path.c_str(), false);
    EXPECT_FALSE(s.ok) << c.what;
    EXPECT_NE(std::string(s.reason.view()).find(c.reason), std::string::npos)
        << c.what << ": " << s.reason.view();
    EXPECT_FALSE(t.is_open()) << c.what;
  }
}

TEST(DbaseTable, AcceptsAnEndOfFileMarkerOrNone) {
  TempDir dir;
  std::string good = harness::read_file(make_one_record(dir));
  std::string path = dir.file("noeof.dbf");
  spit(path, good.substr(0, good.size() - 1));  // as NullTest.dbf: no 0x1A
  dbase::Table t;
  EXPECT_TRUE(t.open(path.c_str(), false));
}

TEST(DbaseTable, RemovingAllRecordsLeavesTheFieldsOnly) {
  TempDir dir;
  std::string path = dir.file("zap.dbf");
  fs::copy_file(DRAV_CORPUS_DIR "/NullTest.dbf", path);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  dbase::Table t;
  ASSERT_TRUE(t.open(path.c_str(), true));
  ASSERT_TRUE(t.remove_all_records());
  ASSERT_TRUE(t.close(kDate));
  EXPECT_EQ(fs::file_size(path), 193u + 1u);
  peer::Output out = peer::dbfread_json(path);
  EXPECT_NE(out.text.find("\"records\": []"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("\"date\": \"1994-07-03\""), std::string::npos) << out.text;
}

TEST(DbaseTable, StoresTextCutOrPaddedAndRefusesNumbersTooWide) {
  TempDir dir;
  std::string path = dir.file("t.dbf");
  ASSERT_TRUE(dbase::Table::create(path.c_str(), kFields, kFieldCount, kDate));
  dbase::Table t;
  ASSERT_TRUE(t.open(path.c_str(), true));
  ASSERT_TRUE(t.append_blank());
  EXPECT_TRUE(t.set_text(0, "ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(t.field_text(0), "ABCDEFGHIJKLMNO");
  EXPECT_TRUE(t.set_text(0, "AB"));
  EXPECT_EQ(t.field_text(0), "AB             ");
  EXPECT_TRUE(t.set_number(1, 0));
  EXPECT_EQ(t.field_text(1), " 0");
  dbase::Status wide = t.set_number(1, 100);
  EXPECT_FALSE(wide.ok);
  EXPECT_EQ(t.field_text(1), " 0") << "a refused number leaves the field as it was";
  EXPECT_TRUE(t.set_number(0, 42)) << "a number into a character field is its digits";
  EXPECT_EQ(t.field_text(0), "42             ");
  EXPECT_FALSE(t.set_text(9, "x").ok);
}

// Found by the dBASE fuzz target: a number field wider than 63 (a
// template of someone else's) was filled from past the end of the digits.
TEST(DbaseTable, StoresNumbersIntoFieldsOfAnyWidth) {
  TempDir dir;
  std::string path = dir.file("wide.dbf");
  const dbase::Field wide[] = {field("WIDE", 'N', 80), field("WIDEST", 'N', 255, 200), field("F", 'F', 255, 3)};
  ASSERT_TRUE(dbase::Table::create(path.c_str(), wide, 3, kDate));
  dbase::Table t;
  ASSERT_TRUE(t.open(path.c_str(), true));
  ASSERT_TRUE(t.append_blank());
  EXPECT_TRUE(t.set_number(0, 42));
  EXPECT_EQ(t.field_text(0), std::string(78, ' ') + "42");
  EXPECT_TRUE(t.set_number(1, -7));
  EXPECT_EQ(t.field_text(1), std::string(52, ' ') + "-7." + std::string(200, '0'));
  EXPECT_TRUE(t.set_number(2, 5));
  EXPECT_EQ(t.field_text(2), std::string(250, ' ') + "5.000");
  ASSERT_TRUE(t.close(kDate));
  ASSERT_TRUE(t.open(path.c_str(), false));
  ASSERT_TRUE(t.read_record(0));
  EXPECT_EQ(t.field_text(0), std::string(78, ' ') + "42");
}

TEST(DbaseTable, ReportsTheSystemErrorOfAMissingFile) {
  dbase::Table t;
  TempDir dir;
  spit(dir.file("plain"), "x");
  dbase::Status s = t.open(dir.file("plain/drav.dbf").c_str(), true);
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(dos_error::from_errno(s.os_error), 3);
  s = t.open(dir.file("none.dbf").c_str(), true);
  EXPECT_EQ(dos_error::from_errno(s.os_error), 2);
  s = t.open(dir.path.c_str(), true);
  EXPECT_EQ(dos_error::from_errno(s.os_error), 5) << "a directory is not a table";
}

// A disk that fills up while the record is added: the append fails with the
// system's error and leaves the table as it was, readable and empty.
TEST(DbaseTable, AFullDiskLeavesTheTableAsItWas) {
  TempDir dir;
  std::string path = dir.file("full.dbf");
  ASSERT_TRUE(dbase::Table::create(path.c_str(), kFields, kFieldCount, kDate));
  std::string before = harness::read_file(path);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {static_cast<rlim_t>(before.size()), static_cast<rlim_t>(before.size())};
    setrlimit(RLIMIT_FSIZE, &limit);
    dbase::Table t;
    if (!t.open(path.c_str(), true)) _exit(10);
    dbase::Status s = t.append_blank();
    if (s.ok) _exit(11);
    if (dos_error::from_errno(s.os_error) != 39) _exit(12);
    if (!t.close(kDate)) _exit(13);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(harness::read_file(path), before);
  dbase::Table t;
  ASSERT_TRUE(t.open(path.c_str(), false));
  EXPECT_EQ(t.record_count(), 0u);
}

}  // namespace
