#pragma once
// Work over many independent items shared among a few threads of the host's cores.

#include <cstddef>
#include <functional>

namespace platform::drives {

// Runs work(begin, end) over the items [0, count), in slices of consecutive items: on the
// calling thread alone below parallelFrom items, else split among up to four threads (no
// more than the cores this process may run on), the calling thread taking the first slice
// and waiting for the others before it returns. The helper threads block every signal, so
// that signals are handled where they always are; a helper that cannot be started leaves
// its slice to the calling thread. work must be safe to run on disjoint slices at once.
void RunInSlices(std::size_t count, std::size_t parallelFrom, const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace platform::drives
