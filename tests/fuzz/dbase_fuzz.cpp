// Fuzz target: any bytes as a dBASE III table file, read as the form's
// template is read and then used as the form uses it: opened for writing,
// emptied, one record appended and filled field by field, closed. The file
// lives in memory (memfd). Checked: a table that opens has sound fields
// and every record it counts can be read; the form's writing succeeds on
// every table the reader accepts; and the table written opens again with
// one record holding what was stored.
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dbase_table.h"
#include "fuzz_check.h"

namespace {

char g_path[64];
int g_fd = -1;

// The table objects are large (a whole record buffer): one of each, kept.
dbase::Table& reader() {
  static dbase::Table* t = new dbase::Table;
  return *t;
}
dbase::Table& writer() {
  static dbase::Table* t = new dbase::Table;
  return *t;
}

// The values stored, by field number: numbers at the limits, texts longer
// and shorter than the field.
constexpr long kNumbers[] = {0, 7, -1, 14400, 99999, -99999, 2147483647L, LONG_MAX, LONG_MIN};
constexpr std::string_view kTexts[] = {"", "RIVERS", "a text far longer than most fields of a template would ever be",
                                       "\x82\x90 ", "1"};

FUZZ_UNTRACED void check_fields(const dbase::Table& t) {
  FUZZ_CHECK(t.field_count() >= 1 && t.field_count() <= dbase::kMaxFields, "field count out of range");
  int offset = 1;
  for (int i = 0; i < t.field_count(); ++i) {
    const dbase::Field& f = t.field(i);
    FUZZ_CHECK(f.offset == offset && f.length >= 1 && f.length <= 255, "a field off its place");
    offset += f.length;
    FUZZ_CHECK(t.find_field(f.name_view()) >= 0, "a field not found by its own name");
  }
  FUZZ_CHECK(offset == t.record_length(), "fields and record length disagree");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_fd = memfd_create("dbase-fuzz", 0);
  if (g_fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  std::snprintf(g_path, sizeof g_path, "/proc/self/fd/%d", g_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FUZZ_CHECK(ftruncate(g_fd, 0) == 0, "cannot empty the memory file");
  for (std::size_t done = 0; done < size;) {
    ssize_t w = pwrite(g_fd, data + done, size - done, static_cast<off_t>(done));
    FUZZ_CHECK(w > 0, "cannot write the memory file");
    done += static_cast<std::size_t>(w);
  }

  dbase::Table& t = reader();
  dbase::Status s = t.open(g_path, false);
  if (!s) {
    FUZZ_CHECK(!t.is_open() && !s.reason.empty(), "a refusal without a reason, or a table left open");
    return 0;
  }
  check_fields(t);
  const uint32_t records = t.record_count();
  FUZZ_CHECK(static_cast<long long>(t.header_length()) + static_cast<long long>(records) * t.record_length() <=
                 static_cast<long long>(size),
             "records counted beyond the end of the file");
  for (uint32_t i = 0; i < records && i < 256; ++i) {
    FUZZ_CHECK(t.read_record(i), "a counted record cannot be read");
    for (int f = 0; f < t.field_count(); ++f)
      FUZZ_CHECK(t.field_text(f).size() == static_cast<std::size_t>(t.field(f).length), "a field text of another width");
  }
  t.abandon();

  // The form's use of its template.
  dbase::Table& w = writer();
  FUZZ_CHECK(w.open(g_path, true), "a table that opens for reading does not open for writing");
  FUZZ_CHECK(w.remove_all_records(), "emptying failed");
  FUZZ_CHECK(w.append_blank(), "appending failed");
  std::vector<std::string> stored;
  for (int f = 0; f < w.field_count(); ++f) {
    const dbase::Field& field = w.field(f);
    if (field.type == 'N' || field.type == 'F')
      w.set_number(f, kNumbers[static_cast<std::size_t>(f) % std::size(kNumbers)]);
    else
      FUZZ_CHECK(w.set_text(f, kTexts[static_cast<std::size_t>(f) % std::size(kTexts)]), "a text not stored");
    stored.emplace_back(w.field_text(f));
  }
  const dbase::Date today{2024, 5, 17};
  FUZZ_CHECK(w.close(today), "closing failed");

  FUZZ_CHECK(t.open(g_path, false), "the table written does not open again");
  FUZZ_CHECK(t.record_count() == 1 && t.last_update() == today, "the header written is wrong");
  FUZZ_CHECK(t.read_record(0) && !t.deleted(), "the record written cannot be read");
  for (int f = 0; f < t.field_count(); ++f) FUZZ_CHECK(t.field_text(f) == stored[static_cast<std::size_t>(f)], "a field read back differs");
  t.abandon();
  return 0;
}
