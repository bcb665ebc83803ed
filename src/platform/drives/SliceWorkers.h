#pragma once
// Work over many independent items shared among a few threads of the host's cores.

#include <cstddef>
#include <functional>

namespace platform::drives {

// Runs work(begin, end) over the items [0, count), in slices of consecutive items: on the
// calling thread alone below parallelFrom items, else shared among up to four threads (no
// more than the cores this process may run on), each taking the next slice not taken yet;
// the calling thread takes slices too and waits for the others before it returns. The
// helper threads block every signal, so that signals are handled where they always are; a
// helper that cannot be started leaves its share to the others. Each item is in exactly
// one slice; work must be safe to run on disjoint slices at once.
void RunInSlices(std::size_t count, std::size_t parallelFrom, const std::function<void(std::size_t, std::size_t)>& work);

}  // namespace platform::drives
