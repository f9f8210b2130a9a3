// Key reads, the type-ahead and the tone, on the form's io.
#include "form_keys.h"

#include "common/screen/fixed_text.h"
#include "form_io.h"

namespace form {
namespace {

int g_last_key = 0;

}  // namespace

int READ_KEY() {
  int k = io().read_key();
  if (k == 0) k = key::kExtended | io().read_key();
  g_last_key = k;
  return k;
}

int LASTKEY() { return g_last_key; }

void STUFF_KEYS(std::string_view text) {
  FixedText<255> codes;
  for (char c : text) codes += c == ';' ? static_cast<char>(key::Enter) : c;
  io().clear_keys();
  io().stuff_keys(codes.view());
}

void TONE(int frequency, int ticks) {
  if (frequency >= 20) io().bell();
  if (ticks > 0) io().wait_ticks(ticks);
}

}  // namespace form
