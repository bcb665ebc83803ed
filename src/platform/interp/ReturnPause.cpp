#include "platform/interp/ReturnPause.h"

#include <string>

#include "platform/pc/Backend.h"
#include "platform/pc/KeyboardBuffer.h"
#include "platform/pc/TeletypeOutput.h"
#include "platform/pc/VideoMemory.h"

namespace platform {

bool PausesAfter(ReturnPause pause, int status) {
  return pause == ReturnPause::kAlways || (pause == ReturnPause::kOnFailure && status != 0);
}

void PauseForKey() {
  // A host program's own text is on the terminal, not in video memory: it is read there.
  if (PauseOnChildScreen(kReturnPrompt)) return;
  VideoMemory& video = Video();
  // What was printed last stays: a line not ended yet on the last row moves up first.
  if (video.cursor().row == kScreenRows && video.cursor().col > 1) TeletypeWriteLine("");
  for (int col = 1; col <= kScreenCols; ++col) video.PutChar(kScreenRows, col, ' ');
  video.cursor().row = kScreenRows;
  video.cursor().col = 1;
  TeletypeWrite(kReturnPrompt);
  keyboard::Wait();
}

}  // namespace platform
