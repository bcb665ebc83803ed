#pragma once
// The two-character tag the suite's menu program passes on the command line, a build
// setting (DOSUTIL_LAUNCH_TAG). The module runs only when its command line is exactly this
// tag, and hands it on to the file finder.

#include <string_view>

#ifndef DOSUTIL_LAUNCH_TAG
#define DOSUTIL_LAUNCH_TAG "ZU"
#endif

namespace ui {

inline constexpr std::string_view LaunchTag = DOSUTIL_LAUNCH_TAG;

// The command line arrives in capitals, so a tag with small letters could never match.
constexpr bool IsUsableTag(std::string_view tag) {
  if (tag.size() != 2) return false;
  for (char c : tag)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}
static_assert(IsUsableTag(LaunchTag), "DOSUTIL_LAUNCH_TAG must be two characters without small letters");

}  // namespace ui
