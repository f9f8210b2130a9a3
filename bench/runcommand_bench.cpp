// Cost of one RunCommand("cls") round trip (the interpreter started, the
// line carried out, the directory handed back) against fork+exec+wait of
// /bin/true: ROUNDS rounds in turn (A B A B), each N calls of one then N of
// the other, so that a busy machine slows both alike; the time a call as
// median [min-max] of the rounds, and a table row for bench/run.sh. Run
// with COMSPEC set to doscmd and DOS_DRIVE_C to a directory.
//
//   runcommand_bench [ROUNDS] [N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/console/console.h"
#include "common/kit/kit.h"
#include "common/console/process.h"

namespace {

struct Figures {
  double median, min, max;
};

Figures figures(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

template <typename Call>
double microseconds_a_call(int n, Call call) {
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  for (int i = 0; i < n; ++i) call();
  return std::chrono::duration<double, std::micro>(clock::now() - t0).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  int n = argc > 2 ? std::atoi(argv[2]) : 100;
  if (rounds < 1 || n < 1) return 2;
  console::open();
  for (int i = 0; i < 10; ++i) RunCommand("cls");  // warm caches
  std::vector<double> ours, bare;
  for (int r = 0; r < rounds; ++r) {
    ours.push_back(microseconds_a_call(n, [] { RunCommand("cls"); }));
    bare.push_back(microseconds_a_call(n, [] { process::run("/bin/true", {}); }));
  }
  Figures a = figures(ours), b = figures(bare);
  std::fprintf(stderr, "RunCommand(\"cls\") %.0f us [%.0f-%.0f], fork+exec+wait /bin/true %.0f us [%.0f-%.0f]\n", a.median,
               a.min, a.max, b.median, b.min, b.max);
  // The row goes to standard error too: standard output is the console.
  std::fprintf(stderr, "| RunCommand(\"cls\") round trip from a kit program | %.0f us [%.0f-%.0f] | fork+exec+wait /bin/true %.0f us [%.0f-%.0f] | %.2fx | <= 1.2x |\n",
               a.median, a.min, a.max, b.median, b.min, b.max, a.median / b.median);
  return 0;
}
