// The generator's parts: each writes its files into the pack tree (the
// directory laid out as the installed pack) and throws on failure.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "content.h"

namespace packgen {

namespace fs = std::filesystem;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void write_file(const fs::path& path, std::string_view bytes);

// A menu line of the content tables as one text, and its two halves around
// the last " by " (the work's name and its artist's credit).
std::string joined(const pack_content::Chunks& c);
struct Credit {
  std::string work, artist;
};
Credit split_credit(std::string_view title);

// Removes what an earlier run wrote and this one may not write again (a
// picture or song since renamed): dravsi/*.ans, dravgif/*.gif and
// dravmodz/*.mod, *.s3m, *.it, *.dvk. Other files in the tree are left alone.
void remove_stale_content(const fs::path& tree);

void write_banner_and_pictures(const fs::path& tree);          // pack.dvk, dravsi
void write_music(const fs::path& tree, const fs::path& nowplay); // dravmodz, dravtro.mus
void write_gifs(const fs::path& tree);                           // dravgif
void write_animations(const fs::path& tree);                     // dravtro.dvk, dravend.dvk
void write_device_files(const fs::path& tree);                   // dravtro/*.cfg

}  // namespace packgen
