/*
 * Trims spaces, but not tabs, from both ends of the module's command line and passes it through
 * UCase; a blank line gives an empty string.
 */
#include <string>

#include "platform/kernel/CommandTail.h"
#include "rt/Process.h"
#include "rt/UCase.h"

namespace rt {

std::string CommandLine() {
  const std::string& line = platform::kernel::ModuleCommandLine();
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  std::string text = line.substr(first, line.find_last_not_of(' ') - first + 1);
  return UCase(text);
}

}  // namespace rt
