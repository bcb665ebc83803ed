#pragma once
// The file list's commands on one file: Rename, Start (run a program of the list with
// parameters), View (hand the file to the viewer), Edit (hand it, or the directory when
// nothing is marked, to the word processor) and Fix (scramble it with a password). Each acts on the lowest-numbered marked entry
// only and changes no mark; each is called after the list has hidden the mouse pointer,
// made the whole screen the text window and cleared it.

#include <string>
#include <vector>

namespace files {

void Rename(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
            std::string& ListDir);
void Start(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
           std::string& ListDir);
void View(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
          std::string& ListDir);
void Edit(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
          std::string& ListDir);

// Fix is a reversible scramble that hides a file's content from a casual look (FILECRPT);
// it is not encryption, whatever its screen calls it.
void Fix(const std::vector<std::string>& FileMarks, const std::vector<std::string>& FileNames, const int& FileCount,
         std::string& ListDir);

}  // namespace files
