#pragma once
// The module's temporary files. A file the module writes (a copy, a scrambled file) is
// written beside its final place under a temporary name and takes its final name only when
// complete, so that a stop at any moment leaves no partial file under a real name. The
// temporaries have one form that nothing else of the module uses: "~DU", five digits and
// the extension "$$$" (~DU00001.$$$). One that a stop left behind is removed when the
// module next lists that directory or copies into it; no other file is ever removed.

#include <string>

namespace dos {

// Whether an 8.3 name has the temporaries' form.
bool IsModuleTemporary(const std::string& name);

// A path beside the others in directory (ending in "\") that names no entry yet, in the
// temporaries' form; empty when none is free or the path would pass 64 characters.
std::string FreeTemporaryName(const std::string& directory);

// Removes the temporaries left in directory (ending in "\"): files of the form alone,
// hidden and system ones too; read-only ones and directories stay. One that a replace left
// complete after the older file had gone (see ReplaceFile) takes its name instead. One that
// another program has marked in use stays, with the record of its replace. Nothing is
// reported: a directory that cannot be read or changed keeps them.
void RemoveModuleTemporaries(const std::string& directory);

// from (a complete file) takes the name of the existing file to in the same directory,
// which goes, in one step where the drive can. Where it cannot (an image: a delete, then
// the rename), a record in the state folder names the pending rename while it runs, so
// that a stop between the two is finished by the next listing of that medium under any
// letter, in any instance (the record is named after the medium and the path on it,
// RecordKeys.h; one of another medium is never touched). Afterwards DosFailed tells
// whether it worked.
void ReplaceFile(const std::string& from, const std::string& to);

}  // namespace dos
