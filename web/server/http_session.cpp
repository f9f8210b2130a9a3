// One HTTP connection (see http_session.h).
#include "http_session.h"

#include <string_view>

#include "origin.h"
#include "registry.h"
#include "tab.h"

namespace web {
namespace {

// A whole request (its line and headers) within this, or the connection
// goes: a client that sends a byte now and then holds nothing for long.
constexpr auto kRequestTime = std::chrono::seconds(5);

}  // namespace

std::string client_address(const std::string& peer, std::string_view forwarded_for, bool trust_proxy) {
  if (!trust_proxy || forwarded_for.empty()) return peer;
  auto comma = forwarded_for.rfind(',');
  std::string_view last = comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  beast::error_code ec;
  auto address = asio::ip::make_address(std::string(last), ec);
  return ec ? peer : address.to_string();
}

void HttpSession::read() {
  request_ = {};
  // Nothing here takes a request body: one is refused as soon as its
  // length is known, rather than held (a megabyte a connection) until it
  // is whole.
  parser_.emplace();
  parser_->body_limit(0);
  stream_.expires_after(kRequestTime);
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec == http::error::body_limit) {
      self->request_ = self->parser_->release();
      self->request_.keep_alive(false);
      return self->send(reply(self->request_, http::status::payload_too_large, "text/plain",
                              "this server takes no request body\n"));
    }
    if (ec) return;
    self->request_ = self->parser_->release();
    self->handle();
  });
}

void HttpSession::handle() {
  const auto header = [this](http::field f) {
    auto v = request_[f];
    return std::string_view(v.data(), v.size());
  };
  const std::string_view host = header(http::field::host);
  if (!host_allowed(host, is_loopback(registry_.config.listen)))
    return send(reply(request_, http::status::misdirected_request, "text/plain",
                      "this server answers for localhost only\n"));
  if (websocket::is_upgrade(request_)) {
    const std::string_view target(request_.target().data(), request_.target().size());
    if (target != "/ws" && !target.starts_with("/ws?")) return send(reply(request_, http::status::not_found, "text/plain", "no such place\n"));
    if (!origin_allowed(header(http::field::origin), host))
      return send(reply(request_, http::status::forbidden, "text/plain",
                        "only this server's own page opens the pack\n"));
    auto forwarded = request_["X-Forwarded-For"];
    std::string client = client_address(connection_->address(), std::string_view(forwarded.data(), forwarded.size()),
                                        registry_.config.trust_proxy);
    stream_.expires_never();
    auto tab = std::make_shared<Tab>(stream_.release_socket(), registry_, std::move(connection_), client);
    tab->start(std::move(request_));
    return;
  }
  if (request_.method() != http::verb::get && request_.method() != http::verb::head)
    return send(reply(request_, http::status::method_not_allowed, "text/plain", "only GET\n"));
  std::string target(request_.target());
  auto query = target.find('?');
  if (query != std::string::npos) target.resize(query);
  send(answer(registry_, request_, target));
}

void HttpSession::send(Response res) {
  res.set(http::field::server, "pack-web");
  res.keep_alive(request_.keep_alive());
  res.prepare_payload();
  if (request_.method() == http::verb::head) res.body().clear();
  auto shared = std::make_shared<Response>(std::move(res));
  http::async_write(stream_, *shared, [self = shared_from_this(), shared](beast::error_code ec, std::size_t) {
    if (ec || !shared->keep_alive()) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    self->read();
  });
}

}  // namespace web
