// "copy" onto a device: a device name as the target (in any directory, with
// any extension: "con.txt" is CON) never names a file. NUL takes the bytes,
// CON shows them on the console as "type" does, and the printer and serial
// ports, which this system has none of, refuse the write.
#pragma once
#include <string>
#include <string_view>

#include "common/dos/dos_device.h"
#include "type_output.h"

namespace doscmd {

enum class DeviceCopy { Copied, CannotRead, ReadFailed, NoDevice };

// The device's own name as DOS shows it in its messages ("PRN", "LPT1").
std::string device_name(std::string_view path);

// One file (FROM_NAME of the open directory FROM_DIR) onto DEVICE, read in
// binary to its end (a byte 26 stops nothing), as DOS's copy to a device
// does, or in TEXT mode ("copy /a") up to its byte 26. CON writes through
// OUT. A device without hardware is not opened and the file not read.
DeviceCopy copy_file_to_device(dos::Device device, int from_dir, const std::string& from_name, TypeOutput& out,
                               bool text);

}  // namespace doscmd
