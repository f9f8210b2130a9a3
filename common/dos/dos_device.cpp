// The device names DOS reserved.
#include "common/dos/dos_device.h"

#include "common/dos/dospath.h"

namespace dos {

Device device_of(std::string_view path) {
  auto sep = path.find_last_of("\\/:");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  std::string_view base = name.substr(0, name.find('.'));
  struct Row { std::string_view name; Device device; };
  static constexpr Row kDevices[] = {
      {"NUL", Device::Nul},  {"CON", Device::Con},  {"AUX", Device::Aux},  {"PRN", Device::Prn},
      {"COM1", Device::Com}, {"COM2", Device::Com}, {"COM3", Device::Com}, {"COM4", Device::Com},
      {"LPT1", Device::Lpt}, {"LPT2", Device::Lpt}, {"LPT3", Device::Lpt}, {"CLOCK$", Device::Clock},
  };
  for (const Row& row : kDevices)
    if (same_name(base, row.name)) return row.device;
  return Device::None;
}

}  // namespace dos
