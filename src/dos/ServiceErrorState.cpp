/*
 * Holds the one error number the services share: RecordDosError sets it, DosFailed tests it.
 */
#include "dos/ServiceErrorState.h"

#include "dos/ServiceErrorMaps.h"

namespace dos {

std::uint16_t DosErrorNumber = 0;

int DosFailed() { return DosErrorNumber != 0 ? -1 : 0; }

int GetDosError() { return DosErrorNumber; }

void RecordDosError(int index) { DosErrorNumber = DosErrorFor(index); }

}  // namespace dos
