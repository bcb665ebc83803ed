#include "platform/interp/BatchFile.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/interp/CommandInterpreter.h"
#include "platform/interp/CommandLineWords.h"
#include "platform/interp/DosEnvironment.h"
#include "platform/interp/InterpreterConsole.h"
#include "platform/interp/PromptText.h"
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

// One batch file being run: its lines, its arguments (%0 first) and the next line.
struct Frame {
  std::vector<std::string> lines;
  std::vector<std::string> arguments;
  std::size_t next = 0;
};
struct Handover {
  drives::HostFd file;
  std::vector<std::string> arguments;
};
// The batch job running now (null when none): its depth of CALLs, the lines run so far,
// whether it has been ended, its ECHO state, the file running now, and a batch file it was
// handed over to.
struct Job {
  int depth = 0;
  long linesRun = 0;
  bool ended = false;
  bool echo = true;
  bool jumped = false;
  Frame* frame = nullptr;
  std::optional<Handover> handover;
};
Job* job = nullptr;
bool interpreterEcho = true;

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

bool EndsLabel(char c) {
  return c == ' ' || c == '\t' || c == '+' || c == '=' || c == ',' || c == ';' || c == ':';
}

// A label's significant part: its first eight characters, in capitals.
std::string LabelKey(std::string_view text) {
  std::size_t end = 0;
  while (end < text.size() && !EndsLabel(text[end])) ++end;
  return UpperCase(text.substr(0, std::min(end, kLabelLength)));
}

// Whether the user asked to break off: Ctrl-C ended the program just run, Ctrl-C was typed
// at a question, or Ctrl-C or Ctrl-Break was typed since.
bool BreakAsked(int status) {
  const bool programBroken = status == kEndedByInterrupt;
  const bool atQuestion = TakeNotedBreak();
  const bool typed = keyboard::TakeBreak();
  return programBroken || atQuestion || typed;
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

// The line as ECHO ON shows it: a blank line, then the prompt and the line.
void EchoLine(std::string_view line) {
  TeletypeWriteLine({});
  ConsoleWrite(CurrentPrompt());
  TeletypeWriteLine(line);
}

// Runs one line of the file; false when the job is over.
bool RunOneLine(Frame& frame, int& status) {
  if (++job->linesRun > kMaxBatchLines) {
    TeletypeWriteLine(kJobTooLong);
    job->ended = true;
    return false;
  }
  std::string_view line = TrimBlanks(frame.lines[frame.next++]);
  const bool quiet = !line.empty() && line.front() == kQuietMark;
  if (quiet) line = TrimBlanks(line.substr(1));
  if (!line.empty() && line.front() == kLabelMark) return true;
  const std::string expanded = ExpandBatchParameters(std::string(line), frame.arguments);
  if (job->echo && !quiet) EchoLine(expanded);
  job->jumped = false;
  status = RunCommandLine(expanded);
  if (!job->ended && BreakAsked(status) && TerminateAnswered()) job->ended = true;
  return !job->ended;
}

// Runs the lines of one batch file, and of those it hands over to, in this job.
int RunLines(Frame& frame) {
  int status = 0;
  while (frame.next < frame.lines.size() && RunOneLine(frame, status)) {
    if (!job->handover) continue;
    Handover next = std::move(*job->handover);
    job->handover.reset();
    const auto text = ReadAll(next.file);
    if (!text) break;
    frame = Frame{BatchLines(*text), std::move(next.arguments), 0};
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

// One more level of CALL, with the file it runs.
class Nesting {
 public:
  explicit Nesting(Frame& frame) : outer_(job->frame) {
    ++job->depth;
    job->frame = &frame;
  }
  ~Nesting() {
    --job->depth;
    job->frame = outer_;
  }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  Frame* outer_;
};

// %NAME% at text[at]: the variable's value, and where the text goes on; false when no
// second % closes the name.
bool ExpandVariable(const std::string& text, std::size_t at, std::string& out, std::size_t& resume) {
  const std::size_t close = text.find(kParameterMark, at + 1);
  if (close == std::string::npos || close == at + 1) return false;
  out += GetDosVariable(text.substr(at + 1, close - at - 1)).value_or("");
  resume = close + 1;
  return true;
}

}  // namespace

std::string ExpandBatchParameters(const std::string& line,
                                  const std::vector<std::string>& arguments) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] != kParameterMark || i + 1 >= line.size()) {
      out += line[i++];
      continue;
    }
    const char next = line[i + 1];
    if (next == kParameterMark) {
      out += kParameterMark;
      i += 2;
    } else if (next >= '0' && next <= '9') {
      const auto index = static_cast<std::size_t>(next - '0');
      if (index < arguments.size()) out += arguments[index];
      i += 2;
    } else if (std::size_t resume = 0; ExpandVariable(line, i, out, resume)) {
      i = resume;
    } else {
      out += line[i++];
    }
  }
  return out;
}

std::optional<int> RunBatchFile(drives::HostFd file, const std::vector<std::string>& arguments, bool called) {
  if (job && !called) {  // handed over to: runs in the place of the file running now
    job->handover = Handover{std::move(file), arguments};
    return 0;
  }
  if (job && job->depth >= kMaxBatchDepth) {
    TeletypeWriteLine(kCallTooDeep);
    job->ended = true;
    return 0;
  }
  const auto text = ReadAll(file);
  if (!text) return std::nullopt;
  std::optional<JobScope> scope;
  if (!job) scope.emplace();
  Frame frame{BatchLines(*text), arguments, 0};
  Nesting nested(frame);
  return RunLines(frame);
}

bool InBatchJob() { return job != nullptr; }

bool EchoIsOn() { return job ? job->echo : interpreterEcho; }

void SetEcho(bool on) { (job ? job->echo : interpreterEcho) = on; }

void GoToLabel(std::string_view label) {
  if (!job || !job->frame) return;
  label = TrimBlanks(label);
  if (!label.empty() && label.front() == kLabelMark) label.remove_prefix(1);
  const std::string wanted = LabelKey(label);
  Frame& frame = *job->frame;
  for (std::size_t i = 0; i < frame.lines.size() && !wanted.empty(); ++i) {
    const std::string_view line = TrimBlanks(frame.lines[i]);
    if (line.empty() || line.front() != kLabelMark || LabelKey(line.substr(1)) != wanted) continue;
    frame.next = i + 1;
    job->jumped = true;
    return;
  }
  TeletypeWriteLine(kLabelNotFound);
  job->ended = true;
}

void ShiftParameters() {
  if (job && job->frame && !job->frame->arguments.empty()) {
    job->frame->arguments.erase(job->frame->arguments.begin());
  }
}

void EndBatchJob() {
  if (job) job->ended = true;
}

bool BatchLineBrokeOff() { return job && (job->ended || job->jumped || job->handover); }

}  // namespace platform
