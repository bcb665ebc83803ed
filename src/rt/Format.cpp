#include "rt/Format.h"

#include <charconv>
#include <cmath>

namespace rt {

namespace {

// Digits of the integer part, with a comma between each group of three when asked.
std::string Digits(std::string digits, bool thousands) {
  if (!thousands) return digits;
  std::string grouped;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string Magnitude(std::uint64_t value) { return std::to_string(value); }

std::uint64_t Absolute(std::int64_t value) {
  return value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
}

// A number field of a picture: "#" positions, "," for thousands (each counting as a
// position), "." and the decimal positions after it.
struct NumberField {
  int intPositions = 0;  // "#" and "," before the point
  bool thousands = false;
  bool point = false;
  int decimals = 0;
  int Width() const { return intPositions + (point ? 1 + decimals : 0); }
};

// The number as the field shows it, before alignment: sign, digits, point, decimals.
std::string FieldText(const NumberField& field, const PictureValue& value) {
  bool negative = false;
  std::string whole, fraction;
  if (const auto* i = std::get_if<std::int64_t>(&value)) {
    negative = *i < 0;
    whole = Magnitude(Absolute(*i));
    fraction.assign(static_cast<std::size_t>(field.decimals), '0');
  } else {
    // Rounded half away from zero, as the digits of a picture are.
    const double d = std::get<double>(value);
    const double scaled = std::round(std::fabs(d) * std::pow(10.0, field.decimals));
    negative = d < 0 && scaled != 0;
    std::string digits;
    if (scaled < 9.2e18) {
      digits = std::to_string(static_cast<std::uint64_t>(scaled));
    } else {
      char buffer[400];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, scaled, std::chars_format::fixed, 0).ptr;
      digits.assign(buffer, end);
    }
    const std::size_t decimals = static_cast<std::size_t>(field.decimals);
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    whole = digits.substr(0, digits.size() - decimals);
    fraction = digits.substr(digits.size() - decimals);
  }
  // A field with decimals and no integer positions prints no leading zero (".50").
  if (whole == "0" && field.point && field.intPositions == 0) whole.clear();
  std::string out = negative ? "-" : "";
  out += Digits(whole, field.thousands);
  if (field.point) out += "." + fraction;
  return out;
}

std::string FormatNumber(const NumberField& field, const PictureValue& value) {
  const std::string text = FieldText(field, value);
  const int width = field.Width();
  if (static_cast<int>(text.size()) > width) return "%" + text;
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string AsText(const PictureValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return PlainNumber(*i);
  return PlainNumber(std::get<double>(value));
}

// Reads a number field starting at pos (a "#", or a "." followed by "#"); pos moves past it.
NumberField ReadNumberField(std::string_view picture, std::size_t& pos) {
  NumberField field;
  while (pos < picture.size() && (picture[pos] == '#' || picture[pos] == ',')) {
    if (picture[pos] == ',') field.thousands = true;
    ++field.intPositions;
    ++pos;
  }
  if (pos < picture.size() && picture[pos] == '.') {
    field.point = true;
    ++pos;
    while (pos < picture.size() && picture[pos] == '#') {
      ++field.decimals;
      ++pos;
    }
  }
  return field;
}

// The width of a text field "\  \" starting at pos, or 0 when the backslash is only a character.
std::size_t TextFieldWidth(std::string_view picture, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < picture.size() && picture[end] == ' ') ++end;
  return end < picture.size() && picture[end] == '\\' ? end - pos + 1 : 0;
}

bool StartsNumber(std::string_view picture, std::size_t pos) {
  return picture[pos] == '#' || (picture[pos] == '.' && pos + 1 < picture.size() && picture[pos + 1] == '#');
}

bool HasField(std::string_view picture) {
  for (std::size_t pos = 0; pos < picture.size(); ++pos) {
    if (StartsNumber(picture, pos) || picture[pos] == '&') return true;
    if (picture[pos] == '\\' && TextFieldWidth(picture, pos) > 0) return true;
  }
  return false;
}

}  // namespace

std::string PlainNumber(std::int64_t value) {
  return (value < 0 ? "-" : " ") + Magnitude(Absolute(value)) + " ";
}

std::string PlainNumber(double value) {
  if (std::fabs(value) < 1e15 && value == std::floor(value)) return PlainNumber(static_cast<std::int64_t>(value));
  // Seven significant digits, as a single-precision value prints: no leading zero before
  // the point, and an exponent without leading zeros ("1.5E+07").
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.7G", std::fabs(value));
  std::string text = buffer;
  if (text.find('E') == std::string::npos && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text.starts_with("0.")) text.erase(0, 1);
  if (const std::size_t e = text.find('E'); e != std::string::npos) {
    std::string mantissa = text.substr(0, e), exponent = text.substr(e + 2);
    if (mantissa.find('.') != std::string::npos) {
      while (mantissa.back() == '0') mantissa.pop_back();
      if (mantissa.back() == '.') mantissa.pop_back();
    }
    while (exponent.size() > 2 && exponent[0] == '0') exponent.erase(0, 1);
    text = mantissa + "E" + text[e + 1] + exponent;
  }
  return (value < 0 ? "-" : " ") + text + " ";
}

std::string Picture(std::string_view picture, const std::vector<PictureValue>& values) {
  std::string out;
  if (!HasField(picture)) return std::string(picture);
  std::size_t next = 0;
  std::size_t pos = 0;
  for (;;) {
    if (pos == picture.size()) {
      if (next == values.size()) break;
      pos = 0;  // more values than fields: the picture again
    }
    const char c = picture[pos];
    const bool isNumber = StartsNumber(picture, pos);
    const std::size_t textWidth = c == '\\' ? TextFieldWidth(picture, pos) : 0;
    if (!isNumber && textWidth == 0 && c != '&') {
      out += c;
      ++pos;
      continue;
    }
    if (next == values.size()) break;  // the values are used up: stop at the next field
    const PictureValue& value = values[next++];
    if (isNumber) {
      const NumberField field = ReadNumberField(picture, pos);
      out += std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : FormatNumber(field, value);
    } else if (c == '&') {
      out += AsText(value);
      ++pos;
    } else {
      std::string text = AsText(value);
      text.resize(textWidth, ' ');
      out += text;
      pos += textWidth;
    }
  }
  return out;
}

std::string Picture(std::string_view picture, std::int64_t value) {
  return Picture(picture, std::vector<PictureValue>{value});
}

std::string Picture(std::string_view picture, int value) { return Picture(picture, std::int64_t{value}); }

std::string Picture(std::string_view picture, double value) {
  return Picture(picture, std::vector<PictureValue>{value});
}

std::string Picture(std::string_view picture, std::string_view text) {
  return Picture(picture, std::vector<PictureValue>{std::string(text)});
}

}  // namespace rt
