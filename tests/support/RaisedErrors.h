#pragma once
// A record of the run-time errors raised, for tests that run code through the run-time
// error handler.

#include <vector>

#include "rt/RunTimeErrors.h"

namespace testsupport {

// The error numbers raised since the record was last cleared, in order.
inline std::vector<int>& Raised() {
  static std::vector<int> raised;
  return raised;
}

inline void RecordRaised(int number) { Raised().push_back(number); }

// Clears the record and makes the handler add to it.
inline void RecordRaisedErrors() {
  Raised().clear();
  rt::SetErrorHandler(RecordRaised);
}

// The errors raised since the last call.
inline std::vector<int> TakeRaised() {
  std::vector<int> raised;
  raised.swap(Raised());
  return raised;
}

}  // namespace testsupport
