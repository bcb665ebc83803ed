// Time from starting the module with its launch tag on a fresh 80 x 25 pseudo-terminal to
// the complete main menu (backdrop, banner, box, items) having arrived.

#include <algorithm>
#include <vector>

#include "ModulePty.h"

int main() {
  benchpty::ScratchDrive drive;
  std::vector<double> times;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchpty::ModuleOnPty module(drive);
    std::string out;
    if (!module.ReadUntilMainMenu(out)) {
      std::fprintf(stderr, "the main menu never arrived complete\n");
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("start to complete main menu over %zu runs: median %.1f ms, min %.1f ms, max %.1f ms\n", times.size(),
              times[times.size() / 2], times.front(), times.back());
  return 0;
}
