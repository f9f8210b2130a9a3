// The pace of "type" at PACK_BAUD: the schedule of bytes against a clock of
// the test's own, the skip key, how often what was sent is shown, and the
// setting itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console/baud_rate.h"
#include "common/console/paced_output.h"

namespace {

constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

// A line whose clock moves only when the writer waits: each wait ends at
// its deadline plus `late` (a sleepy scheduler), or when Esc is typed.
struct FakeLine final : paced::PacingIo {
  int64_t clock = 5 * kSecond;  // any start
  int64_t late = 0;
  int64_t esc_at = -1;          // absolute time Esc is typed, -1 never
  struct Sent { int64_t at; std::string bytes; };
  std::vector<Sent> sent;
  int waits = 0;
  struct Shown { int64_t at; std::size_t bytes; };  // when, and how many bytes of the stream it showed
  std::vector<Shown> shown;
  std::size_t bytes_sent = 0;

  int64_t now_ns() override { return clock; }
  void send(std::string_view bytes) override {
    sent.push_back({clock, std::string(bytes)});
    bytes_sent += bytes.size();
  }
  void show() override { shown.push_back({clock, bytes_sent}); }
  bool wait_until(int64_t deadline) override {
    ++waits;
    EXPECT_GT(deadline, clock) << "a wait that is already over";
    if (esc_at >= 0 && esc_at <= deadline + late) {
      clock = std::max(clock, esc_at);
      esc_at = -1;
      return true;
    }
    clock = deadline + late;
    return false;
  }
  // The time each byte of the stream went out, in order.
  std::vector<int64_t> byte_times(int64_t start) const {
    std::vector<int64_t> t;
    for (const auto& s : sent)
      for (std::size_t i = 0; i < s.bytes.size(); ++i) t.push_back(s.at - start);
    return t;
  }
  std::string all() const {
    std::string a;
    for (const auto& s : sent) a += s.bytes;
    return a;
  }
};

std::string picture(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i % 7 == 0 ? '\x1b' : 'A' + i % 26);
  return s;
}

// Byte k (from 0) is due when its ten bits have arrived: (k+1)*10/N s.
int64_t due(uint64_t k, int baud) { return static_cast<int64_t>(((k + 1) * 10 * kSecond + baud - 1) / baud); }

TEST(Pacing, EveryByteGoesOutAtItsTimeNeverEarlyNorInABurst) {
  struct Case { const char* name; int baud; std::size_t bytes; int64_t late; };
  const Case cases[] = {
      {"2400 bits per second, a prompt clock", 2400, 2400, 0},
      {"300 bits per second", 300, 90, 0},
      {"9600 with wake-ups 3 ms late", 9600, 3000, 3 * kMs},
      {"115200 with wake-ups 1 ms late", 115200, 20000, 1 * kMs},
  };
  for (const auto& c : cases) {
    FakeLine line;
    line.late = c.late;
    const int64_t start = line.clock;
    paced::PacedWriter w(c.baud, line);
    const std::string bytes = picture(c.bytes);
    w.write(bytes);
    EXPECT_EQ(line.all(), bytes) << c.name;
    std::vector<int64_t> t = line.byte_times(start);
    ASSERT_EQ(t.size(), c.bytes) << c.name;
    for (std::size_t k = 0; k < t.size(); ++k) {
      ASSERT_GE(t[k], due(k, c.baud)) << c.name << ": byte " << k << " early";
      ASSERT_LE(t[k], due(k, c.baud) + c.late) << c.name << ": byte " << k << " late";
    }
    // The longest time with nothing sent: one byte's time, or the lateness.
    int64_t longest = 0;
    for (std::size_t i = 1; i < line.sent.size(); ++i) longest = std::max(longest, line.sent[i].at - line.sent[i - 1].at);
    EXPECT_LE(longest, due(0, c.baud) + c.late) << c.name;
  }
}

TEST(Pacing, TwentyFourHundredBytesAtTwentyFourHundredTakeTenSeconds) {
  FakeLine line;
  const int64_t start = line.clock;
  paced::PacedWriter w(2400, line);
  w.write(picture(2400));
  EXPECT_EQ(line.sent.size(), 2400u) << "one byte at a time";
  EXPECT_EQ(line.sent.back().at - start, 10 * kSecond);
  EXPECT_EQ(line.sent.front().at - start, due(0, 2400));  // 4.17 ms: the first byte's ten bits
}

TEST(Pacing, TheScheduleGoesOnAcrossWritesAndCatchesUpAfterAStall) {
  FakeLine line;
  const int64_t start = line.clock;
  paced::PacedWriter w(2400, line);
  w.write(picture(1000));
  line.clock += 200 * kMs;  // the next read of the file took a while
  w.write(picture(1000));
  std::vector<int64_t> t = line.byte_times(start);
  ASSERT_EQ(t.size(), 2000u);
  // Byte 1000 was due 4.17 ms after byte 999; the stall made it late, and
  // the bytes due meanwhile go out together, then the pace is the old one.
  EXPECT_EQ(t[1000], due(999, 2400) + 200 * kMs);
  const uint64_t caught_up = 1000 + 200 * kMs * 2400 / (10 * kSecond);  // 48 bytes later
  EXPECT_EQ(t[caught_up - 1], t[1000]);
  for (std::size_t k = caught_up; k < t.size(); ++k) ASSERT_EQ(t[k], due(k, 2400)) << k;
}

TEST(Pacing, EscSendsTheRestAtOnce) {
  FakeLine line;
  const int64_t start = line.clock;
  line.esc_at = start + 3 * kSecond + kMs / 2;
  paced::PacedWriter w(2400, line);
  const std::string bytes = picture(2400);
  w.write(bytes.substr(0, 1500));
  EXPECT_TRUE(w.skipped());
  int waits = line.waits;
  w.write(bytes.substr(1500));
  EXPECT_EQ(line.waits, waits) << "after Esc nothing waits";
  EXPECT_EQ(line.all(), bytes);
  std::vector<int64_t> t = line.byte_times(start);
  const std::size_t paced_bytes = 3 * 2400 / 10;  // due in the first 3 s
  EXPECT_EQ(t[paced_bytes - 1], due(paced_bytes - 1, 2400));
  for (std::size_t k = paced_bytes; k < t.size(); ++k) ASSERT_EQ(t[k], 3 * kSecond + kMs / 2) << k;
}

TEST(Pacing, FullSpeedSendsAtOnceWithoutWaiting) {
  FakeLine line;
  paced::PacedWriter w(0, line, kSecond / 30);
  w.write(picture(5000));
  w.write(picture(10));
  w.finish();
  EXPECT_EQ(line.waits, 0);
  EXPECT_EQ(line.sent.size(), 2u);
  EXPECT_TRUE(line.shown.empty()) << "the console flushes as its buffer fills, and at the next key wait";
}

// With a show interval (the pixel screen's frames) the bytes keep their
// times; shows come at most one an interval, each byte is shown at most an
// interval (and a wake-up's lateness) after it was sent, and the end shows
// the last byte at once.
TEST(Pacing, ShowsAtMostOnceAnIntervalAndTheLastByteAtTheEnd) {
  struct Case { const char* name; int baud; std::size_t bytes; int64_t interval; int64_t late; };
  const Case cases[] = {
      {"9600, 1/30 s", 9600, 1200, kSecond / 30, 0},
      {"115200, 1/30 s, wake-ups 1 ms late", 115200, 20000, kSecond / 30, 1 * kMs},
      {"2400, 1/30 s, wake-ups 3 ms late", 2400, 600, kSecond / 30, 3 * kMs},
      {"300: a byte takes longer than the interval", 300, 30, kSecond / 30, 0},
      {"310: a byte takes a little less", 310, 30, kSecond / 30, 0},
      {"2400, interval 0: every send shown", 2400, 240, 0, 0},
  };
  for (const auto& c : cases) {
    FakeLine line;
    line.late = c.late;
    const int64_t start = line.clock;
    paced::PacedWriter w(c.baud, line, c.interval);
    const std::string bytes = picture(c.bytes);
    w.write(bytes.substr(0, c.bytes / 3));
    w.write(bytes.substr(c.bytes / 3));
    w.finish();
    EXPECT_EQ(line.all(), bytes) << c.name;
    std::vector<int64_t> t = line.byte_times(start);
    for (std::size_t k = 0; k < t.size(); ++k) {
      ASSERT_GE(t[k], due(k, c.baud)) << c.name << ": byte " << k << " early";
      ASSERT_LE(t[k], due(k, c.baud) + c.late) << c.name << ": byte " << k << " late";
    }
    ASSERT_FALSE(line.shown.empty()) << c.name;
    EXPECT_EQ(line.shown.back().bytes, c.bytes) << c.name << ": the end shows the last byte";
    EXPECT_EQ(line.shown.back().at, line.sent.back().at) << c.name << ": ... at once";
    EXPECT_EQ(line.shown.front().bytes, line.sent.front().bytes.size()) << c.name << ": the first bytes show at once";
    if (c.interval == 0) {
      EXPECT_EQ(line.shown.size(), line.sent.size()) << c.name;
      continue;
    }
    // The last show, the end's, comes when the stream stops. The others
    // come an interval apart, or a byte's time where that is longer.
    const int64_t gap = std::max(c.interval, due(0, c.baud)) + c.late;
    for (std::size_t i = 1; i < line.shown.size(); ++i) {
      if (i + 1 < line.shown.size()) {
        ASSERT_GE(line.shown[i].at - line.shown[i - 1].at, c.interval) << c.name << ": show " << i << " too soon";
        ASSERT_LE(line.shown[i].at - line.shown[i - 1].at, gap) << c.name << ": show " << i << " late";
      }
      ASSERT_GT(line.shown[i].bytes, line.shown[i - 1].bytes) << c.name << ": show " << i << " showed nothing new";
    }
    const int64_t took = line.sent.back().at - start;
    EXPECT_LE(line.shown.size(), static_cast<std::size_t>(took / c.interval + 2)) << c.name;
    // No byte waits longer than an interval to be shown.
    std::size_t next_show = 0;
    std::size_t k = 0;
    for (const auto& s : line.sent) {
      k += s.bytes.size();
      while (line.shown[next_show].bytes < k) ++next_show;
      ASSERT_LE(line.shown[next_show].at - s.at, c.interval + c.late) << c.name << ": byte " << k - 1;
    }
  }
}

TEST(Pacing, AfterEscTheRestShowsOnceAtTheEnd) {
  FakeLine line;
  const int64_t start = line.clock;
  line.esc_at = start + kSecond + kMs / 3;
  paced::PacedWriter w(9600, line, kSecond / 30);
  const std::string bytes = picture(20000);
  for (std::size_t at = 0; at < bytes.size(); at += 4000) w.write(bytes.substr(at, 4000));
  const std::size_t shows = line.shown.size();
  EXPECT_LE(shows, 32u) << "a show a frame for the paced second, one for the first bytes after Esc";
  w.finish();
  ASSERT_FALSE(line.shown.empty());
  EXPECT_EQ(line.shown.back().bytes, bytes.size());
  EXPECT_LE(line.shown.size(), shows + 1);
  w.finish();
  EXPECT_LE(line.shown.size(), shows + 1) << "nothing new, nothing shown";
}

TEST(BaudSetting, ReadsSpeedsFrom300To115200) {
  struct Case { const char* text; int speed; bool bad; };
  const Case cases[] = {
      {nullptr, 0, false}, {"", 0, false},           // unset: full speed
      {"2400", 2400, false}, {"300", 300, false}, {"115200", 115200, false}, {"14400", 14400, false},
      {"299", 0, true}, {"115201", 0, true}, {"0", 0, true},
      {"-2400", 0, true}, {"+2400", 0, true}, {" 2400", 0, true}, {"2400 ", 0, true},
      {"2400bps", 0, true}, {"fast", 0, true}, {"2.4k", 0, true},
      {"99999999999999999999999", 0, true},
  };
  for (const auto& c : cases) {
    baud_rate::Setting s = baud_rate::parse(c.text);
    EXPECT_EQ(s.bits_per_second, c.speed) << (c.text ? c.text : "(unset)");
    EXPECT_EQ(s.bad, c.bad) << (c.text ? c.text : "(unset)");
    EXPECT_EQ(baud_rate::note(c.text).empty(), !c.bad) << (c.text ? c.text : "(unset)");
  }
  EXPECT_EQ(baud_rate::note("fast"),
            "PACK_BAUD=fast is not a speed from 300 to 115200 bits per second: art is shown at full speed");
  std::string odd = baud_rate::note("\x1b[2J");
  EXPECT_EQ(odd.find('\x1b'), std::string::npos) << "the note shows no control character: " << odd;
}

}  // namespace
