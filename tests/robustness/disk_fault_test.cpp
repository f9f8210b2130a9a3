// A full disk and a read-only directory while the form saves and while the
// unpacker unpacks: a small tmpfs mounted by the test over the directory
// (so the tests need root; without it they are skipped, saying why). The
// form reports the failed table operation in its error box, "Retry" after
// the disk has room again saves the application whole; the unpacker
// refuses a volume that does not fit, names every file it could not write
// and leaves none half written.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "leave.h"
#include "pack_drive.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace robust {
namespace {

// A tmpfs of a few hundred kilobytes over a directory of the drive, holding
// what the directory held (or nothing).
class SmallDisk {
 public:
  SmallDisk(const std::string& dir, size_t bytes, bool keep_content = true) : dir_(dir), options_("size=" + std::to_string(bytes) + ",mode=0755") {
    if (geteuid() != 0) { why_not_ = "mounting a small tmpfs needs root"; return; }
    std::string saved = dir + ".saved";
    fs::rename(dir, saved);
    fs::create_directory(dir);
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options_.c_str()) != 0) {
      why_not_ = std::string("mounting a small tmpfs failed: ") + std::strerror(errno);
      fs::remove(dir);
      fs::rename(saved, dir);
      return;
    }
    mounted_ = true;
    if (keep_content) fs::copy(saved, dir, fs::copy_options::recursive);
    fs::remove_all(saved);
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  const std::string& why_not() const { return why_not_; }

  // A file that takes every free byte; gone again with room().
  void fill() {
    std::ofstream out(filler(), std::ios::binary);
    std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  }
  void room() { fs::remove(filler()); }
  bool read_only(bool on) {
    unsigned long flags = MS_REMOUNT | (on ? MS_RDONLY : 0);
    return mount("tmpfs", dir_.c_str(), "tmpfs", flags, options_.c_str()) == 0;
  }

 private:
  std::string filler() const { return dir_ + "/filler.tmp"; }
  std::string dir_, options_, why_not_;
  bool mounted_ = false;
};

// The demo template with twelve wide fields more, so that one record
// reaches past the first page of the file: tmpfs gives room page by page,
// and only a write into a new page meets the full disk.
void widen_template(const std::string& path) {
  std::string t = harness::read_file(path);
  unsigned header = static_cast<unsigned char>(t[8]) | (static_cast<unsigned char>(t[9]) << 8);
  unsigned record = static_cast<unsigned char>(t[10]) | (static_cast<unsigned char>(t[11]) << 8);
  std::string descriptors = t.substr(32, header - 33);
  for (int i = 1; i <= 12; ++i) {
    std::string d(32, '\0');
    std::string n = "EXTRA" + std::to_string(10 + i);
    d.replace(0, n.size(), n);
    d[11] = 'C';
    d[16] = static_cast<char>(250);
    descriptors += d;
    record += 250;
  }
  header = 32 + static_cast<unsigned>(descriptors.size()) + 1;
  std::string out = t.substr(0, 32);
  out[4] = out[5] = out[6] = out[7] = 0;  // no records
  out[8] = static_cast<char>(header & 0xFF);
  out[9] = static_cast<char>(header >> 8);
  out[10] = static_cast<char>(record & 0xFF);
  out[11] = static_cast<char>(record >> 8);
  out += descriptors + "\r\x1a";
  std::ofstream(path, std::ios::binary | std::ios::trunc) << out;
}

void expect_restored(const ProgramRun& run) {
  std::string why;
  EXPECT_TRUE(run.terminal_restored(&why)) << why;
  EXPECT_TRUE(run.leftover_processes().empty()) << "still running:" << run.leftover_description();
}

#define SKIP_UNLESS_MOUNTED(disk) \
  if (!(disk).why_not().empty()) GTEST_SKIP() << (disk).why_not()

TEST(FullDisk, TheFormSavesAfterRetryOnceThereIsRoom) {
  PackDrive drive;
  SmallDisk disk(drive.host("DRAVPACK/dravapp"), 2 << 20);
  SKIP_UNLESS_MOUNTED(disk);
  widen_template(drive.host("DRAVPACK/dravapp/main.dvk"));
  ProgramRun run(drive, form(drive));
  harness::TmuxPane& pane = run.pane();
  ASSERT_TRUE(pane.wait_for("Press ESC to Exit")) << pane.capture();
  pane.type("RIVERS");
  pane.send({name("Enter")});  // Esc would give up the edit of the field it is in
  ASSERT_TRUE(pane.wait_for("RIVERS"));
  disk.fill();
  pane.send({name("Escape")});
  ASSERT_TRUE(pane.wait_for("Is above Information OK")) << pane.capture();
  pane.type("y");
  ASSERT_TRUE(pane.wait_for("Append error: drav.dbf (insufficient disk space)")) << pane.capture();
  EXPECT_TRUE(pane.wait_for("(DOS Error 39)")) << pane.capture();
  // Retry on the full disk fails again, and says so again: a new box,
  // whose choice (where the cursor stands) is back on Quit. The choice is
  // moved to Retry first, so that only a new box puts it back.
  const int on_quit = pane.cursor_col();
  pane.send({name("Right")});
  ASSERT_TRUE(harness::wait_until([&] { return pane.cursor_col() != on_quit; })) << pane.capture();
  pane.send({name("Enter")});
  ASSERT_TRUE(harness::wait_until([&] { return pane.cursor_col() == on_quit; }))
      << "no new box after the retry:\n" << pane.capture();
  ASSERT_TRUE(pane.wait_for("Append error: drav.dbf (insufficient disk space)")) << pane.capture();
  disk.room();
  pane.type("r");
  ASSERT_TRUE(pane.wait_for("The name of saved file is : RIVERS.DVK")) << pane.capture();
  pane.send({name("Enter")});
  ASSERT_TRUE(run.wait_ended(5000)) << pane.capture();
  EXPECT_EQ(run.status(), 0);
  expect_restored(run);
  EXPECT_EQ(read_application(drive.host("DRAVPACK/dravapp/RIVERS.DVK")), "1 RIVERS\n");
  EXPECT_FALSE(drive.drive().exists("DRAVPACK/dravapp/drav.dbf"));
}

TEST(FullDisk, TheTemplateCopyFailsUntilThereIsRoom) {
  PackDrive drive;
  SmallDisk disk(drive.host("DRAVPACK/dravapp"), 2 << 20);
  SKIP_UNLESS_MOUNTED(disk);
  disk.fill();
  ProgramRun run(drive, form(drive));
  harness::TmuxPane& pane = run.pane();
  // The copy fails, so the working copy cannot be opened: the error box.
  ASSERT_TRUE(pane.wait_for("Open error: drav.dbf (file not found)")) << pane.capture();
  disk.room();
  pane.type("r");  // Retry makes the copy again
  ASSERT_TRUE(pane.wait_for("Press ESC to Exit")) << pane.capture();
  pane.send({name("Escape")});
  ASSERT_TRUE(pane.wait_for("Is above Information OK")) << pane.capture();
  pane.type("e");
  ASSERT_TRUE(run.wait_ended(5000)) << pane.capture();
  EXPECT_EQ(run.status(), 0);
  expect_restored(run);
  EXPECT_FALSE(drive.drive().exists("DRAVPACK/dravapp/drav.dbf"));
}

TEST(ReadOnlyDirectory, TheApplicationKeepsItsWorkingNameUntilTheRenameCanBeMade) {
  PackDrive drive;
  SmallDisk disk(drive.host("DRAVPACK/dravapp"), 2 << 20);
  SKIP_UNLESS_MOUNTED(disk);
  ProgramRun run(drive, form(drive));
  harness::TmuxPane& pane = run.pane();
  ASSERT_TRUE(pane.wait_for("Press ESC to Exit")) << pane.capture();
  pane.type("RIVERS");
  pane.send({name("Enter")});  // Esc would give up the edit of the field it is in
  ASSERT_TRUE(pane.wait_for("RIVERS"));
  pane.send({name("Escape")});
  ASSERT_TRUE(pane.wait_for("Is above Information OK")) << pane.capture();
  pane.type("y");
  // Saved and closed; the directory goes read-only before the rename.
  ASSERT_TRUE(pane.wait_for("The name of saved file is : RIVERS.DVK")) << pane.capture();
  ASSERT_TRUE(disk.read_only(true)) << std::strerror(errno);
  pane.send({name("Enter")});
  ASSERT_TRUE(pane.wait_for("Rename error: RIVERS.DVK")) << pane.capture();
  EXPECT_EQ(read_application(drive.host("DRAVPACK/dravapp/drav.dbf")), "1 RIVERS\n") << "the record is saved";
  ASSERT_TRUE(disk.read_only(false)) << std::strerror(errno);
  pane.type("r");
  ASSERT_TRUE(run.wait_ended(5000)) << pane.capture();
  EXPECT_EQ(run.status(), 0);
  expect_restored(run);
  EXPECT_EQ(read_application(drive.host("DRAVPACK/dravapp/RIVERS.DVK")), "1 RIVERS\n");
  EXPECT_FALSE(drive.drive().exists("DRAVPACK/dravapp/drav.dbf"));
}

TEST(ReadOnlyDirectory, TheFormReportsItAndQuitEndsWithStatusOne) {
  PackDrive drive;
  SmallDisk disk(drive.host("DRAVPACK/dravapp"), 2 << 20);
  SKIP_UNLESS_MOUNTED(disk);
  ASSERT_TRUE(disk.read_only(true)) << std::strerror(errno);
  ProgramRun run(drive, form(drive));
  harness::TmuxPane& pane = run.pane();
  ASSERT_TRUE(pane.wait_for("Open error: drav.dbf (file not found)")) << pane.capture();
  pane.type("q");
  ASSERT_TRUE(run.wait_ended(5000)) << pane.capture();
  EXPECT_EQ(run.status(), 1);
  expect_restored(run);
  EXPECT_TRUE(pane.wait_for("Called from PREP_FILE")) << "the error and its routines on the error output\n" << pane.capture();
}

// The interpreter's own file commands on a full disk and in a read-only
// directory: DOS's words for each.
TEST(DiskFaults, TheInterpretersFileCommandsSayWhatWentWrong) {
  struct Case {
    bool read_only;
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {true, "ren main.dvk other.dvk", "Access denied"},
      {true, "del main.dvk", "Access denied"},
      {true, "md newdir", "Unable to create directory"},
      {true, "copy main.dvk copy.dvk", "Insufficient disk space or file cannot be written"},
      {false, "copy DRAV.DVK copy.dvk", "Insufficient disk space or file cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PackDrive drive;
    SmallDisk disk(drive.host("DRAVPACK/dravapp"), 2 << 20);
    SKIP_UNLESS_MOUNTED(disk);
    if (c.read_only) ASSERT_TRUE(disk.read_only(true)) << std::strerror(errno);
    else disk.fill();
    const Snapshot before = snapshot(drive.root());
    ProgramRun run(drive, {bin("doscmd"), {"/C", c.line}, drive.host("DRAVPACK/dravapp"), {}, {}, {}});
    ASSERT_TRUE(run.wait_ended(5000)) << run.pane().capture();
    EXPECT_NE(run.pane().capture().find(c.says), std::string::npos) << run.pane().capture();
    EXPECT_TRUE(compare(before, snapshot(drive.root())).empty()) << compare(before, snapshot(drive.root())).describe();
  }
}

// Each file of the directory is whole: it equals its volume's entry.
void expect_only_whole_files(const PackDrive& drive, const std::string& dos_dir, int* count) {
  *count = 0;
  for (const auto& [path, state] : snapshot(drive.host(dos_dir))) {
    if (state.type != 'f') continue;
    ++*count;
    EXPECT_TRUE(installed_file(drive, dos_dir + "/" + path)) << path << " is not its volume's file";
  }
}

Launch unpacker(const PackDrive& d, const char* volume, const char* dir) {
  return {d.host("ZIP/un.dvk"), {std::string("C:\\ZIP\\") + volume, dir}, d.pack_dir(), {}, {}, {}};
}

// The room is measured before the first file: a volume that does not fit
// is refused whole, saying what it needs and what is free.
TEST(FullDisk, TheUnpackerRefusesAVolumeThatDoesNotFitBeforeWritingAnything) {
  PackDrive drive({.installed = true, .distribution = true});
  SmallDisk disk(drive.host("DRAVPACK/dravmodz"), 400 << 10, false);
  SKIP_UNLESS_MOUNTED(disk);
  ProgramRun run(drive, unpacker(drive, "dpack.4", "dravmodz"));
  ASSERT_TRUE(run.wait_ended(10000)) << run.pane().capture();
  EXPECT_EQ(run.status(), 1);
  const std::string shown = run.pane().capture();
  EXPECT_NE(shown.find("Not enough room: C:\\ZIP\\dpack.4 needs "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" bytes, 409,600 are free."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Nothing was unpacked."), std::string::npos) << shown;
  expect_restored(run);
  EXPECT_TRUE(fs::is_empty(drive.host("DRAVPACK/dravmodz")));
}

TEST(ReadOnlyDirectory, TheUnpackerNamesEveryFileAndWritesNone) {
  PackDrive drive({.installed = true, .distribution = true});
  SmallDisk disk(drive.host("DRAVPACK/dravsi"), 400 << 10, false);
  SKIP_UNLESS_MOUNTED(disk);
  ASSERT_TRUE(disk.read_only(true)) << std::strerror(errno);
  ProgramRun run(drive, unpacker(drive, "dpack.3", "dravsi"));
  ASSERT_TRUE(run.wait_ended(10000)) << run.pane().capture();
  EXPECT_EQ(run.status(), 1);
  const std::string shown = run.pane().capture();
  EXPECT_NE(shown.find("Read-only file system"), std::string::npos) << shown;
  EXPECT_NE(shown.find("0 files unpacked"), std::string::npos) << shown;
  expect_restored(run);
  EXPECT_TRUE(fs::is_empty(drive.host("DRAVPACK/dravsi")));
}

TEST(FullDisk, TheInstallerGoesOnToItsLastWordsAndLeavesOnlyWholeFiles) {
  PackDrive drive({.installed = false, .distribution = true});
  fs::create_directory(drive.root() + "/DRAVPACK");  // the mount point: "md" finds it there, which is no obstacle
  // The unpacker's copy fits, and a megabyte more: a small volume, never
  // the whole pack (a little over 3 MB).
  const std::size_t unpacker = fs::file_size(drive.host("ZIP/un.dvk"));
  SmallDisk disk(drive.root() + "/DRAVPACK", (unpacker + (1 << 20) + 4095) / 4096 * 4096, false);
  SKIP_UNLESS_MOUNTED(disk);
  ProgramRun run(drive, {drive.host("ZIP/dravstall"), {}, drive.host("ZIP"), {}, {}, {}});
  harness::TmuxPane& pane = run.pane();
  ASSERT_TRUE(pane.wait_for("Would you like to continue")) << pane.capture();
  pane.send({bytes("y"), name("Enter"), name("Enter"), name("Enter"), name("Enter"), name("Enter")});
  ASSERT_TRUE(pane.wait_for("To run type dravpack in C:\\DRAVPACK", 20000)) << pane.capture();
  pane.type("x");
  ASSERT_TRUE(run.wait_ended(5000)) << pane.capture();
  EXPECT_EQ(run.status(), 0);
  expect_restored(run);
  int files = 0;
  expect_only_whole_files(drive, "DRAVPACK", &files);
  EXPECT_GT(files, 0) << pane.capture() << harness::shell_output("ls -laR " + harness::shell_quote(drive.root()));
  EXPECT_FALSE(drive.drive().exists("DRAVPACK/un.exe")) << "the unpacker's copy is deleted";
}

}  // namespace
}  // namespace robust
