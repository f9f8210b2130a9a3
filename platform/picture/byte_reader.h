// A bounds-checked little-endian reader over a byte range. Every read that
// would pass the end fails (and keeps failing), so a decoder written with it
// cannot read outside its input whatever the input says about itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace picture {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool ok() const { return ok_; }

  bool u8(uint8_t& v) {
    if (!need(1)) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool i8(int8_t& v) {
    uint8_t b;
    if (!u8(b)) return false;
    v = static_cast<int8_t>(b);
    return true;
  }
  bool u16(uint16_t& v) {
    if (!need(2)) return false;
    v = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool u32(uint32_t& v) {
    if (!need(4)) return false;
    v = static_cast<uint32_t>(bytes_[pos_]) | static_cast<uint32_t>(bytes_[pos_ + 1]) << 8 |
        static_cast<uint32_t>(bytes_[pos_ + 2]) << 16 | static_cast<uint32_t>(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool skip(std::size_t n) {
    if (!need(n)) return false;
    pos_ += n;
    return true;
  }
  // The next n bytes, consumed.
  bool bytes(std::size_t n, std::span<const uint8_t>& out) {
    if (!need(n)) return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  // A reader over the next n bytes, consumed from this one.
  bool sub(std::size_t n, ByteReader& out) {
    std::span<const uint8_t> s;
    if (!bytes(n, s)) return false;
    out = ByteReader(s);
    return true;
  }
  bool seek(std::size_t offset) {
    if (offset > bytes_.size()) { ok_ = false; return false; }
    pos_ = offset;
    return true;
  }

 private:
  bool need(std::size_t n) {
    if (!ok_ || n > bytes_.size() - pos_) { ok_ = false; return false; }
    return true;
  }
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace picture
