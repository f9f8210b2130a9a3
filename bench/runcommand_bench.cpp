// Cost of one RunCommand("cls") round trip (the interpreter started, the
// line carried out, the directory handed back) against fork+exec+wait of
// /bin/true. Run with COMSPEC set to doscmd and DOS_DRIVE_C to a directory.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/console.h"
#include "common/kit.h"
#include "common/process.h"

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 300;
  using clock = std::chrono::steady_clock;
  console::open();
  for (int i = 0; i < 10; ++i) RunCommand("cls");  // warm caches
  auto t0 = clock::now();
  for (int i = 0; i < n; ++i) process::run("/bin/true", {});
  auto t1 = clock::now();
  for (int i = 0; i < n; ++i) RunCommand("cls");
  auto t2 = clock::now();
  double base = std::chrono::duration<double, std::micro>(t1 - t0).count() / n;
  double run = std::chrono::duration<double, std::micro>(t2 - t1).count() / n;
  std::fprintf(stderr, "fork+exec+wait /bin/true: %.0f us\nRunCommand(\"cls\"):        %.0f us\nratio: %.2f\n", base, run,
               run / base);
  return 0;
}
