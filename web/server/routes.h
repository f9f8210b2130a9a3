// What a GET (or HEAD) is answered with: a table of {prefix, handler}, the
// first route whose prefix the target starts with (or, for a whole-target
// route, equals) answers it with what follows the prefix.
#pragma once
#include <string>
#include <string_view>

#include "net.h"

namespace web {

struct Registry;

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

struct Route {
  std::string_view prefix;
  bool whole;  // the target is the prefix itself, not one that starts with it
  Response (*handle)(Registry& registry, const Request& request, const std::string& rest);
};

// The answer for a GET or HEAD of `target` (its query taken off).
Response answer(Registry& registry, const Request& request, const std::string& target);

// A response of `type` holding `body`, not to be stored or sniffed.
Response reply(const Request& request, http::status status, const std::string& type, std::string body);

}  // namespace web
