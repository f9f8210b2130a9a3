// Start-up cost of two commands side by side: ROUNDS rounds, each of which
// spawns command A N times and then command B N times (fork, exec, wait,
// output to /dev/null), so that a busy machine slows both alike. Prints the
// time per spawn of each (median of the rounds, with min and max) and the
// ratio of the medians, and a table row for bench/run.sh.
//
//   spawn_pair ROUNDS N WHAT GOAL -- A [ARGS...] -- B [ARGS...]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void spawn_and_wait(char* const* argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "spawn_pair: %s did not end with status 0\n", argv[0]);
    std::exit(1);
  }
}

struct Figures {
  double median, min, max;
};

Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {median, v.front(), v.back()};
}

std::string label(char* const* argv) {
  std::string s;
  for (char* const* a = argv; *a; ++a) {
    if (!s.empty()) s += ' ';
    const char* slash = a == argv ? std::strrchr(*a, '/') : nullptr;
    s += slash ? slash + 1 : *a;
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(stderr, "usage: spawn_pair ROUNDS N WHAT GOAL -- A [ARGS...] -- B [ARGS...]\n");
    return 2;
  }
  int rounds = std::atoi(argv[1]), n = std::atoi(argv[2]);
  const char* what = argv[3];
  const char* goal = argv[4];
  std::vector<char*> a, b;
  std::vector<char*>* into = nullptr;
  for (int i = 5; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) { into = into ? &b : &a; continue; }
    if (into) into->push_back(argv[i]);
  }
  if (a.empty() || b.empty() || rounds < 1 || n < 1) {
    std::fprintf(stderr, "spawn_pair: two commands, ROUNDS and N at least 1\n");
    return 2;
  }
  a.push_back(nullptr);
  b.push_back(nullptr);
  using clock = std::chrono::steady_clock;
  for (int i = 0; i < 10; ++i) { spawn_and_wait(a.data()); spawn_and_wait(b.data()); }  // warm caches
  std::vector<double> ta, tb;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = clock::now();
    for (int i = 0; i < n; ++i) spawn_and_wait(a.data());
    auto t1 = clock::now();
    for (int i = 0; i < n; ++i) spawn_and_wait(b.data());
    auto t2 = clock::now();
    ta.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / n);
    tb.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / n);
  }
  Figures fa = figures(ta), fb = figures(tb);
  std::string la = label(a.data()), lb = label(b.data());
  std::printf("%s: %.0f us a spawn (min %.0f, max %.0f)\n", la.c_str(), fa.median, fa.min, fa.max);
  std::printf("%s: %.0f us a spawn (min %.0f, max %.0f)\n", lb.c_str(), fb.median, fb.min, fb.max);
  std::printf("| %s | %.0f us [%.0f-%.0f] | %s %.0f us [%.0f-%.0f] | %.2fx | %s |\n", what, fa.median, fa.min,
              fa.max, lb.c_str(), fb.median, fb.min, fb.max, fa.median / fb.median, goal);
  return 0;
}
