#pragma once
// Small records the module keeps between runs, one file each in its state folder
// ($XDG_STATE_HOME/dosutil, else ~/.local/state/dosutil; private to the user): what lets
// an interrupted piece of work be finished. Each is written whole (drives/WholeFile.h), so
// a stop leaves the record before or after, never half of one.

#include <string>

namespace platform::kernel {

// name: letters, digits, "-" and "." only. False when there is no such record. Of a longer
// file only the first 64 KiB are read.
bool ReadStateRecord(const std::string& name, std::string& text);
// False when the folder or the file cannot be written.
bool WriteStateRecord(const std::string& name, const std::string& text);
void RemoveStateRecord(const std::string& name);

}  // namespace platform::kernel
