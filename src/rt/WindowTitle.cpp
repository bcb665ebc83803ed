/*
 * Keeps the window title in step with the entry under the cursor. Named builds the text, adding
 * the host's name where it differs from the alias. TitleEntry remembers the last text and passes
 * on only a changed one.
 */
#include "rt/WindowTitle.h"

#include "platform/kernel/DosKernel.h"
#include "platform/pc/Backend.h"

namespace rt {

namespace {

constexpr std::size_t kRootLength = 3;  // "C:\"

// Control characters of a host name would reach the terminal: shown as "?".
std::string Printable(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return text;
}

std::string Named(const std::string& dosPath) {
  if (dosPath.size() <= kRootLength) return dosPath;
  std::string host;
  if (platform::kernel::ToHostPath(dosPath, host) != 0 || host.empty()) return dosPath;
  // Without a slash, npos + 1 wraps to 0 and the whole string is taken as the name.
  const std::string hostName = host.substr(host.find_last_of('/') + 1);
  const std::string alias = dosPath.substr(dosPath.find_last_of('\\') + 1);
  return hostName == alias ? dosPath : dosPath + " = " + Printable(hostName);
}

}  // namespace

void TitleEntry(const std::string& dosPath) {
  static std::string shown;
  const std::string entry = dosPath.empty() ? std::string() : Named(dosPath);
  if (entry == shown) return;
  shown = entry;
  platform::SetEntryTitle(entry);
}

}  // namespace rt
