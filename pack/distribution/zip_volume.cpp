#include "zip_volume.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace distribution {

namespace {

struct WriterFree { void operator()(archive* a) const { archive_write_free(a); } };
struct EntryFree { void operator()(archive_entry* e) const { archive_entry_free(e); } };

struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() { if (fd >= 0) close(fd); }
};

std::string sys_error(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string add_member(archive* zip, const Member& m) {
  Fd in(m.directory ? -1 : open(m.host.c_str(), O_RDONLY | O_CLOEXEC));
  if (!m.directory && in.fd < 0) return sys_error(m.host);
  struct stat st;
  if ((m.directory ? stat(m.host.c_str(), &st) : fstat(in.fd, &st)) != 0) return sys_error(m.host);
  std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
  archive_entry_copy_stat(entry.get(), &st);
  archive_entry_set_uid(entry.get(), 0);
  archive_entry_set_gid(entry.get(), 0);
  archive_entry_set_pathname(entry.get(), m.directory ? (m.name + "/").c_str() : m.name.c_str());
  if (m.directory) archive_entry_set_size(entry.get(), 0);
  if (archive_write_header(zip, entry.get()) != ARCHIVE_OK)
    return m.host + ": " + archive_error_string(zip);
  if (m.directory) return {};
  char buf[1 << 16];
  for (;;) {
    ssize_t n = read(in.fd, buf, sizeof buf);
    if (n < 0) return sys_error(m.host);
    if (n == 0) break;
    if (archive_write_data(zip, buf, static_cast<size_t>(n)) != n)
      return m.host + ": " + archive_error_string(zip);
  }
  return {};
}

}  // namespace

std::string write_volume(const std::string& path, const std::vector<Member>& members) {
  const std::string temp = path + ".part";
  std::string error;
  {
    std::unique_ptr<archive, WriterFree> zip(archive_write_new());
    archive_write_set_format_zip(zip.get());
    archive_write_zip_set_compression_deflate(zip.get());
    if (archive_write_open_filename(zip.get(), temp.c_str()) != ARCHIVE_OK)
      return temp + ": " + archive_error_string(zip.get());
    for (const Member& m : members) {
      error = add_member(zip.get(), m);
      if (!error.empty()) break;
    }
    if (archive_write_close(zip.get()) != ARCHIVE_OK && error.empty())
      error = temp + ": " + archive_error_string(zip.get());
  }
  if (error.empty() && std::rename(temp.c_str(), path.c_str()) != 0) error = sys_error(path);
  if (!error.empty()) unlink(temp.c_str());
  return error;
}

std::string copy_file(const std::string& from, const std::string& to) {
  Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return sys_error(from);
  struct stat st;
  if (fstat(in.fd, &st) != 0) return sys_error(from);
  const std::string temp = to + ".part";
  std::string error;
  {
    Fd out(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
    if (out.fd < 0) return sys_error(temp);
    char buf[1 << 16];
    for (;;) {
      ssize_t n = read(in.fd, buf, sizeof buf);
      if (n < 0) { error = sys_error(from); break; }
      if (n == 0) break;
      if (write(out.fd, buf, static_cast<size_t>(n)) != n) { error = sys_error(temp); break; }
    }
    if (error.empty() && fchmod(out.fd, st.st_mode & 0777) != 0) error = sys_error(temp);
  }
  if (error.empty() && std::rename(temp.c_str(), to.c_str()) != 0) error = sys_error(to);
  if (!error.empty()) unlink(temp.c_str());
  return error;
}

}  // namespace distribution
