// One HTTP connection: reads requests one after another, checks who asks,
// answers from the route table, and hands a WebSocket upgrade to a new tab.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net.h"
#include "routes.h"

namespace web {

struct Registry;

class Connection;

// The client's address as the caps and the log know it: the peer's, or
// behind a trusted proxy the last address its X-Forwarded-For adds (the
// one that proxy saw); the peer's when that is missing or no address.
std::string client_address(const std::string& peer, std::string_view forwarded_for, bool trust_proxy);

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Registry& registry, std::shared_ptr<Connection> connection)
      : stream_(std::move(socket)), registry_(registry), connection_(std::move(connection)) {}
  void start() { read(); }

 private:
  void read();
  void handle();
  void send(Response res);

  beast::tcp_stream stream_;
  Registry& registry_;
  std::shared_ptr<Connection> connection_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Request request_;
};

}  // namespace web
