// One open tab: its WebSocket and its private pack, its terminal and its
// sound carried over the one connection.
//
// Messages to the tab (binary, a tag byte first):
//   'T' bytes          what the pack wrote to its terminal
//   'a' rate:u32 channels:u8 bits:u8   a sound stream starts in this format
//   'A' samples        sound in the stream's format (8-bit unsigned or 16-bit LE)
// and text messages, JSON: {"type":"file",...} a saved application to
// download, {"type":"ended",...} the pack is over, {"type":"busy"}.
// From the tab (binary): 'K' bytes typed, 'R' cols:u16 rows:u16 a resize.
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

class Tab : public std::enable_shared_from_this<Tab> {
 public:
  static constexpr std::size_t kPtyRead = 65536;

  Tab(tcp::socket socket, Registry& registry);
  // Takes the upgrade request that the HTTP side has read.
  void start(http::request<http::string_body> request);
  const std::string& token() const { return token_; }
  void shutdown() { finish("the server is stopping"); }
  // The saved application NAME, if the pack saved one under that name.
  bool offered_file(const std::string& name, std::string* path_out, int* fd_out) const;

 private:
  void accepted(bool busy);
  void read_ws();
  void on_ws_message();
  void read_pty();
  void write_input();
  void accept_audio();
  void read_audio(std::shared_ptr<local::socket> stream, std::shared_ptr<std::array<char, 16384>> buf,
                  bool header_done);
  void tick();
  void scan_app_dir(bool initial);
  void send(std::string message, bool binary, bool is_audio = false);
  void write_next();
  void finish(const std::string& reason);

  websocket::stream<beast::tcp_stream> ws_;
  Registry& registry_;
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
  bool counted_ = false;
  int slot_ = -1;
  bool over_ = false;
  bool wanted_pack_ = false;  // the tab asked for an art pack (pack_.viewed_pack, when there is one)
  std::chrono::steady_clock::time_point last_input_ = std::chrono::steady_clock::now();
  std::set<std::string> app_files_before_;
  std::map<std::string, std::pair<off_t, int>> app_candidates_;  // name: size, polls unchanged
  std::set<std::string> offered_;
};

}  // namespace web
