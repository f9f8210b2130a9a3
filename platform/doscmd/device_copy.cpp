// Copies onto devices (see device_copy.h).
#include "device_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace doscmd {

std::string device_name(std::string_view path) {
  auto sep = path.find_last_of("\\/:");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  std::string out(name.substr(0, name.find('.')));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

DeviceCopy copy_file_to_device(dos::Device device, int from_dir, const std::string& from_name, TypeOutput& out,
                               bool text) {
  if (device != dos::Device::Nul && device != dos::Device::Con) return DeviceCopy::NoDevice;
  int fd = ::openat(from_dir, from_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return DeviceCopy::CannotRead;
  // The break key ends a long copy to the console in the middle of a write.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DeviceCopy::ReadFailed;
    if (n == 0) return DeviceCopy::Copied;
    const void* eof = text ? std::memchr(buf, 26, static_cast<size_t>(n)) : nullptr;
    if (eof) n = static_cast<const char*>(eof) - buf;
    if (device == dos::Device::Con) out.write(std::string_view(buf, static_cast<size_t>(n)));
    if (eof) return DeviceCopy::Copied;
  }
}

}  // namespace doscmd
