// Wall time of WipeIn and WipeOut on the terminal back end, against their
// 19 pauses of 30 ms. Run it with standard output on a file or /dev/null.
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "field/map.h"
#include "platform/console_backend.h"
#include "screen/wipes.h"

namespace {
double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
}  // namespace

int main() {
  UseConsoleBackend(&PlatformConsoleBackend());
  double in[7], out[7];
  for (int i = 0; i < 7; ++i) {
    double a = Now();
    WipeIn(kFieldRows, kFieldColumns);
    double b = Now();
    WipeOut(kFieldRows, kFieldColumns);
    double c = Now();
    in[i] = b - a;
    out[i] = c - b;
  }
  std::sort(in, in + 7);
  std::sort(out, out + 7);
  fprintf(stderr,
          "WipeIn: median %.1f ms, %.4f of 570 ms; WipeOut: median %.1f ms, %.4f of 570 ms\n",
          in[3], in[3] / 570, out[3], out[3] / 570);
  return 0;
}
