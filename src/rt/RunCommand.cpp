/*
 * Hands command lines to the platform's interpreter; for the user's own, the batch flag picks when
 * it pauses afterwards.
 */
#include "platform/interp/CommandInterpreter.h"
#include "rt/Process.h"

namespace rt {

void RunCommand(const std::string& commandLine) { platform::RunCommandLine(commandLine); }

void RunUserCommand(const std::string& commandLine, bool batchFile) {
  platform::RunCommandLine(commandLine, batchFile ? platform::ReturnPause::kAlways : platform::ReturnPause::kOnFailure);
}

}  // namespace rt
