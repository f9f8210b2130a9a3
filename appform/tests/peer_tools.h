// Running the real readers of dBASE files (Python's dbfread, dbview) on a
// file, for tests that check our tables against them.
#pragma once
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace peer {

struct Output {
  int status = -1;
  std::string text;
};

inline Output run(const std::string& command) {
  Output out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.text.append(buf.data(), n);
  int st = pclose(p);
  out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

// dbfread's view of a table as JSON: {"date": "YYYY-MM-DD", "fields":
// [[name, type, length], ...], "records": [{field: value}, ...]}.
inline Output dbfread_json(const std::string& path) {
  static const char* script =
      "import sys, json, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], char_decode_errors='replace')\n"
      "print(json.dumps({'date': str(t.date), 'fields': [[f.name, f.type, f.length] for f in t.fields],"
      " 'records': [dict(r) for r in t]}, default=str, sort_keys=True))\n";
  return run("/usr/bin/python3 -c " + quoted(script) + " " + quoted(path) + " 2>&1");
}

inline Output dbview(const std::string& args, const std::string& path) {
  return run("dbview " + args + " " + quoted(path) + " 2>&1");
}

}  // namespace peer
