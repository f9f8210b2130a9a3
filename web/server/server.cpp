// The HTTP side and the tabs. One thread runs everything: each tab's
// WebSocket, its pack's terminal and its sound are asynchronous reads on
// one io_context, so no state is shared between threads.
//
// Messages to the tab (binary, a tag byte first):
//   'T' bytes          what the pack wrote to its terminal
//   'a' rate:u32 channels:u8 bits:u8   a sound stream starts in this format
//   'A' samples        sound in the stream's format (8-bit unsigned or 16-bit LE)
// and text messages, JSON: {"type":"file",...} a saved application to
// download, {"type":"ended",...} the pack is over, {"type":"busy"}.
// From the tab (binary): 'K' bytes typed, 'R' cols:u16 rows:u16 a resize.
#include "server.h"
#include "origin.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>  // asio of Boost 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;
namespace fs = std::filesystem;

namespace web {
namespace {

// Accepts TCP connections, answers plain HTTP requests, and turns a WebSocket upgrade on /ws into
// a Tab that relays between the browser and its own pack. accept_loop makes an HttpConnection for
// a new socket, and on an upgrade that object hands the socket to a Tab. The Registry, owned by
// serve, holds the session count, the user slots and the download tokens that both classes use.
// Within a Tab, output passes through send and write_next one message at a time, and finish
// releases the session once. Pending handlers hold a shared_ptr to their object, which keeps it
// alive.
constexpr std::size_t kPtyRead = 65536;
// Reading resumes when the queue falls below half of this, 2 MiB, so the terminal is not stopped
// and started around a single threshold.
constexpr std::size_t kQueueHigh = 4u << 20;   // stop reading the pack's terminal
// Lower than kQueueHigh, so a slow tab loses sound before its pack's terminal is held up.
constexpr std::size_t kAudioDrop = 1u << 20;   // drop sound rather than lag behind
constexpr auto kTick = std::chrono::seconds(1);
constexpr std::size_t kInputQueue = 65536;      // keys waiting for the pack to read them
constexpr std::size_t kMessageMax = 1u << 16;   // the largest message a tab may send
constexpr auto kCloseGrace = std::chrono::seconds(5);  // for the last messages of an ended tab

std::string json_escape(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string random_token() {
  unsigned char bytes[16];
  // The token is what gives access to a session's downloads, so the server stops rather than go on
  // with fewer random bytes. The 16 bytes give 32 hex digits.
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) std::abort();
  std::string out;
  for (unsigned char b : bytes) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// A file name in a URL path: all but letters, digits and "-._~" as %XX, so
// that a browser sends it back as it is ('#' would end the path, '{' would
// be changed).
std::string url_escape(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// The reverse; false for a '%' not followed by two hex digits.
bool url_unescape(const std::string& text, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // The last digit is at i + 2, which must lie inside the text: "%4" is refused and "%41" gives
    // "A". Testing the digits first also means that stoi below cannot throw.
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return false;
    *out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    // Skips the two digits; the loop's own step passes the '%'.
    i += 2;
  }
  return true;
}

bool ends_with_dvk(const std::string& name) {
  // Five characters at least, so a file called just ".dvk" does not count as an application.
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".dvk";
}

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Opens drive/DRAVPACK/dravapp (any case) without following a link the
// visitor may have put anywhere on the way. -1 when there is none.
int open_app_dir(const std::string& drive) {
  // From here on the walk goes from one open directory to the next, so renaming a directory on the
  // way cannot lead it elsewhere.
  int fd = open(drive.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  for (const char* want : {"DRAVPACK", "dravapp"}) {
    if (fd < 0) return -1;
    int next = -1;
    // Listing through /proc/self/fd reads the directory that is already open, not whatever its
    // path names by now.
    for (const auto& e : fs::directory_iterator(fs::path("/proc/self/fd") / std::to_string(fd))) {
      if (same_name(e.path().filename().string(), want)) {
        // A link of the wanted name makes openat fail because of O_NOFOLLOW, and the search ends
        // there with -1.
        next = openat(fd, e.path().filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        break;
      }
    }
    // The parent is closed at each step, so the caller receives one descriptor, which it must
    // close.
    close(fd);
    fd = next;
  }
  return fd;
}

// Tab keeps a reference to the Registry and the Registry's map names Tab, so one of them has to be
// declared ahead.
struct Registry;

// One open tab: its WebSocket and its private pack.
class Tab : public std::enable_shared_from_this<Tab> {
 public:
  Tab(tcp::socket socket, Registry& registry);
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
  // Filled by make_drive and start_pack, and released by end_session from finish.
  SessionProcess pack_;
  std::string token_;
  // Owns a duplicate of pack_.pty, so that this object and end_session each close a descriptor of
  // their own.
  std::unique_ptr<asio::posix::stream_descriptor> pty_;
  std::unique_ptr<local::acceptor> audio_;
  asio::steady_timer timer_;
  // Holds the one message being handled; read_ws empties it before the next read.
  beast::flat_buffer in_;
  std::array<char, kPtyRead> pty_buf_{};
  // Message and whether it is binary. The front element is the one being written and must stay in
  // place until its write completes.
  std::deque<std::pair<std::string, bool>> queue_;
  // Bytes in queue_, including the message being written. The limits for sound and for terminal
  // reading are measured against it.
  std::size_t queued_bytes_ = 0;
  bool writing_ = false;
  std::string input_;  // keys on their way to the pack's terminal
  bool writing_input_ = false;
  // True while no terminal read is pending because the queue is too long; write_next starts the
  // reading again.
  bool pty_paused_ = false;
  // True while this tab holds a slot and a place in registry_.active, so that finish gives back
  // just what was taken.
  bool counted_ = false;
  int slot_ = -1;
  bool over_ = false;
  std::chrono::steady_clock::time_point last_input_ = std::chrono::steady_clock::now();
  // Names that were there before the pack started; they are never offered, even if the pack writes
  // to them again.
  std::set<std::string> app_files_before_;
  std::map<std::string, std::pair<off_t, int>> app_candidates_;  // name: size, polls unchanged
  std::set<std::string> offered_;
};

// Shared by the connections and tabs. serve owns it and runs them on its one thread, so it needs
// no lock.
struct Registry {
  const ServerConfig& config;
  asio::io_context& io;
  int active = 0;
  // One entry for each permitted session; the index is the slot from which uid_of derives the
  // user.
  std::vector<bool> uid_used;
  // The pointers are weak, so an entry does not keep a tab alive once its handlers are done.
  std::map<std::string, std::weak_ptr<Tab>> tabs;  // by token, for downloads

  // A user that still runs a process (another server's session, or one
  // that outlived its end) is not given to a new session.
  static bool uid_busy(uid_t uid) {
    if (geteuid() != 0) return false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
      const std::string name = e.path().filename().string();
      // The directories in /proc named by digits alone are processes.
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      struct stat st;
      // The owner of such a directory is normally the process's effective user.
      if (stat(e.path().c_str(), &st) == 0 && st.st_uid == uid) return true;
    }
    return false;
  }

  // Gives the lowest free slot and marks it, or -1 when none is left. That can happen with fewer
  // than max_sessions running, because a slot whose user still has a process is passed over.
  int take_uid() {
    for (std::size_t i = 0; i < uid_used.size(); ++i) {
      if (!uid_used[i] && !uid_busy(uid_of(static_cast<int>(i)))) {
        uid_used[i] = true;
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  uid_t uid_of(int slot) const {
    // As root, slot 3 with the default first_uid gives 61000 + 3 = 61003. Otherwise the sessions
    // share the server's own user, and the slots merely count them.
    return geteuid() == 0 ? config.sandbox.first_uid + static_cast<uid_t>(slot) : getuid();
  }
};

Tab::Tab(tcp::socket socket, Registry& registry)
    : ws_(std::move(socket)), registry_(registry), timer_(registry.io) {}

void Tab::start(http::request<http::string_body> request) {
  ws_.binary(true);
  ws_.read_message_max(kMessageMax);
  // A full server still completes the handshake, because the page can be told it is busy only over
  // an open WebSocket.
  bool busy = registry_.active >= registry_.config.sandbox.limits.max_sessions;
  ws_.async_accept(request, [self = shared_from_this(), busy](beast::error_code ec) {
    if (!ec) self->accepted(busy);
  });
}

void Tab::accepted(bool busy) {
  if (busy) {
    send(R"({"type":"busy"})", false);
    finish("busy");
    return;
  }
  // The second gate: several tabs may have passed the count in start before one of them was added
  // to it.
  int slot = registry_.take_uid();
  if (slot < 0) {
    send(R"({"type":"busy"})", false);
    finish("busy");
    return;
  }
  // From here on a failure must go through finish, which gives back the slot and the count.
  ++registry_.active;
  counted_ = true;
  slot_ = slot;
  std::string error;
  audio_ = std::make_unique<local::acceptor>(registry_.io);
  if (!make_drive(registry_.config.sandbox, registry_.uid_of(slot), &pack_, &error)) {
    // The message is queued before finish is called: finish closes at once when nothing is waiting
    // to be sent.
    send(R"({"type":"ended","reason":")" + json_escape(error) + "\"}", false);
    finish(error);
    return;
  }
  // The sound sink of the pack connects here; only the session user may.
  beast::error_code ec;
  audio_->open(local(), ec);
  if (!ec) audio_->bind(local::endpoint(pack_.audio_socket), ec);
  if (!ec) audio_->listen(4, ec);
  if (!ec) {
    // The server made the socket after make_drive had handed over the tree, so it needs its own
    // change of owner before the session user can connect.
    if (geteuid() == 0) lchown(pack_.audio_socket.c_str(), pack_.uid, pack_.gid);
    chmod(pack_.audio_socket.c_str(), 0600);
  }
  // Must run before the pack starts: it records the applications that came with the pack, which
  // would otherwise be offered as new.
  scan_app_dir(true);
  if (ec || !start_pack(registry_.config.sandbox, &pack_, &error)) {
    if (ec) error = "cannot open the sound socket: " + ec.message();
    send(R"({"type":"ended","reason":")" + json_escape(error) + "\"}", false);
    finish(error);
    return;
  }
  // Made after the pack has started, so a session that failed earlier has an empty token and no
  // entry in the map.
  token_ = random_token();
  registry_.tabs[token_] = weak_from_this();
  pty_ = std::make_unique<asio::posix::stream_descriptor>(registry_.io, dup(pack_.pty));
  std::fprintf(stderr, "pack-web: session %.8s started (uid %u, %s)\n", token_.c_str(),
               unsigned(pack_.uid), pack_.root.c_str());
  // Four independent chains start here: terminal output, sound connections, messages from the tab
  // and the one-second check. Each one renews itself until the session is over.
  read_pty();
  accept_audio();
  read_ws();
  tick();
}

void Tab::read_ws() {
  ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      self->finish("tab closed");
      return;
    }
    self->on_ws_message();
    // Cleared after the handler has read it; otherwise the next message would be appended to this
    // one.
    self->in_.consume(self->in_.size());
    if (!self->over_) self->read_ws();
  });
}

void Tab::on_ws_message() {
  auto data = static_cast<const unsigned char*>(in_.data().data());
  std::size_t size = in_.size();
  if (size == 0 || pack_.pty < 0) return;
  // A resize counts as input too, so it also postpones the idle limit.
  last_input_ = std::chrono::steady_clock::now();
  if (data[0] == 'K') {
    // Keys reach the pack as a terminal's bytes. A pack that reads none
    // for a while gets at most kInputQueue of them; the rest are dropped,
    // as a keyboard buffer drops them (the server never waits for a pack).
    std::size_t room = kInputQueue > input_.size() ? kInputQueue - input_.size() : 0;
    // The tag byte is not part of the keys, hence data + 1 and size - 1. With 65530 bytes waiting
    // there is room for 6, and the rest of the message is dropped.
    input_.append(reinterpret_cast<const char*>(data + 1), std::min(room, size - 1));
    write_input();
  } else if (data[0] == 'R' && size >= 5) {
    struct winsize ws = {};
    // Low byte first: 0x2C 0x01 gives 44 + 256 = 300 columns.
    ws.ws_col = static_cast<unsigned short>(data[1] | (data[2] << 8));
    ws.ws_row = static_cast<unsigned short>(data[3] | (data[4] << 8));
    // The size in pixels is optional: 5 bytes carry the tag, columns and rows, and 9 bytes add
    // width and height.
    if (size >= 9) {
      ws.ws_xpixel = static_cast<unsigned short>(data[5] | (data[6] << 8));
      ws.ws_ypixel = static_cast<unsigned short>(data[7] | (data[8] << 8));
    }
    // Sizes of zero or of 1000 and more are ignored, and the terminal keeps the size it had.
    if (ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_col < 1000 && ws.ws_row < 1000) {
      ioctl(pack_.pty, TIOCSWINSZ, &ws);
    }
  }
}

void Tab::write_input() {
  // One write at a time: the completion handler below calls this method again, so keys that arrive
  // meanwhile go out in order.
  if (writing_input_ || input_.empty() || !pty_ || over_) return;
  writing_input_ = true;
  pty_->async_write_some(asio::buffer(input_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    self->writing_input_ = false;
    if (ec) return;
    // The terminal may take fewer bytes than offered; just those n go, and the next call sends the
    // rest.
    self->input_.erase(0, n);
    self->write_input();
  });
}

void Tab::read_pty() {
  // Called after each read and again by write_next when a pause ends; one read at a time uses
  // pty_buf_.
  if (over_ || !pty_) return;
  pty_->async_read_some(asio::buffer(pty_buf_), [self = shared_from_this()](beast::error_code ec,
                                                                              std::size_t n) {
    if (ec) {
      // The terminal's last holder is gone: the pack has ended.
      int status = 0;
      std::string how = "the pack ended";
      // WNOHANG, because the terminal can close before the process has exited, and the server's
      // one thread must not wait here. In that case pid stays set and end_session reaps it.
      if (self->pack_.pid > 0 && waitpid(self->pack_.pid, &status, WNOHANG) == self->pack_.pid) {
        // A reaped pid may be given to another process, so it is cleared and end_session sends it
        // no signal.
        self->pack_.pid = -1;
        if (WIFEXITED(status)) how += " with status " + std::to_string(WEXITSTATUS(status));
      }
      // The last look at the drive, which finish removes below.
      self->scan_app_dir(false);
      self->send(R"({"type":"ended","reason":")" + json_escape(how) + "\"}", false);
      self->finish(how);
      return;
    }
    std::string message(1, 'T');
    message.append(self->pty_buf_.data(), n);
    self->send(std::move(message), true);
    // With no new read the terminal's buffer fills, and the pack's own writes block until the tab
    // catches up.
    if (self->queued_bytes_ > kQueueHigh) {
      self->pty_paused_ = true;  // the tab is slow: the pack waits for it
    } else {
      self->read_pty();
    }
  });
}

void Tab::accept_audio() {
  if (over_ || !audio_) return;
  audio_->async_accept([self = shared_from_this()](beast::error_code ec, local::socket s) {
    if (ec) return;
    auto stream = std::make_shared<local::socket>(std::move(s));
    self->read_audio(stream, std::make_shared<std::array<char, 16384>>(), false);
    // Accepts again at once, so the pack may close its sound and open it anew, or have several
    // streams.
    self->accept_audio();
  });
}

void Tab::read_audio(std::shared_ptr<local::socket> stream,
                     std::shared_ptr<std::array<char, 16384>> buf, bool header_done) {
  if (over_) return;
  if (!header_done) {
    // "PCM1", rate u32 LE, channels u8, bits u8, two bytes of room.
    asio::async_read(*stream, asio::buffer(buf->data(), 12),
                     [self = shared_from_this(), stream, buf](beast::error_code ec, std::size_t) {
                       // A connection that does not open with the right four bytes is let go: no
                       // read follows, and the socket closes with its last shared_ptr.
                       if (ec || std::memcmp(buf->data(), "PCM1", 4) != 0) return;
                       std::string header(1, 'a');
                       // Rate, channels and bits are bytes 4 to 9 of the header and already have
                       // the message's layout, so they are copied as they are; with the tag the
                       // message has 7 bytes.
                       header.append(buf->data() + 4, 6);
                       self->send(std::move(header), true);
                       self->read_audio(stream, buf, true);
                     });
    return;
  }
  stream->async_read_some(asio::buffer(*buf), [self = shared_from_this(), stream, buf](
                                                  beast::error_code ec, std::size_t n) {
    if (ec) return;
    std::string message(1, 'A');
    message.append(buf->data(), n);
    // The last argument marks the message as sound, which send may drop. The format message above
    // is not marked, because without it the samples could not be played.
    self->send(std::move(message), true, true);
    self->read_audio(stream, buf, true);
  });
}

void Tab::tick() {
  if (over_) return;
  timer_.expires_after(kTick);
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    // Cancelling does not recall a handler that is already due, which then arrives without an
    // error, so over_ is tested as well.
    if (ec || self->over_) return;
    const Limits& limits = self->registry_.config.sandbox.limits;
    auto idle = std::chrono::steady_clock::now() - self->last_input_;
    if (idle > std::chrono::seconds(limits.idle_seconds)) {
      self->send(R"({"type":"ended","reason":"idle for too long"})", false);
      self->finish("idle");
      return;
    }
    // Measured once a tick, so the drive can pass the cap between two checks. The pack gets no
    // error when it does; the session ends.
    if (drive_size(self->pack_.drive) > limits.drive_bytes) {
      self->send(R"({"type":"ended","reason":"the drive is full (its cap is )" +
                     std::to_string(limits.drive_bytes >> 20) + " MB)\"}",
                 false);
      self->finish("drive full");
      return;
    }
    self->scan_app_dir(false);
    // Set up again only after the work is done, so the checks do not overlap however long a walk
    // takes.
    self->tick();
  });
}

// A saved application is a new .DVK file in dravapp that has stopped
// growing: offer it once, as a download.
void Tab::scan_app_dir(bool initial) {
  int dir = open_app_dir(pack_.drive);
  if (dir < 0) return;
  std::set<std::string> seen;
  for (const auto& e : fs::directory_iterator(fs::path("/proc/self/fd") / std::to_string(dir))) {
    std::string name = e.path().filename().string();
    if (!ends_with_dvk(name)) continue;
    struct stat st;
    // A link named like an application is left out, because the check does not follow it.
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (initial) {
      app_files_before_.insert(name);
      continue;
    }
    // An empty file is passed over, as a save may have just created it.
    if (app_files_before_.count(name) || offered_.count(name) || st.st_size == 0) continue;
    seen.insert(name);
    auto& [size, steady] = app_candidates_[name];
    // A new entry starts at size 0 and no polls. A file first seen with 5000 bytes therefore
    // differs and stores 5000; if it still has 5000 at the next poll, steady becomes 1 and it is
    // offered. Growth in between sets steady back to 0.
    if (size == st.st_size) {
      ++steady;
    } else {
      size = st.st_size;
      steady = 0;
    }
    if (steady >= 1) {
      offered_.insert(name);
      send(R"({"type":"file","name":")" + json_escape(name) + R"(","url":"/download/)" + token_ + "/" +
               url_escape(name) + "\"}",
           false);
    }
  }
  close(dir);
  // Forgets names that have gone or were offered at an earlier poll. A file that vanishes and
  // comes back has to prove itself steady again.
  for (auto it = app_candidates_.begin(); it != app_candidates_.end();) {
    it = seen.count(it->first) ? std::next(it) : app_candidates_.erase(it);
  }
}

bool Tab::offered_file(const std::string& name, std::string* path_out, int* fd_out) const {
  // Only names announced to the tab can be fetched, so the token does not open the rest of the
  // directory.
  if (!offered_.count(name)) return false;
  int dir = open_app_dir(pack_.drive);
  if (dir < 0) return false;
  // Not blocking: the session may have put a FIFO there since the offer.
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(dir);
  struct stat st;
  // The tests look at the open descriptor and not at the name, so swapping the file afterwards
  // changes nothing. The owner must be the session user, which refuses a hard link to somebody
  // else's file, and the size is limited because read_fd takes the file into memory.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != pack_.uid ||
      static_cast<uint64_t>(st.st_size) > registry_.config.sandbox.limits.file_bytes) {
    if (fd >= 0) close(fd);
    return false;
  }
  *path_out = name;
  *fd_out = fd;
  return true;
}

void Tab::send(std::string message, bool binary, bool is_audio) {
  // JSON messages begin with '{' and binary ones with a tag letter, so after the end just the
  // closing words still pass. The message must not be empty.
  if (over_ && message[0] != '{') return;
  if (is_audio && queued_bytes_ > kAudioDrop) return;  // late sound is worse than none
  // Counted before the move below, which leaves message without its text.
  queued_bytes_ += message.size();
  queue_.emplace_back(std::move(message), binary);
  write_next();
}

void Tab::write_next() {
  // The WebSocket allows one write at a time; messages that arrive meanwhile wait in queue_, and
  // the handler below goes on with them.
  if (writing_ || queue_.empty()) return;
  writing_ = true;
  ws_.binary(queue_.front().second);
  // The buffer points into the front element. Adding to the end of a deque does not move its
  // elements, so send may append while this write runs.
  ws_.async_write(asio::buffer(queue_.front().first), [self = shared_from_this()](
                                                          beast::error_code ec, std::size_t) {
    self->writing_ = false;
    self->queued_bytes_ -= self->queue_.front().first.size();
    self->queue_.pop_front();
    if (ec) {
      self->queue_.clear();
      self->queued_bytes_ = 0;
      self->finish("tab gone");
      return;
    }
    // At 2 MiB or more the pause continues. pty_paused_ is cleared before reading, so the next
    // completed write does not start a second read.
    if (self->pty_paused_ && self->queued_bytes_ < kQueueHigh / 2) {
      self->pty_paused_ = false;
      self->read_pty();
    }
    // The close that finish left undone because messages were still on their way.
    if (self->queue_.empty() && self->over_) {
      self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
      return;
    }
    self->write_next();
  });
}

void Tab::finish(const std::string& reason) {
  if (over_) return;
  // Set first: closing the descriptors below makes pending operations fail, and their handlers
  // call finish again.
  over_ = true;
  timer_.cancel();
  if (pty_) {
    beast::error_code ec;
    pty_->close(ec);
  }
  if (audio_) {
    beast::error_code ec;
    audio_->close(ec);
  }
  // False for a tab turned away as busy, which owns no slot, drive or process.
  if (counted_) {
    std::fprintf(stderr, "pack-web: session %.8s ended: %s\n", token_.c_str(), reason.c_str());
    end_session(&pack_);
    // Downloads end with the session, because end_session has just removed the drive they are read
    // from.
    registry_.tabs.erase(token_);
    registry_.uid_used[static_cast<std::size_t>(slot_)] = false;
    --registry_.active;
    counted_ = false;
  }
  // With a message still queued or being written, write_next does the closing, so the reason
  // reaches the tab before the close.
  if (queue_.empty() && !writing_) {
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
  }
  // A tab that reads no more, or never answers the close, is let go: its
  // connection and what waits for it do not outlive the session for long.
  timer_.expires_after(kCloseGrace);
  // Uses the same timer as tick, whose wait was cancelled above. Closing the socket makes a stuck
  // write or close fail, which releases the handlers that keep this tab alive.
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    beast::get_lowest_layer(self->ws_).close();
  });
}

// --- HTTP ---------------------------------------------------------------

std::string content_type(const std::string& name) {
  auto ext = fs::path(name).extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".cast") return "application/x-asciicast";
  if (ext == ".wasm") return "application/wasm";
  // An unknown extension is sent as plain bytes; with the nosniff header of reply a browser does
  // not guess a type for it.
  return "application/octet-stream";
}

bool read_fd(int fd, std::string* out) {
  struct stat st;
  // Takes ownership of fd and closes it on both ways out. A directory or a device is refused
  // before anything is read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  out->clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out->append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

bool read_whole(const std::string& path, std::string* out) {
  // O_NOFOLLOW concerns the last part of the path: a link in place of the file itself is refused,
  // while the directories above it may be links.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  return fd >= 0 && read_fd(fd, out);
}

// A plain file name: no separator, no dot-dot, printable.
bool plain_name(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    // The range 0x21 to 0x7E leaves out spaces, control characters and bytes beyond ASCII. A slash
    // or backslash is refused, so a name stays within the directory it is joined to.
    if (c == '/' || c == '\\' || c < 0x21 || c > 0x7E) return false;
  }
  return true;
}

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(tcp::socket socket, Registry& registry) : stream_(std::move(socket)), registry_(registry) {}
  void start() { read(); }

 private:
  void read() {
    request_ = {};
    // Nothing here takes a request body: one is refused as soon as its
    // length is known, rather than held (a megabyte a connection) until it
    // is whole.
    parser_.emplace();
    // With a limit of 0 a Content-Length above 0 fails right after the header, and the reply can
    // still be sent.
    parser_->body_limit(0);
    // The 30 seconds cover the wait for a request as well, so an idle kept-alive connection ends
    // by the same deadline.
    stream_.expires_after(std::chrono::seconds(30));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == http::error::body_limit) {
        self->request_ = self->parser_->release();
        // The refused body may still be on its way; on a kept connection its bytes would be read
        // as the next request.
        self->request_.keep_alive(false);
        return self->reply(http::status::payload_too_large, "text/plain", "this server takes no request body\n");
      }
      if (ec) return;
      self->request_ = self->parser_->release();
      self->handle();
    });
  }

  void handle() {
    // The view points into request_, so host is valid until that is moved away or replaced. A
    // header that was not sent gives an empty view.
    const auto header = [this](http::field f) {
      auto v = request_[f];
      return std::string_view(v.data(), v.size());
    };
    const std::string_view host = header(http::field::host);
    // Comes before any routing, so a wrong Host gets neither a page nor a WebSocket.
    if (!host_allowed(host, is_loopback(registry_.config.listen)))
      return reply(http::status::misdirected_request, "text/plain", "this server answers for localhost only\n");
    if (websocket::is_upgrade(request_)) {
      if (request_.target() != "/ws") return reply(http::status::not_found, "text/plain", "no such place\n");
      if (!origin_allowed(header(http::field::origin), host))
        return reply(http::status::forbidden, "text/plain", "only this server's own page opens the pack\n");
      // The 30-second limit set in read must not follow the connection into the WebSocket, which
      // may stay quiet for longer.
      stream_.expires_never();
      // The socket now belongs to the Tab. No further read is started here, so this object goes
      // away when the handler returns.
      auto tab = std::make_shared<Tab>(stream_.release_socket(), registry_);
      tab->start(std::move(request_));
      return;
    }
    if (request_.method() != http::verb::get && request_.method() != http::verb::head)
      return reply(http::status::method_not_allowed, "text/plain", "only GET\n");
    std::string target(request_.target());
    // The query is cut off before routing: "/?x=1" is answered like "/".
    auto query = target.find('?');
    if (query != std::string::npos) target.resize(query);
    const ServerConfig& config = registry_.config;
    std::string body;
    if (target == "/" || target == "/index.html") {
      // Spares the visitor a page that could not start a pack. Nothing is reserved here; the tab
      // checks again when its WebSocket opens.
      if (registry_.active >= config.sandbox.limits.max_sessions) {
        read_whole(config.assets + "/busy.html", &body);
        return reply(http::status::service_unavailable, "text/html; charset=utf-8", body);
      }
      if (!read_whole(config.assets + "/index.html", &body))
        return reply(http::status::internal_server_error, "text/plain", "the page is missing from the build\n");
      return reply(http::status::ok, "text/html; charset=utf-8", body);
    }
    if (target.starts_with("/assets/")) {
      std::string name = target.substr(8);
      // The name is used as it came: %XX is undone for downloads alone, so an escaped slash stays
      // harmless text here.
      if (plain_name(name) && read_whole(config.assets + "/" + name, &body))
        return reply(http::status::ok, content_type(name), body);
      return reply(http::status::not_found, "text/plain", "no such file\n");
    }
    if (target.starts_with("/download/")) {
      std::string rest = target.substr(10);
      auto slash = rest.find('/');
      if (slash != std::string::npos) {
        auto it = registry_.tabs.find(rest.substr(0, slash));
        std::string name;
        // The entry is weak, so the lock can give null; on success it holds the tab while the file
        // is opened.
        auto tab = it == registry_.tabs.end() ? nullptr : it->second.lock();
        std::string shown;
        int fd = -1;
        // The name is checked after unescaping, since "%2F" becomes a slash only then. These
        // checks also keep line breaks out of the header built from it below.
        if (tab && url_unescape(rest.substr(slash + 1), &name) && plain_name(name) &&
            tab->offered_file(name, &shown, &fd)) {
          read_fd(fd, &body);
          http::response<http::string_body> res{http::status::ok, request_.version()};
          res.set(http::field::content_type, "application/octet-stream");
          res.set(http::field::content_disposition, "attachment; filename=\"" + shown + "\"");
          res.set(http::field::cache_control, "no-store");
          res.body() = std::move(body);
          return send(std::move(res));
        }
      }
      return reply(http::status::not_found, "text/plain", "no such application\n");
    }
    if (target.starts_with("/play/")) {
      std::string name = target.substr(6);
      // The page is the same for every recording, so the recording is looked up first; a wrong
      // name gives 404 here and not an empty player.
      if (!config.recordings.empty() && plain_name(name) && name.ends_with(".cast") &&
          fs::is_regular_file(config.recordings + "/" + name) && read_whole(config.assets + "/play.html", &body)) {
        return reply(http::status::ok, "text/html; charset=utf-8", body);
      }
      return reply(http::status::not_found, "text/plain", "no such recording\n");
    }
    if (target.starts_with("/casts/")) {
      std::string name = target.substr(7);
      if (!config.recordings.empty() && plain_name(name) && name.ends_with(".cast") &&
          read_whole(config.recordings + "/" + name, &body))
        return reply(http::status::ok, content_type(name), body);
      return reply(http::status::not_found, "text/plain", "no such recording\n");
    }
    return reply(http::status::not_found, "text/plain", "no such page\n");
  }

  void reply(http::status status, const std::string& type, std::string body) {
    http::response<http::string_body> res{status, request_.version()};
    res.set(http::field::content_type, type);
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    res.body() = std::move(body);
    send(std::move(res));
  }

  void send(http::response<http::string_body> res) {
    res.set(http::field::server, "pack-web");
    res.keep_alive(request_.keep_alive());
    res.prepare_payload();
    // Cleared after prepare_payload, so a HEAD request gets the Content-Length of the body it does
    // not receive.
    if (request_.method() == http::verb::head) res.body().clear();
    // async_write returns before the response is sent, so the handler shares ownership to keep it
    // in memory until then.
    auto shared = std::make_shared<http::response<http::string_body>>(std::move(res));
    http::async_write(stream_, *shared, [self = shared_from_this(), shared](beast::error_code ec, std::size_t) {
      if (ec || !shared->keep_alive()) {
        beast::error_code ignored;
        // Tells the client that nothing more follows; the socket itself closes when this object is
        // released after the handler.
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return;
      }
      self->read();
    });
  }

  beast::tcp_stream stream_;
  Registry& registry_;
  // Kept between requests, because a read may already contain the beginning of the next one.
  beast::flat_buffer buffer_;
  // A parser serves one message, so read makes a new one in place for each request.
  std::optional<http::request_parser<http::string_body>> parser_;
  http::request<http::string_body> request_;
};

// When a connection cannot be taken (no file descriptor is left: too many
// at once) the loop waits a moment; trying again at once would take a whole
// core until one is free, the waiting connection being still there.
void accept_loop(tcp::acceptor& acceptor, asio::steady_timer& pause, Registry& registry) {
  acceptor.async_accept([&acceptor, &pause, &registry](beast::error_code ec, tcp::socket socket) {
    // Closing the acceptor at shutdown completes this accept with an error, which must not start
    // the pause.
    if (!acceptor.is_open()) return;
    if (ec) {
      pause.expires_after(std::chrono::milliseconds(100));
      pause.async_wait([&acceptor, &pause, &registry](beast::error_code e) {
        if (!e && acceptor.is_open()) accept_loop(acceptor, pause, registry);
      });
      return;
    }
    std::make_shared<HttpConnection>(std::move(socket), registry)->start();
    // Calls itself from a completion handler, not from within the first call, so the stack does
    // not grow with the connections.
    accept_loop(acceptor, pause, registry);
  });
}

}  // namespace

bool is_loopback(const std::string& address) {
  beast::error_code ec;
  auto a = asio::ip::make_address(address, ec);
  // Text that is not an address gives false, which host_allowed would take as "accept any name";
  // serve refuses such a listen address before it takes connections.
  return !ec && a.is_loopback();
}

int serve(const ServerConfig& config) {
  asio::io_context io;
  Registry registry{config, io, 0, std::vector<bool>(static_cast<std::size_t>(config.sandbox.limits.max_sessions)), {}};
  beast::error_code ec;
  auto address = asio::ip::make_address(config.listen, ec);
  if (ec) {
    std::fprintf(stderr, "pack-web: %s is not an address to listen on\n", config.listen.c_str());
    // 2 means an unusable address in the configuration, 1 a port that could not be opened.
    return 2;
  }
  tcp::acceptor acceptor(io);
  tcp::endpoint endpoint(address, config.port);
  acceptor.open(endpoint.protocol(), ec);
  // Must precede bind: it lets a restarted server take the port while old connections are still in
  // TIME_WAIT.
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "pack-web: cannot listen on %s port %u: %s\n", config.listen.c_str(),
                 unsigned(config.port), ec.message().c_str());
    return 1;
  }
  // Asked from the socket, because with a configured port 0 the system picks one.
  unsigned short port = acceptor.local_endpoint().port();
  // An IPv6 address needs brackets in a URL, or its colons would run into the port.
  std::string host = address.is_v6() ? "[" + config.listen + "]" : config.listen;
  std::printf("pack-web: serving the pack at http://%s:%u/\n", host.c_str(), unsigned(port));
  std::fflush(stdout);
  asio::steady_timer accept_pause(io);
  accept_loop(acceptor, accept_pause, registry);
  // SIGHUP too: the terminal the server was started from has closed.
  asio::signal_set stop(io, SIGINT, SIGTERM, SIGHUP);
  stop.async_wait([&](beast::error_code, int) {
    acceptor.close();
    accept_pause.cancel();
    // Every session's processes and drive go with the server.
    auto tabs = registry.tabs;
    // Walks a copy, because shutdown leads to finish, which erases the tab's entry from
    // registry.tabs.
    for (auto& entry : tabs) {
      if (auto tab = entry.second.lock()) tab->shutdown();
    }
    // run returns without waiting for pending handlers, so it comes after the loop, in which
    // finish has already ended the sessions synchronously.
    io.stop();
  });
  io.run();
  return 0;
}

}  // namespace web
