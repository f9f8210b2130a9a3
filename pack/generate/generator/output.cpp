// Writing files, and reading the credits of the content tables.
#include "output.h"

#include <cctype>
#include <fstream>
#include <initializer_list>

namespace packgen {

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  f.close();
  if (!f) throw Failure("cannot write " + path.string());
}

std::string joined(const pack_content::Chunks& c) {
  std::string s;
  for (auto piece : c.piece) s += piece;
  return s;
}

void remove_stale_content(const fs::path& tree) {
  struct Owned {
    const char* dir;
    std::initializer_list<const char*> extensions;
  };
  for (const Owned& o : {Owned{"dravsi", {".ans"}}, Owned{"dravgif", {".gif"}},
                         Owned{"dravmodz", {".mod", ".s3m", ".it", ".dvk"}}}) {
    fs::path dir = tree / o.dir;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::string ext = entry.path().extension().string();
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      for (const char* e : o.extensions)
        if (ext == e) fs::remove(entry.path());
    }
  }
}

Credit split_credit(std::string_view title) {
  size_t at = title.rfind(" by ");
  if (at == std::string_view::npos) return {std::string(title), ""};
  return {std::string(title.substr(0, at)), std::string(title.substr(at + 4))};
}

}  // namespace packgen
