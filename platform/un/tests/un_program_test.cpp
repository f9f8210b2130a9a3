// un run as a program on a DOS drive: DOS paths, what it shows on the
// shared console, and its exit status.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "harness.h"
#include "zip_craft.h"

namespace {

using craft::Entry;

// GoogleTest builds a new fixture object for each test, so what one test unpacks does not show in
// another's listings.
class UnProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_.make_dir("DRAVPACK\\dravapp");
    drive_.make_dir("ZIP");
    put("ZIP\\dpack.1", {{"DRAV.DVK", S_IFREG | 0755, "form"}, {"main.dvk", S_IFREG | 0644, "template"}});
    // Four entries that must be refused, each for a different reason, come before a plain one, so
    // ok.txt proves that a refusal does not end the run. The absolute name is a host path, which
    // lets a test look there for a stray file.
    put("ZIP\\hostile.1", {{"../escape.txt", S_IFREG | 0644, "x"},
                           {"/tmp/un-program-test-abs.txt", S_IFREG | 0644, "x"},
                           {"lnk", S_IFLNK | 0777, "/tmp"},
                           {"tty", S_IFCHR | 0666, ""},
                           {"ok.txt", S_IFREG | 0644, "ok"}});
    drive_.write_file("ZIP\\text.1", "not a volume\r\n");
  }
  void put(const std::string& dos, const std::vector<Entry>& entries) {
    craft::write_file(drive_.host(dos), craft::zip(entries));
  }
  // Runs start in \DRAVPACK, so the argument dravapp means DRAVPACK\dravapp, and without a DIR the
  // files land in DRAVPACK itself.
  harness::Result un(const std::vector<std::string>& args) {
    harness::Drive::Options o;
    o.start_dir = "\\DRAVPACK";
    return drive_.run(harness::bin_path("un"), o, args);
  }
  harness::Drive drive_;
};

// The rows the run leaves, trailing blanks cut, up to the first empty row.
std::vector<std::string> shown(const harness::Result& r) {
  std::vector<std::string> rows;
  for (int i = 0; i < 25; ++i) {
    std::string row = r.row_text(i);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the next line ends the loop. For "ab  " it gives 1, and the erase starts at 2.
    row.erase(row.find_last_not_of(' ') + 1);
    if (row.empty()) break;
    rows.push_back(row);
  }
  return rows;
}

TEST_F(UnProgram, MessagesAndStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> rows;
  };
  // The cases share one drive and run in order, so the listings after the loop show the sum of all
  // runs. The second case repeats the first in other letter case: it must find the same volume and
  // directory and replace the files, while the messages echo the names as typed.
  const Case cases[] = {
      {{"C:\\ZIP\\dpack.1", "dravapp"}, 0,
       {"Unpacking C:\\ZIP\\dpack.1 into dravapp", "  DRAV.DVK", "  main.dvk", "2 files unpacked."}},
      {{"c:\\zip\\DPACK.1", "DRAVAPP"}, 0,
       {"Unpacking c:\\zip\\DPACK.1 into DRAVAPP", "  DRAV.DVK", "  main.dvk", "2 files unpacked."}},
      {{"C:\\ZIP\\hostile.1"}, 1,
       {"Unpacking C:\\ZIP\\hostile.1", "  Refused ../escape.txt: its path climbs out with \"..\"",
        "  Refused /tmp/un-program-test-abs.txt: its path is absolute", "  Refused lnk: it is a link",
        "  Refused tty: it is neither a plain file nor a directory", "  ok.txt",
        "1 file unpacked, 4 entries refused."}},
      {{"C:\\ZIP\\dpack.9", "dravapp"}, 1,
       {"Unpacking C:\\ZIP\\dpack.9 into dravapp", "Volume not found: C:\\ZIP\\dpack.9"}},
      {{"C:\\ZIP\\text.1"}, 1,
       {"Unpacking C:\\ZIP\\text.1", "Not a volume: C:\\ZIP\\text.1 (Unrecognized archive format)"}},
      {{"Q:\\ZIP\\dpack.1"}, 1, {"Invalid drive in Q:\\ZIP\\dpack.1"}},
      {{"C:\\ZIP\\dpack.1", "nodir"}, 1,
       {"Unpacking C:\\ZIP\\dpack.1 into nodir", "Directory not found: nodir"}},
      {{}, 2, {"Usage: un VOLUME [DIR]"}},
  };
  for (const Case& c : cases) {
    harness::Result r = un(c.args);
    std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(shown(r), c.rows) << what;
  }
  EXPECT_EQ(drive_.list("DRAVPACK\\dravapp"), (std::vector<std::string>{"DRAV.DVK", "main.dvk"}));
  // ok.txt comes from the run without a DIR; a link or device made from hostile.1 would be listed
  // here too, and ../escape.txt would show in the root listing below.
  EXPECT_EQ(drive_.list("DRAVPACK"), (std::vector<std::string>{"dravapp", "ok.txt"}));
  EXPECT_EQ(drive_.list(""), (std::vector<std::string>{"DRAVPACK", "ZIP"}));
  struct stat st;
  EXPECT_NE(stat("/tmp/un-program-test-abs.txt", &st), 0);
  EXPECT_EQ(stat(drive_.host("DRAVPACK\\dravapp\\DRAV.DVK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// A name too long for its row goes on on the next, as the rest of the
// line does, and the reason follows it.
TEST_F(UnProgram, LongNamesWrapWithTheirLine) {
  // The name has 4 + 90 + 4 = 98 characters. With 13 before it and 31 after, the line is 142 long:
  // 80 fill the first row, and the other 62 begin with the last 27 of the n's.
  const std::string name = "sub/" + std::string(90, 'n') + ".txt";
  put("ZIP\\long.1", {{"../" + name, S_IFREG | 0644, "x"}});
  harness::Result r = un({"C:\\ZIP\\long.1"});
  std::string line = "  Refused ../" + name + ": its path climbs out with \"..\"";
  std::vector<std::string> rows = shown(r);
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[1], line.substr(0, 80));
  EXPECT_EQ(rows[2], line.substr(80, 80));
}

// Names that would act on the screen are shown as glyphs and make no
// file; UTF-8 names become DOS names, or are refused naming what DOS lacks.
TEST_F(UnProgram, ShowsHostileNamesHarmlessly) {
  put("ZIP\\names.1", {{"a\x1b[2J\x1b[HFAKE.TXT", S_IFREG | 0644, "x"}});
  craft::write_file(drive_.host("ZIP\\names.2"),
                    craft::zip({{"caf\xc3\xa9.txt", S_IFREG | 0644, "utf8"}, {"\xe6\x97\xa5\xe6\x9c\xac.txt", S_IFREG | 0644, "no"}},
                               {.utf8_names = true}));
  harness::Result r = un({"C:\\ZIP\\names.1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(shown(r), (std::vector<std::string>{"Unpacking C:\\ZIP\\names.1",
                                                "  Refused a\u2190[2J\u2190[HFAKE.TXT: its name holds control characters",
                                                "0 files unpacked, 1 entry refused."}));
  // The rows show the screen as the run left it, and a sequence the terminal obeyed need not leave
  // a trace there, so the raw output is searched as well.
  EXPECT_EQ(r.terminal.find("\x1b[HFAKE"), std::string::npos) << "the name's escapes reached the terminal";
  r = un({"C:\\ZIP\\names.2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(shown(r), (std::vector<std::string>{
                          "Unpacking C:\\ZIP\\names.2", "  caf\u00e9.txt",
                          "  Refused ??.txt: its name holds characters DOS cannot write (U+65E5 U+672C)",
                          "1 file unpacked, 1 entry refused."}));
  // On disk the name holds the code page 437 byte 0x82, which the screen showed as U+00E9.
  EXPECT_EQ(drive_.list("DRAVPACK"), (std::vector<std::string>{"caf\x82.txt", "dravapp"}));
}

// A tmpfs of 1 MiB over a directory of the drive (root only).
class SmallDisk {
 public:
  // A failure leaves a reason in why_not_ and mounted_ false, so the caller must look at why_not()
  // before relying on the limit.
  explicit SmallDisk(const std::string& dir) : dir_(dir) {
    if (geteuid() != 0) { why_not_ = "mounting a small tmpfs needs root"; return; }
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0) {
      why_not_ = std::string("mounting a small tmpfs failed: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  // MNT_DETACH takes the mount out of the tree at once, even if it is still in use. The object is
  // local to the test body, so this runs before the fixture's drive_ is destroyed.
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& why_not() const { return why_not_; }

 private:
  std::string dir_, why_not_;
  bool mounted_ = false;
};

// Two 2 GiB files declared in a small volume is refused before anything is
// written; a file whose data runs past what it declared is stopped there.
TEST_F(UnProgram, ChecksTheRoomBeforeWriting) {
  // The declared size goes to both entries, so the sum is 2 x 2,147,483,648 = 4,294,967,296, which
  // would wrap to 0 in 32 bits; the real data is 6 bytes.
  craft::write_file(drive_.host("ZIP\\big.1"),
                    craft::zip({{"small.txt", S_IFREG | 0644, "small"}, {"huge.dat", S_IFREG | 0644, "x"}},
                               {.declared_size = 2147483648LL}));
  // 8 MiB of zeros is more than the tmpfs holds, but the declared 1,000 bytes pass the check for
  // room, so this must be caught while the data is written.
  craft::write_file(drive_.host("ZIP\\bomb.1"),
                    craft::zip({{"bomb.dat", S_IFREG | 0644, std::string(8 << 20, '\0')}}, {.deflate = true, .declared_size = 1000}));
  put("ZIP\\after.1", {{"after.txt", S_IFREG | 0644, "after"}});
  SmallDisk disk(drive_.host("DRAVPACK\\dravapp"));
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  harness::Result r = un({"C:\\ZIP\\big.1", "dravapp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(shown(r), (std::vector<std::string>{
                          "Unpacking C:\\ZIP\\big.1 into dravapp",
                          "Not enough room: C:\\ZIP\\big.1 needs 4,294,967,296 bytes, 1,048,576 are free.",
                          "Nothing was unpacked."}));
  EXPECT_EQ(drive_.list("DRAVPACK\\dravapp"), std::vector<std::string>{});
  r = un({"C:\\ZIP\\bomb.1", "dravapp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(shown(r), (std::vector<std::string>{"Unpacking C:\\ZIP\\bomb.1 into dravapp",
                                                "  Not unpacked bomb.dat: its data runs past its declared size of 1,000 bytes",
                                                "0 files unpacked, 1 not unpacked."}));
  r = un({"C:\\ZIP\\after.1", "dravapp"});
  EXPECT_EQ(r.status, 0) << "the disk still has its room";
  EXPECT_EQ(drive_.list("DRAVPACK\\dravapp"), std::vector<std::string>{"after.txt"});
}

}  // namespace
