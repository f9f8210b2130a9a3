// The listener and the server's life: it takes connections, hands each to
// an HTTP session, and ends every session when it is told to stop. One
// thread runs everything: each tab's WebSocket, its pack's terminal and its
// sound are asynchronous reads on one io_context, so no state is shared
// between threads.
#include "server.h"

#include <cstdio>

#include "http_session.h"
#include "net.h"
#include "registry.h"
#include "tab.h"

namespace web {
namespace {

// When a connection cannot be taken (no file descriptor is left: too many
// at once) the loop waits a moment; trying again at once would take a whole
// core until one is free, the waiting connection being still there.
void accept_loop(tcp::acceptor& acceptor, asio::steady_timer& pause, Registry& registry) {
  acceptor.async_accept([&acceptor, &pause, &registry](beast::error_code ec, tcp::socket socket) {
    if (!acceptor.is_open()) return;
    if (ec) {
      pause.expires_after(std::chrono::milliseconds(100));
      pause.async_wait([&acceptor, &pause, &registry](beast::error_code e) {
        if (!e && acceptor.is_open()) accept_loop(acceptor, pause, registry);
      });
      return;
    }
    std::make_shared<HttpSession>(std::move(socket), registry)->start();
    accept_loop(acceptor, pause, registry);
  });
}

}  // namespace

bool is_loopback(const std::string& address) {
  beast::error_code ec;
  auto a = asio::ip::make_address(address, ec);
  return !ec && a.is_loopback();
}

int serve(const ServerConfig& config) {
  asio::io_context io;
  Registry registry(config, io);
  beast::error_code ec;
  auto address = asio::ip::make_address(config.listen, ec);
  if (ec) {
    std::fprintf(stderr, "pack-web: %s is not an address to listen on\n", config.listen.c_str());
    return 2;
  }
  tcp::acceptor acceptor(io);
  tcp::endpoint endpoint(address, config.port);
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    std::fprintf(stderr, "pack-web: cannot listen on %s port %u: %s\n", config.listen.c_str(),
                 unsigned(config.port), ec.message().c_str());
    return 1;
  }
  unsigned short port = acceptor.local_endpoint().port();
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
    for (auto& entry : tabs) {
      if (auto tab = entry.second.lock()) tab->shutdown();
    }
    io.stop();
  });
  io.run();
  return 0;
}

}  // namespace web
