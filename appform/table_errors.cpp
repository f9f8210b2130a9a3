// The error box of the table operations and the chain of active routines.
#include "table_errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alert.h"
#include "dos_error.h"
#include "common/screen/fixed_text.h"

namespace drav {
namespace {

struct Frame {
  const char* name;
  unsigned line;
};
constexpr int kMaxFrames = 16;
Frame g_frames[kMaxFrames];
int g_depth = 0;
void (*g_cleanup)() = nullptr;

}  // namespace

RoutineFrame::RoutineFrame(const char* name, std::source_location from) {
  if (g_depth > 0 && g_depth <= kMaxFrames) g_frames[g_depth - 1].line = from.line();
  if (g_depth < kMaxFrames) g_frames[g_depth] = {name, from.line()};
  ++g_depth;
}

RoutineFrame::~RoutineFrame() { --g_depth; }

void format_call_chain(std::source_location where, char* out, int size) {
  int n = 0;
  out[0] = '\0';
  int depth = g_depth < kMaxFrames ? g_depth : kMaxFrames;
  for (int i = depth - 1; i >= 0 && n < size; --i) {
    unsigned line = i == depth - 1 ? where.line() : g_frames[i].line;
    int w = std::snprintf(out + n, static_cast<size_t>(size - n), "Called from %s(%u)\n", g_frames[i].name, line);
    if (w < 0) break;
    n += w;
  }
}

void format_table_error(std::string_view operation, std::string_view file, const dbase::Status& status,
                        char* out, int size) {
  FixedText<255> text;
  text += operation;
  text += " error: ";
  text += file;
  int code = dos_error::from_errno(status.os_error);
  // The system's word for a failure it reported; our own reason otherwise.
  std::string_view why = code ? std::string_view(dos_error::name(code)) : status.reason.view();
  if (!why.empty()) {
    text += " (";
    text += why;
    text += ")";
  }
  if (code) {
    char line[48];
    std::snprintf(line, sizeof line, ";(DOS Error %d)", code);
    text += line;
  }
  std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

void set_quit_cleanup(void (*cleanup)()) { g_cleanup = cleanup; }

ErrorChoice TABLE_ERROR(std::string_view operation, std::string_view file, const dbase::Status& status,
                        int buttons, std::source_location where) {
  char message[256];
  format_table_error(operation, file, status, message, sizeof message);
  std::string_view labels[3];
  ErrorChoice meaning[3] = {};
  int count = 0;
  labels[count++] = "Quit";
  if (buttons & kRetry) {
    meaning[count] = ErrorChoice::Retry;
    labels[count++] = "Retry";
  }
  if (buttons & kDefault) {
    meaning[count] = ErrorChoice::Default;
    labels[count++] = "Default";
  }
  int picked = 0;
  while (picked == 0) picked = form::ALERT(message, labels, count);
  if (picked > 1) return meaning[picked - 1];

  char chain[1024];
  format_call_chain(where, chain, sizeof chain);
  if (g_cleanup) g_cleanup();
  for (char* p = message; *p; ++p)
    if (*p == ';') *p = ' ';
  std::fprintf(stderr, "%s\n%s", message, chain);
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace drav
