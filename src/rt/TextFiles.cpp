/*
 * Reads and writes text files through a table of channels indexed by number. OpenText fills a slot
 * with a kernel handle and its mode, the read and write calls look it up through OpenChannel, and
 * CloseText empties it. Reading goes through the channel's read-ahead buffer, from which the line
 * and item readers take bytes by Peek and Take; their status becomes a run-time error in Finish.
 * Writing is unbuffered and goes directly to the kernel.
 */
#include "rt/TextFiles.h"

#include <array>
#include <memory>

#include "platform/kernel/DosKernel.h"
#include "rt/CharSource.h"
#include "rt/KernelToRunTimeError.h"
#include "rt/RunTimeErrors.h"
#include "rt/ItemReader.h"
#include "rt/LineReader.h"

namespace rt {

namespace {

namespace kernel = platform::kernel;

constexpr int kLowestChannel = 1;
constexpr int kHighestChannel = 255;
constexpr std::size_t kReadChunk = 16384;
constexpr unsigned char kEndOfFileMark = 0x1A;  // Ctrl-Z: nothing after it is read
constexpr std::string_view kLineEnd = "\r\n";

// An open channel: its handle and, for reading, the bytes read ahead.
class Channel final : public CharSource {
 public:
  Channel(int handle, FileMode mode) : handle_(handle), mode_(mode) {}

  int handle() const { return handle_; }
  FileMode mode() const { return mode_; }
  // The DOS code of the read that failed (0 when none).
  int readError() const { return readError_; }

  // Shows the next byte without using it up, refilling the buffer when it is spent. The Ctrl-Z is
  // not stepped over, so each further Peek answers kEnd until something calls Take.
  int Peek() override {
    if (pos_ == ahead_.size() && !Fill()) return readError_ ? kFailed : kEnd;
    const auto c = static_cast<unsigned char>(ahead_[pos_]);
    if (c == kEndOfFileMark) return kEnd;
    return c;
  }
  // Does nothing on a spent buffer, so a Peek must come first to bring in the next chunk.
  void Take() override {
    if (pos_ < ahead_.size()) ++pos_;
  }

 private:
  // Replaces the whole buffer, so it may run only when all of it has been taken. A read of 0 bytes
  // marks the end for good; a failed read does not, so the next Peek tries the kernel again.
  bool Fill() {
    if (atEnd_) return false;
    ahead_.resize(kReadChunk);
    pos_ = 0;
    std::size_t got = 0;
    readError_ = kernel::Read(handle_, ahead_.data(), ahead_.size(), got);
    ahead_.resize(readError_ ? 0 : got);
    if (readError_ == 0 && got == 0) atEnd_ = true;
    return !ahead_.empty();
  }

  int handle_;
  FileMode mode_;
  std::string ahead_;
  std::size_t pos_ = 0;
  bool atEnd_ = false;
  int readError_ = 0;
};

// One slot more than the highest channel, so that the number itself is the index; slot 0 stays
// empty. A null slot means closed.
std::array<std::unique_ptr<Channel>, kHighestChannel + 1>& Channels() {
  static std::array<std::unique_ptr<Channel>, kHighestChannel + 1> channels;
  return channels;
}

bool ValidNumber(int channel) { return channel >= kLowestChannel && channel <= kHighestChannel; }

// The open channel of that number in that mode, or null after raising the error.
Channel* OpenChannel(int channel, bool forReading) {
  if (!ValidNumber(channel) || !Channels()[channel]) {
    RaiseError(kRtBadFileNameOrNumber);
    return nullptr;
  }
  Channel* open = Channels()[channel].get();
  // Output and append both count as writing: reading from either, or writing to an input channel,
  // raises 54.
  if ((open->mode() == FileMode::kInput) != forReading) {
    RaiseError(kRtBadFileMode);
    return nullptr;
  }
  return open;
}

int OpenHandle(const std::string& path, FileMode mode, int& handle) {
  switch (mode) {
    case FileMode::kInput:
      return kernel::Open(path, kernel::kOpenRead, handle);
    case FileMode::kOutput:
      return kernel::Create(path, 0, handle);
    case FileMode::kAppend: {
      int code = kernel::Open(path, kernel::kOpenWrite, handle);
      // Appending to a missing file creates it, and a new file needs no seek.
      if (code == kernel::kFileNotFound) return kernel::Create(path, 0, handle);
      if (code != kernel::kOk) return code;
      std::int64_t position = 0;
      code = kernel::Seek(handle, 0, 2, position);
      // The caller keeps the handle only on success, so it has to be closed here or it would stay
      // open.
      if (code != kernel::kOk) kernel::Close(handle);
      return code;
    }
  }
  return kernel::kInvalidFunction;
}

// Ends a read: the answer of the reader, with its errors raised.
bool Finish(ReadStatus status, const Channel& channel) {
  switch (status) {
    case ReadStatus::kOk:
      return true;
    case ReadStatus::kPastEnd:
      RaiseError(kRtInputPastEnd);
      return false;
    case ReadStatus::kFailed:
      return Check(channel.readError(), Target::kFile);
    case ReadStatus::kTooLong:
      RaiseError(kRtStringTooLong);
      return false;
  }
  return false;
}

}  // namespace

bool OpenText(int channel, const std::string& path, FileMode mode) {
  if (!ValidNumber(channel)) {
    RaiseError(kRtBadFileNameOrNumber);
    return false;
  }
  // An open channel is refused and not replaced, since dropping the Channel object does not close
  // its kernel handle.
  if (Channels()[channel]) {
    RaiseError(kRtFileAlreadyOpen);
    return false;
  }
  if (!IsAcceptablePath(path)) {
    RaiseError(kRtBadFileName);
    return false;
  }
  CriticalErrorsFail guard;
  int handle = -1;
  if (!Check(OpenHandle(path, mode, handle), Target::kFile)) return false;
  Channels()[channel] = std::make_unique<Channel>(handle, mode);
  return true;
}

bool ReadLine(int channel, std::string& line) {
  Channel* open = OpenChannel(channel, true);
  if (!open) return false;
  CriticalErrorsFail guard;
  return Finish(ReadLineFrom(*open, line), *open);
}

bool ReadItem(int channel, std::string& item) {
  Channel* open = OpenChannel(channel, true);
  if (!open) return false;
  CriticalErrorsFail guard;
  return Finish(ReadItemFrom(*open, item), *open);
}

bool WriteLine(int channel, std::string_view text) {
  Channel* open = OpenChannel(channel, false);
  if (!open) return false;
  std::string bytes(text);
  // Text and line end go out in one write: "abc" is 5 bytes, and if 3 are written without an error
  // code the disk counts as full.
  bytes += kLineEnd;
  CriticalErrorsFail guard;
  std::size_t written = 0;
  if (!Check(kernel::Write(open->handle(), bytes.data(), bytes.size(), written), Target::kFile)) {
    return false;
  }
  if (written < bytes.size()) {
    RaiseError(kRtDiskFull);
    return false;
  }
  return true;
}

bool AtEnd(int channel) {
  Channel* open = OpenChannel(channel, true);
  // A channel that cannot be read answers true, as does a failed read, so a loop that reads until
  // the end stops.
  if (!open) return true;
  CriticalErrorsFail guard;
  const int c = open->Peek();
  if (c == CharSource::kFailed) Check(open->readError(), Target::kFile);
  return c < 0;
}

void CloseText(int channel) {
  if (!ValidNumber(channel) || !Channels()[channel]) return;
  CriticalErrorsFail guard;
  const int code = kernel::Close(Channels()[channel]->handle());
  // The slot is emptied before the error is raised, so the channel is free again even when the
  // close failed.
  Channels()[channel].reset();
  Check(code, Target::kFile);  // a write the host could not finish shows at the close
}

void CloseAllText() {
  for (int channel = kLowestChannel; channel <= kHighestChannel; ++channel) CloseText(channel);
}

}  // namespace rt
