#pragma once
// The one form of the temporary files the module and its programs write a file under until
// it is complete: "~DU", five digits and the extension "$$$" (~DU00001.$$$). The module
// removes what a stop left of them from a directory it lists (dos/Temporaries.h).

#include <string>

namespace platform::kernel {

// The search pattern that finds every name of the form.
inline constexpr const char* kTemporaryPattern = "~DU?????.$$$";

// Whether an 8.3 name has the form.
bool IsTemporaryName(const std::string& name);

// The first path of the form in directory (a DOS path ending in "\") that names no entry:
// kOk with path set; else the code of the look-up that failed (the directory cannot be
// read), or kFileExists when every name of the form is taken.
int FreeTemporaryPath(const std::string& directory, std::string& path);

// A file of the form is created (kernel::Create) marked in use while it is written, where
// its drive is shared with other programs (a host directory): until it is renamed or
// deleted, or the program ends. DeleteTemporary deletes a file of the form as Delete
// does, unless another program has it marked: 5 then, as for a name of another form.
// RenameTemporary renames one as Rename does, on the same terms.
int DeleteTemporary(const std::string& path);
int RenameTemporary(const std::string& from, const std::string& to);

}  // namespace platform::kernel
