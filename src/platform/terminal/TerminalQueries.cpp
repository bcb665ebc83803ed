/*
 * Sends a terminal its queries and sorts the bytes that come back into answers and leftover input.
 * AskTerminal writes the string TerminalQueries builds, then appends each read to one buffer and
 * has ParseTerminalAnswers go over that buffer again from its start. The parser keeps no state
 * between calls, so an answer split across two reads is recognised once its tail arrives. The wait
 * ends at the device attributes, the deadline, a failed read or a full buffer, and what was parsed
 * by then is returned.
 */
#include "platform/terminal/TerminalQueries.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace platform::terminal {

namespace {

constexpr std::string_view kAskCursorStyle = "\x1bP$q q\x1b\\";
constexpr std::string_view kAskTitle = "\x1b[21t";
constexpr std::string_view kAskDeviceAttributes = "\x1b[c";
constexpr std::string_view kCursorStyleAnswer = "\x1bP1$r";  // then the number, " q", ST
constexpr std::string_view kNotAnswered = "\x1bP0$r";        // then ST: a request it does not know
constexpr std::string_view kTitleAnswer = "\x1b]l";           // then the title, ST
constexpr std::string_view kDeviceAttributesAnswer = "\x1b[?";  // then numbers, 'c'
constexpr std::size_t kLongestAnswer = 4096;

// Where the string that starts at from ends: the index after its ST (Esc \, or the
// 8-bit ST of rxvt, outside UTF-8 characters) or BEL; npos when it has not ended yet.
// *bodyEnd is where its text ends.
std::size_t StringEnd(std::string_view input, std::size_t from, std::size_t* bodyEnd) {
  // Continuation bytes still due in the current UTF-8 character, so that 0x9C inside one is not
  // taken for an ST: in E2 9C 93 the lead byte sets 2, and 9C and 93 are skipped.
  int continuations = 0;
  for (std::size_t i = from; i < input.size() && i - from < kLongestAnswer; ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (continuations > 0 && (c & 0xC0) == 0x80) {
      --continuations;
      continue;
    }
    continuations = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c == 0x07 || c == 0x9C) {
      *bodyEnd = i;
      return i + 1;
    }
    // An ESC that is the last byte so far does not match; the string counts as unfinished until
    // the backslash has been read too.
    if (c == 0x1B && i + 1 < input.size() && input[i + 1] == '\\') {
      *bodyEnd = i;
      return i + 2;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::string TerminalQueries(bool cursorStyle, bool title) {
  std::string out;
  if (cursorStyle) out += kAskCursorStyle;
  if (title) out += kAskTitle;
  out += kAskDeviceAttributes;
  return out;
}

TerminalAnswers ParseTerminalAnswers(std::string_view input) {
  TerminalAnswers answers;
  std::size_t i = 0;
  while (i < input.size()) {
    const std::string_view here = input.substr(i);
    std::size_t bodyEnd = 0, end = std::string_view::npos;
    if (here.substr(0, kCursorStyleAnswer.size()) == kCursorStyleAnswer &&
        (end = StringEnd(input, i + kCursorStyleAnswer.size(), &bodyEnd)) != std::string_view::npos) {
      const std::string_view body = input.substr(i + kCursorStyleAnswer.size(), bodyEnd - i - kCursorStyleAnswer.size());
      // One or two digits and " q".
      const std::size_t digits = std::min(body.find_first_not_of("0123456789"), body.size());
      // For "4 q" digits is 1 and the style becomes 4. A body of digits alone gives npos, cut to
      // the body's length, and then fails the " q" test. The two-digit limit keeps std::stoi in
      // range.
      if (digits >= 1 && digits <= 2 && body.substr(digits) == " q")
        answers.cursorStyle = std::stoi(std::string(body.substr(0, digits)));
      i = end;
      continue;
    }
    // Recognised only to be dropped; otherwise its bytes would end up in rest and pass for typed
    // keys.
    if (here.substr(0, kNotAnswered.size()) == kNotAnswered &&
        (end = StringEnd(input, i + kNotAnswered.size(), &bodyEnd)) != std::string_view::npos) {
      i = end;
      continue;
    }
    if (here.substr(0, kTitleAnswer.size()) == kTitleAnswer &&
        (end = StringEnd(input, i + kTitleAnswer.size(), &bodyEnd)) != std::string_view::npos) {
      answers.titleReported = true;
      for (std::size_t k = i + kTitleAnswer.size(); k < bodyEnd; ++k) {
        const auto c = static_cast<unsigned char>(input[k]);
        // Bytes from 0x80 up are kept, so UTF-8 titles survive.
        if (c >= 0x20 && c != 0x7F) answers.title += input[k];
      }
      i = end;
      continue;
    }
    if (here.substr(0, kDeviceAttributesAnswer.size()) == kDeviceAttributesAnswer) {
      // k counts from here, not from the start of input: for ESC [ ? 6 4 ; 1 c it starts at 3 and
      // stops at 7, and i moves on by 8.
      std::size_t k = kDeviceAttributesAnswer.size();
      while (k < here.size() && ((here[k] >= '0' && here[k] <= '9') || here[k] == ';')) ++k;
      if (k < here.size() && here[k] == 'c') {
        answers.complete = true;
        i += k + 1;
        continue;
      }
    }
    // An answer that is still unfinished also lands here byte by byte; the next parse, over the
    // longer input, starts with an empty rest.
    answers.rest += input[i];
    ++i;
  }
  return answers;
}

TerminalAnswers AskTerminal(int inFd, int outFd, bool cursorStyle, bool title, int timeoutMs) {
  const std::string queries = TerminalQueries(cursorStyle, title);
  std::string_view left = queries;
  while (!left.empty()) {
    const ssize_t n = ::write(outFd, left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return TerminalAnswers{};
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string input;
  TerminalAnswers answers;
  while (!answers.complete && input.size() < 4 * kLongestAnswer) {
    const auto now = Clock::now();
    if (now >= deadline) break;
    pollfd fd{inFd, POLLIN, 0};
    // The cast drops fractions of a millisecond: with 0.4 ms left it gives 0, and poll would
    // return at once, ending the wait early. The added 1 prevents that.
    const int wait = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
    const int ready = ::poll(&fd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(fd.revents & POLLIN)) break;
    char buffer[512];
    const ssize_t n = ::read(inFd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    input.append(buffer, static_cast<std::size_t>(n));
    answers = ParseTerminalAnswers(input);
  }
  if (!answers.complete) answers = ParseTerminalAnswers(input);
  return answers;
}

}  // namespace platform::terminal
