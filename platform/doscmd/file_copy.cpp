// One file copied between open directories (see file_copy.h). The data goes
// by copy_file_range, inside the kernel, where the file system allows it,
// and by read and write where it does not.
#include "file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace doscmd {
namespace {

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool copy_by_read_write(int in, int out) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(out, buf, static_cast<size_t>(n))) return false;
  }
}

constexpr off_t kSequentialFrom = 1 << 20;

// The whole of IN to OUT, both at their start; SIZE is IN's size when it
// is a plain file, else 0 (read to its end).
bool copy_data(int in, int out, off_t size) {
  // A large file is read ahead further, as for any read from start to end.
  if (size > kSequentialFrom) posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
  off_t done = 0;
  for (;;) {
    // A plain file is done at the size stat gave, without the call that
    // would find its end (what is copied is the file as it was then).
    if (size > 0 && done >= size) return true;
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
    if (n > 0) { done += n; continue; }
    if (n == 0) return true;
    if (errno == EINTR) continue;
    // Not between these file systems, or not for this kind of file: the
    // rest goes the ordinary way (copy_file_range moved nothing it failed on).
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
      return copy_by_read_write(in, out);
    return false;
  }
}

// A new file beside TO_NAME in TO_DIR, to be renamed over it when whole:
// a name of its own, made here and now (O_EXCL), so neither a file that is
// there by that name nor a link by it (one out of the drive) is written.
int create_beside(int to_dir, const std::string& to_name, mode_t mode, std::string& tmp) {
  for (int i = 0; i < 1000; ++i) {
    tmp = to_name + ".copy-tmp" + (i ? std::to_string(i) : std::string());
    int out = ::openat(to_dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out >= 0 || errno != EEXIST) return out;
  }
  return -1;
}

}  // namespace

CopyResult copy_file_at(int from_dir, const std::string& from_name, int to_dir, const std::string& to_name,
                        bool target_exists) {
  int in = ::openat(from_dir, from_name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat from_st;
  if (in >= 0 ? fstat(in, &from_st) != 0 : fstatat(from_dir, from_name.c_str(), &from_st, 0) != 0) {
    if (in >= 0) ::close(in);
    return CopyResult::CannotRead;
  }
  const mode_t mode = from_st.st_mode & 0777;
  // A new name is written in place: made here and now (O_EXCL), it can be
  // neither the source nor anyone's file, and a failed copy just goes again.
  int out = -1;
  if (!target_exists && in >= 0) {
    out = ::openat(to_dir, to_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out >= 0) {
      bool ok = copy_data(in, out, S_ISREG(from_st.st_mode) ? from_st.st_size : 0);
      ::close(in);
      if (::close(out) != 0) ok = false;
      if (ok) return CopyResult::Copied;
      unlinkat(to_dir, to_name.c_str(), 0);
      return CopyResult::CannotWrite;
    }
    if (errno != EEXIST) { ::close(in); return CopyResult::CannotWrite; }
    // It appeared meanwhile: replaced as any existing file is.
  }
  struct stat to_st;
  if (fstatat(to_dir, to_name.c_str(), &to_st, 0) == 0 && to_st.st_dev == from_st.st_dev &&
      to_st.st_ino == from_st.st_ino) {
    if (in >= 0) ::close(in);
    return CopyResult::SameFile;
  }
  if (in < 0) return CopyResult::CannotRead;
  // An existing file is replaced only by a whole copy, written beside it.
  std::string tmp;
  out = create_beside(to_dir, to_name, mode, tmp);
  if (out < 0) { ::close(in); return CopyResult::CannotWrite; }
  bool ok = copy_data(in, out, S_ISREG(from_st.st_mode) ? from_st.st_size : 0);
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (ok && renameat(to_dir, tmp.c_str(), to_dir, to_name.c_str()) == 0) return CopyResult::Copied;
  unlinkat(to_dir, tmp.c_str(), 0);
  return CopyResult::CannotWrite;
}

}  // namespace doscmd

namespace doscmd {

CopyResult concatenate_at(int from_dir, const std::vector<std::string>& from_names, int to_dir,
                          const std::string& to_name, bool text) {
  struct stat first;
  if (from_names.empty() || fstatat(from_dir, from_names.front().c_str(), &first, 0) != 0) return CopyResult::CannotRead;
  std::string tmp;
  int out = create_beside(to_dir, to_name, first.st_mode & 0777, tmp);
  if (out < 0) return CopyResult::CannotWrite;
  // The target stays as it was until the rename: read as a source, it
  // gives what it held.
  CopyResult result = CopyResult::Copied;
  char buf[65536];
  for (const auto& name : from_names) {
    int in = ::openat(from_dir, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) { result = CopyResult::CannotRead; break; }
    for (;;) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) { result = CopyResult::CannotRead; break; }
      if (n == 0) break;
      // Text mode: a file ends at its byte 26.
      const void* eof = text ? std::memchr(buf, 26, static_cast<size_t>(n)) : nullptr;
      if (eof) n = static_cast<const char*>(eof) - buf;
      if (!write_all(out, buf, static_cast<size_t>(n))) { result = CopyResult::CannotWrite; break; }
      if (eof) break;
    }
    ::close(in);
    if (result != CopyResult::Copied) break;
  }
  const char eof = 26;
  if (text && result == CopyResult::Copied && !write_all(out, &eof, 1)) result = CopyResult::CannotWrite;
  if (::close(out) != 0 && result == CopyResult::Copied) result = CopyResult::CannotWrite;
  if (result == CopyResult::Copied && renameat(to_dir, tmp.c_str(), to_dir, to_name.c_str()) == 0) return result;
  unlinkat(to_dir, tmp.c_str(), 0);
  return result == CopyResult::Copied ? CopyResult::CannotWrite : result;
}

CopyResult copy_text_at(int from_dir, const std::string& from_name, int to_dir, const std::string& to_name) {
  struct stat from_st, to_st;
  if (fstatat(from_dir, from_name.c_str(), &from_st, 0) != 0) return CopyResult::CannotRead;
  if (fstatat(to_dir, to_name.c_str(), &to_st, 0) == 0 && to_st.st_dev == from_st.st_dev &&
      to_st.st_ino == from_st.st_ino)
    return CopyResult::SameFile;
  return concatenate_at(from_dir, {from_name}, to_dir, to_name, true);
}

}  // namespace doscmd
