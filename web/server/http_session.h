// One HTTP connection: reads requests one after another, checks who asks,
// answers from the route table, and hands a WebSocket upgrade to a new tab.
#pragma once
#include <memory>
#include <optional>

#include "net.h"
#include "routes.h"

namespace web {

struct Registry;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, Registry& registry) : stream_(std::move(socket)), registry_(registry) {}
  void start() { read(); }

 private:
  void read();
  void handle();
  void send(Response res);

  beast::tcp_stream stream_;
  Registry& registry_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Request request_;
};

}  // namespace web
