// The intro player's nine device files in dravtro, one per sound device of
// the front end's device menu: key=value lines the player reads.
#include "output.h"

namespace packgen {

namespace {
constexpr std::string_view kDevices[] = {"sb",     "sb20",    "sbpro",    "adlib", "pcspkr",
                                         "daclpt", "sdaclpt", "sbdaclpt", "stin1"};
}

void write_device_files(const fs::path& tree) {
  for (std::string_view d : kDevices)
    write_file(tree / "dravtro" / (std::string(d) + ".cfg"),
               "device=" + std::string(d) + "\nrate=44100\nvolume=100\n");
}

}  // namespace packgen
