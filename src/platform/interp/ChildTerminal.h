#pragma once
// A terminal of its own for a host program (a pseudo-terminal with the user's settings and
// the window's size), whose output the interpreter passes on to the real terminal and reads
// into a ChildScreen on the way, and whose input is what is typed at the real terminal. So
// the program writes on the screen the user sees, as before, and afterwards video memory
// knows what it wrote: the interpreter goes on below it instead of painting over it.

#include <sys/types.h>

#include <string>

#include "platform/interp/ChildScreen.h"

namespace platform {

class ChildTerminal {
 public:
  ChildTerminal() = default;
  ~ChildTerminal();
  ChildTerminal(const ChildTerminal&) = delete;
  ChildTerminal& operator=(const ChildTerminal&) = delete;

  // Opens the pseudo-terminal, with the settings and the size of the real one (standard
  // input and output); false when there is none to be had or no real terminal.
  bool Open();
  // The name the child opens as its controlling terminal (after setsid), for its standard
  // input, output and error.
  const std::string& Name() const { return name_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Passes input and output between the two terminals until the child has ended and its
  // last output is read; the child's wait status as waitpid gives it, or -1.
  int RelayUntilEnd(pid_t pid, ChildScreen& screen);
  // Afterwards, what was typed that no process read (TypedAhead.h): the input left in the
  // child's terminal, once no process holds it, and what was typed but not passed on yet.
  const std::string& Unread() const { return unread_; }

 private:
  int PassOutput(ChildScreen& screen);
  bool ReadTyped();
  int OwnSuspendKey() const;
  void WriteTyped();
  void FollowWindowSize(ChildScreen& screen);

  int master_ = -1;
  std::string name_;
  int rows_ = 0;
  int cols_ = 0;
  std::string typed_;  // input the child has not taken yet
  std::string unread_;
  pid_t pid_ = -1;     // the child, whose process group is its own
  bool stopSent_ = false;  // stopped at the suspend key, not yet seen stopped
};

}  // namespace platform
