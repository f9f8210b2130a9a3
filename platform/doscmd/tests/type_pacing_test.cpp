// "type" at PACK_BAUD in a real run: Esc finishes the picture at once with
// the screen it has at full speed, other keys stay in the type-ahead, and a
// bad setting is said and ignored. (The pace itself is tested against a
// clock of the test's own in pacing_test.cpp, and timed by the benchmark.)
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness.h"

namespace {

using harness::Drive;

std::string corpus(const std::string& rel) { return harness::read_file(harness::corpus_path(rel)); }

TEST(PacedType, EscFinishesAtOnceWithTheFullSpeedScreenAndKeepsOtherKeys) {
  Drive d;
  d.write_file("pic.ans", corpus("ans/alv_bs-ansilove.ans"));  // 4.6 KB: two and a half minutes at 300
  harness::Drive::Options full;
  auto at_full_speed = d.run(harness::bin_path("kit_probe"), full, {"type-keys", "pic.ans", "0"});
  ASSERT_EQ(at_full_speed.status, 0);

  harness::Drive::Options slow;
  slow.env["PACK_BAUD"] = "300";
  // Up, q, Esc typed while it shows: Esc is taken, the others wait for the
  // program after "type", in their order.
  slow.keys = "\x1b[Aq\x1b";
  slow.timeout_seconds = 30;
  auto skipped = d.run(harness::bin_path("kit_probe"), slow, {"type-keys", "pic.ans", "3"});
  ASSERT_FALSE(skipped.timed_out) << "Esc did not end the slow picture";
  EXPECT_EQ(skipped.status, 0);
  EXPECT_EQ(skipped.text_at(24, 0, 9), "0 72 113 ");
  // The same picture as at full speed, apart from the row the keys were
  // reported on.
  for (int row = 0; row < 24; ++row)
    EXPECT_EQ(skipped.row_text(row), at_full_speed.row_text(row)) << "row " << row;
}

TEST(PacedType, ABadSettingIsSaidOnceAndTheArtComesAtFullSpeed) {
  Drive d;
  d.write_file("pic.ans", "\x1b[1;33mhello\r\n");
  // doscmd on its own sets the console up itself, so it is the one to say it.
  std::string out = harness::shell_output("cd '" + d.root() + "' && PACK_BAUD=fast DOS_DRIVE_C='" + d.root() +
                                          "' '" + harness::bin_path("doscmd") + "' /C 'type pic.ans' 2>&1 >/dev/null </dev/null");
  EXPECT_EQ(out, "PACK_BAUD=fast is not a speed from 300 to 115200 bits per second: art is shown at full speed\r\n");
  harness::Drive::Options bad;
  bad.env["PACK_BAUD"] = "2400baud";
  bad.timeout_seconds = 20;
  auto r = d.run(harness::bin_path("doscmd"), bad, {"/C", "type pic.ans"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.text_at(0, 0, 5), "hello");
}

}  // namespace
