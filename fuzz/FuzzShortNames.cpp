// The 8.3 tables on arbitrary host names (one a line): every short name is valid 8.3 and
// stands for one host name only, also after the directory changes (a second list merged).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives/ShortNames.h"

namespace {

std::vector<std::string> Names(std::string_view text) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string name(text.substr(start, end - start));
    // Host names: not empty, no "/" or NUL, not "." or "..", each once.
    if (!name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == std::string::npos &&
        seen.insert(name).second)
      names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

void Check(const platform::drives::DirectoryView& view) {
  std::set<std::string> shorts;
  view.ForEach([&](const platform::drives::DirectoryView::Entry& entry) {
    std::string normalized;
    if (entry.shortName != "." && entry.shortName != ".." &&
        (!platform::drives::NormalizeDosName(entry.shortName, normalized) || normalized != entry.shortName))
      std::abort();
    if (!shorts.insert(std::string(entry.shortName)).second) std::abort();
    const auto* found = view.FindShort(entry.shortName);
    if (found == nullptr || found->host != entry.host) std::abort();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\x01');
  platform::drives::DirectoryView view;
  view.Refresh(Names(text.substr(0, split)));
  Check(view);
  if (split != std::string_view::npos) {
    view.Refresh(Names(text.substr(split + 1)));
    Check(view);
  }
  return 0;
}
