// What the server's parts share on its one thread: the configuration, the
// io_context, the session users and the open tabs by their tokens.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "net.h"
#include "server.h"
#include "users.h"

namespace web {

class Tab;

struct Registry {
  Registry(const ServerConfig& c, asio::io_context& i)
      : config(c), io(i), users(c.sandbox.first_uid, c.sandbox.limits.max_sessions) {}
  const ServerConfig& config;
  asio::io_context& io;
  Users users;
  int active = 0;                                  // sessions running
  std::map<std::string, std::weak_ptr<Tab>> tabs;  // by token, for downloads
};

}  // namespace web
