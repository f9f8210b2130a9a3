#include "vpreg_args.h"

namespace vpreg {
namespace {

bool starts_with_nocase(const std::string& s, const char* prefix) {
  for (std::size_t i = 0; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

Arguments parse_arguments(const std::vector<std::string>& args) {
  Arguments a;
  for (const std::string& arg : args) {
    if (arg.empty()) continue;
    if (arg[0] == '/' || arg[0] == '-') {
      if (starts_with_nocase(arg.substr(1), "fli=")) {
        a.animation = arg.substr(5);
      } else {
        a.error = "unknown option " + arg;
        return a;
      }
    } else if (a.music.empty()) {
      a.music = arg;
    } else {
      a.error = "more than one music file (" + a.music + ", " + arg + ")";
      return a;
    }
  }
  if (a.animation.empty()) a.error = "no animation given (/fli=FILE)";
  return a;
}

}  // namespace vpreg
