// Bytes the terminal receives for one highlight move in the main menu: the module at its
// main menu on an 80 x 25 pseudo-terminal, then Down; everything written until the screen
// is quiet again is counted.

#include "ModulePty.h"

namespace {

// The bytes with escape sequences made readable.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\x1b') out += "\\e";
    else if (static_cast<unsigned char>(c) < 0x20) out.append(1, '^').append(1, static_cast<char>(c + 64));
    else out += c;
  }
  return out;
}

}  // namespace

int main() {
  benchpty::ScratchDrive drive;
  benchpty::ModuleOnPty module(drive);
  std::string out;
  if (!module.ReadUntilMainMenu(out)) {
    std::fprintf(stderr, "the main menu never arrived complete\n");
    return 1;
  }
  module.ReadFor(300, out);  // whatever else the first frame brings
  std::printf("first frame: %zu bytes\n", out.size());
  for (const char* name : {"Down", "Down", "Up"}) {
    std::string move;
    module.Send(std::string(name) == "Up" ? "\x1b[A" : "\x1b[B");
    module.ReadFor(300, move);
    std::printf("highlight move (%s): %zu bytes: %s\n", name, move.size(), Visible(move).c_str());
  }
  std::string idle;
  module.ReadFor(1000, idle);
  std::printf("1 s idle afterwards: %zu bytes\n", idle.size());
  return 0;
}
