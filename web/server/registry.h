// What the server's parts share on its one thread: the configuration, the
// io_context, the session users, the open tabs, the saved applications
// kept for download, and the count of connections by client address.
#pragma once
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "net.h"
#include "server.h"
#include "users.h"

namespace web {

class Tab;

// A saved application is kept for download while its tab is open, and at
// least kKeepDownloads after its pack ended.
constexpr auto kKeepDownloads = std::chrono::minutes(10);
constexpr std::size_t kDownloadMax = 1u << 20;  // an application is a one-record table

struct Downloads {
  std::map<std::string, std::string> files;  // name: what was saved
  bool tab_open = true;
  std::chrono::steady_clock::time_point kept_until{};
};

struct Registry {
  Registry(const ServerConfig& c, asio::io_context& i)
      : config(c), io(i), users(c.sandbox.first_uid, c.sandbox.limits.max_sessions) {}
  const ServerConfig& config;
  asio::io_context& io;
  Users users;
  int active = 0;                                  // sessions running
  std::map<std::string, std::weak_ptr<Tab>> tabs;  // by token
  std::map<std::string, Downloads> downloads;      // by token
  std::map<std::string, int> sessions_of;          // by client address
  std::string app_dir_name = "dravapp";            // as the pack spells it
  std::set<std::string> shipped_app_files;         // in the pack's dravapp before any session
  int connections = 0;
  std::map<std::string, int> connections_of;       // by client address

  // The saved applications whose tab is gone and whose time is up.
  void drop_old_downloads() {
    auto now = std::chrono::steady_clock::now();
    for (auto it = downloads.begin(); it != downloads.end();)
      it = !it->second.tab_open && now >= it->second.kept_until ? downloads.erase(it) : std::next(it);
  }
};

// One connection counted against the caps, for as long as it lives (its
// HTTP session, then its tab).
class Connection {
 public:
  Connection(Registry& registry, std::string address) : registry_(registry), address_(std::move(address)) {
    ++registry_.connections;
    ++registry_.connections_of[address_];
  }
  ~Connection() {
    --registry_.connections;
    if (--registry_.connections_of[address_] <= 0) registry_.connections_of.erase(address_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  const std::string& address() const { return address_; }

 private:
  Registry& registry_;
  std::string address_;
};

// One line of the server's log.
inline void log_line(const std::string& line) { std::fprintf(stderr, "pack-web: %s\n", line.c_str()); }

}  // namespace web
