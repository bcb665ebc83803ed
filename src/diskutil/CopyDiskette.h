#pragma once
// DOS DiskCopy: a source and a target diskette drive (A: or B: each) from two drive menus,
// then the operating system's whole-diskette copy program, "DISKCOPY A: B:", run through
// the command interpreter and waited for. Esc in either menu runs nothing.

namespace diskutil {

void CopyDiskette();

}  // namespace diskutil
