// A stand-in for a program the front end starts: reads three keys from the
// shared keyboard and writes their codes to childkeys.txt in the current
// directory, so a test sees which keys reached the child.
#include <cstdio>

#include "common/kit/kit.h"

int main() {
  std::FILE* out = std::fopen("childkeys.txt", "w");
  if (!out) return 1;
  for (int i = 0; i < 3; ++i) std::fprintf(out, "%d ", ReadKey());
  std::fclose(out);
  return 0;
}
