// The notes' lines at the foot of the screen: broken between words, cut
// only where a word or the room runs out.
#include <gtest/gtest.h>

#include "foot_notes.h"

namespace {

TEST(FootNotes, LinesBreakBetweenWords) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string text;
    std::size_t width, max_lines;
    Lines lines;
  } cases[] = {
      {"No sound device (none found); playing silently", 75, 2, {"No sound device (none found); playing silently"}},
      {"No sound device (ALSA: No such file); playing silently", 29, 2,
       {"No sound device (ALSA: No", "such file); playing silently"}},
      {"exactly ten", 11, 1, {"exactly ten"}},
      {"  leading and   inner  blanks ", 12, 3, {"leading and", "inner", "blanks"}},
      {"averyveryverylongword and more", 10, 3, {"averyveryv", "erylongwor", "d and more"}},
      {"one two three four five six", 9, 2, {"one two", "three ..."}},
      {"", 10, 2, {}},
      {"anything", 10, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(audio::wrap_words(c.text, c.width, c.max_lines), c.lines) << c.text;
}

}  // namespace
