#pragma once
// What the program asks the terminal once, when it first takes it, so that it can give
// back what it changes: the cursor's style (DECRQSS of DECSCUSR, ESC P $ q SP q ST) and the
// window's title (ESC [ 21 t), each only where asked for, and always the primary device
// attributes (ESC [ c), which every terminal answers, last: its answer says that no other
// answer is coming. What came in between and is no answer (keys typed meanwhile) is kept.

#include <string>
#include <string_view>

namespace platform::terminal {

struct TerminalAnswers {
  int cursorStyle = -1;   // the DECSCUSR number the terminal reported; -1: not reported
  bool titleReported = false;
  std::string title;      // the title it reported (its text, control characters dropped)
  bool complete = false;  // the device attributes came: nothing more will
  std::string rest;       // the bytes that were no answer, in order
};

// The bytes that ask.
std::string TerminalQueries(bool cursorStyle, bool title);

// Reads the answers out of what the terminal sent (all of it so far).
TerminalAnswers ParseTerminalAnswers(std::string_view input);

// Sends the queries to outFd and reads inFd (raw, non-blocking reads) until the device
// attributes come or timeoutMs pass.
TerminalAnswers AskTerminal(int inFd, int outFd, bool cursorStyle, bool title, int timeoutMs);

}  // namespace platform::terminal
