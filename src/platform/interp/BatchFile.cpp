#include "platform/interp/BatchFile.h"

#include <fstream>
#include <iterator>

#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr char kEndOfFileMark = '\x1A';
constexpr char kParameterMark = '%';
constexpr char kQuietMark = '@';
constexpr char kLabelMark = ':';

int depth = 0;

std::vector<std::string> BatchLines(std::istream& in) {
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (const std::size_t mark = text.find(kEndOfFileMark); mark != std::string::npos) {
    text.resize(mark);
  }
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool IsWord(std::string_view line, std::string_view word) {
  if (line.size() < word.size() || UpperCase(line.substr(0, word.size())) != word) return false;
  return line.size() == word.size() || line[word.size()] == ' ' || line[word.size()] == '\t';
}

// Handles the lines the batch reader takes care of itself; false for a command to run.
bool HandledHere(std::string_view line) {
  if (line.empty() || line.front() == kLabelMark || IsWord(line, "REM")) return true;
  if (!IsWord(line, "ECHO")) return false;
  const std::string_view text = TrimBlanks(line.substr(4));
  const std::string upper = UpperCase(text);
  if (!text.empty() && upper != "OFF" && upper != "ON") TeletypeWriteLine(text);
  return true;
}

class Nesting {
 public:
  Nesting() { ++depth; }
  ~Nesting() { --depth; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
};

}  // namespace

std::string ExpandBatchParameters(const std::string& line,
                                  const std::vector<std::string>& arguments) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != kParameterMark || i + 1 >= line.size()) {
      out += line[i];
      continue;
    }
    const char next = line[i + 1];
    if (next == kParameterMark) {
      out += kParameterMark;
      ++i;
    } else if (next >= '0' && next <= '9') {
      const auto index = static_cast<std::size_t>(next - '0');
      if (index < arguments.size()) out += arguments[index];
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

std::optional<int> RunBatchFile(const std::string& hostPath,
                                const std::vector<std::string>& arguments) {
  if (depth >= kMaxBatchDepth) return std::nullopt;
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::string> lines = BatchLines(in);
  Nesting nested;
  int status = 0;
  for (const std::string& raw : lines) {
    std::string_view line = TrimBlanks(raw);
    if (!line.empty() && line.front() == kQuietMark) line = TrimBlanks(line.substr(1));
    const std::string expanded = ExpandBatchParameters(std::string(line), arguments);
    if (HandledHere(TrimBlanks(expanded))) continue;
    status = RunCommandLine(expanded);
  }
  return status;
}

}  // namespace platform
