/*
 * Asks the kernel for one drive's directory inside RunService. The result is set only as the last
 * step, so each earlier return leaves it empty.
 */
#include "dos/CurrentDirectory.h"

#include "dos/ServiceErrorState.h"
#include "dos/DriveText.h"
#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

std::string CurrentDirectory(const std::string& drive) {
  std::string result;
  RunService([&](ServiceGuard& guard) {
    const int number = QueryNumber(drive);
    if (!QueryableDrive(number)) {
      RecordDosError(kernel::kInvalidDrive);
      return;
    }
    std::string answer;
    const int code = guard.Call([&] { return kernel::GetCurrentDirectory(number, answer); });
    if (code != kernel::kOk) {
      RecordDosError(code);
      return;
    }
    // An answer of "DOS" gives "\DOS"; the empty answer for a root gives "\" alone.
    result = "\\" + answer;
  });
  return result;
}

}  // namespace dos
