// A host program's output read into a child screen, whatever it is: malformed UTF-8, control
// sequences cut anywhere, huge or very many parameters, scroll regions and alternate screens
// in any order, the window resized between pieces. It must not crash, and the cursor it hands
// to video memory stays on the screen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/interp/ChildScreen.h"
#include "platform/pc/VideoMemory.h"

namespace {

// A window size from one byte: 1 to 64 rows or columns, so that both sides of 80 x 25 come up.
int Size(std::uint8_t byte) { return 1 + byte % 64; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  platform::VideoMemory video;
  platform::ChildScreen screen(video, Size(data[0]), Size(data[1]));
  // The rest is cut where a 0xFF 0xFE pair stands: the two bytes after it are the new size.
  std::size_t start = 2;
  for (std::size_t i = 2; i <= size; ++i) {
    const bool cut = i + 3 < size && data[i] == 0xFF && data[i + 1] == 0xFE;
    if (i < size && !cut) continue;
    screen.Feed(std::string_view(reinterpret_cast<const char*>(data + start), i - start));
    if (i == size) break;
    screen.Resize(Size(data[i + 2]), Size(data[i + 3]));
    i += 3;
    start = i + 1;
  }
  screen.Show(video);
  const platform::Cursor& cursor = video.cursor();
  if (cursor.row < 1 || cursor.row > platform::kScreenRows || cursor.col < 1 || cursor.col > platform::kScreenCols)
    std::abort();  // a cursor off the screen
  return 0;
}
