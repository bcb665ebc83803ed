#pragma once
// The 8.3 tables of the run, one per host directory of a drive, kept while the program
// runs so that aliases stay what they were.

#include <string>

#include "platform/drives/ShortNames.h"

namespace platform::kernel {

// The table of directory rel of a drive (not built until its directory is first read).
DirectoryView& CachedView(int drive, const std::string& rel);
// Forgets the table of rel and of every directory beneath it.
void ForgetViews(int drive, const std::string& rel);
// A directory renamed from one host path to another: its tables move with it.
void MoveViews(int drive, const std::string& from, const std::string& to);
void ForgetAllViews();

}  // namespace platform::kernel
