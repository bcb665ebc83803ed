#pragma once
// The kernel's own state across a change of the drive map.

namespace platform::kernel {

// Closes the handles and forgets the searches and 8.3 tables of the previous map.
void ResetKernelState();

}  // namespace platform::kernel
