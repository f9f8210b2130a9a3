// One open tab (see tab.h): the session's start and its refusals, its keys
// and terminal, its sound, its saved applications, its time and its end.
#include "tab.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files.h"
#include "registry.h"
#include "text.h"

namespace web {
namespace {

constexpr std::size_t kQueueHigh = 4u << 20;   // stop reading the pack's terminal
constexpr std::size_t kAudioDrop = 1u << 20;   // drop sound rather than lag behind
constexpr auto kTick = std::chrono::seconds(1);
constexpr std::size_t kInputQueue = 65536;      // keys waiting for the pack to read them
constexpr std::size_t kMessageMax = 1u << 16;   // the largest message a tab may send
constexpr auto kCloseGrace = std::chrono::seconds(5);  // for the last messages of an ended tab
constexpr auto kHandshake = std::chrono::seconds(5);   // for the WebSocket's answer to go out
constexpr int kAppDirEntries = 4096;           // read of the application folder at one look
constexpr int kWarnSeconds = 60;               // the warning before a session's lifetime is up

std::string random_token() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) std::abort();
  return hex(bytes, sizeof bytes);
}

std::string json_message(const char* type, const std::string& reason) {
  return std::string(R"({"type":")") + type + R"(","reason":")" + json_escape(reason) + "\"}";
}

std::string minutes(int seconds) {
  if (seconds % 60 != 0) return std::to_string(seconds) + " seconds";
  return seconds == 60 ? "1 minute" : std::to_string(seconds / 60) + " minutes";
}

}  // namespace

Tab::Tab(tcp::socket socket, Registry& registry, std::shared_ptr<Connection> connection, std::string client)
    : ws_(std::move(socket)),
      registry_(registry),
      connection_(std::move(connection)),
      client_(std::move(client)),
      timer_(registry.io) {}

Tab::~Tab() {
  if (app_dir_ >= 0) close(app_dir_);
  if (token_.empty()) return;
  registry_.tabs.erase(token_);
  auto it = registry_.downloads.find(token_);
  if (it != registry_.downloads.end()) it->second.tab_open = false;
}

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
  // A client that does not take the answer to its upgrade is let go.
  beast::get_lowest_layer(ws_).expires_after(kHandshake);
  ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
    if (ec) {
      log_line("a WebSocket from " + self->client_ + " did not open: " + ec.message());
      return;
    }
    beast::get_lowest_layer(self->ws_).expires_never();
    self->accepted();
  });
}

void Tab::refuse(const std::string& why) {
  log_line("refused a session for " + client_ + ": " + why);
  over_ = true;
  send(json_message("busy", why), false);
  close_tab();
}

void Tab::accepted() {
  const Limits& limits = registry_.config.sandbox.limits;
  if (registry_.active >= limits.max_sessions)
    return refuse("every place on this server is taken (" + std::to_string(limits.max_sessions) +
                  " packs at once); try again in a few minutes");
  auto mine = registry_.sessions_of.find(client_);
  if (mine != registry_.sessions_of.end() && mine->second >= limits.per_client)
    return refuse("your address has " +
                  (limits.per_client == 1 ? std::string("a pack") : std::to_string(limits.per_client) + " packs") +
                  " open already, the most one visitor may; close one to open another");
  if (wanted_pack_ && pack_.viewed_pack.empty()) {
    log_line("refused a session for " + client_ + ": no such pack here");
    over_ = true;
    send(json_message("ended", "no such pack here"), false);
    return close_tab();
  }
  int slot = registry_.users.take();
  if (slot < 0) return refuse("no session user is free; try again in a few minutes");
  ++registry_.active;
  ++registry_.sessions_of[client_];
  counted_ = true;
  slot_ = slot;
  token_ = random_token();
  registry_.tabs[token_] = weak_from_this();
  std::string error;
  audio_ = std::make_unique<local::acceptor>(registry_.io);
  if (!make_drive(registry_.config.sandbox, registry_.users.uid_of(slot), &pack_, &error))
    return end_pack(error, error);
  // The sound sink of the pack connects here; only the session user may.
  beast::error_code ec;
  audio_->open(local(), ec);
  if (!ec) audio_->bind(local::endpoint(pack_.audio_socket), ec);
  if (!ec) audio_->listen(4, ec);
  if (ec) return end_pack("cannot open the sound socket: " + ec.message(), "the server cannot start a pack now");
  if (geteuid() == 0) lchown(pack_.audio_socket.c_str(), pack_.uid, pack_.gid);
  chmod(pack_.audio_socket.c_str(), 0600);
  if (!start_pack(registry_.config.sandbox, &pack_, &error)) return end_pack(error, error);
  int terminal = dup(pack_.pty);
  if (terminal < 0)
    return end_pack(std::string("cannot hold the terminal: ") + std::strerror(errno),
                    "the server cannot start a pack now");
  pty_ = std::make_unique<asio::posix::stream_descriptor>(registry_.io);
  pty_->assign(terminal, ec);
  if (ec) {
    close(terminal);
    pty_.reset();
    return end_pack("cannot hold the terminal: " + ec.message(), "the server cannot start a pack now");
  }
  log_line("session " + token_.substr(0, 8) + " started for " + client_ + " (uid " + std::to_string(pack_.uid) +
           ", " + pack_.root + ")");
  read_pty();
  accept_audio();
  read_ws();
  tick();
}

void Tab::read_ws() {
  ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      self->end_pack("tab closed", "");
      self->close_tab();
      return;
    }
    if (!self->over_) self->on_ws_message();
    self->in_.consume(self->in_.size());
    if (!self->closing_) self->read_ws();
  });
}

void Tab::on_ws_message() {
  auto data = static_cast<const unsigned char*>(in_.data().data());
  std::size_t size = in_.size();
  if (size == 0 || pack_.pty < 0) return;
  if (data[0] == 'K') {
    // Keys reach the pack as a terminal's bytes. A pack that reads none
    // for a while gets at most kInputQueue of them; the rest are dropped,
    // as a keyboard buffer drops them (the server never waits for a pack).
    last_key_ = std::chrono::steady_clock::now();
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
      // The terminal's last holder is gone: the pack has ended, or is
      // ending (its first process may close the terminal a moment before
      // it exits). Its status is looked for a while, never waited for.
      self->pack_ended(0);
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

void Tab::pack_ended(int looks) {
  constexpr int kLooks = 50;  // every 20 ms, one second at most
  int status = 0;
  if (pack_.pid > 0 && waitpid(pack_.pid, &status, WNOHANG) == pack_.pid) {
    pack_.pid = -1;
    std::string how = "the pack ended";
    if (WIFEXITED(status)) how += " with status " + std::to_string(WEXITSTATUS(status));
    end_pack(how, how);
    return;
  }
  if (pack_.pid <= 0 || looks >= kLooks || over_) {
    end_pack("the pack ended", "the pack ended");
    return;
  }
  auto later = std::make_shared<asio::steady_timer>(registry_.io, std::chrono::milliseconds(20));
  later->async_wait([self = shared_from_this(), later, looks](beast::error_code) { self->pack_ended(looks + 1); });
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
  if (closing_) return;
  timer_.expires_after(kTick);
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || self->closing_) return;
    const Limits& limits = self->registry_.config.sandbox.limits;
    auto now = std::chrono::steady_clock::now();
    if (self->over_) {
      // Ended, kept open for its download: not for longer than a session.
      if (now - self->ended_ > std::chrono::seconds(limits.lifetime_seconds)) return self->close_tab();
      return self->tick();
    }
    if (now - self->last_key_ > std::chrono::seconds(limits.idle_seconds))
      return self->end_pack("idle", "idle for too long (no key for " + minutes(limits.idle_seconds) + ")");
    auto age = now - self->started_;
    if (age >= std::chrono::seconds(limits.lifetime_seconds))
      return self->end_pack("its lifetime is up", "the session's time is up (" + minutes(limits.lifetime_seconds) +
                                                       " at most); reload the page to start again");
    const int warn = std::min(kWarnSeconds, limits.lifetime_seconds / 2);
    if (!self->warned_ && age >= std::chrono::seconds(limits.lifetime_seconds - warn)) {
      self->warned_ = true;
      self->send(json_message("warning", "this pack ends in " + minutes(warn) + ": a session lasts at most " +
                                             minutes(limits.lifetime_seconds)),
                 false);
    }
    self->scan_app_dir();
    self->tick();
  });
}

// A saved application is a new .DVK file in dravapp that has stopped
// growing: offer it once, as a download, and keep what it holds then. The
// folder is read only when it has changed (or a file in it is still
// growing), and no more than kAppDirEntries of it: what a visitor piles up
// there costs only that visitor's downloads.
void Tab::scan_app_dir() {
  if (app_dir_ < 0) {
    app_dir_ = open_app_dir(pack_.drive, registry_.app_dir_name);
    if (app_dir_ < 0) return;
  }
  struct stat dir_st;
  if (fstat(app_dir_, &dir_st) != 0) return;
  if (app_candidates_.empty() && dir_st.st_mtim.tv_sec == app_dir_seen_.tv_sec &&
      dir_st.st_mtim.tv_nsec == app_dir_seen_.tv_nsec)
    return;
  app_dir_seen_ = dir_st.st_mtim;
  int listing = openat(app_dir_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (!dir) {
    if (listing >= 0) close(listing);
    return;
  }
  std::set<std::string> seen;
  int entries = 0;
  while (struct dirent* e = readdir(dir)) {
    if (++entries > kAppDirEntries) break;
    std::string name = e->d_name;
    if (!ends_with_dvk(name) || registry_.shipped_app_files.count(name) || offered_.count(name)) continue;
    struct stat st;
    if (fstatat(app_dir_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
      continue;
    seen.insert(name);
    auto& [size, steady] = app_candidates_[name];
    if (size == st.st_size) {
      ++steady;
    } else {
      size = st.st_size;
      steady = 0;
    }
    if (steady < 1) continue;
    // Not blocking and not following a link: the file is the session's.
    int fd = openat(app_dir_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat fst;
    if (fstat(fd, &fst) != 0 || (geteuid() == 0 && fst.st_uid != pack_.uid) ||
        static_cast<uint64_t>(fst.st_size) > kDownloadMax) {
      close(fd);
      continue;
    }
    std::string body;
    if (!read_fd(fd, &body)) continue;  // not a regular file (read_fd has closed it)
    offered_.insert(name);
    registry_.downloads[token_].files[name] = std::move(body);
    send(R"({"type":"file","name":")" + json_escape(name) + R"(","url":"/download/)" + token_ + "/" +
             url_escape(name) + "\"}",
         false);
  }
  closedir(dir);
  for (auto it = app_candidates_.begin(); it != app_candidates_.end();) {
    it = seen.count(it->first) ? std::next(it) : app_candidates_.erase(it);
  }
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
      self->end_pack("tab gone", "");
      self->close_tab();
      return;
    }
    if (self->pty_paused_ && self->queued_bytes_ < kQueueHigh / 2) {
      self->pty_paused_ = false;
      self->read_pty();
    }
    if (self->queue_.empty() && self->closing_) {
      self->ws_.async_close(websocket::close_code::normal, [self](beast::error_code) {});
      return;
    }
    self->write_next();
  });
}

void Tab::shutdown() {
  end_pack("the server is stopping", "the server is stopping");
  close_tab();
}

void Tab::end_pack(const std::string& reason, const std::string& told) {
  if (over_) return;
  if (counted_) {
    app_candidates_.clear();
    for (int look = 0; look < 2; ++look) {
      app_dir_seen_ = {};
      scan_app_dir();  // an application saved just before the end
    }
  }
  over_ = true;
  ended_ = std::chrono::steady_clock::now();
  if (pty_) {
    beast::error_code ec;
    pty_->close(ec);
  }
  if (audio_) {
    beast::error_code ec;
    audio_->close(ec);
  }
  if (counted_) {
    DriveUse use = drive_use(pack_);
    std::string held = pack_.mounted ? " (its drive held " + std::to_string(use.bytes >> 20) + " MB in " +
                                           std::to_string(use.files) + " files)"
                                     : "";
    log_line("session " + token_.substr(0, 8) + " for " + client_ + " ended: " + reason + held);
    end_session(&pack_);
    registry_.users.give_back(slot_);
    --registry_.active;
    if (--registry_.sessions_of[client_] <= 0) registry_.sessions_of.erase(client_);
    counted_ = false;
  }
  if (!told.empty()) send(json_message("ended", told), false);
  auto kept = registry_.downloads.find(token_);
  if (kept != registry_.downloads.end()) {
    // Its saved applications stay while the tab is open, and a while after.
    kept->second.kept_until = ended_ + kKeepDownloads;
    tick();
    return;
  }
  close_tab();
}

void Tab::close_tab() {
  if (closing_) return;
  closing_ = true;
  auto kept = registry_.downloads.find(token_);
  if (kept != registry_.downloads.end()) kept->second.tab_open = false;
  timer_.cancel();
  if (queue_.empty() && !writing_) {
    ws_.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
  }
  // A tab that reads no more, or never answers the close, is let go: its
  // connection and what waits for it do not outlive the session for long.
  timer_.expires_after(kCloseGrace);
  timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec) return;
    beast::error_code ignored;
    beast::get_lowest_layer(self->ws_).socket().close(ignored);
  });
}

}  // namespace web
