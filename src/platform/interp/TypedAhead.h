#pragma once
// Keys typed while a host program ran that it never read: on the PC they wait in the
// keyboard buffer for whoever reads next, so here too. What is left unread in the input
// queue of the program's terminal, once no process holds that terminal any more, is taken
// back and put into the keyboard buffer (ChildTerminal.h).

#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/KeyboardBuffer.h"

namespace platform {

// The input the terminal of that name holds unread, as it was typed: its line discipline
// has already worked on it (a canonical line's erasures done, Enter made a line feed where
// the terminal maps CR to NL: made Enter again here). Empty when it cannot be opened.
// Only for a terminal no process holds: reading takes the input for good.
std::string UnreadInput(const std::string& terminalName);

// The keys of typed bytes as the terminal's key decoder gives them for plain text (letters,
// Enter, Tab, Backspace, the control keys, UTF-8 text as code page 437, a character it
// lacks dropped), up to the first Esc, which begins a key sequence (the cursor and function
// keys, Alt, a mouse report): those need the back end's decoder, so they and all after
// them are let go rather than given wrong or out of order.
std::vector<PcKey> TypedKeys(std::string_view bytes);

// Into the keyboard buffer, after what is there.
void KeepTypedKeys(std::string_view bytes);

}  // namespace platform
