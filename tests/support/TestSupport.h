#pragma once
// Helpers shared by the tests: scratch folders, and the program run headless on a script.

#include <string>
#include <vector>

namespace testsupport {

// A folder under the system's temporary place, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file (parents made as needed).
  void Write(const std::string& relative, const std::string& content) const;
  std::string Read(const std::string& relative) const;
  void MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

struct RunResult {
  int status = -1;     // exit status, or 128 + signal
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs a program with arguments and extra environment ("NAME=value"), standard input empty.
RunResult Run(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
              const std::string& workingDir = {});

// A snapshot of the headless screen: 25 rows of text (UTF-8) and of attributes, and the
// lines of NAME.info ("cursor 23 5 hidden", "pointer 13 41 shown", "beeps 0").
struct Snapshot {
  std::vector<std::string> rows;  // UTF-8, one per screen row
  std::vector<std::vector<int>> attrs;  // 25 x 80
  std::vector<std::string> info;
  bool Load(const std::string& dir, const std::string& name);
  // Loads from the texts of the three files (as an in-process headless run keeps them).
  bool Parse(const std::string& text, const std::string& attr, const std::string& infoText = {});
  // What follows "key " on its NAME.info line ("cursor" -> "23 5 hidden"); empty when missing.
  std::string Info(const std::string& key) const;
  // The text at (row, col), 1-based, as UTF-8, `length` cells long.
  std::string Text(int row, int col, int length) const;
  int Attr(int row, int col) const { return attrs[row - 1][col - 1]; }
};

}  // namespace testsupport
