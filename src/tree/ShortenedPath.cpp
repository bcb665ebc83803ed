/*
 * Fits paths to a field width by dropping whole directory names and putting "..." in their place.
 * Both shorteners find the end part to keep with TailStart. MiddleShortened tries the longer head
 * first, then the root alone, and falls back to PathTail, which can also cut inside a name.
 */
#include "tree/ShortenedPath.h"

#include <string_view>

namespace tree {

namespace {

// The longest end of the path that starts at a backslash after `from`, holds a name and
// has at most `room` characters; npos when there is none.
std::size_t TailStart(const std::string& path, std::size_t from, std::size_t room) {
  // A trailing backslash lies past this index, so it is not taken for a tail without a name.
  const std::size_t last = path.find_last_not_of('\\');
  for (std::size_t at = path.find('\\', from); at != std::string::npos && at < last; at = path.find('\\', at + 1)) {
    if (path.size() - at <= room) return at;
  }
  return std::string::npos;
}

std::string WithTail(const std::string& head, const std::string& path, std::size_t from, std::size_t width) {
  const std::size_t used = head.size() + kLeftOut.size();
  // The early return also keeps width - used from wrapping around, since both are unsigned.
  if (used >= width) return {};
  const std::size_t at = TailStart(path, from, width - used);
  if (at == std::string::npos) return {};
  return head + std::string(kLeftOut) + path.substr(at);
}

}  // namespace

std::string MiddleShortened(const std::string& path, std::size_t width) {
  if (path.size() <= width) return path;
  constexpr std::size_t kRootLength = 3;  // "C:\"
  // With "C:\AAAA\BBBB\LAST\" (18 characters), width 17 gives "C:\AAAA\...\LAST\"; width 16 leaves
  // 5 characters beside the first directory, too few for "\LAST\", and gives "C:\...\LAST\".
  const std::size_t firstEnd = path.find('\\', kRootLength);
  if (firstEnd != std::string::npos) {
    if (std::string text = WithTail(path.substr(0, firstEnd + 1), path, firstEnd + 1, width); !text.empty())
      return text;
  }
  const std::string root = path.substr(0, kRootLength);
  if (std::string text = WithTail(root, path, kRootLength, width); !text.empty()) return text;
  return PathTail(path, width);
}

std::string PathTail(const std::string& path, std::size_t width) {
  if (path.size() <= width) return path;
  if (width <= kLeftOut.size()) return path.substr(path.size() - width);
  const std::size_t room = width - kLeftOut.size();
  const std::size_t at = TailStart(path, 0, room);
  return std::string(kLeftOut) + path.substr(at == std::string::npos ? path.size() - room : at);
}

}  // namespace tree
