// Makes the demo template "main.dvk": an empty dBASE III table with the 23
// fields of the application, in the order the form stores them, each as
// wide as its entry variable.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "applicant.h"
#include "data_file.h"
#include "dbase_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  dbase::Field fields[drav::kApplicantFields];
  for (int i = 0; i < drav::kApplicantFields; ++i) {
    const drav::ApplicantRow& row = drav::kApplicantTable[drav::kSaveOrder[i]];
    dbase::Field& f = fields[i];
    std::memcpy(f.name, row.field.data(), row.field.size());
    f.type = row.field_type;
    f.length = row.width;
    f.decimals = 0;
  }
  // A reproducible build stamps the template with SOURCE_DATE_EPOCH.
  dbase::Date date = drav::today();
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    time_t t = static_cast<time_t>(std::strtoll(epoch, nullptr, 10));
    struct tm utc;
    gmtime_r(&t, &utc);
    date = {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
  }
  dbase::Status s = dbase::Table::create(argv[1], fields, drav::kApplicantFields, date);
  if (!s) {
    std::fprintf(stderr, "%s: %s: %s%s%s\n", argv[0], argv[1], s.reason.c_str(), s.os_error ? ": " : "",
                 s.os_error ? std::strerror(s.os_error) : "");
    return 1;
  }
  return 0;
}
