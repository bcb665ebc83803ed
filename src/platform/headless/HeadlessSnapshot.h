#pragma once
// Snapshots of the headless screen: the characters as UTF-8 (NAME.txt, 25 rows of 80 cells),
// the attributes as hexadecimal (NAME.attr, 25 rows of 80 two-digit values), and the state
// around them (NAME.info: cursor, mouse pointer, beeps).

#include <string>

namespace platform {

class VideoMemory;

struct ScreenSnapshot {
  std::string text;
  std::string attr;
  std::string info;
};

// title: the window title set by the program, on a line of its own when there is one.
ScreenSnapshot TakeSnapshot(const VideoMemory& video, int beeps, const std::string& title = {});
// Writes NAME.txt, NAME.attr and NAME.info into dir; false when a file cannot be written.
bool WriteSnapshot(const std::string& dir, const std::string& name, const ScreenSnapshot& snapshot);

}  // namespace platform
