// un run as a program on a DOS drive: DOS paths, what it shows on the
// shared console, and its exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness.h"
#include "zip_craft.h"

namespace {

using craft::Entry;

class UnProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    drive_.make_dir("DRAVPACK\\dravapp");
    drive_.make_dir("ZIP");
    put("ZIP\\dpack.1", {{"DRAV.DVK", S_IFREG | 0755, "form"}, {"main.dvk", S_IFREG | 0644, "template"}});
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
  EXPECT_EQ(drive_.list("DRAVPACK"), (std::vector<std::string>{"dravapp", "ok.txt"}));
  EXPECT_EQ(drive_.list(""), (std::vector<std::string>{"DRAVPACK", "ZIP"}));
  struct stat st;
  EXPECT_NE(stat("/tmp/un-program-test-abs.txt", &st), 0);
  EXPECT_EQ(stat(drive_.host("DRAVPACK\\dravapp\\DRAV.DVK").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

}  // namespace
