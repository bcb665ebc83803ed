#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/terminal/KeyDecoder.h"

using platform::InputEvent;
using platform::KeyDecoder;
using platform::KeyVariant;
using platform::PcKey;

namespace {

InputEvent K(int ascii) { return InputEvent{InputEvent::Kind::kKey, PcKey{static_cast<std::uint8_t>(ascii), 0}}; }
InputEvent X(int scan) { return InputEvent{InputEvent::Kind::kKey, PcKey{0, static_cast<std::uint8_t>(scan)}}; }
InputEvent M(int row, int col, int buttons) {
  return InputEvent{InputEvent::Kind::kMouse, PcKey{}, row, col, buttons};
}

struct Case {
  const char* name;
  std::vector<std::string> reads;  // what each read() of the terminal returned
  int gapMs;                       // time between two reads
  std::vector<InputEvent> expected;
  KeyVariant variant = KeyVariant::kXterm;
};

// A case shows by its name, so that test lines and failures say which one it is.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Byte sequences as xterm, rxvt, the Linux console and tmux send them.
const Case kCases[] = {
    // Plain keys and control characters.
    {"letter", {"a"}, 0, {K('a')}},
    {"text in one read", {"ab c"}, 0, {K('a'), K('b'), K(' '), K('c')}},
    {"Enter", {"\r"}, 0, {K(13)}},
    {"Backspace as DEL", {"\x7f"}, 0, {K(8)}},
    {"Backspace as BS", {"\b"}, 0, {K(8)}},
    {"Tab", {"\t"}, 0, {K(9)}},
    {"Ctrl-letters", {"\x01\x03\n\x1a"}, 0, {K(1), K(3), K(10), K(26)}},
    {"Ctrl-Space", {std::string(1, '\0')}, 0, {X(3)}},
    // xterm and tmux cursor and editing keys.
    {"xterm arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, 0, {X(72), X(80), X(77), X(75)}},
    {"xterm Home End", {"\x1b[H\x1b[F"}, 0, {X(71), X(79)}},
    {"application cursor keys", {"\x1bOA\x1bOD\x1bOH\x1bOF"}, 0, {X(72), X(75), X(71), X(79)}},
    {"Ins Del PgUp PgDn", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, 0, {X(82), X(83), X(73), X(81)}},
    {"tmux Home End", {"\x1b[1~\x1b[4~"}, 0, {X(71), X(79)}},
    {"Shift-Tab", {"\x1b[Z"}, 0, {X(15)}},
    {"F1-F4 as SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, 0, {X(59), X(60), X(61), X(62)}},
    {"F5-F12", {"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~"}, 0, {X(63), X(64), X(68), X(133), X(134)}},
    // xterm modifiers: 2 Shift, 3 Alt, 5 Ctrl.
    {"Ctrl-Up", {"\x1b[1;5A"}, 0, {X(141)}},
    {"Ctrl-Left Ctrl-Right", {"\x1b[1;5D\x1b[1;5C"}, 0, {X(115), X(116)}},
    {"Alt-Left", {"\x1b[1;3D"}, 0, {X(155)}},
    {"Shift-Up is Up", {"\x1b[1;2A"}, 0, {X(72)}},
    {"Ctrl-PgUp Ctrl-PgDn", {"\x1b[5;5~\x1b[6;5~"}, 0, {X(132), X(118)}},
    {"Ctrl-Del", {"\x1b[3;5~"}, 0, {X(147)}},
    {"Shift-F1 Ctrl-F5 Alt-F10", {"\x1b[1;2P\x1b[15;5~\x1b[21;3~"}, 0, {X(84), X(98), X(113)}},
    {"Shift-F12 Alt-F11", {"\x1b[24;2~\x1b[23;3~"}, 0, {X(136), X(139)}},
    {"old xterm SS3 modifier", {"\x1bO5P"}, 0, {X(94)}},
    // rxvt.
    {"rxvt Home End", {"\x1b[7~\x1b[8~"}, 0, {X(71), X(79)}},
    {"rxvt F1", {"\x1b[11~"}, 0, {X(59)}},
    {"rxvt Shift-arrows", {"\x1b[a\x1b[d"}, 0, {X(72), X(75)}},
    {"rxvt Ctrl-arrows", {"\x1bOa\x1bOc"}, 0, {X(141), X(116)}},
    {"rxvt Ctrl-PgUp", {"\x1b[5^"}, 0, {X(132)}},
    {"rxvt Ctrl-F1", {"\x1b[11^"}, 0, {X(94)}},
    {"rxvt Shift-F3 Shift-F10", {"\x1b[25~\x1b[34~"}, 0, {X(86), X(93)}},
    {"rxvt Alt-Up", {"\x1b\x1b[A"}, 0, {X(152)}},
    // Linux console.
    {"Linux F1 F5", {"\x1b[[A\x1b[[E"}, 0, {X(59), X(63)}},
    {"Linux keypad 5", {"\x1b[G"}, 0, {X(76)}},
    {"Linux Shift-F1 Shift-F8", {"\x1b[25~\x1b[34~"}, 0, {X(84), X(91)}, KeyVariant::kLinuxConsole},
    {"Linux Alt-x", {"\x1bx"}, 0, {X(45)}, KeyVariant::kLinuxConsole},
    // Alt as an Esc prefix.
    {"Alt-c", {"\x1b" "c"}, 0, {X(46)}},
    {"Alt-r and Alt-R", {"\x1br\x1bR"}, 0, {X(19), X(19)}},
    {"Alt-1 Alt-0", {"\x1b" "1\x1b" "0"}, 0, {X(120), X(129)}},
    {"Alt-Backspace", {"\x1b\x7f"}, 0, {X(14)}},
    {"Alt-Enter", {"\x1b\r"}, 0, {X(28)}},
    // Esc alone, and sequences split over two reads.
    {"Esc alone", {"\x1b"}, 0, {K(27)}},
    {"Esc twice in one read", {"\x1b\x1b"}, 0, {K(27), K(27)}},
    {"Esc twice", {"\x1b", "\x1b"}, 30, {K(27), K(27)}},
    {"Esc, then a letter later", {"\x1b", "a"}, 30, {K(27), K('a')}},
    {"Alt-[ alone", {"\x1b["}, 0, {X(26)}},
    {"CSI split after Esc", {"\x1b", "[A"}, 5, {X(72)}},
    {"CSI split after bracket", {"\x1b[", "A"}, 5, {X(72)}},
    {"CSI split in the parameters", {"\x1b[1;", "5A"}, 5, {X(141)}},
    {"keys around a sequence", {"a\x1b[Bb"}, 0, {K('a'), X(80), K('b')}},
    {"unknown sequence dropped", {"\x1b[99z" "a"}, 0, {K('a')}},
    // A control sequence goes whole up to its final byte, whatever its parameters hold.
    {"malformed parameters dropped whole", {"\x1b[<-5;-7;-9M" "a"}, 0, {K('a')}},
    {"intermediate before parameters dropped whole", {"\x1b[1 5;2A" "b"}, 0, {K('b')}},
    {"malformed key split over reads", {"\x1b[-", "5;3~c"}, 5, {K('c')}},
    {"sequence cut short by Esc", {"\x1b[1;\x1b[A"}, 0, {X(72)}},
    {"sequence cut short by Enter", {"\x1b[5\r"}, 0, {K(13)}},
    // xterm's modifyOtherKeys (level 2): CSI 27 ; modifiers ; character ~.
    {"modifyOtherKeys Ctrl-A Ctrl-C", {"\x1b[27;5;97~\x1b[27;5;99~"}, 0, {K(1), K(3)}},
    {"modifyOtherKeys Alt-X Alt-C Alt-1", {"\x1b[27;3;120~\x1b[27;3;99~\x1b[27;3;49~"}, 0, {X(45), X(46), X(120)}},
    {"modifyOtherKeys Shift-A and Shift-1", {"\x1b[27;2;65~\x1b[27;2;33~"}, 0, {K('A'), K('!')}},
    {"modifyOtherKeys Ctrl-Shift-A", {"\x1b[27;6;65~"}, 0, {K(1)}},
    {"modifyOtherKeys Ctrl-Enter Alt-Enter", {"\x1b[27;5;13~\x1b[27;3;13~"}, 0, {K(10), X(28)}},
    {"modifyOtherKeys Ctrl-Backspace", {"\x1b[27;5;127~\x1b[27;5;8~"}, 0, {K(127), K(127)}},
    {"modifyOtherKeys Ctrl-Tab Shift-Tab Alt-Tab", {"\x1b[27;5;9~\x1b[27;2;9~\x1b[27;3;9~"}, 0, {X(148), X(15), X(165)}},
    {"modifyOtherKeys Ctrl-2 Ctrl-[ Ctrl-minus", {"\x1b[27;5;50~\x1b[27;5;91~\x1b[27;5;45~"}, 0, {X(3), K(27), K(31)}},
    {"modifyOtherKeys Ctrl-1 has no PC code", {"\x1b[27;5;49~" "a"}, 0, {K('a')}},
    {"modifyOtherKeys Ctrl-Space is Space", {"\x1b[27;5;32~"}, 0, {K(' ')}},
    {"modifyOtherKeys Meta-x", {"\x1b[27;9;120~"}, 0, {X(45)}},
    {"modifyOtherKeys e acute", {"\x1b[27;2;233~"}, 0, {K(130)}},
    // The same as CSI character ; modifiers u (kitty's form names the unshifted key).
    {"CSI u Ctrl-A Alt-X Ctrl-Enter", {"\x1b[97;5u\x1b[120;3u\x1b[13;5u"}, 0, {K(1), X(45), K(10)}},
    {"CSI u Shift-a Esc", {"\x1b[97;2u\x1b[27u"}, 0, {K('A'), K(27)}},
    // UTF-8 text as code page 437.
    {"e acute", {"\xc3\xa9"}, 0, {K(130)}},
    {"sharp s and shade", {"\xc3\x9f\xe2\x96\x91"}, 0, {K(225), K(176)}},
    {"UTF-8 split over reads", {"\xc3", "\xa9"}, 5, {K(130)}},
    {"character not in code page 437", {"\xe2\x82\xac" "a"}, 0, {K('a')}},
    {"broken UTF-8 dropped", {"\xc3" "a"}, 0, {K('a')}},
    // SGR mouse: button;column;row, M press or motion, m release.
    {"SGR left click", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, 0, {M(5, 10, 1), M(5, 10, 0)}},
    {"SGR right and middle", {"\x1b[<2;1;1M\x1b[<1;1;1M\x1b[<2;1;1m"}, 0,
     {M(1, 1, 2), M(1, 1, 6), M(1, 1, 4)}},
    {"SGR drag", {"\x1b[<0;3;3M\x1b[<32;4;3M\x1b[<0;4;3m"}, 0, {M(3, 3, 1), M(3, 4, 1), M(3, 4, 0)}},
    {"SGR motion without buttons", {"\x1b[<35;80;25M"}, 0, {M(25, 80, 0)}},
    {"SGR wheel keeps buttons", {"\x1b[<0;2;2M\x1b[<64;2;2M"}, 0, {M(2, 2, 1), M(2, 2, 1)}},
    {"SGR split over reads", {"\x1b[<0;12", ";7M"}, 5, {M(7, 12, 1)}},
    // rxvt-unicode keeps the last button in motion reports after its release.
    {"rxvt click then move", {"\x1b[<0;9;5M\x1b[<0;9;5m\x1b[<32;11;5M"}, 0, {M(5, 9, 1), M(5, 9, 0), M(5, 11, 0)}},
    {"rxvt right click then move", {"\x1b[<2;9;5M\x1b[<2;9;5m\x1b[<34;12;6M"}, 0, {M(5, 9, 2), M(5, 9, 0), M(6, 12, 0)}},
    {"rxvt drag holds the pressed button", {"\x1b[<0;3;3M\x1b[<34;4;3M\x1b[<0;4;3m"}, 0,
     {M(3, 3, 1), M(3, 4, 1), M(3, 4, 0)}},
    // X10 mouse: Esc [ M, then button, column and row, each + 32.
    {"X10 click", {"\x1b[M !!\x1b[M#!!"}, 0, {M(1, 1, 1), M(1, 1, 0)}},
    {"X10 right press far corner", {"\x1b[M\"p9"}, 0, {M(25, 80, 2)}},
    {"X10 drag", {"\x1b[M 55\x1b[M@65"}, 0, {M(21, 21, 1), M(21, 22, 1)}},
    {"X10 rxvt move after release", {"\x1b[M !!\x1b[M#!!\x1b[M@#!"}, 0, {M(1, 1, 1), M(1, 1, 0), M(1, 3, 0)}},
    // st outside application keypad mode: Delete, Insert, End, Home; its Shift-F1 is F1's.
    {"st editing keys", {"\x1b[P\x1b[4h\x1b[4~\x1b[H"}, 0, {X(83), X(82), X(79), X(71)}, KeyVariant::kSt},
    {"st Shift-F1", {"\x1b[1;2P"}, 0, {X(84)}, KeyVariant::kSt},
    {"CSI 4 h is Insert anywhere", {"\x1b[4h"}, 0, {X(82)}},
    // Control strings (a terminal's late answers to a program's queries) pass whole; the
    // key after one is a key.
    {"DECRQSS answer", {"\x1bP1$r0m\x1b\\a"}, 0, {K('a')}},
    {"version answer", {"\x1bP>|xterm(390)\x1b\\b"}, 0, {K('b')}},
    {"title with BEL", {"\x1b]0;x\x07y"}, 0, {K('y')}},
    {"title never ended, then a key much later", {"\x1b]0;z", "q"}, 600, {K('q')}},
    {"colour answer in pieces, ST split", {"\x1b]11;rgb:0000/", "0000/0000\x1b", "\\z"}, 5, {K('z')}},
    {"APC PM SOS", {"\x1b_Gi=1;OK\x1b\\\x1b^pm\x1b\\\x1bXsos\x07w"}, 0, {K('w')}},
    {"Esc ends a string and begins a key", {"\x1bPabc\x1b[A"}, 0, {X(72)}},
    {"rxvt's 8-bit ST, and a UTF-8 title whose bytes hold 9C", {"\x1b]l\x9c" "a\x1b]lc\xc5\x93ur \xe2\x9c\x93\x9c" "b"}, 0,
     {K('a'), K('b')}},
    {"CAN cancels a string", {"\x1bPab\x18" "c"}, 0, {K('c')}},
    {"Alt-close-bracket alone", {"\x1b]"}, 0, {X(27)}},
    {"Alt-Shift-P alone", {"\x1bP"}, 0, {X(25)}},
};

class KeyDecoderCases : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderCases, DecodesToPcForm) {
  const Case& c = GetParam();
  KeyDecoder decoder(c.variant);
  std::int64_t now = 1000;
  std::vector<InputEvent> events;
  for (const std::string& bytes : c.reads) {
    decoder.Expire(now);
    decoder.Feed(bytes, now);
    now += c.gapMs;
  }
  decoder.Expire(now + KeyDecoder::kEscWaitMs);
  events = decoder.TakeEvents();
  EXPECT_FALSE(decoder.Holding());
  ASSERT_EQ(events.size(), c.expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, c.expected[i].kind) << "event " << i;
    EXPECT_EQ(events[i].key.ascii, c.expected[i].key.ascii) << "event " << i;
    EXPECT_EQ(events[i].key.scan, c.expected[i].key.scan) << "event " << i;
    EXPECT_EQ(events[i].row, c.expected[i].row) << "event " << i;
    EXPECT_EQ(events[i].col, c.expected[i].col) << "event " << i;
    EXPECT_EQ(events[i].buttons, c.expected[i].buttons) << "event " << i;
  }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyDecoderCases, testing::ValuesIn(kCases), CaseName);

// The lone Esc waits for the rest of a possible sequence, and no longer than that.
TEST(KeyDecoderTiming, EscIsHeldOnlyForTheWait) {
  KeyDecoder decoder;
  decoder.Feed("\x1b", 100);
  EXPECT_TRUE(decoder.Holding());
  EXPECT_EQ(decoder.MsUntilExpiry(100), KeyDecoder::kEscWaitMs);
  decoder.Expire(100 + KeyDecoder::kEscWaitMs - 1);
  EXPECT_TRUE(decoder.TakeEvents().empty());
  decoder.Expire(100 + KeyDecoder::kEscWaitMs);
  const auto events = decoder.TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, (PcKey{27, 0}));
  EXPECT_FALSE(decoder.Holding());
}

// A button pressed before the terminal stopped reporting (handed to another program) is
// up afterwards, at the pointer's last cell; with none down nothing is reported.
TEST(KeyDecoderButtons, ReleaseButtonsReportsTheButtonsUpWhereThePointerWas) {
  KeyDecoder decoder;
  decoder.Feed("\x1b[<0;40;10M", 0);
  decoder.ReleaseButtons();
  const auto events = decoder.TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], M(10, 40, 1));
  EXPECT_EQ(events[1], M(10, 40, 0));
  decoder.ReleaseButtons();
  EXPECT_TRUE(decoder.TakeEvents().empty());
  // rxvt's motion report, naming the left button that is up, keeps them up.
  decoder.Feed("\x1b[<32;41;10M", 0);
  EXPECT_EQ(decoder.TakeEvents(), std::vector<InputEvent>{M(10, 41, 0)});
}

// A control string with no end is over after its first kControlStringLimit bytes: the
// keys after it are keys, never held back for ever.
TEST(KeyDecoderControlStrings, AStringWithNoEndIsBounded) {
  KeyDecoder decoder;
  decoder.Feed("\x1b]" + std::string(KeyDecoder::kControlStringLimit, 'a'), 0);
  decoder.Feed("Zq", 1);
  decoder.Expire(1 + KeyDecoder::kEscWaitMs);
  EXPECT_EQ(decoder.TakeEvents(), (std::vector<InputEvent>{K('Z'), K('q')}));
  EXPECT_FALSE(decoder.Holding());
}

TEST(KeyDecoderTiming, CompleteKeysAreNotHeld) {
  KeyDecoder decoder;
  decoder.Feed("x\x1b[A", 0);
  EXPECT_FALSE(decoder.Holding());
  EXPECT_EQ(decoder.TakeEvents().size(), 2u);
}

}  // namespace
