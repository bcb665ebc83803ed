#pragma once
// The tree files and the loaders of the tree tables.
//
// CDIRTREE.001 (drive C:) and DIRFILE1.DAT (any other drive) are written by the tree
// scanner BRISANOT: one directory a line with its drive (C:\DOS\UTIL), read up to the end
// or the first empty line. CDIRTREE.002 is the drawn tree of C:, written from CDIRTREE.001:
// the root line, then one drawn line per listed path. All three are opened by bare name,
// in the current directory. A file that fails to open or read is reported through the
// error trap and the reader ends there.

#include <string>

namespace tree {

inline const std::string kCListFile = "CDIRTREE.001";
inline const std::string kCDisplayFile = "CDIRTREE.002";
inline const std::string kDriveListFile = "DIRFILE1.DAT";

// Writes CDIRTREE.002 from CDIRTREE.001; closes every open file.
void ConvertTreeList();

// Rebuilds both C: files (scanner, then ConvertTreeList) under the two-line wait message
// at rows 11-12, column 25, in the colours of the caller.
void UpdateTreeFiles();

// Fills the tables for C: from CDIRTREE.001 (paths) and CDIRTREE.002 (drawn lines);
// treeEnd becomes one past the last drawn line read.
void LoadTreeFiles(const std::string& drive, int& treeEnd);

// Scans another drive into DIRFILE1.DAT and fills the tables from it. The drive is first
// made ready under OpStatus (the error trap's Abort/Retry); after Abort it returns at once
// with the tables and treeEnd as they were.
void ScanDriveTree(const std::string& drive, int& treeEnd);

// The loader for a drive: LoadTreeFiles for "C:", ScanDriveTree for any other.
void LoadDriveTree(const std::string& drive, int& treeEnd);

// After a directory command on path: the C: files rebuilt and loaded when the path is on
// C:, else the drive scanned afresh.
void ReloadTree(const std::string& path, const std::string& drive, int& treeEnd);

}  // namespace tree
