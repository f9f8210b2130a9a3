// Peak memory of gifs over a whole run: every page, a picture shown twice,
// then the slideshow. Two figures:
//  - /usr/bin/time -v's "Maximum resident set size" for gifs run with
//    doscmd as COMSPEC, as the front end runs it: the largest of gifs and
//    the children it waited for;
//  - gifs' own peak resident set (VmHWM), read from /proc by a wrapper
//    around the interpreter at every command line, the last one being the
//    closing "cd..";
//  and, for scale, gifs with no interpreter, doscmd alone and /bin/true.
// Usage: gifs_memory [runs]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

#include "browser_fixture.h"

namespace fs = std::filesystem;
using namespace browser_test;

namespace {

long max_of(const std::string& text, const std::regex& pattern) {
  long best = -1;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
    best = std::max(best, std::stol((*it)[1]));
  return best;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  Drive d;
  make_pack(d);
  for (const auto& page : pack_content::kArtCatalogue)
    for (const auto& e : page)
      fs::copy_file(harness::corpus_path("ans/alv_n-silove.ans"), d.host("DRAVPACK/dravsi/" + std::string(e.picture) + ".ans"),
                    fs::copy_options::overwrite_existing);
  const std::string log = d.root() + "/../hwm.log", times = d.root() + "/../time.txt";
  const std::string wrapper = d.root() + "/../hwm.sh";
  std::ofstream(wrapper) << "#!/bin/sh\ngrep VmHWM /proc/$PPID/status >> '" << log << "'\nexec '"
                         << harness::bin_path("doscmd") << "' \"$@\"\n";
  chmod(wrapper.c_str(), 0755);

  const std::string keys = to_page(8) + choose(2) + "x" + terminal_key::Esc + "x" + choose(4);
  const std::regex hwm("VmHWM:\\s+(\\d+) kB"), maxrss("Maximum resident set size \\(kbytes\\): (\\d+)");
  std::printf("run  time -v max RSS (kB)  gifs VmHWM (kB)\n");
  for (int i = 0; i < runs; ++i) {
    // As the front end runs it: COMSPEC is doscmd itself, nothing logs.
    Drive::Options plain = options(keys);
    plain.log_commands = false;
    Result r = d.run("/usr/bin/time", plain, {"-v", "-o", times, harness::bin_path("gifs")});
    long whole = max_of(slurp(times), maxrss);
    // The same run with gifs' own high-water mark read at every line (the
    // reading's grep is a child too, so this run's time -v figure is not used).
    fs::remove(log);
    Drive::Options probed = options(keys);
    probed.env["COMSPEC"] = wrapper;
    Result p = d.run(harness::bin_path("gifs"), probed);
    std::printf("%3d  %20ld  %15ld%s\n", i + 1, whole, max_of(slurp(log), hwm),
                r.status == 0 && p.status == 0 ? "" : "  (a run did not end with 0)");
  }
  // Which of the children is the largest: the same run with each command
  // line's interpreter measured on its own.
  const std::string child_wrapper = d.root() + "/../child.sh";
  std::ofstream(child_wrapper) << "#!/bin/sh\nexec /usr/bin/time -a -o '" << log << "' -f 'child %M' '"
                               << harness::bin_path("doscmd") << "' \"$@\"\n";
  chmod(child_wrapper.c_str(), 0755);
  fs::remove(log);
  Drive::Options each = options(keys);
  each.env["COMSPEC"] = child_wrapper;
  Result e = d.run(harness::bin_path("gifs"), each);
  std::printf("largest interpreter run (time, then doscmd /C LINE): max RSS %ld kB (status %d)\n",
              max_of(slurp(log), std::regex("child (\\d+)")), e.status);
  // time -v on gifs alone: with no interpreter there are no children (every
  // line only says "Could not execute COMMAND.COM").
  Drive::Options alone = options(keys);
  alone.env["COMSPEC"] = "";
  Result a = d.run("/usr/bin/time", alone, {"-v", "-o", times, harness::bin_path("gifs")});
  std::printf("gifs with no interpreter (no children): time -v max RSS %ld kB (status %d)\n", max_of(slurp(times), maxrss),
              a.status);
  // The interpreter alone, and a program that does nothing, for scale.
  Result c = d.run("/usr/bin/time", options(""), {"-v", "-o", times, harness::bin_path("doscmd"), "/C", "cls"});
  std::printf("doscmd /C cls: time -v max RSS %ld kB (status %d)\n", max_of(slurp(times), maxrss), c.status);
  // The same measure for a program that does nothing, for scale.
  Result t = d.run("/usr/bin/time", options(""), {"-v", "-o", times, "/bin/true"});
  std::printf("/bin/true under the same harness: time -v max RSS %ld kB (status %d)\n", max_of(slurp(times), maxrss),
              t.status);
  return 0;
}
