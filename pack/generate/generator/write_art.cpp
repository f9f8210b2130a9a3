// The banner "pack.dvk" and the ANSI pictures of dravsi, each with its
// SAUCE record naming picture and artist.
#include "ansi_writer.h"
#include "banner.h"
#include "output.h"
#include "pictures.h"

namespace packgen {

void write_banner_and_pictures(const fs::path& tree) {
  write_file(tree / "pack.dvk", art::to_ansi(art::paint_banner()));
  for (const auto& page : pack_content::kArtCatalogue)
    for (const pack_content::ArtEntry& entry : page) {
      art::Painter painter = art::painter_for(entry.picture);
      if (!painter) throw Failure("no painter for the picture " + std::string(entry.picture));
      Credit credit = split_credit(joined(entry.title));
      art::Canvas canvas = painter({credit.work, entry.artist});
      std::string bytes = art::to_ansi(canvas);
      bytes += art::sauce_record({credit.work, entry.artist, "DRAV", "19940612", canvas.rows()},
                                 uint32_t(bytes.size()));
      write_file(tree / "dravsi" / (std::string(entry.picture) + ".ans"), bytes);
    }
}

}  // namespace packgen
