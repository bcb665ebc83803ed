/*
 * Runs find-first and find-next through one guarded helper, which takes the kernel request as a
 * callable and copies a found entry into the caller's area.
 */
#include "dos/DirectorySearch.h"

#include "dos/ServiceGuard.h"
#include "platform/kernel/DosKernel.h"

namespace dos {

namespace kernel = platform::kernel;

namespace {

void Fill(const kernel::FindData& found, SearchArea& area) {
  area.attribute = found.attributes;
  area.time = found.time;
  area.date = found.date;
  area.size = found.size;
  area.name = found.name;
  area.reserved = found.search;
}

template <typename Request>
int Search(SearchArea& area, Request request) {
  // Stays the answer if the service ends before the request has returned a status.
  int status = kSearchFailedOnCriticalError;
  RunService([&](ServiceGuard& guard) {
    kernel::FindData found;
    // Carries the search position in; Fill stores the new one, so the same area must be passed to
    // each following call.
    found.search = area.reserved;
    status = guard.Call([&] { return request(found); });
    if (status == kernel::kOk) Fill(found, area);
  });
  return status;
}

}  // namespace

int FindFirstEntry(const std::string& spec, std::uint8_t attributeMask, SearchArea& area) {
  return Search(area, [&](kernel::FindData& found) { return kernel::FindFirst(spec, attributeMask, found); });
}

int FindNextEntry(SearchArea& area) {
  return Search(area, [](kernel::FindData& found) { return kernel::FindNext(found); });
}

}  // namespace dos
