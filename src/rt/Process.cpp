#include "rt/Process.h"

#include "platform/interp/CommandInterpreter.h"
#include "platform/kernel/CommandTail.h"
#include "rt/UCase.h"

namespace rt {

namespace {

// Texts live in host memory, which does not run short the way the PC's text space did; the
// figure is the one a roomy PC gave, above every size the module asks for (the copy
// buffer takes its full 15,360 bytes above 15,460).
constexpr std::int32_t kFreeTextBytes = 60000;

}  // namespace

void RunCommand(const std::string& commandLine) { platform::RunCommandLine(commandLine); }

void RunUserCommand(const std::string& commandLine, bool batchFile) {
  platform::RunCommandLine(commandLine, batchFile ? platform::ReturnPause::kAlways : platform::ReturnPause::kOnFailure);
}

std::string CommandLine() {
  const std::string& line = platform::kernel::ModuleCommandLine();
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return UCase(line.substr(first, line.find_last_not_of(' ') - first + 1));
}

std::int32_t FreeTextMemory(bool /*compact*/) { return kFreeTextBytes; }

}  // namespace rt
