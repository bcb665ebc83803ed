#pragma once
// What a program that speaks DOS needs to find its way: the drive map (letter -> host
// folder, with its options) and the current drive and directories, as environment
// variables ("NAME=value") for its start.

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> DosProgramEnvironment();

}  // namespace platform
