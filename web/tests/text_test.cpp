// The server's small text forms and its reading of /proc, case by case.
#include <gtest/gtest.h>

#include <string>

#include "web/server/text.h"
#include "web/server/users.h"

namespace {

struct Case {
  const char* in;
  const char* out;
};

TEST(ServerText, JsonEscape) {
  const Case cases[] = {
      {"RIVERS.DVK", "RIVERS.DVK"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b", "a\\\\b"},
      {"line\nnext\t", "line\\u000anext\\u0009"},
      {"\x7f\xc3\xa9", "\\u007f\\u00c3\\u00a9"},  // not ASCII: byte by byte
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web::json_escape(c.in), c.out) << c.in;
}

TEST(ServerText, UrlEscapeAndBack) {
  const Case cases[] = {
      {"RIVERS.DVK", "RIVERS.DVK"},
      {"a b#c", "a%20b%23c"},
      {"{x}~_-.", "%7Bx%7D~_-."},
      {"%", "%25"},
      {"\xc3\xa9", "%C3%A9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web::url_escape(c.in), c.out) << c.in;
    std::string back;
    ASSERT_TRUE(web::url_unescape(c.out, &back)) << c.out;
    EXPECT_EQ(back, c.in);
  }
  std::string out;
  for (const char* bad : {"%", "%4", "a%zz", "%4g", "end%2"}) EXPECT_FALSE(web::url_unescape(bad, &out)) << bad;
  ASSERT_TRUE(web::url_unescape("%2e%2E", &out));
  EXPECT_EQ(out, "..");  // the caller checks the name after this
}

TEST(ServerText, PlainNames) {
  for (const char* ok : {"RIVERS.DVK", "pack.js", ".hidden", "a..b", "x~y"}) EXPECT_TRUE(web::plain_name(ok)) << ok;
  const std::string long_name(65, 'a');
  for (const std::string bad : {"", ".", "..", "a/b", "a\\b", "a b", "tab\t", "\x7f", "\xc3\xa9", long_name.c_str()})
    EXPECT_FALSE(web::plain_name(bad)) << bad;
  EXPECT_TRUE(web::plain_name(std::string(64, 'a')));
}

TEST(ServerText, SavedApplicationNames) {
  for (const char* yes : {"RIVERS.DVK", "rivers.dvk", "A.DvK"}) EXPECT_TRUE(web::ends_with_dvk(yes)) << yes;
  for (const char* no : {".DVK", "RIVERS.DVKX", "RIVERS.DBF", "DVK", ""}) EXPECT_FALSE(web::ends_with_dvk(no)) << no;
}

TEST(ServerText, ContentTypes) {
  const Case cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"pack.js", "text/javascript; charset=utf-8"},
      {"pack.css", "text/css; charset=utf-8"},
      {"vga.ttf", "font/ttf"},
      {"demo.cast", "application/x-asciicast"},
      {"a.b.wasm", "application/wasm"},
      {".js", "application/octet-stream"},  // a dot file has no extension
      {"font.woff2", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"PAGE.HTML", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(web::content_type(c.in), c.out) << c.in;
}

TEST(ServerText, Hex) {
  const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  EXPECT_EQ(web::hex(bytes, sizeof bytes), "000fa5ff");
  EXPECT_EQ(web::hex(bytes, 0), "");
}

TEST(ServerUsers, ZombieLines) {
  const struct {
    const char* line;
    bool zombie;
  } cases[] = {
      {"1234 (doscmd) Z 1 1234", true},
      {"1234 (doscmd) S 1 1234", false},
      {"1234 (a) Z (b) S 1 1", false},  // a name holding ") Z": the last ") " counts
      {"1234 (a) S (b) Z 1 1", true},
      {"1234 (doscmd)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(web::Users::is_zombie(c.line), c.zombie) << c.line;
}

}  // namespace
