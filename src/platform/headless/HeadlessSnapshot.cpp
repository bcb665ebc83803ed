/*
 * Turns the screen into three texts, for characters, attributes and the remaining state, and
 * writes them to files. TakeSnapshot builds all three in memory without touching the disk, so a
 * caller can keep the result whether or not it also passes it to WriteSnapshot.
 */
#include "platform/headless/HeadlessSnapshot.h"

#include <cstdio>
#include <fstream>

#include "platform/pc/Cp437.h"
#include "platform/pc/MouseDriver.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

namespace {

std::string TextRows(const VideoMemory& video) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    const Cell* cells = video.Row(row);
    for (int col = 0; col < kScreenCols; ++col) AppendUtf8(text, Cp437ToUnicode(cells[col].ch));
    text += '\n';
  }
  return text;
}

// Two hex digits for each cell with no separator: counted from 0, the attribute of cells[3] stands
// at characters 6 and 7 of its line.
std::string AttrRows(const VideoMemory& video) {
  std::string text;
  char hex[3];
  for (int row = 1; row <= kScreenRows; ++row) {
    const Cell* cells = video.Row(row);
    for (int col = 0; col < kScreenCols; ++col) {
      std::snprintf(hex, sizeof hex, "%02X", cells[col].attr);
      text += hex;
    }
    text += '\n';
  }
  return text;
}

std::string Info(const VideoMemory& video, int beeps, const std::string& title) {
  const Cursor& cursor = video.cursor();
  std::string info = "cursor " + std::to_string(cursor.row) + " " + std::to_string(cursor.col) +
                     (cursor.hidden ? " hidden\n" : " shown\n");
  int row = 0, col = 0;
  // The pointer is asked of the mouse driver, not read from video, so it is as of this call.
  if (mouse::PointerShown(row, col)) {
    info += "pointer " + std::to_string(row) + " " + std::to_string(col) + " shown\n";
  } else {
    info += "pointer hidden\n";
  }
  info += "beeps " + std::to_string(beeps) + "\n";
  if (!title.empty()) info += "title " + title + "\n";
  return info;
}

bool WriteFile(const std::string& path, const std::string& content) {
  // Binary mode keeps each line end a single newline on any platform.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

}  // namespace

ScreenSnapshot TakeSnapshot(const VideoMemory& video, int beeps, const std::string& title) {
  return ScreenSnapshot{TextRows(video), AttrRows(video), Info(video, beeps, title)};
}

bool WriteSnapshot(const std::string& dir, const std::string& name, const ScreenSnapshot& snapshot) {
  const std::string base = dir + "/" + name;
  // Stops at the first file that fails; those written before it stay.
  return WriteFile(base + ".txt", snapshot.text) && WriteFile(base + ".attr", snapshot.attr) &&
         WriteFile(base + ".info", snapshot.info);
}

}  // namespace platform
