// The server's small text forms: JSON strings, file names in URLs, the
// names a request may ask for, and the content types it is answered with.
#pragma once
#include <string>

namespace web {

// A JSON string's contents: quotes, backslashes, controls and all but
// printable ASCII as escapes.
std::string json_escape(const std::string& s);

// A file name in a URL path: all but letters, digits and "-._~" as %XX, so
// that a browser sends it back as it is ('#' would end the path, '{' would
// be changed).
std::string url_escape(const std::string& name);
// The reverse; false for a '%' not followed by two hex digits.
bool url_unescape(const std::string& text, std::string* out);

// A plain file name: no separator, no dot-dot, printable, at most 64 bytes.
bool plain_name(const std::string& name);

// Whether a name ends in ".DVK", case aside (what the form saves).
bool ends_with_dvk(const std::string& name);

// The Content-Type for a file served by name.
std::string content_type(const std::string& name);

// Bytes as lower-case hex digits.
std::string hex(const unsigned char* bytes, std::size_t size);

}  // namespace web
