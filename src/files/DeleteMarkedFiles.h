#pragma once
// Delete: the marked files of the list's directory deleted, all at once or each after a
// question. There is no Esc once a run has begun (V keeps a file with N). Called after
// the list has hidden the mouse pointer, made the whole screen the text window and
// cleared it; the list then reads its directory again.

#include <string>
#include <vector>

namespace files {

void DeleteMarkedFiles(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames,
                       const int& FileCount, std::string& ListDir);

}  // namespace files
