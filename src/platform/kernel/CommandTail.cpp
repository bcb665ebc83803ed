/*
 * Keeps one command line for the whole process, empty until it is set; readers get a reference,
 * not a copy.
 */
#include "platform/kernel/CommandTail.h"

namespace platform::kernel {

namespace {

std::string& CommandLineText() {
  static std::string text;
  return text;
}

}  // namespace

const std::string& ModuleCommandLine() { return CommandLineText(); }
void SetModuleCommandLine(std::string line) { CommandLineText() = std::move(line); }

}  // namespace platform::kernel
