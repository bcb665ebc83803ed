// The tree browser on a real terminal: the module on an 80 x 25 pseudo-terminal, File
// Maintenance on drive C: whose tree files hold 399 directories (the tables' capacity).
//   - load and draw: from the Enter that chooses C: in the drive menu until the browser's
//     16 tree lines and its path box have arrived (LoadTreeFiles, the drawing, the output);
//     the median of 10 (Esc back to the drive menu between them);
//   - bytes for one cursor move, and for one scroll by a line;
//   - a held (Dn) in-process on the headless back end: moves per second once the wait for
//     the release has run out.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ModulePty.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/pc/Backend.h"
#include "tree/TreeBrowser.h"
#include "tree/TreeLine.h"
#include "tree/TreeTables.h"
#include "ui/ColorScheme.h"
#include "ui/Mouse.h"

namespace {

constexpr int kDirectories = 399;
const std::string kDown = "\x1b[B", kEnter = "\r", kEsc = "\x1b";

std::string Name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "DIR%03d", i);
  return name;
}

void WriteTreeFiles(const std::string& home) {
  std::ofstream list(home + "/CDIRTREE.001", std::ios::binary), drawn(home + "/CDIRTREE.002", std::ios::binary);
  drawn << tree::kRootLine << "\r\n";
  for (int i = 1; i <= kDirectories; ++i) {
    const std::string path = i % 3 == 0 ? "\\" + Name(i - 1) + "\\" + Name(i) : "\\" + Name(i);
    list << "C:" << path << "\r\n";
    drawn << tree::DrawTreeLine(path) << "\r\n";
  }
}

// Reads until the text has arrived after the start of out; false after 5 s.
bool ReadUntil(benchpty::ModuleOnPty& module, const std::string& text, std::string& out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (out.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    module.ReadFor(5, out);
  }
  return true;
}

double HeldDnMovesPerSecond() {
  tree::TreePaths[1] = "C:";
  tree::TreeLines[1] = tree::kRootLine;
  for (int i = 2; i <= 400; ++i) {
    tree::TreePaths[i] = "\\" + Name(i);
    tree::TreeLines[i] = tree::DrawTreeLine(tree::TreePaths[i]);
  }
  int treeEnd = 401;
  constexpr int kPolls = 300;
  std::string error;
  platform::InstallHeadlessScript("press 2 15\nidle 1\nsnap bound\nidle " + std::to_string(kPolls) + "\nrelease 2 15\nkey Esc\n",
                                  error);
  ui::MouseReset(ui::MousePresent);
  std::string path;
  const auto start = std::chrono::steady_clock::now();
  tree::TreeBrowser("C:", path, treeEnd);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  platform::ShutdownBackend();
  // The first half second is the wait for the release; the polls after it each move once.
  return kPolls / std::max(1e-9, seconds - 0.5);
}

}  // namespace

int main() {
  benchpty::ScratchDrive drive;
  WriteTreeFiles(drive.Home());
  benchpty::ModuleOnPty module(drive);
  std::string out;
  if (!module.ReadUntilMainMenu(out)) {
    std::fprintf(stderr, "the main menu never arrived complete\n");
    return 1;
  }
  module.ReadFor(300, out);
  for (const std::string& key : {kDown, kEnter, kDown, kDown}) {  // File Maintenance, the drive menu on C:
    module.Send(key);
    module.ReadFor(200, out);
  }

  std::vector<double> loads;
  for (int run = 0; run < 10; ++run) {
    std::string shown;
    const auto start = std::chrono::steady_clock::now();
    module.Send(kEnter);
    // The 16th line (DIR015), then the path box's text: the whole first frame.
    if (!ReadUntil(module, Name(15), shown) || !ReadUntil(module, "Your Choice", shown)) {
      std::fprintf(stderr, "the browser never arrived: %zu bytes\n%s\n", shown.size(), shown.substr(0, 3000).c_str());
      return 1;
    }
    module.ReadFor(0, shown);
    loads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    module.ReadFor(200, shown);
    if (run < 9) {  // back to the drive menu, whose highlight starts on A: again
      for (const std::string& key : {kEsc, kDown, kDown}) {
        module.Send(key);
        module.ReadFor(200, shown);
      }
    }
  }
  std::sort(loads.begin(), loads.end());
  std::printf("load and draw 399 directories: median %.2f ms (%.2f-%.2f) over 10\n", loads[5], loads.front(),
              loads.back());

  std::vector<std::size_t> moves;
  for (int i = 0; i < 15; ++i) {
    std::string move;
    module.Send(kDown);
    module.ReadFor(200, move);
    moves.push_back(move.size());
    if (std::getenv("SHOW_MOVES")) {
      for (const char c : move) std::putchar(c == '\x1b' ? '~' : c);
      std::putchar('\n');
    }
  }
  std::string scroll;
  module.Send(kDown);
  module.ReadFor(200, scroll);
  std::printf("cursor move: %zu bytes (first), %zu-%zu over 15 moves\n", moves.front(),
              *std::min_element(moves.begin(), moves.end()), *std::max_element(moves.begin(), moves.end()));
  std::printf("scroll by one line: %zu bytes\n", scroll.size());
  std::string idle;
  module.ReadFor(1000, idle);
  std::printf("1 s idle afterwards: %zu bytes\n", idle.size());

  std::printf("held (Dn), headless: %.0f moves per second after the release wait\n", HeldDnMovesPerSecond());
  return 0;
}
