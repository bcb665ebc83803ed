// Filling rows of the text screen at once, or putting a run of characters, answers as a Put
// of each cell does: the same cells, the same changed columns per row, nothing outside.

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/VideoMemory.h"

namespace {

using platform::Cell;
using platform::VideoMemory;

// A screen with a few cells drawn, then shown (nothing dirty).
void Drawn(VideoMemory& video) {
  // These cells sit where the cases below meet them: a fill or run that writes the same cell again
  // must treat it as Put does.
  video.Put(2, 10, Cell{'A', 0x1F});
  video.Put(4, 1, Cell{'B', 0x07});
  video.Put(4, 80, Cell{'C', 0x70});
  video.Put(6, 40, Cell{'D', 0x0E});
  video.MarkShown();
}

// Two screens start alike; one takes FillRows, the other a Put per cell, and Put's result is the
// expected one, so no dirty columns are written out here.
TEST(VideoMemory, FillingRowsChangesWhatAPutOfEachCellChanges) {
  const struct {
    // Both rows are included, and may lie off the screen: -2 to 2 may touch only rows 1 and 2.
    int top, bottom;
    Cell cell;
  } cases[] = {{3, 5, Cell{' ', 0x07}}, {1, 25, Cell{' ', 0x07}}, {4, 4, Cell{'B', 0x07}}, {24, 30, Cell{'x', 0x4F}},
               {-2, 2, Cell{' ', 0x1F}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.top) + "-" + std::to_string(c.bottom));
    VideoMemory filled, put;
    Drawn(filled);
    Drawn(put);
    // Read after Drawn, whose own Puts must not count as a change.
    const auto before = filled.generation();
    filled.FillRows(c.top, c.bottom, c.cell);
    for (int row = c.top; row <= c.bottom; ++row)
      for (int col = 1; col <= platform::kScreenCols; ++col) put.Put(row, col, c.cell);
    EXPECT_EQ(filled.AnyDirty(), put.AnyDirty());
    // The generation has to move exactly when a cell became dirty, since a back end may skip a
    // screen whose generation it has already shown.
    EXPECT_EQ(filled.generation() != before, put.AnyDirty());
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      EXPECT_EQ(filled.DirtyLo(row), put.DirtyLo(row)) << "row " << row;
      EXPECT_EQ(filled.DirtyHi(row), put.DirtyHi(row)) << "row " << row;
      for (int col = 1; col <= platform::kScreenCols; ++col)
        ASSERT_EQ(filled.At(row, col), put.At(row, col)) << row << "," << col;
    }
  }
}

TEST(VideoMemory, PuttingARunChangesWhatAPutOfEachCharacterChanges) {
  const struct {
    // The run "xxxxxA" from column 5 puts its A on column 10, where the same A already stands;
    // "past" from column 78 has its last letter at 81, off the row.
    int row, col;
    std::string text;
    std::uint8_t attr;
  } cases[] = {{2, 5, "xxxxxA", 0x1F},  {2, 9, "QA", 0x1F},     {4, 1, "B", 0x07},      {4, 75, "123456", 0x70},
               {6, 1, std::string(80, ' '), 0x07}, {3, 1, "", 0x07}, {0, 5, "outside", 0x07}, {5, 78, "past", 0x07}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col) + " " + c.text);
    VideoMemory run, put;
    Drawn(run);
    Drawn(put);
    const auto before = run.generation();
    run.PutRun(c.row, c.col, c.text.data(), static_cast<int>(c.text.size()), c.attr);
    for (std::size_t i = 0; i < c.text.size(); ++i)
      put.Put(c.row, c.col + static_cast<int>(i), Cell{static_cast<std::uint8_t>(c.text[i]), c.attr});
    EXPECT_EQ(run.AnyDirty(), put.AnyDirty());
    // A run that leaves nothing dirty, such as the empty one, must leave the generation alone.
    EXPECT_EQ(run.generation() != before, put.AnyDirty());
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      EXPECT_EQ(run.DirtyLo(row), put.DirtyLo(row)) << "row " << row;
      EXPECT_EQ(run.DirtyHi(row), put.DirtyHi(row)) << "row " << row;
      for (int col = 1; col <= platform::kScreenCols; ++col) ASSERT_EQ(run.At(row, col), put.At(row, col)) << row << "," << col;
    }
  }
}

}  // namespace
