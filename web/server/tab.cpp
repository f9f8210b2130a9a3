// One open tab (see tab.h): the session's start, its keys and terminal,
// its sound, its saved applications and its end.
#include "tab.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files.h"
#include "registry.h"
#include "text.h"

namespace fs = std::filesystem;

namespace web {
namespace {

constexpr std::size_t kQueueHigh = 4u << 20;   // stop reading the pack's terminal
constexpr std::size_t kAudioDrop = 1u << 20;   // drop sound rather than lag behind
constexpr auto kTick = std::chrono::seconds(1);
constexpr std::size_t kInputQueue = 65536;      // keys waiting for the pack to read them
constexpr std::size_t kMessageMax = 1u << 16;   // the largest message a tab may send
constexpr auto kCloseGrace = std::chrono::seconds(5);  // for the last messages of an ended tab

std::string random_token() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) std::abort();
  return hex(bytes, sizeof bytes);
}

}  // namespace

Tab::Tab(tcp::socket socket, Registry& registry)
    : ws_(std::move(socket)), registry_(registry), timer_(registry.io) {}

void Tab::start(http::request<http::string_body> request) {
  // "/ws?pack=NAME": packview on one of the server's art packs.
  const std::string target(request.target());
  const std::size_t query = target.find("?pack=");
  std::string pack;
  if (query != std::string::npos && url_unescape(target.substr(query + 6), &pack)) {
    for (const std::string& offered : list_packs(registry_.config.sandbox.packs_dir))
      if (offered == pack) pack_.viewed_pack = offered;
  }
  wanted_pack_ = query != std::string::npos;
  ws_.binary(true);
  ws_.read_message_max(kMessageMax);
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
  if (wanted_pack_ && pack_.viewed_pack.empty()) {
    send(R"({"type":"ended","reason":"no such pack here"})", false);
    finish("no such pack");
    return;
  }
  int slot = registry_.users.take();
  if (slot < 0) {
    send(R"({"type":"busy"})", false);
    finish("busy");
    return;
  }
  ++registry_.active;
  counted_ = true;
  slot_ = slot;
  std::string error;
  audio_ = std::make_unique<local::acceptor>(registry_.io);
  if (!make_drive(registry_.config.sandbox, registry_.users.uid_of(slot), &pack_, &error)) {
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
    if (geteuid() == 0) lchown(pack_.audio_socket.c_str(), pack_.uid, pack_.gid);
    chmod(pack_.audio_socket.c_str(), 0600);
  }
  scan_app_dir(true);
  if (ec || !start_pack(registry_.config.sandbox, &pack_, &error)) {
    if (ec) error = "cannot open the sound socket: " + ec.message();
    send(R"({"type":"ended","reason":")" + json_escape(error) + "\"}", false);
    finish(error);
    return;
  }
  token_ = random_token();
  registry_.tabs[token_] = weak_from_this();
  pty_ = std::make_unique<asio::posix::stream_descriptor>(registry_.io, dup(pack_.pty));
  std::fprintf(stderr, "pack-web: session %.8s started (uid %u, %s)\n", token_.c_str(),
               unsigned(pack_.uid), pack_.root.c_str());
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
    self->in_.consume(self->in_.size());
    if (!self->over_) self->read_ws();
  });
}

void Tab::on_ws_message() {
  auto data = static_cast<const unsigned char*>(in_.data().data());
  std::size_t size = in_.size();
  if (size == 0 || pack_.pty < 0) return;
  last_input_ = std::chrono::steady_clock::now();
  if (data[0] == 'K') {
    // Keys reach the pack as a terminal's bytes. A pack that reads none
    // for a while gets at most kInputQueue of them; the rest are dropped,
    // as a keyboard buffer drops them (the server never waits for a pack).
    std::size_t room = kInputQueue > input_.size() ? kInputQueue - input_.size() : 0;
    input_.append(reinterpret_cast<const char*>(data + 1), std::min(room, size - 1));
    write_input();
  } else if (data[0] == 'R' && size >= 5) {
    struct winsize ws = {};
    ws.ws_col = static_cast<unsigned short>(data[1] | (data[2] << 8));
    ws.ws_row = static_cast<unsigned short>(data[3] | (data[4] << 8));
    if (size >= 9) {
      ws.ws_xpixel = static_cast<unsigned short>(data[5] | (data[6] << 8));
      ws.ws_ypixel = static_cast<unsigned short>(data[7] | (data[8] << 8));
    }
    if (ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_col < 1000 && ws.ws_row < 1000) {
      ioctl(pack_.pty, TIOCSWINSZ, &ws);
    }
  }
}

void Tab::write_input() {
  if (writing_input_ || input_.empty() || !pty_ || over_) return;
  writing_input_ = true;
  pty_->async_write_some(asio::buffer(input_), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    self->writing_input_ = false;
    if (ec) return;
    self->input_.erase(0, n);
    self->write_input();
  });
}

void Tab::read_pty() {
  if (over_ || !pty_) return;
  pty_->async_read_some(asio::buffer(pty_buf_), [self = shared_from_this()](beast::error_code ec,
                                                                              std::size_t n) {
    if (ec) {
      // The terminal's last holder is gone: the pack has ended.
      int status = 0;
      std::string how = "the pack ended";
      if (self->pack_.pid > 0 && waitpid(self->pack_.pid, &status, WNOHANG) == self->pack_.pid) {
        self->pack_.pid = -1;
        if (WIFEXITED(status)) how += " with status " + std::to_string(WEXITSTATUS(status));
      }
      self->scan_app_dir(false);
      self->send(R"({"type":"ended","reason":")" + json_escape(how) + "\"}", false);
      self->finish(how);
      return;
    }
    std::string message(1, 'T');
    message.append(self->pty_buf_.data(), n);
    self->send(std::move(message), true);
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
                       if (ec || std::memcmp(buf->data(), "PCM1", 4) != 0) return;
                       std::string header(1, 'a');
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
    self->send(std::move(message), true, true);
    self->read_audio(stream, buf, true);
  });
}

void Tab::tick() {
  if (over_) return;
  timer_.expires_after(kTick);
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || self->over_) return;
    const Limits& limits = self->registry_.config.sandbox.limits;
    auto idle = std::chrono::steady_clock::now() - self->last_input_;
    if (idle > std::chrono::seconds(limits.idle_seconds)) {
      self->send(R"({"type":"ended","reason":"idle for too long"})", false);
      self->finish("idle");
      return;
    }
    if (drive_size(self->pack_.drive) > limits.drive_bytes) {
      self->send(R"({"type":"ended","reason":"the drive is full (its cap is )" +
                     std::to_string(limits.drive_bytes >> 20) + " MB)\"}",
                 false);
      self->finish("drive full");
      return;
    }
    self->scan_app_dir(false);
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
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (initial) {
      app_files_before_.insert(name);
      continue;
    }
    if (app_files_before_.count(name) || offered_.count(name) || st.st_size == 0) continue;
    seen.insert(name);
    auto& [size, steady] = app_candidates_[name];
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
  for (auto it = app_candidates_.begin(); it != app_candidates_.end();) {
    it = seen.count(it->first) ? std::next(it) : app_candidates_.erase(it);
  }
}

bool Tab::offered_file(const std::string& name, std::string* path_out, int* fd_out) const {
  if (!offered_.count(name)) return false;
  int dir = open_app_dir(pack_.drive);
  if (dir < 0) return false;
  // Not blocking: the session may have put a FIFO there since the offer.
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(dir);
  struct stat st;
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
  if (over_ && message[0] != '{') return;
  if (is_audio && queued_bytes_ > kAudioDrop) return;  // late sound is worse than none
  queued_bytes_ += message.size();
  queue_.emplace_back(std::move(message), binary);
  write_next();
}

void Tab::write_next() {
  if (writing_ || queue_.empty()) return;
  writing_ = true;
  ws_.binary(queue_.front().second);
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
    if (self->pty_paused_ && self->queued_bytes_ < kQueueHigh / 2) {
      self->pty_paused_ = false;
      self->read_pty();
    }
    if (self->queue_.empty() && self->over_) {
      self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
      return;
    }
    self->write_next();
  });
}

void Tab::finish(const std::string& reason) {
  if (over_) return;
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
  if (counted_) {
    std::fprintf(stderr, "pack-web: session %.8s ended: %s\n", token_.c_str(), reason.c_str());
    end_session(&pack_);
    registry_.tabs.erase(token_);
    registry_.users.give_back(slot_);
    --registry_.active;
    counted_ = false;
  }
  if (queue_.empty() && !writing_) {
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
  }
  // A tab that reads no more, or never answers the close, is let go: its
  // connection and what waits for it do not outlive the session for long.
  timer_.expires_after(kCloseGrace);
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    beast::get_lowest_layer(self->ws_).close();
  });
}

}  // namespace web
