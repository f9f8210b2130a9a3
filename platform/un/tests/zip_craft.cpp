#include "zip_craft.h"

#include <fstream>

namespace craft {

namespace {

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// CRC-32 of ZIP (reflected, polynomial 0xEDB88320), bit by bit: the test
// volumes are small.
uint32_t crc_of(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

constexpr uint32_t kDosTime = 0x6000;  // 12:00:00
constexpr uint32_t kDosDate = 0x58E1;  // 2024-07-01

std::string local_header(const Entry& e) {
  std::string h;
  put32(h, 0x04034b50);
  put16(h, 10);  // version needed
  put16(h, 0);   // flags
  put16(h, 0);   // stored
  put16(h, kDosTime);
  put16(h, kDosDate);
  put32(h, crc_of(e.data));
  put32(h, static_cast<uint32_t>(e.data.size()));
  put32(h, static_cast<uint32_t>(e.data.size()));
  put16(h, static_cast<uint32_t>(e.name.size()));
  put16(h, 0);
  h += e.name;
  return h;
}

}  // namespace

std::string zip(const std::vector<Entry>& entries) {
  std::string body, central;
  for (const Entry& e : entries) {
    const uint32_t offset = static_cast<uint32_t>(body.size());
    body += local_header(e);
    body += e.data;
    put32(central, 0x02014b50);
    put16(central, (3 << 8) | 30);  // made on Unix
    put16(central, 10);
    put16(central, 0);
    put16(central, 0);
    put16(central, kDosTime);
    put16(central, kDosDate);
    put32(central, crc_of(e.data));
    put32(central, static_cast<uint32_t>(e.data.size()));
    put32(central, static_cast<uint32_t>(e.data.size()));
    put16(central, static_cast<uint32_t>(e.name.size()));
    put16(central, 0);  // extra
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, e.mode << 16);
    put32(central, offset);
    central += e.name;
  }
  std::string end;
  put32(end, 0x06054b50);
  put16(end, 0);
  put16(end, 0);
  put16(end, static_cast<uint32_t>(entries.size()));
  put16(end, static_cast<uint32_t>(entries.size()));
  put32(end, static_cast<uint32_t>(central.size()));
  put32(end, static_cast<uint32_t>(body.size()));
  put16(end, 0);
  return body + central + end;
}

std::size_t data_offset(const std::vector<Entry>& entries, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index; ++i) offset += local_header(entries[i]).size() + entries[i].data.size();
  return offset + local_header(entries[index]).size();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace craft
