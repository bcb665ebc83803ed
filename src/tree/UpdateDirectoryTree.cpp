/*
 * Puts up a shadowed box with a wait message, runs the tree scanner for C: and then has
 * ConvertTreeList write the drawn tree, which also closes every open text file.
 */
#include "tree/UpdateDirectoryTree.h"

#include "rt/Console.h"
#include "rt/Process.h"
#include "tree/TreeFiles.h"
#include "ui/ColorScheme.h"
#include "ui/Frames.h"

namespace tree {

namespace {

struct Box {
  int top, bottom, left, right;
};
constexpr Box kBox{16, 18, 10, 70};
constexpr int kMessageRow = 17, kMessageCol = 18;

}  // namespace

void UpdateDirectoryTree() {
  rt::Color(ui::TreeColor, ui::kBlack);
  // The shadow, rows 17-19 and columns 12-72, goes first so that the frame is drawn over their
  // overlap.
  ui::ShadeRect(kBox.top + 1, kBox.left + 2, kBox.bottom + 1, kBox.right + 2, ui::ShadowColor);
  ui::DrawDoubleFrame(kBox.top, kBox.bottom, kBox.left, kBox.right);
  rt::Locate(kMessageRow, kMessageCol);
  rt::Color(ui::PromptColor, ui::kBlack);
  rt::Print("Updating Directory Tree File.  Please Wait !!");
  rt::RunCommand("BRISANOT C:\\" + kCListFile);
  ConvertTreeList();
}

}  // namespace tree
