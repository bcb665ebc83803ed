#pragma once
// Number formats: the plain one (a blank for the sign of positive numbers and zero, one
// blank after) and the picture format ("#" digit, "," thousands, "\...\" text field,
// "&" whole text, other characters as they are, "%" before a number too wide).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rt {

std::string PlainNumber(std::int64_t value);
std::string PlainNumber(double value);

using PictureValue = std::variant<std::int64_t, double, std::string>;
// Formats the values into the picture's fields in order; the picture is reused from its
// start when there are more values than fields.
std::string Picture(std::string_view picture, const std::vector<PictureValue>& values);
std::string Picture(std::string_view picture, std::int64_t value);
std::string Picture(std::string_view picture, int value);
std::string Picture(std::string_view picture, double value);
std::string Picture(std::string_view picture, std::string_view text);

}  // namespace rt
