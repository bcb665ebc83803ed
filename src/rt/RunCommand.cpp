#include "platform/interp/CommandInterpreter.h"
#include "rt/Process.h"

namespace rt {

void RunCommand(const std::string& commandLine) { platform::RunCommandLine(commandLine); }

}  // namespace rt
