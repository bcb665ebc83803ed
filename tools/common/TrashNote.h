#pragma once
// What FORMAT and DISKCOPY say of a diskette's old contents once they are in the trash:
//   The old contents of A: (3 entries) are in the trash:
//     /home/user/.local/share/Trash/files

#include <string>

#include "ToolConsole.h"
#include "platform/drives/Trash.h"

namespace tools {

// Nothing when nothing went to the trash.
void TellTrash(ToolConsole& console, const std::string& drive, const platform::drives::TrashReport& trash);

}  // namespace tools
