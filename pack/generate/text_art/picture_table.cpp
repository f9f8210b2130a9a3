// Which painter draws which picture of the art catalogue.
#include "pictures.h"
#include "pictures_list.h"

namespace art {

namespace {
struct Entry {
  std::string_view name;
  Painter painter;
};
constexpr Entry kPainters[] = {
    {"dravlogo", paint_dravlogo}, {"midnight", paint_midnight}, {"forestgt", paint_forestgt},
    {"sunset", paint_sunset},     {"ironskul", paint_ironskul}, {"aquarium", paint_aquarium},
    {"deepspce", paint_deepspce}, {"firestrm", paint_firestrm}, {"oldtower", paint_oldtower},
    {"crystal", paint_crystal},   {"neondrgn", paint_neondrgn}, {"rainystr", paint_rainystr},
    {"mountain", paint_mountain}, {"cybereye", paint_cybereye}, {"lavalamp", paint_lavalamp},
    {"ghostshp", paint_ghostshp}, {"pixelgdn", paint_pixelgdn}, {"stormfrt", paint_stormfrt},
    {"chrome", paint_chrome},     {"swamp", paint_swamp},       {"icepalac", paint_icepalac},
    {"lasttrn", paint_lasttrn},   {"desertmn", paint_desertmn}, {"roster", paint_roster},
};
}  // namespace

Painter painter_for(std::string_view base_name) {
  for (const Entry& e : kPainters)
    if (e.name == base_name) return e.painter;
  return nullptr;
}

}  // namespace art
