#pragma once
// Work that must not stop half way (a file being written) holds off the requests to end
// the program: while an EndHold lives they wait, the work asks EndRequested between its
// steps and stops where every file is whole; the program then ends as it was asked to
// when the last hold goes.

#include <memory>

namespace rt {

class EndHold {
 public:
  EndHold();
  ~EndHold();
  EndHold(const EndHold&) = delete;
  EndHold& operator=(const EndHold&) = delete;

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

bool EndRequested();

}  // namespace rt
