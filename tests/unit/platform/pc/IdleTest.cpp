#include <gtest/gtest.h>

#include "platform/pc/Idle.h"

namespace {

using platform::idle::NextWaitMs;
using platform::idle::NoteActivity;
using platform::idle::NoteInput;

// Polls that keep finding nothing back off; input or other work brings them to full speed.
TEST(IdleBackOff, EmptyPollsBackOffAndWorkOrInputResetsThem) {
  NoteInput();
  EXPECT_EQ(NextWaitMs(), 0);  // a poll between two pieces of work never waits
  int wait = 0;
  for (int i = 0; i < 100; ++i) wait = NextWaitMs();
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 30);

  NoteActivity();
  EXPECT_EQ(NextWaitMs(), 0);
  for (int i = 0; i < 100; ++i) NextWaitMs();
  NoteInput();
  EXPECT_EQ(NextWaitMs(), 0);
}

}  // namespace
