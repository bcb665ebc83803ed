#include "rt/ItemReader.h"

namespace rt {

namespace {

constexpr int kQuote = '"';
constexpr int kComma = ',';

bool EndsItem(int c) { return c < 0 || c == kComma || IsLineEnd(c); }

void SkipBlanks(CharSource& in) {
  while (IsBlank(in.Peek())) in.Take();
}

// The text between the quotes; the closing quote is taken when there is one.
void ReadQuoted(CharSource& in, std::string& text) {
  in.Take();  // the opening quote
  int c;
  while ((c = in.Peek()) >= 0 && c != kQuote && !IsLineEnd(c)) {
    text += static_cast<char>(c);
    in.Take();
  }
  if (c == kQuote) in.Take();
  while (!EndsItem(in.Peek())) in.Take();
}

void ReadPlain(CharSource& in, std::string& text) {
  int c;
  while (!EndsItem(c = in.Peek())) {
    text += static_cast<char>(c);
    in.Take();
  }
}

}  // namespace

ReadStatus ReadItemFrom(CharSource& in, std::string& item) {
  int c = in.Peek();
  if (c == CharSource::kFailed) return ReadStatus::kFailed;
  if (c == CharSource::kEnd) return ReadStatus::kPastEnd;

  std::string text;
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
  item = std::move(text);
  return ReadStatus::kOk;
}

}  // namespace rt
