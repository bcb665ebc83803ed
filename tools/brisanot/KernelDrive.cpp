/*
 * Joins the tree walk to the kernel: each directory is read by a single kernel call, and the lines
 * found gather in a buffer that goes out through one file handle. The handle is -1 before Create
 * and after Finish or Discard, which the destructor and Discard test for; Flush and Finish use it
 * as it stands, so Create has to succeed first.
 */
#include "KernelDrive.h"

#include "platform/kernel/DosKernel.h"
#include "platform/kernel/DriveEnvironment.h"

namespace brisanot {

namespace kernel = platform::kernel;

namespace {

constexpr std::size_t kWritePiece = 1 << 16;

}  // namespace

std::string SetUpDrivesFromEnvironment() { return platform::LoadDrivesFromEnvironment(); }

bool KernelDirectories::Subdirectories(const std::string& path, std::vector<std::string>& names) {
  // One read of the directory; no file is looked at (the pattern matches nothing).
  return kernel::WalkDirectory(path, "", names, noFiles_) == kernel::kOk;
}

bool KernelDirectories::SameDirectory(const std::string& a, const std::string& b) { return kernel::SameFile(a, b); }

ListFile::~ListFile() {
  if (handle_ >= 0) kernel::Close(handle_);
}

bool ListFile::Create() { return kernel::Create(name_, 0, handle_) == kernel::kOk; }

bool ListFile::WriteLine(std::string_view line) {
  buffer_.append(line);
  buffer_.append("\r\n");
  // The line that brings the buffer to 65,536 bytes sends it out; before that the answer is true
  // with nothing written, so a full disk may show only at a later line or in Finish.
  return buffer_.size() < kWritePiece || Flush();
}

bool ListFile::Flush() {
  std::size_t written = 0;
  const int error = kernel::Write(handle_, buffer_.data(), buffer_.size(), written);
  const bool whole = error == kernel::kOk && written == buffer_.size();
  buffer_.clear();
  return whole;
}

bool ListFile::Finish() {
  const bool flushed = Flush();
  const bool closed = kernel::Close(handle_) == kernel::kOk;
  handle_ = -1;
  return flushed && closed;
}

void ListFile::Discard() {
  if (handle_ >= 0) kernel::Close(handle_);
  handle_ = -1;
  kernel::Delete(name_);
}

}  // namespace brisanot
