// PACK_RECORD: a run written as an asciicast, replayed by Debian's
// asciinema into a pane of its own, ends on the same screen, cell for cell
// (colours included), as the run showed at the moment the recording was
// read; and the recording holds none of the terminal's queries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "harness.h"
#include "tmux.h"

namespace fs = std::filesystem;

namespace {

// The first `lines` lines of a file: the events sent until that moment.
std::string first_lines(const std::string& text, std::size_t lines) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < lines && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return at == std::string::npos ? text : text.substr(0, at);
}

std::size_t count_lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

struct Road {
  const char* name;
  const char* dir;                          // where on the drive it starts
  const char* program;                      // doscmd's arguments
  std::vector<std::pair<std::string, bool>> keys;  // tmux keys (literal or not)
  const char* shown;                        // the screen holds this when it is read
};

class Recording : public ::testing::TestWithParam<Road> {};

TEST_P(Recording, ReplayEndsOnTheSameScreen) {
  const Road& road = GetParam();
  harness::Drive d;
  fs::copy(std::string(PACK_SOURCE_DIR) + "/tests/corpus/ans", d.root() + "/ART", fs::copy_options::recursive);
  fs::copy(std::string(PACK_BUILD_DIR) + "/pack/tree", d.root() + "/DRAVPACK", fs::copy_options::recursive);
  const std::string cast = d.root() + "/../run.cast";
  std::string command = "cd '" + d.root() + "/" + road.dir +
                        "' && COLORTERM=truecolor DOS_DRIVE_C='" + d.root() + "' COMSPEC='" +
                        harness::bin_path("doscmd") + "' PACK_AUDIO=none PACK_RECORD='" + cast + "' '" +
                        harness::bin_path("doscmd") + "' " + road.program + "; exec sleep 60";
  harness::TmuxPane run(command, d.root());
  // Each key when the program waits for one, as a user types.
  for (const auto& [k, literal] : road.keys) {
    ASSERT_TRUE(harness::wait_until([&] { return run.waits_for_input(); }, 15000)) << run.capture();
    run.send_keys(k, literal);
  }
  ASSERT_TRUE(run.wait_for(road.shown, 15000)) << run.capture();
  // The screen is read once the program waits again and tmux has drawn
  // all it wrote: the same twice in a row.
  std::string shown;
  ASSERT_TRUE(harness::wait_until([&] {
    if (!run.waits_for_input()) return false;
    const std::string before = run.capture_with_escapes();
    shown = run.capture_with_escapes();
    return shown == before;
  }, 15000)) << "the screen was still changing";
  const std::string recorded = harness::read_file(cast);

  // Every line is JSON: the header first, then [time, "o", text] events.
  const std::string events = first_lines(recorded, count_lines(recorded));
  std::ofstream(cast + ".cut", std::ios::binary) << events;
  EXPECT_EQ(harness::shell_output("/usr/bin/python3 -c \"import json,sys; ls=open(sys.argv[1]).read().splitlines(); "
                                  "h=json.loads(ls[0]); e=[json.loads(l) for l in ls[1:]]; "
                                  "print(h['version'], h['width'], h['height'], all(x[1]=='o' for x in e), "
                                  "all(e[i][0]<=e[i+1][0] for i in range(len(e)-1)))\" '" +
                                  cast + ".cut'"),
            "2 80 25 True True\n");
  // No query of the terminal is in it, so a replay never makes a terminal answer.
  for (const char* query : {"\\u001b[c", "\\u001b[16t", "\\u001b[14t", "\\u001b_G", "\\u001b[>q", "\\u001b]4;",
                            "\\u001b[6n"}) {
    EXPECT_EQ(events.find(query), std::string::npos) << query;
  }

  harness::TmuxPane replay("asciinema cat '" + cast + ".cut'; exec sleep 60", d.root());
  std::string replayed;
  harness::wait_until([&] { return (replayed = replay.capture_with_escapes()) == shown; });
  EXPECT_EQ(replayed, shown) << "run:\n" << run.capture() << "\nreplay:\n" << replay.capture();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, Recording,
    ::testing::Values(
        // Pictures typed at the prompt: one taller than the screen, so the
        // replay scrolls as the run did.
        Road{"pictures_at_the_prompt", "ART", "", {{"type alv_bs-ansilove.ans", true}, {"Enter", false},
                                            {"type a2u_bbslst11.ans", true}, {"Enter", false}}, "C:\\ART>"},
        // The front end: banner, question, the menu drawn over it.
        Road{"front_end_menu", "DRAVPACK", "/C dravpack", {{"n", true}, {"Enter", false}}, "5. Exit"}),
    [](const ::testing::TestParamInfo<Road>& road) { return std::string(road.param.name); });

}  // namespace
