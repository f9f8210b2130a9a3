#include "common/segment/pixel_state.h"

#include <initializer_list>

#include "common/screen/screen.h"

namespace pixel {
namespace {

void keep_flag(uint8_t& f) { f = f ? 1 : 0; }

bool cell_size_usable(int n) { return n > 0 && n <= 256; }

}  // namespace

void keep_in_bounds(State& st) {
  if (st.mode > kKitty) st.mode = kText;
  if (st.mode == kSixel && !(cell_size_usable(st.cell_width) && cell_size_usable(st.cell_height))) st.mode = kText;
  for (uint8_t* f : {&st.nine_dots, &st.cursor_hidden, &st.whole_pending, &st.overdrawn, &st.blink_drawn,
                     &st.cursor_drawn, &st.drawn_nine_dots})
    keep_flag(*f);
  if (st.cursor_row < 0 || st.cursor_row >= screen::kRows || st.cursor_col < 0 || st.cursor_col >= screen::kCols) {
    st.cursor_row = st.cursor_col = 0;
    st.cursor_drawn = 0;
  }
  if (st.patch_count > kMaxPatches) st.patch_count = 0;
  int kept = 0;
  for (int i = 0; i < st.patch_count; ++i) {
    const Patch& p = st.patches[i];
    if (p.rows > 0 && p.cols > 0 && p.top + p.rows <= screen::kRows && p.left + p.cols <= screen::kCols)
      st.patches[kept++] = p;
  }
  // Images the state lost track of are covered by the next whole screen.
  if (kept != st.patch_count) st.whole_pending = 1;
  st.patch_count = static_cast<uint16_t>(kept);
  st.reason[sizeof st.reason - 1] = '\0';
}

}  // namespace pixel
