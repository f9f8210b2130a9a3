// pack-web: serves the pack's page and its assets over HTTP, and runs one
// private pack for each open tab, talking to it over a WebSocket.
#pragma once
#include <string>

#include "sandbox.h"

namespace web {

struct ServerConfig {
  std::string listen = "127.0.0.1";
  unsigned short port = 8080;
  std::string assets;        // the page and the terminal's scripts (flat directory)
  std::string recordings;    // asciicast files offered under /play/ (may be empty)
  bool trust_proxy = false;  // a client's address is the one its X-Forwarded-For adds last
  SandboxConfig sandbox;
};

// Runs until SIGINT, SIGTERM or SIGHUP, and then ends every session; gives
// the exit status.
int serve(const ServerConfig& config);

// Whether an address is one of this machine's loopback addresses.
bool is_loopback(const std::string& address);

}  // namespace web
