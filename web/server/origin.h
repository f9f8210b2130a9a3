// Who may talk to the server. A page of any other site may open a WebSocket
// to any address (browsers apply no same-origin rule to WebSockets), and one
// that points a name of its own at 127.0.0.1 (DNS rebinding) sends that name
// as the Host. So a server on loopback answers only requests for a loopback
// name, and a WebSocket opens only for this server's own page, or for a
// client that is no page at all (it sends no Origin).
#pragma once
#include <string_view>

namespace web {

// Whether a request's Host header (empty: none was sent) names this server.
// On a loopback listener only loopback names do: localhost (and names under
// .localhost), 127.0.0.0/8 and [::1], with any port; on another listener,
// any name does (the machine's names are not known here).
bool host_allowed(std::string_view host, bool loopback_listener);

// Whether a WebSocket upgrade with this Origin (empty: none was sent) and
// Host comes from the server's own page: Origin http(s)://HOST exactly.
bool origin_allowed(std::string_view origin, std::string_view host);

}  // namespace web
