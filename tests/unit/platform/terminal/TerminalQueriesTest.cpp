// The answers terminals give to the questions asked when the terminal is first taken, as
// they were read from xterm 379, mlterm 3.9, VTE 0.70, rxvt-unicode 9.30 and tmux 3.3.

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/TerminalQueries.h"

namespace {

using platform::terminal::ParseTerminalAnswers;

TEST(TerminalQueries, AskForTheCursorStyleAndTheTitleThenTheDeviceAttributes) {
  EXPECT_EQ(platform::terminal::TerminalQueries(true, true), "\x1bP$q q\x1b\\\x1b[21t\x1b[c");
  EXPECT_EQ(platform::terminal::TerminalQueries(false, false), "\x1b[c");
}

TEST(TerminalQueries, AnswersOfRealTerminals) {
  const struct {
    const char* terminal;
    std::string input;
    int cursorStyle;
    bool titleReported;
    const char* title;
  } cases[] = {
      {"xterm", "\x1bP1$r2 q\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", 2, false, ""},
      {"mlterm", "\x1bP1$r2 q\x1b\\\x1b]lorig\x1b\\\x1b[?63;1;2;3;4;6;7;15;18;22;29c", 2, true, "orig"},
      {"VTE", "\x1bP1$r0 q\x1b\\\x1b]l\x1b\\\x1b[?65;1;9c", 0, true, ""},
      {"rxvt-unicode, 8-bit ST", "\x1b]l\x9c\x1b[?1;2c", -1, true, ""},
      {"tmux", "\x1b[?1;2c", -1, false, ""},
      {"a title ended by BEL, with UTF-8 whose bytes look like ST", "\x1b]lcœur \xe2\x9c\x93\x07\x1b[?6c", -1, true,
       "c\xc5\x93ur \xe2\x9c\x93"},
      {"an invalid request", "\x1bP0$r\x1b\\\x1b[?6c", -1, false, ""},
  };
  for (const auto& c : cases) {
    const auto answers = ParseTerminalAnswers(c.input);
    EXPECT_TRUE(answers.complete) << c.terminal;
    EXPECT_EQ(answers.cursorStyle, c.cursorStyle) << c.terminal;
    EXPECT_EQ(answers.titleReported, c.titleReported) << c.terminal;
    EXPECT_EQ(answers.title, c.title) << c.terminal;
    EXPECT_EQ(answers.rest, "") << c.terminal;
  }
}

// Keys typed while the answers come are kept, in order; an answer cut short is no answer,
// and until the device attributes come the answers are not complete.
TEST(TerminalQueries, WhatIsNoAnswerIsKept) {
  auto answers = ParseTerminalAnswers("a\x1bP1$r2 q\x1b\\b\x1b[Ac\x1b[?1;2cd");
  EXPECT_EQ(answers.cursorStyle, 2);
  EXPECT_TRUE(answers.complete);
  EXPECT_EQ(answers.rest, "ab\x1b[Acd");
  answers = ParseTerminalAnswers("\x1bP1$r2 q");
  EXPECT_FALSE(answers.complete);
  EXPECT_EQ(answers.cursorStyle, -1);
  EXPECT_EQ(answers.rest, "\x1bP1$r2 q");
}

}  // namespace
