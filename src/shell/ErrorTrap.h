#pragma once
// The one handler of every run-time error: reports it on rows 23-25 (with an Enter prompt)
// or, for a drive that is not ready or cannot be read (71, 57), asks Abort/Retry and hands
// the answer back through OpStatus (ui::Guarded hands it to the caller). The failed
// operation's caller then goes on.

namespace shell {

void ErrorTrap(int number);

}  // namespace shell
