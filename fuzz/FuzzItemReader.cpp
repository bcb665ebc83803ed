// The line and item readers on arbitrary file bytes: every read ends, and what a read keeps
// is never longer than the longest string.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rt/ItemReader.h"
#include "rt/LineReader.h"

namespace {

class Bytes final : public rt::CharSource {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int Peek() override { return pos_ < size_ ? data_[pos_] : kEnd; }
  void Take() override {
    if (pos_ < size_) ++pos_;
  }
  std::size_t pos() const { return pos_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Reads everything with one reader; each read must take at least one byte or end.
template <typename Read>
void ReadAll(const std::uint8_t* data, std::size_t size, Read read) {
  Bytes in(data, size);
  std::string text;
  for (;;) {
    const std::size_t before = in.pos();
    const rt::ReadStatus status = read(in, text);
    if (status == rt::ReadStatus::kPastEnd) return;
    if (text.size() > rt::kLongestString) std::abort();
    if (in.pos() == before) std::abort();  // a read that takes nothing would repeat for ever
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadAll(data, size, [](rt::CharSource& in, std::string& text) { return rt::ReadItemFrom(in, text); });
  ReadAll(data, size, [](rt::CharSource& in, std::string& text) { return rt::ReadLineFrom(in, text); });
  return 0;
}
