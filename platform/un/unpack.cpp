// The extraction loop: read an entry header, pass it through the gate,
// map its name onto the destination without regard to case, write it with
// libarchive's secure disk writer from inside the destination, and drop
// whatever a damaged entry left half written.
#include "unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dest_names.h"
#include "entry_name.h"
#include "zip_room.h"
#include "common/dos/dos_numbers.h"

namespace un {

namespace {

constexpr int kDiskOptions =
    ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_UNLINK |
    ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
    ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

struct ReaderFree { void operator()(archive* a) const { archive_read_free(a); } };
struct WriterFree { void operator()(archive* a) const { archive_write_free(a); } };
using Reader = std::unique_ptr<archive, ReaderFree>;
using Writer = std::unique_ptr<archive, WriterFree>;

// Back to the caller's working directory on every way out.
class WorkingDirectory {
 public:
  WorkingDirectory() : saved_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~WorkingDirectory() {
    if (saved_ >= 0) {
      if (fchdir(saved_) != 0) { /* nothing better to do on the way out */ }
      close(saved_);
    }
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  int saved_;
};

EntryKind kind_of(archive_entry* entry) {
  if (archive_entry_hardlink(entry) != nullptr) return EntryKind::Hardlink;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return EntryKind::File;
    case AE_IFDIR: return EntryKind::Directory;
    case AE_IFLNK: return EntryKind::Symlink;
    case AE_IFCHR:
    case AE_IFBLK: return EntryKind::Device;
    case AE_IFIFO: return EntryKind::Fifo;
    case AE_IFSOCK: return EntryKind::Socket;
    default: return EntryKind::Other;
  }
}

// Names come from libarchive in the locale's character set. While a
// volume is read that is UTF-8, and names without the ZIP UTF-8 flag are
// read as code page 437 (what DOS archivers wrote): so every name arrives
// as UTF-8 and goes back to code page 437 in one strict step. Without the
// UTF-8 locale the names are taken as the bytes stored.
class Utf8Names {
 public:
  Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    if (utf8_ != nullptr) before_ = uselocale(utf8_);
  }
  ~Utf8Names() {
    if (utf8_ == nullptr) return;
    uselocale(before_);
    freelocale(utf8_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;
  bool active() const { return utf8_ != nullptr; }

 private:
  locale_t utf8_;
  locale_t before_ = nullptr;
};

bool g_names_are_utf8 = false;

struct NamedEntry {
  std::string name;     // code page 437
  Verdict verdict = Verdict::Accept;
  std::string detail;
  std::vector<std::string> parts;
};

NamedEntry name_entry(archive_entry* entry, EntryKind kind) {
  const char* stored = archive_entry_pathname(entry);
  if (stored == nullptr) stored = archive_entry_pathname_utf8(entry);
  NamedEntry out;
  if (stored == nullptr) stored = "";
  if (g_names_are_utf8) {
    DosName dos = dos_name(stored);
    out.name = std::move(dos.bytes);
    if (!dos.missing.empty()) {
      out.verdict = Verdict::NotInCodePage;
      out.detail = std::move(dos.missing);
      return out;
    }
  } else {
    out.name = stored;
  }
  Checked checked = check_entry(out.name, kind);
  out.verdict = checked.verdict;
  out.parts = std::move(checked.parts);
  return out;
}

mode_t current_umask() {
  mode_t m = umask(0);
  umask(m);
  return m;
}

std::string error_text(archive* a) {
  const char* s = archive_error_string(a);
  if (s != nullptr && *s != '\0') return s;
  int e = archive_errno(a);
  return e != 0 ? std::strerror(e) : "unknown error";
}

// The disk writer's words ("Write failed") say what failed; the system's
// ("No space left on device") why.
std::string disk_error_text(archive* disk) {
  std::string text = error_text(disk);
  int e = archive_errno(disk);
  if (e > 0 && text.find(std::strerror(e)) == std::string::npos) text += std::string(" (") + std::strerror(e) + ")";
  return text;
}

// Copies the data of the current entry; gives the reader's or writer's
// complaint, empty on success. `fatal` is set when the reader cannot go on.
// Data past the declared size stops the copy before it is written: a
// small volume could otherwise fill the disk with a file it never declared.
std::string copy_data(archive* in, archive* out, la_int64_t declared, bool& fatal) {
  const void* block;
  size_t size;
  la_int64_t offset;
  for (;;) {
    int r = archive_read_data_block(in, &block, &size, &offset);
    if (r == ARCHIVE_EOF) return {};
    if (r != ARCHIVE_OK) {  // a bad CRC comes as a warning: the file is wrong all the same
      fatal = r == ARCHIVE_FATAL;
      return error_text(in);
    }
    if (offset < 0 || static_cast<unsigned long long>(offset) + size > static_cast<unsigned long long>(declared))
      return "its data runs past its declared size of " + dos::grouped(static_cast<unsigned long long>(declared)) + " bytes";
    // The disk writer says a failed write (a full disk, a read-only
    // directory) with a warning, and would then make up the file's size
    // with a hole: anything short of OK is a file that was not written.
    if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) return disk_error_text(out);
  }
}

// The file being written (relative to the destination, the working
// directory meanwhile), for remove_unfinished_file.
char g_unfinished[4096];
volatile sig_atomic_t g_writing = 0;

void begin_file(const std::string& path) {
  if (path.size() >= sizeof g_unfinished) return;
  std::memcpy(g_unfinished, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before the flag says so
  g_writing = 1;
}

void end_file() { g_writing = 0; }

unsigned long long round_up(unsigned long long n, unsigned long long block) {
  return block == 0 ? n : (n + block - 1) / block * block;
}

// Free bytes of the working directory's file system and its block size.
bool free_room(unsigned long long& free_bytes, unsigned long long& block) {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return false;
  block = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  free_bytes = static_cast<unsigned long long>(fs.f_bavail) * block;
  return true;
}

// The room a file already at `path` gives back when it is replaced.
unsigned long long given_back(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return 0;
  return static_cast<unsigned long long>(st.st_blocks) * 512;
}

// The room left on the destination's file system while a volume is
// written: measured before a file that would take more than a quarter of
// what it was at the last look, before one that seems not to fit, and
// after every kRoomLook files; between looks, less what was written.
class RoomLeft {
 public:
  RoomLeft(bool known, unsigned long long free_bytes, unsigned long long block)
      : known_(known), room_(free_bytes), measured_(free_bytes), block_(block) {}

  // Whether a file of DECLARED bytes fits, the BACK bytes of a file it
  // replaces counted in; NEEDS and ROOM for the message when it does not.
  // A file that fits is counted as written.
  bool fits(unsigned long long declared, unsigned long long back, unsigned long long& needs, unsigned long long& room) {
    if (!known_) return true;
    needs = round_up(declared, block_);
    if (++since_ >= kRoomLook || needs > measured_ / 4 || needs > room_ + back) {
      unsigned long long free_bytes = 0, block = 0;
      if (!free_room(free_bytes, block)) { known_ = false; return true; }
      room_ = measured_ = free_bytes;
      block_ = block;
      needs = round_up(declared, block_);
      since_ = 0;
    }
    room = room_ + back;
    if (needs > room) return false;
    room_ = room - needs;
    return true;
  }

 private:
  static constexpr int kRoomLook = 256;
  bool known_;
  unsigned long long room_, measured_, block_;
  int since_ = 0;
};

Reader open_volume(const std::string& volume, Outcome& out) {
  Reader in(archive_read_new());
  archive_read_support_format_zip(in.get());
  if (g_names_are_utf8 && archive_read_set_options(in.get(), "zip:hdrcharset=CP437") != ARCHIVE_OK)
    g_names_are_utf8 = false;
  if (archive_read_open_filename(in.get(), volume.c_str(), 1 << 16) != ARCHIVE_OK) {
    out.status = Status::NotAVolume;
    out.detail = error_text(in.get());
    return Reader();
  }
  return in;
}

// A fresh reader positioned after the first `entries` entries; empty when
// the volume cannot be read that far.
Reader reopen_after(const std::string& volume, int entries) {
  Outcome ignored;
  Reader in = open_volume(volume, ignored);
  for (int i = 0; in && i < entries; ++i) {
    archive_entry* entry;
    if (archive_read_next_header(in.get(), &entry) < ARCHIVE_WARN) return Reader();
    if (i + 1 < entries && archive_read_data_skip(in.get()) < ARCHIVE_WARN) return Reader();
  }
  // The last one skipped is the damaged entry: its data is never read.
  return in;
}

// The room the accepted files of a volume need, from their declared sizes,
// less what the files they replace give back. Reads only the headers (the
// central directory). A volume that cannot be read through is measured as
// far as it goes: the unpacking loop reports the damage.
unsigned long long room_needed(const std::string& volume, unsigned long long block) {
  Outcome ignored;
  Reader in = open_volume(volume, ignored);
  if (!in) return 0;
  DestNames names;
  unsigned long long needed = 0, back = 0;
  archive_entry* entry;
  while (archive_read_next_header(in.get(), &entry) >= ARCHIVE_WARN) {
    const EntryKind kind = kind_of(entry);
    if (kind != EntryKind::File || !archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0) continue;
    NamedEntry named = name_entry(entry, kind);
    if (named.verdict != Verdict::Accept) continue;
    needed += round_up(static_cast<unsigned long long>(archive_entry_size(entry)), block);
    bool exists = false;
    const std::string path = names.map(named.parts, &exists);
    if (exists) back += given_back(path);
  }
  return needed > back ? needed - back : 0;
}

}  // namespace

void remove_unfinished_file() {
  if (!g_writing) return;
  g_writing = 0;
  unlink(g_unfinished);
}

Outcome unpack_volume(const std::string& volume, const std::string& dest, Reporter& report) {
  Outcome out;
  struct stat st;
  if (stat(volume.c_str(), &st) != 0) {
    out.status = Status::VolumeMissing;
    out.detail = std::strerror(errno);
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.status = Status::NotAVolume;
    out.detail = "not a file";
    return out;
  }
  if (stat(dest.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    out.status = Status::DestMissing;
    return out;
  }

  Utf8Names utf8_names;
  g_names_are_utf8 = utf8_names.active();
  Reader in = open_volume(volume, out);
  if (!in) return out;

  WorkingDirectory back;
  if (chdir(dest.c_str()) != 0) {
    out.status = Status::DestMissing;
    out.detail = std::strerror(errno);
    return out;
  }
  unsigned long long free_bytes = 0, block = 0;
  const bool room_known = free_room(free_bytes, block);
  const std::optional<CentralDirectory> listed = read_central_directory(volume, block);
  if (room_known) {
    // The central directory's sizes answer at once for a volume that fits
    // with room to spare; only one that may not is measured entry by entry.
    const unsigned long long needed =
        listed && listed->most_room <= free_bytes ? listed->most_room : room_needed(volume, block);
    if (needed > free_bytes) {
      out.status = Status::NoRoom;
      out.needed = needed;
      out.free_room = free_bytes;
      return out;
    }
  }
  Writer disk(archive_write_disk_new());
  archive_write_disk_set_options(disk.get(), kDiskOptions);
  const mode_t keep = 0777 & ~current_umask();
  DestNames names;
  names.keep_track(!listed || listed->names_may_clash);

  // The room left, as last measured less what was written since: measured
  // again now and then, for something else may be writing to the same disk.
  RoomLeft room_left{room_known, free_bytes, block};

  int handled = 0;  // entries taken from the volume so far
  for (;;) {
    archive_entry* entry;
    int r = archive_read_next_header(in.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) {
      // Nothing readable at all is no volume; a break later loses the rest.
      out.status = handled == 0 ? Status::NotAVolume : Status::Broken;
      out.detail = error_text(in.get());
      break;
    }
    ++handled;
    const EntryKind kind = kind_of(entry);
    NamedEntry named = name_entry(entry, kind);
    const std::string& name = named.name;
    if (named.verdict != Verdict::Accept) {
      ++out.refused;
      report.refused(name, named.verdict, named.detail);
      continue;
    }
    bool exists = false;
    const std::string path = names.map(named.parts, &exists);
    la_int64_t declared = 0;
    if (kind == EntryKind::File) {
      if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0) {
        ++out.failed;
        report.failed(name, "it does not declare its size");
        continue;
      }
      declared = archive_entry_size(entry);
      unsigned long long needs = 0, room = 0;
      if (!room_left.fits(static_cast<unsigned long long>(declared), exists ? given_back(path) : 0, needs, room)) {
        ++out.failed;
        report.failed(name, "not enough room: it needs " + dos::grouped(needs) + " bytes, " + dos::grouped(room) + " bytes are free");
        continue;
      }
    }
    archive_entry_set_pathname(entry, path.c_str());
    mode_t perm = archive_entry_perm(entry) & keep;
    if (kind == EntryKind::Directory) perm |= 0700;  // the unpacker must get into it
    archive_entry_set_perm(entry, perm);

    if (kind == EntryKind::File) begin_file(path);
    if (archive_write_header(disk.get(), entry) < ARCHIVE_WARN) {
      end_file();
      ++out.failed;
      report.failed(name, disk_error_text(disk.get()));
      continue;
    }
    names.created(path);
    bool fatal = false;
    std::string problem;
    if (kind == EntryKind::File) problem = copy_data(in.get(), disk.get(), declared, fatal);
    if (archive_write_finish_entry(disk.get()) < ARCHIVE_WARN && problem.empty())
      problem = disk_error_text(disk.get());
    if (!problem.empty()) {
      // A half-written or corrupt file must not pass for the real one.
      if (kind == EntryKind::File) unlink(path.c_str());
      end_file();
      ++out.failed;
      report.failed(name, problem);
      if (fatal) {
        // The reader gives up after broken compressed data: read the volume
        // again from the central directory, past the damaged entry.
        in = reopen_after(volume, handled);
        if (!in) {
          out.status = Status::Broken;
          out.detail = problem;
          break;
        }
      }
      continue;
    }
    end_file();
    if (kind == EntryKind::File) {
      ++out.files;
      report.unpacked(path);
    }
  }
  if (archive_write_close(disk.get()) < ARCHIVE_WARN && out.detail.empty())
    out.detail = error_text(disk.get());
  return out;
}

}  // namespace un
