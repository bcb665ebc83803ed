#include "rt/ItemReader.h"

namespace rt {

namespace {

constexpr int kQuote = '"';
constexpr int kComma = ',';

bool EndsItem(int c) { return c < 0 || c == kComma || IsLineEnd(c); }

void SkipBlanks(CharSource& in) {
  while (IsBlank(in.Peek())) in.Take();
}

// The text of an item, kept up to the longest string; what comes past it is only noted.
struct ItemText {
  std::string text;
  bool tooLong = false;

  void Add(int c) {
    if (text.size() == kLongestString) {
      tooLong = true;
    } else {
      text += static_cast<char>(c);
    }
  }
};

// The text between the quotes; the closing quote is taken when there is one.
void ReadQuoted(CharSource& in, ItemText& item) {
  in.Take();  // the opening quote
  int c;
  while ((c = in.Peek()) >= 0 && c != kQuote && !IsLineEnd(c)) {
    item.Add(c);
    in.Take();
  }
  if (c == kQuote) in.Take();
  while (!EndsItem(in.Peek())) in.Take();
}

void ReadPlain(CharSource& in, ItemText& item) {
  int c;
  while (!EndsItem(c = in.Peek())) {
    item.Add(c);
    in.Take();
  }
}

}  // namespace

ReadStatus ReadItemFrom(CharSource& in, std::string& item) {
  int c = in.Peek();
  if (c == CharSource::kFailed) return ReadStatus::kFailed;
  if (c == CharSource::kEnd) return ReadStatus::kPastEnd;

  ItemText text;
  SkipBlanks(in);
  if (in.Peek() == kQuote) {
    ReadQuoted(in, text);
  } else {
    ReadPlain(in, text);
  }

  c = in.Peek();
  if (c == CharSource::kFailed) return ReadStatus::kFailed;
  if (c == kComma) {
    in.Take();
  } else {
    TakeLineEnd(in);
  }
  if (text.tooLong) return ReadStatus::kTooLong;
  item = std::move(text.text);
  return ReadStatus::kOk;
}

}  // namespace rt
