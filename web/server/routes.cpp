// The server's pages and files (see routes.h): the tab's page, its assets,
// the saved applications, and the recordings offered for replay.
#include "routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "files.h"
#include "registry.h"
#include "tab.h"
#include "text.h"

namespace web {
namespace {

Response page(Registry& registry, const Request& request, const std::string&) {
  const ServerConfig& config = registry.config;
  std::string body;
  if (registry.active >= config.sandbox.limits.max_sessions) {
    read_whole(config.assets + "/busy.html", &body);
    return reply(request, http::status::service_unavailable, "text/html; charset=utf-8", body);
  }
  if (!read_whole(config.assets + "/index.html", &body))
    return reply(request, http::status::internal_server_error, "text/plain", "the page is missing from the build\n");
  return reply(request, http::status::ok, "text/html; charset=utf-8", body);
}

Response asset(Registry& registry, const Request& request, const std::string& name) {
  std::string body;
  if (plain_name(name) && read_whole(registry.config.assets + "/" + name, &body))
    return reply(request, http::status::ok, content_type(name), body);
  return reply(request, http::status::not_found, "text/plain", "no such file\n");
}

// /download/TOKEN/NAME: a saved application of the tab with that token,
// as it was when it was offered (kept while the tab is open, and a while
// after its pack has ended).
Response download(Registry& registry, const Request& request, const std::string& rest) {
  registry.drop_old_downloads();
  auto slash = rest.find('/');
  std::string name;
  if (slash != std::string::npos && url_unescape(rest.substr(slash + 1), &name) && plain_name(name)) {
    auto kept = registry.downloads.find(rest.substr(0, slash));
    if (kept != registry.downloads.end()) {
      auto file = kept->second.files.find(name);
      if (file != kept->second.files.end()) {
        Response res{http::status::ok, request.version()};
        res.set(http::field::content_type, "application/octet-stream");
        res.set(http::field::content_disposition, "attachment; filename=\"" + name + "\"");
        res.set(http::field::cache_control, "no-store");
        res.body() = file->second;
        return res;
      }
    }
  }
  return reply(request, http::status::not_found, "text/plain", "no such application\n");
}

// A recording is a regular file in the recordings directory, named
// NAME.cast; a link, a FIFO or a device is not one.
bool read_recording(const ServerConfig& config, const std::string& name, std::string* body) {
  if (config.recordings.empty() || !plain_name(name) || !name.ends_with(".cast")) return false;
  int dir = open(config.recordings.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  close(dir);
  if (fd < 0) return false;
  if (!body) {
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
  }
  return read_fd(fd, body);
}

Response player(Registry& registry, const Request& request, const std::string& name) {
  const ServerConfig& config = registry.config;
  std::string body;
  if (read_recording(config, name, nullptr) && read_whole(config.assets + "/play.html", &body))
    return reply(request, http::status::ok, "text/html; charset=utf-8", body);
  return reply(request, http::status::not_found, "text/plain", "no such recording\n");
}

Response recording(Registry& registry, const Request& request, const std::string& name) {
  std::string body;
  if (read_recording(registry.config, name, &body)) return reply(request, http::status::ok, content_type(name), body);
  return reply(request, http::status::not_found, "text/plain", "no such recording\n");
}

// /packs: the art packs a visitor may open, as JSON: {"packs":["A.ZIP",...]}.
Response packs(Registry& registry, const Request& request, const std::string&) {
  std::string body = "{\"packs\":[";
  bool first = true;
  for (const std::string& name : list_packs(registry.config.sandbox.packs_dir)) {
    body += (first ? "\"" : ",\"") + json_escape(name) + "\"";
    first = false;
  }
  body += "]}";
  return reply(request, http::status::ok, "application/json", body);
}

constexpr std::array<Route, 7> kRoutes = {{
    {"/", true, page},
    {"/index.html", true, page},
    {"/assets/", false, asset},
    {"/download/", false, download},
    {"/play/", false, player},
    {"/casts/", false, recording},
    {"/packs", true, packs},
}};

}  // namespace

Response reply(const Request& request, http::status status, const std::string& type, std::string body) {
  Response res{status, request.version()};
  res.set(http::field::content_type, type);
  res.set(http::field::cache_control, "no-store");
  res.set("X-Content-Type-Options", "nosniff");
  res.body() = std::move(body);
  return res;
}

Response answer(Registry& registry, const Request& request, const std::string& target) {
  for (const Route& route : kRoutes) {
    if (route.whole ? target == route.prefix : target.starts_with(route.prefix))
      return route.handle(registry, request, target.substr(route.prefix.size()));
  }
  return reply(request, http::status::not_found, "text/plain", "no such page\n");
}

}  // namespace web
