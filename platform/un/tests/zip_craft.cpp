/*
 * Builds ZIP archives in memory field by field, so that tests can have headers that misstate a
 * size and names or file types an ordinary archiver would not store. For each entry, zip() has
 * stored() settle the header values and data bytes, appends local header and data to the body, and
 * adds a matching central record with the entry's offset. Body, central directory and end record
 * are joined last, in that order. data_offset() repeats the layout for default options, so a test
 * can damage a chosen entry.
 */
#include "zip_craft.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace craft {

namespace {

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first: 0x04034b50 becomes 50 4B 03 04, the "PK\3\4" that marks a local header.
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
    // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial applies
    // only when a 1 is shifted out.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

constexpr uint32_t kDosTime = 0x6000;  // 12:00:00
// (2024 - 1980) << 9 | 7 << 5 | 1.
constexpr uint32_t kDosDate = 0x58E1;  // 2024-07-01

// Raw deflate (no zlib header), as ZIP stores it.
std::string deflated(const std::string& data) {
  z_stream z = {};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // deflateBound gives room for the worst case, so a single call with Z_FINISH can complete the
  // stream.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// What one entry's headers say and the bytes stored for it.
struct Stored {
  uint16_t flags, method;
  uint32_t crc, compressed, declared;
  std::string bytes;
};

Stored stored(const Entry& e, const Options& o) {
  Stored s;
  s.flags = o.utf8_names ? 0x0800 : 0;
  s.method = o.deflate ? 8 : 0;
  s.crc = crc_of(e.data);
  s.bytes = o.deflate ? deflated(e.data) : e.data;
  s.compressed = static_cast<uint32_t>(s.bytes.size());
  // A negative declared_size means the real size. The CRC and compressed size always describe the
  // real data.
  s.declared = static_cast<uint32_t>(o.declared_size >= 0 ? o.declared_size : static_cast<long long>(e.data.size()));
  return s;
}

std::string local_header(const Entry& e, const Stored& s) {
  std::string h;
  put32(h, 0x04034b50);
  put16(h, 20);  // version needed
  put16(h, s.flags);
  put16(h, s.method);
  put16(h, kDosTime);
  put16(h, kDosDate);
  put32(h, s.crc);
  put32(h, s.compressed);
  put32(h, s.declared);
  put16(h, static_cast<uint32_t>(e.name.size()));
  put16(h, 0);
  h += e.name;
  return h;
}

std::string local_header(const Entry& e) { return local_header(e, stored(e, Options{})); }

}  // namespace

std::string zip(const std::vector<Entry>& entries) { return zip(entries, Options{}); }

std::string zip(const std::vector<Entry>& entries, const Options& options) {
  std::string body, central;
  for (const Entry& e : entries) {
    const uint32_t offset = static_cast<uint32_t>(body.size());
    const Stored s = stored(e, options);
    body += local_header(e, s);
    body += s.bytes;
    put32(central, 0x02014b50);
    put16(central, (3 << 8) | 30);  // made on Unix
    put16(central, 20);
    put16(central, s.flags);
    put16(central, s.method);
    put16(central, kDosTime);
    put16(central, kDosDate);
    put32(central, s.crc);
    put32(central, s.compressed);
    put32(central, s.declared);
    put16(central, static_cast<uint32_t>(e.name.size()));
    put16(central, 0);  // extra
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    // Unix readers take type and permissions from the upper half: 0100644 is 0x81A4 and gives
    // 0x81A40000.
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

// Holds only for volumes made with default options, and index must be below entries.size().
std::size_t data_offset(const std::vector<Entry>& entries, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index; ++i) offset += local_header(entries[i]).size() + entries[i].data.size();
  return offset + local_header(entries[index]).size();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace craft
