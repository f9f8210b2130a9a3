// The dBASE III reader and writer. All numbers in the header are little
// endian: byte 0 version, 1-3 date of last update (year - 1900, month,
// day), 4-7 record count, 8-9 header length, 10-11 record length. Each
// descriptor: name (11 bytes, NUL padded), type, 4 reserved, length,
// decimal count, 14 reserved.
#include "dbase_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dbase {
namespace {

constexpr int kMaxHeaderExtra = 264;  // bytes a writer may leave after the terminator

void put16(uint8_t* p, unsigned v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (v >> (8 * i)) & 0xFF;
}
unsigned get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t get32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Writes all of `n` bytes at `offset`; a short write counts as a full disk.
int write_all(int fd, const void* data, size_t n, off_t offset) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    ssize_t w = pwrite(fd, p, n, offset);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return ENOSPC;
    p += w;
    n -= static_cast<size_t>(w);
    offset += w;
  }
  return 0;
}

int read_all(int fd, void* data, size_t n, off_t offset) {
  uint8_t* p = static_cast<uint8_t*>(data);
  while (n > 0) {
    ssize_t r = pread(fd, p, n, offset);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return -1;  // end of file
    p += r;
    n -= static_cast<size_t>(r);
    offset += r;
  }
  return 0;
}

bool known_type(char t) { return t && std::strchr("CNLDMF", t) != nullptr; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

void fill_header(uint8_t* h, uint8_t version, Date date, uint32_t count, int header_length,
                 int record_length) {
  std::memset(h, 0, kHeaderSize);
  h[0] = version;
  int year = date.year - 1900;
  h[1] = static_cast<uint8_t>(year < 0 ? 0 : year > 255 ? 255 : year);
  h[2] = static_cast<uint8_t>(date.month);
  h[3] = static_cast<uint8_t>(date.day);
  put32(h + 4, count);
  put16(h + 8, static_cast<unsigned>(header_length));
  put16(h + 10, static_cast<unsigned>(record_length));
}

}  // namespace

Table::~Table() { abandon(); }

void Table::abandon() {
  if (open_) ::close(fd_);
  open_ = false;
  fd_ = 0;
  record_dirty_ = header_dirty_ = false;
}

Status Table::create(const char* path, const Field* fields, int count, Date date) {
  if (count < 1 || count > kMaxFields) return Status::failure(0, "a table needs 1 to 255 fields");
  int record_length = 1;
  for (int i = 0; i < count; ++i) {
    const Field& f = fields[i];
    size_t name_length = strnlen(f.name, sizeof f.name);
    if (name_length == 0 || name_length > 10) return Status::failure(0, "field name must have 1 to 10 characters");
    if (!known_type(f.type)) return Status::failure(0, "unknown field type");
    if (f.length < 1 || f.length > 255) return Status::failure(0, "field length must be 1 to 255");
    record_length += f.length;
  }
  if (record_length > kMaxRecordLength) return Status::failure(0, "record too long");
  int header_length = kHeaderSize + kDescriptorSize * count + 1;

  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return Status::failure(errno, "cannot create the file");
  uint8_t block[kHeaderSize];
  fill_header(block, 0x03, date, 0, header_length, record_length);
  int err = write_all(fd, block, kHeaderSize, 0);
  off_t at = kHeaderSize;
  for (int i = 0; i < count && err == 0; ++i) {
    std::memset(block, 0, kDescriptorSize);
    std::memcpy(block, fields[i].name, strnlen(fields[i].name, 10));
    for (int c = 0; c < 10; ++c) block[c] = static_cast<uint8_t>(upper(static_cast<char>(block[c])));
    block[11] = static_cast<uint8_t>(fields[i].type);
    block[16] = static_cast<uint8_t>(fields[i].length);
    block[17] = static_cast<uint8_t>(fields[i].decimals);
    err = write_all(fd, block, kDescriptorSize, at);
    at += kDescriptorSize;
  }
  uint8_t tail[2] = {kTerminator, kEndOfFile};
  if (err == 0) err = write_all(fd, tail, 2, at);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err) return Status::failure(err, "cannot write the file");
  return Status::success();
}

Status Table::check_header(const uint8_t* h, long file_size) {
  version_ = h[0];
  if (version_ != 0x03 && version_ != 0x83)
    return Status::failure(0, "not a dBASE III table (unknown version byte)");
  last_update_ = Date{1900 + h[1], h[2], h[3]};
  record_count_ = get32(h + 4);
  header_length_ = static_cast<int>(get16(h + 8));
  record_length_ = static_cast<int>(get16(h + 10));
  if (header_length_ < kHeaderSize + kDescriptorSize + 1)
    return Status::failure(0, "header length too small for one field");
  if (header_length_ > file_size) return Status::failure(0, "header length beyond the end of the file");

  // The descriptors run from byte 32 up to the terminator.
  uint8_t d[kDescriptorSize];
  int at = kHeaderSize;
  int offset = 0;
  field_count_ = 0;
  for (;;) {
    uint8_t first;
    if (at >= header_length_) return Status::failure(0, "no header terminator (0x0D) within the header length");
    if (read_all(fd_, &first, 1, at) != 0) return Status::failure(0, "file ends inside the header");
    if (first == kTerminator) break;
    if (at + kDescriptorSize > header_length_)
      return Status::failure(0, "no header terminator (0x0D) within the header length");
    if (field_count_ == kMaxFields) return Status::failure(0, "more than 255 fields");
    if (read_all(fd_, d, kDescriptorSize, at) != 0) return Status::failure(0, "file ends inside the header");
    Field& f = fields_[field_count_];
    std::memset(f.name, 0, sizeof f.name);
    size_t n = strnlen(reinterpret_cast<const char*>(d), 11);
    if (n == 0 || n > 10) return Status::failure(0, "field descriptor with a bad name");
    for (size_t i = 0; i < n; ++i) {
      if (d[i] < 0x21 || d[i] > 0x7E) return Status::failure(0, "field descriptor with a bad name");
      f.name[i] = static_cast<char>(d[i]);
    }
    f.type = static_cast<char>(d[11]);
    if (!known_type(f.type)) return Status::failure(0, "field descriptor with an unknown type");
    f.length = d[16];
    f.decimals = d[17];
    if (f.length == 0) return Status::failure(0, "field descriptor with length 0");
    f.offset = 1 + offset;
    offset += f.length;
    ++field_count_;
    at += kDescriptorSize;
  }
  if (field_count_ == 0) return Status::failure(0, "table without fields");
  // A few writers leave bytes after the terminator; more than that means
  // the header length is wrong and the records would be read off their place.
  if (header_length_ > at + kMaxHeaderExtra) return Status::failure(0, "header length does not match the fields");
  if (record_length_ != offset + 1) return Status::failure(0, "record length does not match the fields");
  long long need = static_cast<long long>(header_length_) +
                   static_cast<long long>(record_count_) * record_length_;
  if (need > file_size) return Status::failure(0, "file too short for its record count");
  return Status::success();
}

Status Table::open(const char* path, bool writable) {
  abandon();
  int fd = ::open(path, writable ? O_RDWR : O_RDONLY);
  if (fd < 0) return Status::failure(errno, "cannot open the file");
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return Status::failure(err, "cannot read the file");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::failure(EISDIR, "not a file");
  }
  fd_ = fd;
  open_ = true;
  writable_ = writable;
  uint8_t header[kHeaderSize];
  int err = read_all(fd_, header, kHeaderSize, 0);
  Status s;
  if (err > 0) s = Status::failure(err, "cannot read the file");
  else if (err < 0) s = Status::failure(0, "file too short for a table header");
  else s = check_header(header, static_cast<long>(st.st_size));
  if (!s) {
    abandon();
    return s;
  }
  std::memset(record_, ' ', static_cast<size_t>(record_length_));
  current_ = 0;
  return s;
}

int Table::find_field(std::string_view name) const {
  for (int i = 0; i < field_count_; ++i) {
    std::string_view n = fields_[i].name_view();
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t c = 0; c < n.size() && same; ++c) same = upper(n[c]) == upper(name[c]);
    if (same) return i;
  }
  return -1;
}

Status Table::read_record(uint32_t index) {
  if (!open_) return Status::failure(EBADF, "table not open");
  if (index >= record_count_) return Status::failure(0, "no such record");
  off_t at = header_length_ + static_cast<off_t>(index) * record_length_;
  int err = read_all(fd_, record_, static_cast<size_t>(record_length_), at);
  if (err > 0) return Status::failure(err, "cannot read the record");
  if (err < 0) return Status::failure(0, "file ends inside a record");
  current_ = index;
  record_dirty_ = false;
  return Status::success();
}

std::string_view Table::field_text(int field) const {
  const Field& f = fields_[field];
  return {record_ + f.offset, static_cast<size_t>(f.length)};
}

Status Table::write_header(Date date) {
  uint8_t h[kHeaderSize];
  int err = read_all(fd_, h, kHeaderSize, 0);
  if (err != 0) return Status::failure(err > 0 ? err : 0, "cannot read the header");
  // Only the date and the record count change; the rest stays the writer's.
  uint8_t fresh[kHeaderSize];
  fill_header(fresh, h[0], date, record_count_, header_length_, record_length_);
  std::memcpy(h + 1, fresh + 1, 7);
  err = write_all(fd_, h, 8, 0);
  if (err) return Status::failure(err, "cannot write the header");
  last_update_ = date;
  return Status::success();
}

Status Table::remove_all_records() {
  if (!open_ || !writable_) return Status::failure(EBADF, "table not open for writing");
  uint32_t kept = record_count_;
  record_count_ = 0;
  Status s = write_header(last_update_);
  if (!s) {
    record_count_ = kept;
    return s;
  }
  if (ftruncate(fd_, header_length_) != 0) return Status::failure(errno, "cannot shorten the file");
  uint8_t eof = kEndOfFile;
  int err = write_all(fd_, &eof, 1, header_length_);
  if (err) return Status::failure(err, "cannot write the end of the file");
  record_dirty_ = false;
  header_dirty_ = true;
  return Status::success();
}

Status Table::append_blank() {
  if (!open_ || !writable_) return Status::failure(EBADF, "table not open for writing");
  std::memset(record_, ' ', static_cast<size_t>(record_length_));
  record_[record_length_] = static_cast<char>(kEndOfFile);
  off_t at = header_length_ + static_cast<off_t>(record_count_) * record_length_;
  int err = write_all(fd_, record_, static_cast<size_t>(record_length_) + 1, at);
  if (err) {
    // Leave the file as it was: the record count still says the old number.
    if (ftruncate(fd_, at) == 0) {
      uint8_t eof = kEndOfFile;
      write_all(fd_, &eof, 1, at);
    }
    return Status::failure(err, "cannot add a record");
  }
  current_ = record_count_++;
  record_dirty_ = true;
  header_dirty_ = true;
  return Status::success();
}

Status Table::set_text(int field, std::string_view value) {
  if (field < 0 || field >= field_count_) return Status::failure(0, "no such field");
  const Field& f = fields_[field];
  char* p = record_ + f.offset;
  size_t n = value.size() < static_cast<size_t>(f.length) ? value.size() : static_cast<size_t>(f.length);
  std::memcpy(p, value.data(), n);
  std::memset(p + n, ' ', static_cast<size_t>(f.length) - n);
  record_dirty_ = true;
  return Status::success();
}

Status Table::set_number(int field, long value) {
  if (field < 0 || field >= field_count_) return Status::failure(0, "no such field");
  const Field& f = fields_[field];
  // Room for the widest field (255) with as many decimals.
  char digits[2 * 256 + 32];
  int n;
  if ((f.type == 'N' || f.type == 'F') && f.decimals > 0)
    n = std::snprintf(digits, sizeof digits, "%*ld.%0*d", f.length - f.decimals - 1, value, f.decimals, 0);
  else if (f.type == 'N' || f.type == 'F')
    n = std::snprintf(digits, sizeof digits, "%*ld", f.length, value);
  else if (f.type == 'C')
    n = std::snprintf(digits, sizeof digits, "%ld", value);
  else
    return Status::failure(0, "number stored into a field that is not numeric");
  if (n < 0 || n >= static_cast<int>(sizeof digits) || (f.type != 'C' && n > f.length)) return Status::failure(0, "number too wide for its field");
  if (f.type == 'C') return set_text(field, {digits, static_cast<size_t>(n)});
  std::memcpy(record_ + f.offset, digits, static_cast<size_t>(n));
  record_dirty_ = true;
  return Status::success();
}

Status Table::close(Date today) {
  if (!open_) return Status::success();
  if (writable_) {
    if (record_dirty_ && record_count_ > 0) {
      record_[0] = ' ';
      off_t at = header_length_ + static_cast<off_t>(current_) * record_length_;
      int err = write_all(fd_, record_, static_cast<size_t>(record_length_), at);
      if (err) return Status::failure(err, "cannot write the record");
      record_dirty_ = false;
    }
    if (header_dirty_) {
      Status s = write_header(today);
      if (!s) return s;
      header_dirty_ = false;
    }
    if (fsync(fd_) != 0 && errno != EINVAL) return Status::failure(errno, "cannot write the file");
  }
  int fd = fd_;
  open_ = false;
  fd_ = 0;
  if (::close(fd) != 0 && errno != EINTR) return Status::failure(errno, "cannot close the file");
  return Status::success();
}

}  // namespace dbase
