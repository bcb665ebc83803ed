#pragma once
// The scanner's one argument: a drive letter and colon directly followed by the list
// file's name, with or without a backslash between them ("C:\CDIRTREE.001",
// "C:CDIRTREE.001", "A:DIRFILE1.DAT").

#include <string>
#include <string_view>

namespace brisanot {

struct ScanArgument {
  char drive = 0;        // the capital letter of the drive to scan
  std::string listFile;  // the bare name the list is written under
};

// False when the text is not of that form (no drive, no name, or a name with a path).
bool ParseScanArgument(std::string_view text, ScanArgument& argument);

}  // namespace brisanot
