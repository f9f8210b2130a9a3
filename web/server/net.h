// The names pack-web's parts share for Boost's networking: one io_context,
// one thread, Beast's HTTP and WebSocket streams over TCP.
#pragma once
#include <utility>  // asio of Boost 1.74 uses std::exchange without it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using local = asio::local::stream_protocol;

}  // namespace web
