// One open tab: its WebSocket and its private pack, its terminal and its
// sound carried over the one connection.
//
// Messages to the tab (binary, a tag byte first):
//   'T' bytes          what the pack wrote to its terminal
//   'a' rate:u32 channels:u8 bits:u8   a sound stream starts in this format
//   'A' samples        sound in the stream's format (8-bit unsigned or 16-bit LE)
// and text messages, JSON:
//   {"type":"file","name":N,"url":U}  a saved application to download; the
//                 URL answers while the tab stays open, and at least ten
//                 minutes after the pack has ended
//   {"type":"warning","reason":R}     the session ends soon, and why
//   {"type":"ended","reason":R}       the pack is over (R says why); a tab
//                 that was offered a file stays connected, all else closes
//   {"type":"busy","reason":R}        no session was opened, and why
// From the tab (binary): 'K' bytes typed, 'R' cols:u16 rows:u16 a resize.
// Only keys count as the visitor being there: a tab that sends nothing but
// resizes ends at its idle time.
#pragma once
#include <array>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "net.h"
#include "sandbox.h"

namespace web {

struct Registry;
class Connection;

class Tab : public std::enable_shared_from_this<Tab> {
 public:
  static constexpr std::size_t kPtyRead = 65536;

  Tab(tcp::socket socket, Registry& registry, std::shared_ptr<Connection> connection, std::string client);
  ~Tab();
  // Takes the upgrade request that the HTTP side has read.
  void start(http::request<http::string_body> request);
  const std::string& token() const { return token_; }
  void shutdown();

 private:
  void accepted();
  void refuse(const std::string& why);
  void read_ws();
  void on_ws_message();
  void read_pty();
  // The pack's end seen on its terminal: its exit status, when it comes
  // within a second, goes into the log and the tab's last words.
  void pack_ended(int looks);
  void write_input();
  void accept_audio();
  void read_audio(std::shared_ptr<local::socket> stream, std::shared_ptr<std::array<char, 16384>> buf,
                  bool header_done);
  void tick();
  void scan_app_dir();
  void send(std::string message, bool binary, bool is_audio = false);
  void write_next();
  // The pack is over: its processes and drive go, the tab hears why.
  void end_pack(const std::string& reason, const std::string& told);
  // The connection goes (after its last messages).
  void close_tab();

  websocket::stream<beast::tcp_stream> ws_;
  Registry& registry_;
  std::shared_ptr<Connection> connection_;
  std::string client_;  // the visitor's address, for the caps and the log
  SessionProcess pack_;
  std::string token_;
  std::unique_ptr<asio::posix::stream_descriptor> pty_;
  std::unique_ptr<local::acceptor> audio_;
  asio::steady_timer timer_;
  beast::flat_buffer in_;
  std::array<char, kPtyRead> pty_buf_{};
  std::deque<std::pair<std::string, bool>> queue_;
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;
  std::string input_;  // keys on their way to the pack's terminal
  bool writing_input_ = false;
  bool pty_paused_ = false;
  bool counted_ = false;    // holds a session place (and a user)
  int slot_ = -1;
  bool over_ = false;       // the pack has ended (or never started)
  bool closing_ = false;    // the connection is on its way out
  bool warned_ = false;     // of the end of the session's lifetime
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_key_ = started_;
  std::chrono::steady_clock::time_point ended_{};
  int app_dir_ = -1;        // the drive's DRAVPACK\dravapp, once it is there
  struct timespec app_dir_seen_ = {};  // its change time at the last look
  bool wanted_pack_ = false;  // the tab asked for an art pack (pack_.viewed_pack, when there is one)
  std::map<std::string, std::pair<off_t, int>> app_candidates_;  // name: size, polls unchanged
  std::set<std::string> offered_;
};

}  // namespace web
