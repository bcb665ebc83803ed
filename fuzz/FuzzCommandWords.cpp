// Command words and batch parameters on arbitrary text: the DOS command split, the tail's
// words, the host command's words and the %0-%9 expansion all end and never read outside
// their input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interp/BatchFile.h"
#include "platform/interp/CommandLineWords.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const platform::CommandSplit split = platform::SplitCommand(text);
  const std::vector<std::string> words = platform::SplitTail(split.tail);
  platform::SplitHostCommand(text);
  std::vector<std::string> arguments{split.name};
  arguments.insert(arguments.end(), words.begin(), words.end());
  platform::ExpandBatchParameters(text, arguments);
  platform::TrimBlanks(text);
  return 0;
}
