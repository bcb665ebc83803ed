#include "platform/drives/DosAttribXattr.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace platform::drives {

namespace {

constexpr std::size_t kMaxValue = 256;
#ifdef SYS_getxattrat
constexpr long kGetxattratCall = SYS_getxattrat;
#else
constexpr long kGetxattratCall = 464;  // the same number on every architecture since 6.13
#endif

std::uint32_t Little(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

std::size_t Align(std::size_t at, std::size_t to) { return (at + to - 1) / to * to; }

}  // namespace

bool ParseDosAttrib(std::string_view value, std::uint8_t& attributes) {
  if (value.size() >= 3 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    const std::size_t end = value.find('\0');
    const std::string text(value.substr(2, end == std::string_view::npos ? end : end - 2));
    char* stop = nullptr;
    const unsigned long bits = std::strtoul(text.c_str(), &stop, 16);
    if (stop == text.c_str()) return false;
    attributes = static_cast<std::uint8_t>(bits & 0xFF);
    return true;
  }
  // Binary form: a NUL-terminated text, a 16-bit version, a 16-bit copy of it, then the
  // version's fields; version 1 starts with a 16-bit attribute, 2-4 with a 32-bit one,
  // 5 with 32-bit valid flags followed by the 32-bit attribute.
  const std::size_t textEnd = value.find('\0');
  if (textEnd == std::string_view::npos) return false;
  std::size_t at = Align(textEnd + 1, 2);
  if (at + 4 > value.size()) return false;
  const std::uint32_t version = Little(value, at, 2);
  at += 4;
  std::uint32_t bits = 0;
  if (version == 1) {
    if (at + 2 > value.size()) return false;
    bits = Little(value, at, 2);
  } else if (version >= 2 && version <= 5) {
    at = Align(at, 4);
    if (version == 5) at += 4;
    if (at + 4 > value.size()) return false;
    bits = Little(value, at, 4);
  } else {
    return false;
  }
  attributes = static_cast<std::uint8_t>(bits & 0xFF);
  return true;
}

std::string FormatDosAttrib(std::uint8_t attributes) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%x", attributes);
  return text;
}

namespace {

DosAttribFound Found(std::string_view value, std::uint8_t& attributes) {
  return ParseDosAttrib(value, attributes) ? DosAttribFound::kPresent : DosAttribFound::kAbsent;
}

DosAttribFound Failed(int error) {
  return error == ENOENT || error == ENOTDIR ? DosAttribFound::kGone : DosAttribFound::kAbsent;
}

}  // namespace

DosAttribFound ReadDosAttrib(const std::string& hostPath, bool follow, std::uint8_t& attributes) {
  char buffer[kMaxValue];
  const ssize_t length = follow ? getxattr(hostPath.c_str(), kDosAttribName, buffer, sizeof buffer)
                                : lgetxattr(hostPath.c_str(), kDosAttribName, buffer, sizeof buffer);
  if (length < 0) return Failed(errno);
  if (length == 0) return DosAttribFound::kAbsent;
  return Found(std::string_view(buffer, static_cast<std::size_t>(length)), attributes);
}

DosAttribFound ReadDosAttribAt(int dirFd, std::string_view name, bool follow, std::string_view drivePath,
                               std::string_view dirRel, std::uint8_t& attributes) {
  // getxattrat (Linux 6.13) looks the name up in the open directory, sparing the walk of
  // the whole path; older kernels answer ENOSYS once and the path is used from then on.
  // Several threads may look attributes up at once.
  static std::atomic<bool> haveAt{true};
  if (haveAt.load(std::memory_order_relaxed) && dirFd >= 0 && !name.empty()) {
    struct {
      std::uint64_t value;
      std::uint32_t size;
      std::uint32_t flags;
    } args{};
    char buffer[kMaxValue];
    args.value = reinterpret_cast<std::uintptr_t>(buffer);
    args.size = sizeof buffer;
    char leaf[NAME_MAX + 1];
    if (name.size() > NAME_MAX) return DosAttribFound::kAbsent;
    name.copy(leaf, name.size());
    leaf[name.size()] = '\0';
    const long length = syscall(kGetxattratCall, dirFd, leaf, follow ? 0 : AT_SYMLINK_NOFOLLOW,
                                kDosAttribName, &args, sizeof args);
    if (length > 0) return Found(std::string_view(buffer, static_cast<std::size_t>(length)), attributes);
    if (length == 0) return DosAttribFound::kAbsent;
    if (errno != ENOSYS && errno != EINVAL) return Failed(errno);
    haveAt.store(false, std::memory_order_relaxed);
  }
  std::string hostPath(drivePath);
  for (const std::string_view part : {dirRel, name}) {
    if (part.empty()) continue;
    hostPath += '/';
    hostPath += part;
  }
  return ReadDosAttrib(hostPath, follow, attributes);
}

int WriteDosAttrib(int fd, std::uint8_t attributes) {
  const std::string value = FormatDosAttrib(attributes);
  // Written with its terminating NUL, as the tools that share the attribute do.
  if (fsetxattr(fd, kDosAttribName, value.c_str(), value.size() + 1, 0) != 0) return errno;
  return 0;
}

int RemoveDosAttrib(int fd) {
  if (fremovexattr(fd, kDosAttribName) != 0 && errno != ENODATA) return errno;
  return 0;
}

}  // namespace platform::drives
