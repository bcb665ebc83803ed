/*
 * Reports where a diskette's old contents went, with their number as entry or entries, and stays
 * silent when the report lists none.
 */
#include "TrashNote.h"

namespace tools {

void TellTrash(ToolConsole& console, const std::string& drive, const platform::drives::TrashReport& trash) {
  if (trash.entries.empty()) return;
  const std::size_t n = trash.entries.size();
  console.WriteLine("The old contents of " + drive + " (" + std::to_string(n) + (n == 1 ? " entry" : " entries") +
                    ") are in the trash:");
  console.WriteLine("  " + trash.trashDir + "/files");
}

}  // namespace tools
