/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, including the
 * control codes that stand for glyphs and the characters the code page lacks.
 */
#include <gtest/gtest.h>

#include "platform/pc/Cp437.h"

namespace {

TEST(Cp437, KnownPoints) {
  const struct {
    std::uint8_t byte;
    char32_t cp;
  } kPoints[] = {{176, U'\u2591'}, {201, U'\u2554'}, {16, U'\u25BA'}, {17, U'\u25C4'},
                 {0, U' '},        {127, U'\u2302'}, {1, U'\u263A'},  {'A', U'A'},
                 {205, U'\u2550'}, {255, U'\u00A0'}};
  for (const auto& p : kPoints) EXPECT_EQ(platform::Cp437ToUnicode(p.byte), p.cp) << int(p.byte);
}

TEST(Cp437, UpperHalfRoundTrips) {
  // The counter is an int because a byte would wrap from 255 to 0 and never end the loop.
  for (int b = 128; b < 256; ++b)
    EXPECT_EQ(platform::UnicodeToCp437(platform::Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << b;
}

TEST(Cp437, UnknownCharacterGivesFallback) {
  EXPECT_EQ(platform::UnicodeToCp437(U'\u20AC', 0), 0);
  EXPECT_EQ(platform::UnicodeToCp437(U'\u20AC'), '?');
}

TEST(Cp437, Utf8OfBoxDrawing) { EXPECT_EQ(platform::Cp437ToUtf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557"); }

}  // namespace
