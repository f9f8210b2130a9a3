// The module a player is told to play: a DOS path without extension
// ("dravmodz\song", "song"), relative to the working directory. It names the
// file of that base name whose content libopenmpt recognises: first a file
// named exactly as given, then the base name with the usual module
// extensions in the order below, then any other file of that base name in
// name order. Names match without regard to case; directories and files
// that are no module (the "song.exe" runner beside "song.mod") are passed
// over.
#pragma once
#include <string>
#include <string_view>

namespace audio {

// The usual module extensions, in the order they are tried.
extern const char* const kModuleExtensions[];
extern const int kModuleExtensionCount;

struct ModuleLookup {
  std::string host_path;  // empty when no module was found
  std::string reason;     // then: one line, "dravmodz\song: no module of that name"
};

ModuleLookup find_module(std::string_view dos_path);

}  // namespace audio
