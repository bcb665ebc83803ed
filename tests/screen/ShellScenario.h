#pragma once
// The module run headless over a scratch drive C: with a home directory C:\HOME, started
// there with the launch tag; a script of keys and clicks, snapshots read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace shelltest {

inline constexpr const char* kColourConfig = "C:\r\nHOME\r\nCOLOR\r\n0\r\n";
inline constexpr const char* kMonoConfig = "C:\r\nHOME\r\nB&W\r\n0\r\n";

class ShellScenario : public ::testing::Test {
 protected:
  ShellScenario() {
    scratch_.MakeDir("C/HOME");
    scratch_.MakeDir("snaps");
  }

  void WriteConfig(const std::string& content) { scratch_.Write("C/HOME/CONFIG.IFO", content); }

  // Runs the program on the script; extra host options go before "--", the module's command
  // line after it (none at all when moduleLine is null).
  testsupport::RunResult Run(const std::string& script, const char* moduleLine = "ZU",
                             const std::vector<std::string>& options = {}) {
    scratch_.Write("script.txt", script);
    std::vector<std::string> argv = {DOSUTIL_BINARY, "--drive", "C=" + scratch_ / "C", "--cwd", "C:\\HOME"};
    argv.insert(argv.end(), options.begin(), options.end());
    if (moduleLine) {
      argv.push_back("--");
      if (*moduleLine) argv.push_back(moduleLine);
    }
    last_ = testsupport::Run(argv, {"DOSUTIL_HEADLESS=" + scratch_ / "script.txt",
                                    "DOSUTIL_SNAPSHOTS=" + scratch_ / "snaps"},
                             scratch_ / "C/HOME");
    return last_;
  }

  // The snapshot by name; fails the test when it was not taken.
  testsupport::Snapshot Snap(const std::string& name) {
    testsupport::Snapshot snapshot;
    EXPECT_TRUE(snapshot.Load(scratch_ / "snaps", name))
        << "no snapshot " << name << "; status " << last_.status << "; stderr: " << last_.err;
    if (snapshot.rows.size() != 25) {
      snapshot.rows.assign(25, std::string(80, '?'));
      snapshot.attrs.assign(25, std::vector<int>(80, -1));
    }
    return snapshot;
  }

  bool HasSnap(const std::string& name) const {
    testsupport::Snapshot snapshot;
    return snapshot.Load(scratch_ / "snaps", name);
  }

  testsupport::ScratchDir scratch_;
  testsupport::RunResult last_;
};

// One run of cells: a text (UTF-8) at (row, col), all of it in one attribute.
struct Cells {
  int row, col;
  std::string text;
  int attr;
};

inline int Utf8Length(const std::string& text) {
  int n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

inline void ExpectCells(const testsupport::Snapshot& snap, const Cells& cells, const std::string& what = {}) {
  const int length = Utf8Length(cells.text);
  EXPECT_EQ(snap.Text(cells.row, cells.col, length), cells.text) << what << " at " << cells.row << "," << cells.col;
  for (int i = 0; i < length; ++i) {
    if (snap.Attr(cells.row, cells.col + i) != cells.attr) {
      ADD_FAILURE() << what << " \"" << cells.text << "\" at " << cells.row << "," << cells.col + i << ": attribute "
                    << std::hex << snap.Attr(cells.row, cells.col + i) << ", expected " << cells.attr;
      break;
    }
  }
}

inline std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace shelltest
