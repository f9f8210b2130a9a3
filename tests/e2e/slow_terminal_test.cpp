// A terminal that reads slowly, against "type" of about a megabyte of art
// (many of the writer's buffers, each written behind while the next one is
// made): every byte comes out, in order, the same as for a terminal that
// reads at once; and SIGTERM while the writes wait still ends the program
// with the terminal given back after the screen's last bytes, never in
// among them. Without room for a thread of its own the writer writes
// every buffer itself, and nothing is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

#include "fake_terminal.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

using harness::FakeTerminal;

struct Place {
  harness::Drive drive;
  Place() {
    std::string art;
    for (const auto& e : fs::directory_iterator(harness::corpus_path("ans"))) {
      std::string bytes = harness::read_file(e.path());
      art += bytes.substr(0, bytes.find('\x1a'));
    }
    std::string big;
    while (big.size() < (1u << 20)) big += art;
    drive.write_file("big.ans", big);
  }
  std::map<std::string, std::string> env() const {
    return {{"DOS_DRIVE_C", drive.root()}, {"XDG_RUNTIME_DIR", drive.root()}, {"PACK_AUDIO", "none"},
            {"PACK_SCREEN", "text"},       {"PACK_COLOURS", "24bit"}};
  }
};

harness::TerminalProfile quiet() {
  harness::TerminalProfile p;
  p.cursor_report = false;
  return p;
}

TEST(SlowTerminal, EveryByteComesOutInOrder) {
  Place place;
  FakeTerminal fast(quiet(), {harness::bin_path("doscmd"), "/C", "type big.ans"}, place.env());
  ASSERT_EQ(fast.wait_exit(20000), 0);
  FakeTerminal slow(quiet(), {harness::bin_path("doscmd"), "/C", "type big.ans"}, place.env());
  int status = -1;
  for (int i = 0; i < 4000 && status < 0; ++i) {
    slow.run_for(1);
    usleep(3000);  // the writes wait meanwhile
    status = slow.wait_exit(0);
  }
  ASSERT_EQ(status, 0);
  ASSERT_GT(fast.output().size(), 1u << 20);
  EXPECT_TRUE(slow.output() == fast.output()) << slow.output().size() << " bytes, not " << fast.output().size();
}

// A program that cannot start the writer's thread (here: each thread's
// stack, as large as the main one's limit, is more than the address space
// allowed) writes every buffer itself: all of it, as without the limit.
TEST(SlowTerminal, WithoutRoomForTheWritersThreadEveryByteStillComesOut) {
  Place place;
  FakeTerminal plain(quiet(), {harness::bin_path("doscmd"), "/C", "type big.ans"}, place.env());
  ASSERT_EQ(plain.wait_exit(20000), 0);
  FakeTerminal limited(quiet(),
                       {"/usr/bin/prlimit", "--as=400000000", "--stack=600000000", harness::bin_path("doscmd"), "/C",
                        "type big.ans"},
                       place.env());
  ASSERT_EQ(limited.wait_exit(20000), 0) << limited.output().substr(0, 300);
  ASSERT_GT(plain.output().size(), 1u << 20);
  EXPECT_TRUE(limited.output() == plain.output()) << limited.output().size() << " bytes, not " << plain.output().size();
}

// The terminal given back once, and after it only the last screen, which
// flows: no cursor position or move, no clear, nothing of the alternate
// screen. Empty when so, else what is wrong.
std::string given_back_once(const std::string& out) {
  const std::size_t undo = out.rfind("\x1b[?1049l");
  if (undo == std::string::npos) return "the alternate screen was not left";
  if (out.find("\x1b[?1049l") != undo) return "left twice";
  const std::string after = out.substr(undo);
  for (std::size_t at = after.find("\x1b["); at != std::string::npos; at = after.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < after.size() && ((after[end] >= '0' && after[end] <= '9') || after[end] == ';' || after[end] == '?')) ++end;
    // (The last screen erases runs of blanks and steps over them: X and C.)
    if (end < after.size() && std::string_view("HJrABD").find(after[end]) != std::string_view::npos)
      return "a screen byte after the terminal was given back: " + after.substr(at, end - at + 1);
  }
  return "";
}

// Every signal that ends the program, a crash signal too, while nothing
// is read and the writes wait.
TEST(SlowTerminal, ASignalWhileTheWritesWaitGivesTheTerminalBackAfterThem) {
  Place place;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGSEGV}) {
    FakeTerminal t(quiet(), {harness::bin_path("doscmd"), "/C", "type big.ans"}, place.env());
    ASSERT_TRUE(t.wait_for("\x1b[?1049h"));
    t.run_for(30);
    usleep(200000);  // nothing read: the buffers fill and wait
    t.signal(sig);
    EXPECT_EQ(t.wait_exit(20000), 128 + sig) << strsignal(sig);
    EXPECT_EQ(given_back_once(t.output()), "") << strsignal(sig);
  }
}

// The program that made the console killed while its child writes and the
// writes wait: the child gives the terminal back after its screen's bytes,
// with the last screen.
TEST(SlowTerminal, TheCreatorKilledWhileAChildsWritesWait) {
  Place place;
  auto env = place.env();
  env["COMSPEC"] = harness::bin_path("doscmd");
  FakeTerminal t(quiet(), {harness::bin_path("kit_probe"), "commands", "type big.ans"}, env);
  ASSERT_TRUE(t.wait_for("\x1b[?1049h"));
  // The child has started (however long a loaded machine takes to it;
  // nothing is read meanwhile, so it cannot run ahead), then some of its
  // bytes are read, a read at a time: most of them are still to come.
  ASSERT_TRUE(harness::wait_until([&] { return !t.children("doscmd").empty(); }, 20000)) << "no child";
  const std::size_t from = t.output().size();
  ASSERT_TRUE(harness::wait_until([&] {
    t.run_for(0);
    return t.output().size() > from + (16u << 10);
  }, 20000)) << "the child writes nothing";
  usleep(200000);  // nothing read: the buffers fill and wait
  t.signal(SIGKILL);
  EXPECT_EQ(t.wait_exit(20000), 128 + SIGKILL);
  EXPECT_TRUE(t.wait_hangup(20000)) << "the child still holds the terminal";  // its end, on the terminal it shares
  EXPECT_EQ(given_back_once(t.output()), "");
  EXPECT_FALSE(t.last_screen().empty()) << "no last screen";
}

}  // namespace
