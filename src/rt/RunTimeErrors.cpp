/*
 * Holds the one installed handler and the last number raised; RaiseError stores the number first,
 * so the handler can already read it.
 */
#include "rt/RunTimeErrors.h"

namespace rt {

namespace {

ErrorHandler installedHandler = nullptr;
int lastNumber = 0;

}  // namespace

void SetErrorHandler(ErrorHandler handler) { installedHandler = handler; }

void RaiseError(int number) {
  lastNumber = number;
  if (installedHandler) installedHandler(number);
}

int LastErrorNumber() { return lastNumber; }

}  // namespace rt
