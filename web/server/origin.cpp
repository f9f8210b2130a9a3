// The Host and Origin checks of pack-web's requests.
#include "origin.h"

#include <boost/asio/ip/address.hpp>
#include <string>

namespace web {
namespace {

// Decides from a request's Host and Origin headers whether the server should answer it.
// host_allowed takes the bare name out of the Host and accepts it when it means loopback, while
// origin_allowed compares the whole Origin with the Host. Both compare in lower case, since host
// names ignore case, and neither looks anything up.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The name of "name", "name:port", "[v6]" or "[v6]:port"; empty when the
// port is not digits or the brackets do not close.
std::string host_name(std::string_view host) {
  std::string_view name = host, port;
  if (!host.empty() && host.front() == '[') {
    auto close = host.find(']');
    if (close == std::string_view::npos) return "";
    // For "[::1]:8080" close is 4, so name becomes "::1" and rest becomes ":8080".
    name = host.substr(1, close - 1);
    std::string_view rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return "";
      port = rest.substr(1);
    }
  } else if (auto colon = host.find(':'); colon != std::string_view::npos) {
    name = host.substr(0, colon);
    port = host.substr(colon + 1);
    if (port.empty()) return "";
  }
  for (char c : port) {
    if (c < '0' || c > '9') return "";
  }
  return lower(name);
}

bool loopback_name(const std::string& name) {
  // ".localhost" alone has 10 characters, so the size test demands at least one character before
  // the dot.
  if (name == "localhost" || (name.size() > 10 && name.ends_with(".localhost"))) return true;
  boost::system::error_code ec;
  auto address = boost::asio::ip::make_address(name, ec);
  return !ec && address.is_loopback();
}

}  // namespace

bool host_allowed(std::string_view host, bool loopback_listener) {
  if (host.empty() || !loopback_listener) return true;
  std::string name = host_name(host);
  return !name.empty() && loopback_name(name);
}

bool origin_allowed(std::string_view origin, std::string_view host) {
  if (origin.empty()) return true;
  if (host.empty()) return false;
  std::string o = lower(origin), h = lower(host);
  return o == "http://" + h || o == "https://" + h;
}

}  // namespace web
