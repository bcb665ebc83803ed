#pragma once
// The error state of the module's own DOS services. Every service clears it when it
// starts and leaves an error number there when it fails; callers ask afterwards.

#include <cstdint>

namespace dos {

// The error number of the last service; 0 = no error.
extern std::uint16_t DosErrorNumber;

// -1 when the last service left an error number, else 0.
int DosFailed();
// The error number of the last service.
int GetDosError();

// Records the number DosErrorMap gives a DOS code or own reason (0 clears the state).
void RecordDosError(int index);

}  // namespace dos
