// The one io the form's runtime draws on.
#include "form_io.h"

#include <cstdio>
#include <cstdlib>

namespace form {
namespace {

FormIo* g_io = nullptr;

}  // namespace

FormIo& io() {
  if (!g_io) {
    std::fputs("drav: the form's io was not set up\n", stderr);
    std::abort();
  }
  return *g_io;
}

void set_io(FormIo* io) { g_io = io; }

}  // namespace form
