// The listener and the server's life: it takes connections, hands each to
// an HTTP session, and ends every session when it is told to stop. One
// thread runs everything: each tab's WebSocket, its pack's terminal and its
// sound are asynchronous reads on one io_context, so no state is shared
// between threads.
#include "server.h"

#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "files.h"

#include "http_session.h"
#include "net.h"
#include "registry.h"
#include "tab.h"

namespace web {
namespace {

// Takes connections while the caps allow, refuses the others at once with
// a line saying why, and logs the refusals once a second, summed, so that
// a flood of them cannot flood the log too.
class Listener {
 public:
  Listener(tcp::acceptor& acceptor, Registry& registry)
      : acceptor_(acceptor), registry_(registry), pause_(registry.io), report_(registry.io) {}
  void start() {
    accept();
    report();
  }
  void stop() {
    beast::error_code ignored;
    acceptor_.close(ignored);
    pause_.cancel();
    report_.cancel();
    flush();
  }

 private:
  void accept() {
    acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor_.is_open()) return;
      if (ec) {
        // No file descriptor is left (too many at once): wait a moment;
        // trying again at once would take a whole core until one is free,
        // the waiting connection being still there.
        note("the server", "cannot take a connection: " + ec.message());
        pause_.expires_after(std::chrono::milliseconds(100));
        pause_.async_wait([this](beast::error_code e) {
          if (!e && acceptor_.is_open()) accept();
        });
        return;
      }
      take(std::move(socket));
      accept();
    });
  }

  void take(tcp::socket socket) {
    beast::error_code ec;
    auto peer = socket.remote_endpoint(ec);
    if (ec) return;  // gone already
    const std::string address = peer.address().to_string();
    const Limits& limits = registry_.config.sandbox.limits;
    if (registry_.connections >= limits.connections)
      return refuse(std::move(socket), address, "the server holds as many connections as it takes");
    // Behind a trusted proxy every connection comes from the proxy: only
    // the sessions are counted by client there.
    auto held = registry_.connections_of.find(address);
    if (!registry_.config.trust_proxy && held != registry_.connections_of.end() &&
        held->second >= limits.client_connections)
      return refuse(std::move(socket), address, "too many connections from this address");
    auto connection = std::make_shared<Connection>(registry_, address);
    std::make_shared<HttpSession>(std::move(socket), registry_, std::move(connection))->start();
  }

  void refuse(tcp::socket socket, const std::string& address, const std::string& why) {
    const std::string body = why + "\n";
    const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(asio::buffer(answer), ignored);  // what fits now, never a wait
    // What the client sent already is read first: a socket closed with
    // unread bytes resets the connection, and the answer may be lost.
    char scratch[4096];
    for (int i = 0; i < 4 && socket.read_some(asio::buffer(scratch), ignored) > 0;) ++i;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
    note(address, why);
  }

  void note(const std::string& who, const std::string& why) { ++refusals_[who + ": " + why]; }

  void report() {
    report_.expires_after(std::chrono::seconds(1));
    report_.async_wait([this](beast::error_code ec) {
      if (ec) return;
      flush();
      report();
    });
  }

  void flush() {
    for (const auto& [what, count] : refusals_)
      log_line("refused " + std::to_string(count) + (count == 1 ? " connection of " : " connections of ") + what);
    refusals_.clear();
  }

  tcp::acceptor& acceptor_;
  Registry& registry_;
  asio::steady_timer pause_;
  asio::steady_timer report_;
  std::map<std::string, int> refusals_;
};

}  // namespace

bool is_loopback(const std::string& address) {
  beast::error_code ec;
  auto a = asio::ip::make_address(address, ec);
  // Text that is not an address gives false, which host_allowed would take as "accept any name";
  // serve refuses such a listen address before it takes connections.
  return !ec && a.is_loopback();
}

int serve(const ServerConfig& config) {
  // The registry outlives the io_context: the handlers that the context
  // destroys at the end (tabs, connections) give back what they hold to it.
  std::optional<Registry> kept;
  asio::io_context io;
  Registry& registry = kept.emplace(config, io);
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
  registry.app_dir_name = find_app_dir(config.sandbox.pack_dir, &registry.shipped_app_files);
  Listener listener(acceptor, registry);
  listener.start();
  // Saved applications whose tab has gone and whose time is up go.
  asio::steady_timer sweep(io);
  std::function<void()> sweep_later = [&] {
    sweep.expires_after(std::chrono::seconds(30));
    sweep.async_wait([&](beast::error_code e) {
      if (e) return;
      registry.drop_old_downloads();
      sweep_later();
    });
  };
  sweep_later();
  // SIGHUP too: the terminal the server was started from has closed.
  asio::signal_set stop(io, SIGINT, SIGTERM, SIGHUP);
  stop.async_wait([&](beast::error_code, int) {
    listener.stop();
    sweep.cancel();
    // Every session's processes and drive go with the server.
    auto tabs = registry.tabs;
    for (auto& entry : tabs) {
      if (auto tab = entry.second.lock()) tab->shutdown();
    }
    io.stop();
  });
  // Nothing that goes wrong in one connection or session ends the others:
  // an exception out of a handler is logged, and the loop goes on.
  for (;;) {
    try {
      io.run();
      break;
    } catch (const std::exception& e) {
      log_line(std::string("an error in a connection, which the server outlives: ") + e.what());
    }
  }
  return 0;
}

}  // namespace web
