#pragma once
// One line per goal, the same in every benchmark, so that bench/run can gather them:
//   goal | figure | ours | anchor | ratio | goal | met or not met
// "ours" and "anchor" are medians with their ranges over the interleaved rounds.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Spread {
  double median = 0, low = 0, high = 0;
};

inline Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

// A figure in the unit given, with its range: "0.340 s (0.31-0.39)".
inline std::string Shown(const Spread& s, double scale, const char* unit, int decimals) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*f %s (%.*f-%.*f)", decimals, s.median * scale, unit, decimals, s.low * scale,
                decimals, s.high * scale);
  return text;
}

inline void PrintGoal(const std::string& figure, const std::string& ours, const std::string& anchor, double ratio,
                      const std::string& goal, bool met) {
  std::printf("goal | %s | %s | %s | %.2f | %s | %s\n", figure.c_str(), ours.c_str(), anchor.c_str(), ratio,
              goal.c_str(), met ? "met" : "not met");
  std::fflush(stdout);
}

}  // namespace bench
