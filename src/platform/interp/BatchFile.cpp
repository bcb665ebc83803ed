#include "platform/interp/BatchFile.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/TeletypeOutput.h"

namespace platform {

namespace {

constexpr char kEndOfFileMark = '\x1A';
constexpr char kParameterMark = '%';
constexpr char kQuietMark = '@';
constexpr char kLabelMark = ':';
// The status of a program that Ctrl-C ended (128 + SIGINT).
constexpr int kEndedByInterrupt = 128 + SIGINT;

// The batch job running now (null when none): its depth of CALLs, the lines run so far,
// whether it has been ended, and a batch file it was handed over to.
struct Handover {
  drives::HostFd file;
  std::vector<std::string> arguments;
};
struct Job {
  int depth = 0;
  long linesRun = 0;
  bool ended = false;
  std::optional<Handover> handover;
};
Job* job = nullptr;

// The whole file, read from its open descriptor; nothing when it cannot be read.
std::optional<std::string> ReadAll(const drives::HostFd& file) {
  std::string text;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> BatchLines(std::string text) {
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

// Whether the user asked to break off: Ctrl-C ended the program just run, or Ctrl-C or
// Ctrl-Break was typed since.
bool BreakAsked(int status) {
  const bool programBroken = status == kEndedByInterrupt;
  const bool typed = keyboard::TakeBreak();
  return programBroken || typed;
}

// "Terminate batch job (Y/N)?" until Y or N (Ctrl-C or Ctrl-Break again counts as Y).
bool TerminateAnswered() {
  TeletypeWrite(kTerminateQuestion);
  for (;;) {
    const PcKey key = keyboard::Wait();
    const char answer = static_cast<char>(key.ascii & ~0x20);
    if (answer == 'Y' || answer == 'N' || keyboard::IsBreakKey(key)) {
      TeletypeWriteLine(answer == 'N' ? "N" : "Y");
      return answer != 'N';
    }
  }
}

// Runs the lines of one batch file, and of those it hands over to, in this job.
int RunLines(std::vector<std::string> lines, std::vector<std::string> arguments) {
  int status = 0;
  for (std::size_t i = 0; i < lines.size() && !job->ended; ++i) {
    if (++job->linesRun > kMaxBatchLines) {
      TeletypeWriteLine(kJobTooLong);
      job->ended = true;
      break;
    }
    std::string_view line = TrimBlanks(lines[i]);
    if (!line.empty() && line.front() == kQuietMark) line = TrimBlanks(line.substr(1));
    const std::string expanded = ExpandBatchParameters(std::string(line), arguments);
    if (!HandledHere(TrimBlanks(expanded))) status = RunCommandLine(expanded);
    if (!job->ended && BreakAsked(status) && TerminateAnswered()) job->ended = true;
    if (job->ended) break;
    if (job->handover) {
      Handover next = std::move(*job->handover);
      job->handover.reset();
      const auto text = ReadAll(next.file);
      if (!text) break;
      lines = BatchLines(*text);
      arguments = std::move(next.arguments);
      i = static_cast<std::size_t>(-1);  // from the new file's first line
    }
  }
  return status;
}

// The job of a command line that starts a batch file, for as long as it runs.
class JobScope {
 public:
  JobScope() { job = &job_; }
  ~JobScope() { job = nullptr; }
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

 private:
  Job job_;
};

class Nesting {
 public:
  Nesting() { ++job->depth; }
  ~Nesting() { --job->depth; }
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

std::optional<int> RunBatchFile(drives::HostFd file, const std::vector<std::string>& arguments, bool called) {
  if (job && !called) {  // handed over to: runs in the place of the file running now
    job->handover = Handover{std::move(file), arguments};
    return 0;
  }
  if (job && job->depth >= kMaxBatchDepth) return std::nullopt;
  const auto text = ReadAll(file);
  if (!text) return std::nullopt;
  std::optional<JobScope> scope;
  if (!job) scope.emplace();
  Nesting nested;
  return RunLines(BatchLines(*text), arguments);
}

}  // namespace platform
