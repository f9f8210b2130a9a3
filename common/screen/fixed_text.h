// Fixed-capacity text: the pack's texts hold at most 255 characters and a
// command line at most 127. Assigning or appending past the capacity keeps
// the first N characters; this is the one place where that cut is made.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = N;

  FixedText() = default;
  FixedText(std::string_view s) { assign(s); }  // NOLINT: texts convert freely

  FixedText& operator=(std::string_view s) { assign(s); return *this; }
  FixedText& operator+=(std::string_view s) { append(s); return *this; }
  FixedText& operator+=(char c) { append(std::string_view(&c, 1)); return *this; }

  void assign(std::string_view s) { length_ = 0; append(s); }
  void append(std::string_view s) {
    std::size_t n = s.size();
    if (n > N - length_) n = N - length_;
    std::memcpy(data_ + length_, s.data(), n);
    length_ += n;
    data_[length_] = '\0';
  }
  void clear() { length_ = 0; data_[0] = '\0'; }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* c_str() const { return data_; }
  std::string_view view() const { return {data_, length_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  char operator[](std::size_t i) const { return data_[i]; }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

 private:
  char data_[N + 1] = {};
  std::size_t length_ = 0;
};

using Text = FixedText<255>;
