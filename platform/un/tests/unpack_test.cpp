// The unpacker's core on crafted and peer-made volumes: what is written,
// with which bits, and what is refused or dropped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "entry_check.h"
#include "entry_name.h"
#include "harness.h"
#include "unpack.h"
#include "zip_craft.h"
#include "zip_room.h"

namespace fs = std::filesystem;
using craft::Entry;

namespace {

struct Recorder : un::Reporter {
  std::vector<std::string> files, refusals, failures;
  void unpacked(std::string_view n) override { files.emplace_back(n); }
  std::vector<std::string> details;
  void refused(std::string_view n, un::Verdict, std::string_view detail) override {
    refusals.emplace_back(n);
    details.emplace_back(detail);
  }
  std::vector<std::string> reasons;
  void failed(std::string_view n, std::string_view why) override {
    failures.emplace_back(n);
    reasons.emplace_back(why);
  }
};

unsigned perm_of(const fs::path& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

// Every path below `root`, relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root))
    out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

class Unpack : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/un-test-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directory(root_ / "dest");
    fs::create_directory(root_ / "outside");
    old_umask_ = umask(022);
  }
  void TearDown() override {
    umask(old_umask_);
    fs::remove_all(root_);
  }
  std::string volume(const std::vector<Entry>& entries, const std::string& name = "dpack.1") {
    std::string path = (root_ / name).string();
    craft::write_file(path, craft::zip(entries));
    return path;
  }
  un::Outcome run(const std::string& vol) { return un::unpack_volume(vol, dest().string(), rec_); }
  fs::path dest() const { return root_ / "dest"; }

  fs::path root_;
  mode_t old_umask_ = 0;
  Recorder rec_;
};

TEST(EntryCheck, NamesAndKinds) {
  using un::EntryKind;
  using un::Verdict;
  struct Case {
    const char* name;
    EntryKind kind;
    Verdict verdict;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"DRAV.DVK", EntryKind::File, Verdict::Accept, {"DRAV.DVK"}},
      {"sub/dir/", EntryKind::Directory, Verdict::Accept, {"sub", "dir"}},
      {"./a//b", EntryKind::File, Verdict::Accept, {"a", "b"}},
      {"DOS\\NAME.TXT", EntryKind::File, Verdict::Accept, {"DOS", "NAME.TXT"}},
      {"a..b/..c", EntryKind::File, Verdict::Accept, {"a..b", "..c"}},
      {"../x", EntryKind::File, Verdict::ParentStep, {}},
      {"a/../../x", EntryKind::File, Verdict::ParentStep, {}},
      {"a\\..\\..\\x", EntryKind::File, Verdict::ParentStep, {}},
      {"a/..", EntryKind::Directory, Verdict::ParentStep, {}},
      {"/tmp/x", EntryKind::File, Verdict::AbsolutePath, {}},
      {"\\x", EntryKind::File, Verdict::AbsolutePath, {}},
      {"C:\\x", EntryKind::File, Verdict::AbsolutePath, {}},
      {"c:x", EntryKind::File, Verdict::AbsolutePath, {}},
      {"", EntryKind::File, Verdict::EmptyName, {}},
      {"./", EntryKind::Directory, Verdict::EmptyName, {}},
      {"lnk", EntryKind::Symlink, Verdict::Link, {}},
      {"hard", EntryKind::Hardlink, Verdict::Link, {}},
      {"tty", EntryKind::Device, Verdict::NotPlain, {}},
      {"fifo", EntryKind::Fifo, Verdict::NotPlain, {}},
      {"sock", EntryKind::Socket, Verdict::NotPlain, {}},
      {"odd", EntryKind::Other, Verdict::NotPlain, {}},
      {"a\x1b[2J\x1b[HFAKE.TXT", EntryKind::File, Verdict::ControlBytes, {}},
      {"dir\n/x.txt", EntryKind::File, Verdict::ControlBytes, {}},
      {"rub\x7fout", EntryKind::Directory, Verdict::ControlBytes, {}},
      {"caf\x82.txt", EntryKind::File, Verdict::Accept, {"caf\x82.txt"}},
  };
  for (const Case& c : cases) {
    un::Checked got = un::check_entry(c.name, c.kind);
    EXPECT_EQ(got.verdict, c.verdict) << c.name;
    if (c.verdict == Verdict::Accept) {
      EXPECT_EQ(got.parts, c.parts) << c.name;
    }
  }
}

// UTF-8 names back to code page 437: only where every character has a byte.
TEST(EntryName, Utf8ToCodePage437) {
  struct Case {
    const char* utf8;
    const char* bytes;
    const char* missing;
  };
  const Case cases[] = {
      {"plain.txt", "plain.txt", ""},
      {"caf\xc3\xa9.txt", "caf\x82.txt", ""},
      {"\xc3\x84RGER\xe2\x96\x91.ANS", "\x8eRGER\xb0.ANS", ""},
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "??.txt", "U+65E5 U+672C"},
      {"euro\xe2\x82\xac", "euro?", "U+20AC"},
      {"bad\xff", "bad?", "U+FFFD"},
      {"over\xc0\xaflong", "over?long", "U+FFFD"},
      {"a\x1b[2J", "a\x1b[2J", ""},      // kept for the gate, which refuses it
      {"\xe2\x98\xba.txt", "\x01.txt", ""},  // the glyph of code 1 is code 1
  };
  for (const Case& c : cases) {
    un::DosName got = un::dos_name(c.utf8);
    EXPECT_EQ(got.bytes, c.bytes) << c.utf8;
    EXPECT_EQ(got.missing, c.missing) << c.utf8;
  }
}

TEST_F(Unpack, WritesFilesDirectoriesAndPermissionBits) {
  auto vol = volume({
      {"dravapp/", S_IFDIR | 0755, ""},
      {"dravapp/DRAV.DVK", S_IFREG | 0755, "program"},
      {"MAIN.DVK", S_IFREG | 0644, "template"},
      {"secret.txt", S_IFREG | 0600, "only me"},
      {"deep/er/file.bin", S_IFREG | 0640, std::string("\0\1\2", 3)},
      {"setid.exe", S_IFREG | 06755, "set-id bits are dropped"},
      {"empty.txt", S_IFREG | 0644, ""},
  });
  un::Outcome out = run(vol);
  EXPECT_TRUE(out.clean()) << out.detail;
  EXPECT_EQ(out.files, 6);
  EXPECT_EQ(rec_.files, (std::vector<std::string>{"dravapp/DRAV.DVK", "MAIN.DVK", "secret.txt",
                                                  "deep/er/file.bin", "setid.exe", "empty.txt"}));
  EXPECT_EQ(harness::read_file(dest() / "dravapp/DRAV.DVK"), "program");
  EXPECT_EQ(harness::read_file(dest() / "deep/er/file.bin"), std::string("\0\1\2", 3));
  EXPECT_EQ(perm_of(dest() / "dravapp/DRAV.DVK"), 0755u);
  EXPECT_EQ(perm_of(dest() / "MAIN.DVK"), 0644u);
  EXPECT_EQ(perm_of(dest() / "secret.txt"), 0600u);
  EXPECT_EQ(perm_of(dest() / "deep/er/file.bin"), 0640u);
  EXPECT_EQ(perm_of(dest() / "setid.exe"), 0755u);
  EXPECT_EQ(access((dest() / "dravapp/DRAV.DVK").c_str(), X_OK), 0);
  EXPECT_EQ(tree(root_ / "outside"), std::vector<std::string>{});
}

TEST_F(Unpack, UmaskStillApplies) {
  umask(027);
  un::Outcome out = run(volume({{"run.exe", S_IFREG | 0777, "x"}}));
  EXPECT_TRUE(out.clean());
  EXPECT_EQ(perm_of(dest() / "run.exe"), 0750u);
}

// A volume made by Info-ZIP's zip (deflated, with its own extra fields).
TEST_F(Unpack, ReadsVolumesMadeByZip) {
  fs::path src = root_ / "src";
  fs::create_directories(src / "dravsi");
  std::string art(20000, 'A');
  for (int i = 0; i < 20000; i += 7) art[i] = static_cast<char>(i % 251);
  craft::write_file((src / "dravsi/ONE.ANS").string(), art);
  craft::write_file((src / "tool.exe").string(), "#!/bin/sh\necho hi\n");
  fs::permissions(src / "tool.exe", fs::perms(0755));
  std::string cmd = "cd '" + src.string() + "' && zip -q -r -X ../peer.zip tool.exe dravsi";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  un::Outcome out = run((root_ / "peer.zip").string());
  EXPECT_TRUE(out.clean()) << out.detail;
  EXPECT_EQ(out.files, 2);
  EXPECT_EQ(harness::read_file(dest() / "dravsi/ONE.ANS"), art);
  EXPECT_EQ(perm_of(dest() / "tool.exe"), 0755u);
}

// Names match the destination's without regard to case, as on DOS.
TEST_F(Unpack, ReplacesExistingNamesWhateverTheirCase) {
  fs::create_directory(dest() / "DRAVAPP");
  craft::write_file((dest() / "DRAVAPP/DRAV.DVK").string(), "old");
  un::Outcome out = run(volume({{"dravapp/drav.dvk", S_IFREG | 0644, "new"},
                                {"dravapp/New.Txt", S_IFREG | 0644, "1"},
                                {"DRAVAPP/NEW.TXT", S_IFREG | 0644, "2"}}));
  EXPECT_TRUE(out.clean());
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"DRAVAPP", "DRAVAPP/DRAV.DVK", "DRAVAPP/New.Txt"}));
  EXPECT_EQ(harness::read_file(dest() / "DRAVAPP/DRAV.DVK"), "new");
  EXPECT_EQ(harness::read_file(dest() / "DRAVAPP/New.Txt"), "2");
}

// What the central directory tells at once: the most room the files take
// (directories none), and whether two names can be one DOS name in two
// spellings, which must then be kept track of while writing.
TEST_F(Unpack, TheCentralDirectoryGivesTheRoomAndWhetherNamesClash) {
  const std::string k1(1000, 'a'), k5(5000, 'b');
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool utf8;
    std::uint64_t room;  // in blocks of 4096
    bool clash;
  } cases[] = {
      {"plain names", {{"A.TXT", S_IFREG | 0644, k1}, {"sub/", S_IFDIR | 0755, ""}, {"sub/B.DAT", S_IFREG | 0644, k5}}, false, 3, false},
      {"the same name twice", {{"a.txt", S_IFREG | 0644, k1}, {"a.txt", S_IFREG | 0644, k1}}, false, 2, false},
      {"two spellings of a file", {{"New.Txt", S_IFREG | 0644, k1}, {"NEW.TXT", S_IFREG | 0644, k1}}, false, 2, true},
      {"two spellings of a directory", {{"DRAVAPP/", S_IFDIR | 0755, ""}, {"dravapp/x.txt", S_IFREG | 0644, k1}}, false, 1, true},
      {"a directory and a file below it", {{"DRAVAPP/", S_IFDIR | 0755, ""}, {"DRAVAPP/x.txt", S_IFREG | 0644, k1}}, false, 1, false},
      {"UTF-8 names", {{"a.txt", S_IFREG | 0644, k1}}, true, 1, true},
      {"a code page letter", {{"M\x9aLLER.DVK", S_IFREG | 0644, k1}}, false, 1, true},
      {"a backslash", {{"sub\\x.txt", S_IFREG | 0644, k1}}, false, 1, true},
      {"a dot part", {{"./x.txt", S_IFREG | 0644, k1}}, false, 1, true},
  };
  for (const Case& c : cases) {
    const std::string path = (root_ / "listed.zip").string();
    craft::write_file(path, craft::zip(c.entries, {.utf8_names = c.utf8}));
    std::optional<un::CentralDirectory> listed = un::read_central_directory(path, 4096);
    ASSERT_TRUE(listed) << c.what;
    EXPECT_EQ(listed->most_room, c.room * 4096) << c.what;
    EXPECT_EQ(listed->names_may_clash, c.clash) << c.what;
  }
  for (const std::string& bytes : {std::string("PK\x05\x06 not a whole end record"), std::string(100, 'x'), std::string()}) {
    craft::write_file((root_ / "not.zip").string(), bytes);
    EXPECT_FALSE(un::read_central_directory((root_ / "not.zip").string(), 4096));
  }
}

// A volume of more than 65,535 entries ends in ZIP64's records, and an
// entry may keep its size in a ZIP64 field: both are read (as Python's
// zipfile writes them).
TEST_F(Unpack, TheCentralDirectoryOfAZip64Volume) {
  const std::string path = (root_ / "many.zip").string();
  harness::shell_output("/usr/bin/python3 -c " + harness::shell_quote(
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    for i in range(65600): z.writestr('E%05d' % i, b'')\n"
      "    with z.open('BIG.DAT', 'w', force_zip64=True) as f: f.write(b'x' * 5000)\n") + " " + harness::shell_quote(path));
  std::optional<un::CentralDirectory> listed = un::read_central_directory(path, 4096);
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->most_room, 2u * 4096);
  EXPECT_FALSE(listed->names_may_clash);
}

// Two spellings of one directory in a volume land in one directory.
TEST_F(Unpack, TwoSpellingsOfADirectoryInOneVolumeAreOneDirectory) {
  un::Outcome out = run(volume({{"DRAVAPP/", S_IFDIR | 0755, ""},
                                {"dravapp/x.txt", S_IFREG | 0644, "x"},
                                {"DravApp/Y.TXT", S_IFREG | 0644, "y"}}));
  EXPECT_TRUE(out.clean()) << out.detail;
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"DRAVAPP", "DRAVAPP/Y.TXT", "DRAVAPP/x.txt"}));
}

TEST_F(Unpack, RefusesEveryUnsafeEntryAndWritesNothingOutside) {
  const std::string outside = (root_ / "outside").string();
  const std::string absolute = outside + "/abs.txt";
  auto vol = volume({
      {"../outside/up.txt", S_IFREG | 0644, "up"},
      {"a/../../outside/up2.txt", S_IFREG | 0644, "up"},
      {"a\\..\\..\\outside\\up3.txt", S_IFREG | 0644, "up"},
      {absolute, S_IFREG | 0644, "abs"},
      {"lnk", S_IFLNK | 0777, outside},
      {"lnk/through.txt", S_IFREG | 0644, "through"},
      {"rel", S_IFLNK | 0777, "../outside"},
      {"tty", S_IFCHR | 0666, ""},
      {"disk", S_IFBLK | 0660, ""},
      {"pipe", S_IFIFO | 0644, "fifo"},
      {"sock", S_IFSOCK | 0755, ""},
      {"good.txt", S_IFREG | 0644, "still written"},
  });
  un::Outcome out = run(vol);
  EXPECT_EQ(out.status, un::Status::Done);
  EXPECT_FALSE(out.clean());
  EXPECT_EQ(out.refused, 9);
  EXPECT_EQ(out.failed, 0);
  // libarchive gives DOS separators as slashes.
  EXPECT_EQ(rec_.refusals, (std::vector<std::string>{"../outside/up.txt", "a/../../outside/up2.txt",
                                                    "a/../../outside/up3.txt", absolute, "lnk",
                                                    "rel", "tty", "disk", "sock"}));
  // The file "through" the refused link lands in a plain directory inside.
  // A FIFO type in a ZIP is what some archivers write for plain files, and
  // libarchive reads it so: it becomes a plain file, never a FIFO.
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"good.txt", "lnk", "lnk/through.txt", "pipe"}));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dest() / "pipe")));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dest() / "lnk")));
  EXPECT_EQ(tree(root_ / "outside"), std::vector<std::string>{});
  EXPECT_EQ(tree(root_), (std::vector<std::string>{"dest", "dest/good.txt", "dest/lnk",
                                                   "dest/lnk/through.txt", "dest/pipe", "dpack.1",
                                                   "outside"}));
}

// Links already in the destination are not followed either: they are
// replaced by what the volume holds.
TEST_F(Unpack, DoesNotWriteThroughLinksOnDisk) {
  fs::create_directory_symlink(root_ / "outside", dest() / "dir");
  craft::write_file((root_ / "outside/victim.txt").string(), "keep");
  fs::create_symlink(root_ / "outside/victim.txt", dest() / "file.txt");
  un::Outcome out = run(volume({{"dir/x.txt", S_IFREG | 0644, "x"},
                                {"file.txt", S_IFREG | 0644, "replaced"}}));
  EXPECT_TRUE(out.clean()) << out.detail;
  EXPECT_EQ(tree(root_ / "outside"), std::vector<std::string>{"victim.txt"});
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(dest() / "dir")));
  EXPECT_EQ(harness::read_file(dest() / "dir/x.txt"), "x");
  EXPECT_EQ(harness::read_file(root_ / "outside/victim.txt"), "keep");
  EXPECT_FALSE(fs::is_symlink(dest() / "file.txt"));
  EXPECT_EQ(harness::read_file(dest() / "file.txt"), "replaced");
}

TEST_F(Unpack, DropsADamagedFileAndGoesOn) {
  std::vector<Entry> entries = {{"first.txt", S_IFREG | 0644, "first file"},
                                {"bad.txt", S_IFREG | 0644, "this one gets damaged"},
                                {"last.txt", S_IFREG | 0644, "last file"}};
  std::string bytes = craft::zip(entries);
  bytes[craft::data_offset(entries, 1) + 3] ^= 0x20;
  std::string vol = (root_ / "dpack.2").string();
  craft::write_file(vol, bytes);
  un::Outcome out = run(vol);
  EXPECT_EQ(out.failed, 1);
  EXPECT_EQ(rec_.failures, std::vector<std::string>{"bad.txt"});
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"first.txt", "last.txt"}));
}

// Broken compressed data stops libarchive's reader; the files after it are
// read all the same.
TEST_F(Unpack, DropsADamagedCompressedFileAndGoesOn) {
  fs::path src = root_ / "src";
  fs::create_directories(src);
  for (const char* n : {"a.txt", "b.txt", "c.txt"}) {
    std::string body;
    for (int i = 0; i < 3000; ++i) body += std::string(n) + std::to_string(i * 7919 % 1000);
    craft::write_file((src / n).string(), body);
  }
  std::string cmd = "cd '" + src.string() + "' && zip -q -X ../peer.zip a.txt b.txt c.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string bytes = harness::read_file(root_ / "peer.zip");
  const std::size_t b_at = bytes.find("PK\3\4", 4);  // b.txt's local header
  ASSERT_NE(b_at, std::string::npos);
  for (int i = 0; i < 16; ++i) bytes[b_at + 60 + i] = static_cast<char>(0xA5 ^ i);
  craft::write_file((root_ / "peer.zip").string(), bytes);
  un::Outcome out = run((root_ / "peer.zip").string());
  EXPECT_EQ(out.status, un::Status::Done) << out.detail;
  EXPECT_EQ(out.files, 2);
  EXPECT_EQ(rec_.failures, std::vector<std::string>{"b.txt"});
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(harness::read_file(dest() / "c.txt"), harness::read_file(src / "c.txt"));
}

TEST_F(Unpack, DamagedOrMissingVolumes) {
  std::vector<Entry> entries = {{"a.txt", S_IFREG | 0644, std::string(5000, 'a')},
                                {"b.txt", S_IFREG | 0644, std::string(5000, 'b')}};
  const std::string whole = craft::zip(entries);
  struct Case {
    const char* what;
    std::string bytes;  // empty name below: no file at all
    bool exists;
    un::Status status;
  };
  const Case cases[] = {
      {"missing", "", false, un::Status::VolumeMissing},
      {"empty", "", true, un::Status::NotAVolume},
      {"text", "This is not an archive at all.\r\n", true, un::Status::NotAVolume},
      {"cut in the second file", whole.substr(0, craft::data_offset(entries, 1) + 100), true,
       un::Status::Broken},
      {"cut in the first file", whole.substr(0, 2000), true, un::Status::Broken},
  };
  for (const Case& c : cases) {
    fs::remove_all(dest());
    fs::create_directory(dest());
    Recorder rec;
    std::string vol = (root_ / "vol").string();
    fs::remove(vol);
    if (c.exists) craft::write_file(vol, c.bytes);
    un::Outcome out = un::unpack_volume(vol, dest().string(), rec);
    EXPECT_EQ(out.status, c.status) << c.what << ": " << out.detail;
    EXPECT_FALSE(out.clean()) << c.what;
    // Whatever was written is whole: a cut file is never left behind.
    for (const std::string& f : tree(dest())) {
      std::string body = harness::read_file(dest() / f);
      EXPECT_EQ(body.size(), 5000u) << c.what << ": " << f;
    }
  }
}

// Names with control bytes make no file; UTF-8 names land in code page 437
// as DOS names them, or are refused with the characters DOS cannot write.
TEST_F(Unpack, HostileAndUtf8Names) {
  const std::string hostile = "a\x1b[2J\x1b[HFAKE.TXT";
  std::string plain = volume({{hostile, S_IFREG | 0644, "x"},
                              {"bell\x07/x.txt", S_IFREG | 0644, "x"},
                              {"caf\x82.cp437", S_IFREG | 0644, "dos"}});
  std::string path = (root_ / "utf8.zip").string();
  craft::write_file(path, craft::zip({{"caf\xc3\xa9.txt", S_IFREG | 0644, "utf8"},
                                      {"\xe6\x97\xa5.txt", S_IFREG | 0644, "no"},
                                      {"ok.txt", S_IFREG | 0644, "ok"}},
                                     {.utf8_names = true}));
  un::Outcome first = run(plain);
  un::Outcome second = run(path);
  EXPECT_EQ(first.refused, 2);
  EXPECT_EQ(second.refused, 1);
  EXPECT_EQ(rec_.refusals, (std::vector<std::string>{hostile, "bell\x07/x.txt", "?.txt"}));
  EXPECT_EQ(rec_.details, (std::vector<std::string>{"", "", "U+65E5"}));
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"caf\x82.cp437", "caf\x82.txt", "ok.txt"}));
  EXPECT_EQ(harness::read_file(dest() / "caf\x82.txt"), "utf8");
}

// An entry whose data runs past its declared size is stopped there: a
// small volume may not write more than it declares.
TEST_F(Unpack, StopsDataPastTheDeclaredSize) {
  struct Case {
    const char* what;
    craft::Options options;
  };
  const Case cases[] = {
      {"stored", {.declared_size = 1000}},
      {"deflated", {.deflate = true, .declared_size = 1000}},
  };
  for (const Case& c : cases) {
    fs::remove_all(dest());
    fs::create_directory(dest());
    Recorder rec;
    std::string path = (root_ / "bomb.zip").string();
    craft::write_file(path, craft::zip({{"big.dat", S_IFREG | 0644, std::string(4 << 20, '\0')},
                                        {"after.txt", S_IFREG | 0644, std::string(1000, 'a')}},
                                       c.options));
    un::Outcome out = un::unpack_volume(path, dest().string(), rec);
    EXPECT_EQ(out.failed, 1) << c.what;
    EXPECT_EQ(rec.failures, std::vector<std::string>{"big.dat"}) << c.what;
    EXPECT_EQ(rec.reasons, std::vector<std::string>{"its data runs past its declared size of 1,000 bytes"}) << c.what;
    EXPECT_EQ(tree(dest()), std::vector<std::string>{"after.txt"}) << c.what;
  }
}

TEST_F(Unpack, DestinationMustBeADirectory) {
  std::string vol = volume({{"a.txt", S_IFREG | 0644, "a"}});
  Recorder rec;
  EXPECT_EQ(un::unpack_volume(vol, (root_ / "nowhere").string(), rec).status, un::Status::DestMissing);
  EXPECT_EQ(un::unpack_volume(vol, vol, rec).status, un::Status::DestMissing);
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(Unpack, KeepsTheWorkingDirectory) {
  std::string before = fs::current_path();
  run(volume({{"a.txt", S_IFREG | 0644, "a"}}));
  EXPECT_EQ(fs::current_path().string(), before);
}

}  // namespace
