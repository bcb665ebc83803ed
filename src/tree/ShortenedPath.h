#pragma once
// Paths fitted to the fields of the tree's dialogs, so that a long one never runs over a
// frame or pushes an entry field out of it.

#include <cstddef>
#include <string>
#include <string_view>

namespace tree {

inline constexpr std::string_view kLeftOut = "...";

// The path whole when it has at most `width` characters; else shortened in the middle:
// its drive and first directory, "...", and as many of its last names as fit
// ("C:\AAAA\...\LAST\"), the first directory dropped when even the last name would not fit
// beside it, the last name cut at its start only when it alone is too long.
std::string MiddleShortened(const std::string& path, std::size_t width);

// The path whole when it fits; else "..." and as many of its last names as fit
// ("...\DEEP\NAME"), the last name cut at its start only when it alone is too long.
std::string PathTail(const std::string& path, std::size_t width);

}  // namespace tree
