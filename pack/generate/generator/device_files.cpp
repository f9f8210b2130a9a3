// The intro player's nine device files in dravtro, one per sound device of
// the front end's device menu, in the format the player reads.
#include "device_settings.h"
#include "output.h"

namespace packgen {

void write_device_files(const fs::path& tree) {
  for (const audio::DeviceProfile& profile : audio::kDeviceProfiles)
    write_file(tree / "dravtro" / (std::string(profile.name) + ".cfg"), audio::device_settings_text(profile));
}

}  // namespace packgen
