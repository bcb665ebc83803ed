#pragma once
// The main menu's "Update Directory Tree" item: the C: tree files rebuilt under a boxed
// wait message. The tree tables are not touched.

namespace tree {

void UpdateDirectoryTree();

}  // namespace tree
