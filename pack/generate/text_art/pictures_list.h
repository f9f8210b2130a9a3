// The painters of the pictures, by the file that draws them.
#pragma once
#include "canvas.h"
#include "pictures.h"

namespace art {
// pictures_nature.cpp
Canvas paint_sunset(const PictureCredit&);
Canvas paint_mountain(const PictureCredit&);
Canvas paint_forestgt(const PictureCredit&);
Canvas paint_desertmn(const PictureCredit&);
Canvas paint_stormfrt(const PictureCredit&);
Canvas paint_swamp(const PictureCredit&);
// pictures_places.cpp
Canvas paint_midnight(const PictureCredit&);
Canvas paint_rainystr(const PictureCredit&);
Canvas paint_oldtower(const PictureCredit&);
Canvas paint_icepalac(const PictureCredit&);
Canvas paint_lasttrn(const PictureCredit&);
Canvas paint_ghostshp(const PictureCredit&);
// pictures_things.cpp
Canvas paint_aquarium(const PictureCredit&);
Canvas paint_deepspce(const PictureCredit&);
Canvas paint_firestrm(const PictureCredit&);
Canvas paint_crystal(const PictureCredit&);
Canvas paint_lavalamp(const PictureCredit&);
Canvas paint_pixelgdn(const PictureCredit&);
// pictures_logos.cpp
Canvas paint_dravlogo(const PictureCredit&);
Canvas paint_ironskul(const PictureCredit&);
Canvas paint_neondrgn(const PictureCredit&);
Canvas paint_cybereye(const PictureCredit&);
Canvas paint_chrome(const PictureCredit&);
Canvas paint_roster(const PictureCredit&);
}  // namespace art
