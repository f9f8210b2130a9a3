// DOS names: 8.3 checks, wildcards, the rename rule, and paths over a
// host directory.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/dos/dir_index.h"
#include "common/dos/dospath.h"
#include "harness.h"

namespace {

TEST(DosNames, ShortNames) {
  struct { const char* name; bool valid; } cases[] = {
      {"gifs.exe", true},  {"DRAV.DVK", true},  {"README", true},   {"a.b", true},
      {"toolongname.txt", false}, {"name.toolong", false}, {"a.b.c", false}, {"", false},
      {".hidden", false},  {"bad*.txt", false}, {"sp ace.txt", false}, {"x\\y", false},
      {"a?.txt", false},   {"..", false},       {"a:b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::valid_short_name(c.name), c.valid) << c.name;
}

TEST(DosNames, Wildcards) {
  struct { const char* pattern; const char* name; bool match; } cases[] = {
      {"*.dvk", "song.dvk", true},  {"*.dvk", "SONG.DVK", true}, {"*.dvk", "song.exe", false},
      {"*.*", "anything.x", true},  {"*.*", "noext", true},      {"*", "noext", true},
      {"*", "has.ext", false},      {"s?ng.dvk", "song.dvk", true}, {"so??.*", "so.x", true},
      {"so?.dvk", "song.dvk", false}, {"DRAV.DVK", "drav.dvk", true},
      {"m\x81*.dvk", "M\x9ALLER.DVK", true}, {"\x83*", "ABC", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Case aside as DOS has it: ASCII's letters and code page 437's accented
// small letters that have a capital; other bytes only match themselves.
TEST(DosNames, SameNameCaseAside) {
  struct { const char* a; const char* b; bool same; } cases[] = {
      {"drav.dvk", "DRAV.DVK", true},        {"m\x81ller.dvk", "M\x9ALLER.DVK", true},
      {"\x87\x91\xA4", "\x80\x92\xA5", true}, {"\x83me", "AME", false},
      {"\x81", "\x9B", false},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::same_name(c.a, c.b), c.same) << c.a << " " << c.b;
  EXPECT_EQ(dos::same_name(std::string_view("a\0b", 3), std::string_view("A\0c", 3)), false);
  EXPECT_EQ(dos::upper("m\x81ller.dvk \x83"), "M\x9ALLER.DVK \x83");
}

TEST(DosNames, RenamePattern) {
  struct { const char* source; const char* pattern; const char* result; } cases[] = {
      {"song.exe", "*.dvk", "song.dvk"}, {"neonrain.exe", "*.dvk", "neonrain.dvk"},
      {"drav.dvk", "drav.exe", "drav.exe"}, {"abc.txt", "?x?.*", "axc.txt"},
      {"abc.txt", "*", "abc"}, {"abc.txt", "*.", "abc"}, {"readme", "*.bak", "readme.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::apply_rename_pattern(c.source, c.pattern), c.result) << c.source;
}

TEST(DosPaths, ResolveAndHostWithoutCase) {
  harness::Drive drive;
  drive.make_dir("DravPack/dravsi");
  drive.write_file("DravPack/dravsi/Pic.ANS", "x");
  setenv("DOS_DRIVE_C", drive.root().c_str(), 1);
  unsetenv("DOS_DRIVE_D");
  dos::set_current({'C', "\\DRAVPACK"});
  EXPECT_EQ(dos::current_host_dir(), drive.root() + "/DravPack");
  EXPECT_EQ(dos::host_path("DRAVSI\\pic.ans"), drive.root() + "/DravPack/dravsi/Pic.ANS");
  EXPECT_EQ(dos::host_path("..\\DRAVPACK\\dravsi"), drive.root() + "/DravPack/dravsi");
  EXPECT_EQ(dos::host_path("C:\\..\\..\\dravpack"), drive.root() + "/DravPack");  // never above the root
  auto r = dos::resolve("dravsi\\..\\x\\.\\y");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dir, "\\DRAVPACK\\x\\y");
  dos::Error err;
  EXPECT_FALSE(dos::resolve("D:\\x", &err));
  EXPECT_EQ(err, dos::Error::InvalidDrive);
  EXPECT_EQ(dos::host_path("new.txt"), drive.root() + "/DravPack/new.txt");  // a new name keeps its case
}

// Found by the DOS path fuzz target: a directory holding a NUL byte was
// kept cut short at the NUL ("\\." here), so the current directory was
// no longer a clean path, and a host path cut at a NUL names another file.
TEST(DosPaths, ANulByteNamesNothing) {
  harness::Drive drive;
  setenv("DOS_DRIVE_C", drive.root().c_str(), 1);
  dos::set_current({'C', "\\P"});
  const std::string_view with_nul(".\0.\"..", 6);
  dos::Error err = dos::Error::None;
  EXPECT_FALSE(dos::resolve(with_nul, &err));
  EXPECT_EQ(err, dos::Error::PathNotFound);
  EXPECT_EQ(dos::host_path(std::string_view("sub\0x", 5)), "");
  dos::set_current({'C', std::string("\\.\0X", 4)});
  dos::set_drive_dir('C', std::string_view("\\Q\0", 3));
  EXPECT_EQ(dos::current().dir, "\\P") << "a directory with a NUL is not taken";
  auto r = dos::resolve("");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dir, "\\P");
}

TEST(DosPaths, FindProgramWithAndWithoutExtension) {
  harness::Drive drive;
  drive.write_file("P/gifs.exe", "#!/bin/sh\n");
  drive.write_file("P/STATE.COM", "#!/bin/sh\n");
  drive.write_file("P/notrun.exe", "data");
  drive.write_file("intromod.exe", "#!/bin/sh\n");
  for (const char* f : {"P/gifs.exe", "P/STATE.COM", "intromod.exe"})
    std::filesystem::permissions(drive.host(f), std::filesystem::perms::owner_all);
  setenv("DOS_DRIVE_C", drive.root().c_str(), 1);
  dos::set_current({'C', "\\P"});
  EXPECT_EQ(dos::find_program("gifs"), drive.root() + "/P/gifs.exe");
  EXPECT_EQ(dos::find_program("state.com"), drive.root() + "/P/STATE.COM");
  EXPECT_EQ(dos::find_program("..\\intromod"), drive.root() + "/intromod.exe");
  EXPECT_EQ(dos::find_program("notrun"), "");  // not executable
  EXPECT_EQ(dos::find_program("gifs.com"), "");
}

// What a read of the whole directory gives for a name: the entry of
// exactly that name, else the first read that differs only in case.
std::string scanned(const std::string& dir, const std::string& name) {
  std::string found;
  DIR* d = opendir(dir.c_str());
  while (struct dirent* e = d ? readdir(d) : nullptr) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    if (n == name) { found = n; break; }
    if (found.empty() && dos::same_name(n, name)) found = n;
  }
  if (d) closedir(d);
  return found;
}

// A name is tried on the disk as written before the directory is read:
// the answer must be the one the read gives, where names differ only in
// case, for a link that leads nowhere, and for what is no entry's name.
TEST(DosPaths, ANameFoundAsWrittenIsTheOneTheDirectoryReadGives) {
  harness::Drive drive;
  for (const char* f : {"D/pic.ans", "D/PIC.ANS", "D/Pic.Ans", "D/only.txt", "D/sub/inner.txt"}) drive.write_file(f, "x");
  const std::string dir = drive.host("D");
  ASSERT_EQ(symlink("nowhere", (dir + "/gone.lnk").c_str()), 0);
  const char* names[] = {"pic.ans", "PIC.ANS", "Pic.Ans", "pIC.aNS", "ONLY.TXT", "only.txt", "gone.lnk", "GONE.LNK",
                         ".", "..", "sub/inner.txt", "SUB", "missing", ""};
  dos::DirectoryIndex index(dir);  // read at its first miss, then answering from what it read
  for (const char* name : names) {
    EXPECT_EQ(dos::find_entry(dir, name), scanned(dir, name)) << "find_entry " << name;
    EXPECT_EQ(index.find(name), scanned(dir, name)) << "DirectoryIndex " << name;
  }
  dos::DirectoryIndex fresh(dir);
  for (const char* name : {"PIC.ANS", "Pic.Ans", "sub/inner.txt", "."})
    EXPECT_EQ(fresh.find(name), scanned(dir, name)) << "DirectoryIndex before it read " << name;
}

// The extensions in their order, each as the read gives it: a runnable
// GIFS.COM (another case) comes before gifs.exe as written.
TEST(DosPaths, FindProgramKeepsTheOrderOfExtensionsWhateverTheCase) {
  harness::Drive drive;
  drive.write_file("P/GIFS.COM", "#!/bin/sh\n");
  drive.write_file("P/gifs.exe", "#!/bin/sh\n");
  drive.write_file("P/dmp.com", "data");  // there, but not runnable: the next extension
  drive.write_file("P/DMP.EXE", "#!/bin/sh\n");
  for (const char* f : {"P/GIFS.COM", "P/gifs.exe", "P/DMP.EXE"})
    std::filesystem::permissions(drive.host(f), std::filesystem::perms::owner_all);
  setenv("DOS_DRIVE_C", drive.root().c_str(), 1);
  dos::set_current({'C', "\\P"});
  EXPECT_EQ(dos::find_program("gifs"), drive.root() + "/P/GIFS.COM");
  EXPECT_EQ(dos::find_program("gifs.exe"), drive.root() + "/P/gifs.exe");
  EXPECT_EQ(dos::find_program("dmp"), drive.root() + "/P/DMP.EXE");
}

}  // namespace
