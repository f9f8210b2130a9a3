// Promises checked inside the fuzz targets: a broken one aborts with a
// message, so that libFuzzer and our driver both count it as a crash and
// keep the input.
#pragma once
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                        \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, __FILE__, __LINE__); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

// The targets' own checks are not what is fuzzed: clang leaves them out of
// the coverage tracing, which would otherwise take most of the time of a
// target that compares whole screens.
#if defined(__clang__)
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_UNTRACED
#endif
