// The light-bar menu: one key at a time, the item left redrawn in the
// standard colour and the new one in the enhanced colour.
#include "lightbar_menu.h"

#include "colour_setting.h"
#include "form_io.h"
#include "form_keys.h"
#include "picture.h"

namespace form {
namespace {

bool g_wrap = false;

void draw(const MenuItem& item, uint8_t attr) { io().put(item.row, item.col, item.text, attr); }

uint8_t first_letter(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  return i == std::string_view::npos ? 0 : to_capital(static_cast<uint8_t>(text[i]));
}

}  // namespace

bool MENU_WRAP(bool on) {
  bool was = g_wrap;
  g_wrap = on;
  return was;
}

int LIGHTBAR_MENU(const MenuItem* items, int count, int start) {
  if (count <= 0) return 0;
  int current = start < 1 ? 1 : start > count ? count : start;
  for (int i = 0; i < count; ++i) draw(items[i], colours().standard);
  draw(items[current - 1], colours().enhanced);
  io().show_cursor(false);
  int picked = -1;
  while (picked < 0) {
    int next = current;
    int k = READ_KEY();
    switch (k) {
      case key::Up:
      case key::Left:
        next = current > 1 ? current - 1 : g_wrap ? count : current;
        break;
      case key::Down:
      case key::Right:
        next = current < count ? current + 1 : g_wrap ? 1 : current;
        break;
      case key::Home: next = 1; break;
      case key::End: next = count; break;
      case key::Enter:
      case key::PgUp:
      case key::PgDn: picked = current; break;
      case key::Esc: picked = 0; break;
      default:
        if (k > 0 && k < 256) {
          uint8_t wanted = to_capital(static_cast<uint8_t>(k));
          for (int i = 0; i < count; ++i) {
            if (first_letter(items[i].text) == wanted && wanted != 0) {
              next = i + 1;
              picked = next;
              break;
            }
          }
        }
        break;
    }
    if (next != current) {
      draw(items[current - 1], colours().standard);
      draw(items[next - 1], colours().enhanced);
      current = next;
    }
  }
  io().show_cursor(true);
  return picked;
}

}  // namespace form
