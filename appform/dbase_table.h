// A dBASE III table file: a 32-byte header, one 32-byte descriptor per
// field, the 0x0D terminator, then fixed-length records (a deletion flag and
// the fields' text) and an end-of-file byte 0x1A. The reader checks what it
// reads (header length, terminator, descriptors, record length, file size
// against record count) and refuses a damaged file with a reason; the
// writer makes what other readers accept (year byte = year - 1900).
//
// One table is open at a time per Table object; the state is fixed-size
// and nothing is allocated.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/screen/fixed_text.h"

namespace dbase {

constexpr int kMaxFields = 255;
constexpr int kMaxRecordLength = 65535;
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr uint8_t kTerminator = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;

// All defaults are zero, so a table object sits in zero-filled memory and
// costs no memory until it is used.
struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

struct Field {
  char name[11] = {};  // up to 10 characters, NUL-terminated
  char type = 0;       // C character, N numeric, L logical, D date, M memo, F float
  int length = 0;
  int decimals = 0;
  int offset = 0;      // in the record, after the deletion flag
  std::string_view name_view() const { return name; }
};

// What went wrong: the operating system's error (errno) when there was one,
// and a short reason that names what the file is missing.
struct Status {
  bool ok = true;
  int os_error = 0;
  FixedText<80> reason;
  explicit operator bool() const { return ok; }
  static Status success() { return {}; }
  static Status failure(int err, std::string_view why) {
    Status s;
    s.ok = false;
    s.os_error = err;
    s.reason = why;
    return s;
  }
};

class Table {
 public:
  Table() = default;
  ~Table();  // closes the file without writing anything
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Writes a new, empty table (header, descriptors, terminator, end-of-file
  // byte). Fields get their offsets here.
  static Status create(const char* path, const Field* fields, int count, Date date);

  // Opens and checks a table. `writable` opens it for reading and writing.
  Status open(const char* path, bool writable);
  bool is_open() const { return open_; }
  int descriptor() const { return open_ ? fd_ : -1; }  // the open file, -1 when closed

  int field_count() const { return field_count_; }
  const Field& field(int i) const { return fields_[i]; }
  int find_field(std::string_view name) const;  // case-insensitive; -1 if none
  uint32_t record_count() const { return record_count_; }
  int header_length() const { return header_length_; }
  int record_length() const { return record_length_; }
  Date last_update() const { return last_update_; }
  uint8_t version() const { return version_; }

  // Reads record `index` (0-based) into the current record.
  Status read_record(uint32_t index);
  bool deleted() const { return record_[0] == '*'; }
  // The raw text of a field of the current record (not trimmed).
  std::string_view field_text(int field) const;

  // Removes every record: the file keeps its header and descriptors only.
  Status remove_all_records();
  // Adds a blank record at the end and makes it the current one; it is
  // written to the file at once, so a full disk shows here.
  Status append_blank();
  // Stores into a field of the current record (written by close()). A
  // character value is left-aligned and padded with blanks or cut to the
  // field's width; a number is right-aligned decimal digits and must fit.
  Status set_text(int field, std::string_view value);
  Status set_number(int field, long value);
  // Writes the current record (when one was appended or changed), the
  // record count and the date of the last update into the header, and
  // closes the file. On failure the table stays open, so close can be tried
  // again.
  Status close(Date today);
  // Closes without writing anything.
  void abandon();

 private:
  Status check_header(const uint8_t* header, long file_size);
  Status write_header(Date date);

  bool open_ = false;
  int fd_ = 0;
  bool writable_ = false;
  bool record_dirty_ = false;
  bool header_dirty_ = false;
  uint8_t version_ = 0;
  Date last_update_;
  uint32_t record_count_ = 0;
  uint32_t current_ = 0;
  int header_length_ = 0;
  int record_length_ = 0;
  int field_count_ = 0;
  Field fields_[kMaxFields];
  char record_[kMaxRecordLength + 1] = {};
};

}  // namespace dbase
