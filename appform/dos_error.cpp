// errno values mapped to the DOS extended error codes a DOS program saw for
// the same failure.
#include "dos_error.h"

#include <cerrno>

namespace dos_error {
namespace {

struct Row {
  int err;
  int code;
};

constexpr Row kErrnoToDos[] = {
    {ENOENT, 2},   {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},
    {EMFILE, 4},   {ENFILE, 4},  {EACCES, 5},       {EPERM, 5},
    {EISDIR, 5},   {ETXTBSY, 5}, {EBADF, 6},        {ENOMEM, 8},
    {EROFS, 19},   {EIO, 31},    {EBUSY, 32},       {ENOSPC, 39},
    {EFBIG, 39},   {EDQUOT, 39}, {EEXIST, 80},
};

struct Name {
  int code;
  const char* text;
};

constexpr Name kNames[] = {
    {2, "file not found"},      {3, "path not found"},
    {4, "too many open files"}, {5, "access denied"},
    {6, "invalid handle"},      {8, "insufficient memory"},
    {19, "disk write-protected"}, {31, "general failure"},
    {32, "sharing violation"},  {39, "insufficient disk space"},
    {80, "file exists"},
};

}  // namespace

int from_errno(int err) {
  if (err == 0) return 0;
  for (const Row& r : kErrnoToDos)
    if (r.err == err) return r.code;
  return 31;  // general failure
}

const char* name(int dos_code) {
  for (const Name& n : kNames)
    if (n.code == dos_code) return n.text;
  return "error";
}

}  // namespace dos_error
