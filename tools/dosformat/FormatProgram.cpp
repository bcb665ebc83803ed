/*
 * Carries a format command from its words to its exit status. The words become a FormatRequest,
 * the drive is checked, and the request is turned into one capacity; an error in these steps is
 * printed and ends the run before a diskette is touched. A loop then prompts for a diskette,
 * formats it with that same capacity and asks whether to go on. The checks must keep their order,
 * because choosing the capacity dereferences the drive's own format, which the refusals before it
 * have shown to be there.
 */
#include "FormatProgram.h"

#include <cstring>

#include "DiskGeometry.h"
#include "DriveOverlap.h"
#include "TrashNote.h"
#include "platform/kernel/DosKernel.h"
#include "platform/drives/DriveMap.h"
#include "platform/kernel/Medium.h"
#include "platform/pc/AsciiCase.h"
#include "platform/pc/DosTexts.h"

namespace tools {

namespace {

namespace kernel = platform::kernel;
namespace drives = platform::drives;


constexpr int kFormatted = 0, kEndedByUser = 3, kFatal = 4;
constexpr int kHardDisk = 2;  // C:
constexpr std::size_t kFigureWidth = 13;

const char* const kMissingDrive = "Required parameter missing";
const char* const kNotSupported = "Parameters not supported by drive";
const char* const kTerminated = "Format terminated";

// "/N:9" -> 9; -1 when what follows the colon is not a number.
int SwitchNumber(const std::string& item) {
  // At least one character must follow the colon, so "N" and "N:" both give -1.
  if (item.size() < 3 || item[1] != ':') return -1;
  int value = 0;
  for (std::size_t i = 2; i < item.size(); ++i) {
    // The limit is tested before a digit is added, so the value never passes 9999 and cannot
    // overflow: "1000" is read, "10000" gives -1.
    if (item[i] < '0' || item[i] > '9' || value > 999) return -1;
    value = value * 10 + (item[i] - '0');
  }
  return value;
}

// The item comes without its slash and must not be empty, since its first character is read. An
// empty result means the switch was taken; a repeated switch overwrites the earlier value.
std::string ApplySwitch(const std::string& item, FormatRequest& request) {
  const std::string invalid = "Invalid switch - /" + item;
  if (item == "S") {
    request.system = true;
  } else if (item == "4") {
    request.quarterSwitch = true;
  } else if (item[0] == 'N' || item[0] == 'T') {
    const int value = SwitchNumber(item);
    // Zero is refused like -1, because 0 in the request stands for a switch that was not given.
    if (value <= 0) return invalid;
    (item[0] == 'N' ? request.sectors : request.tracks) = value;
  } else {
    return invalid;
  }
  return {};
}

// The drive's refusals: C:, every drive without a capacity, and a diskette whose directory
// holds another drive. Lines of these messages
// stay within 80 columns, so that no word is broken at the edge of the screen.
std::string RefusedDrive(int drive) {
  if (drive == kHardDisk)
    return "Drive C: is the hard disk. FORMAT formats diskette drives only;\nnothing was changed.";
  if (drives::DriveAt(drive).fixedDisk)
    return "Drive " + kernel::DriveName(drive) + " is a hard disk. FORMAT formats diskette drives only;\nnothing was changed.";
  if (!drives::DriveAt(drive).format)
    return "Drive " + kernel::DriveName(drive) +
           " is not a diskette drive (its mapping has no size=).\n"
           "FORMAT formats diskette drives only; nothing was changed.";
  return HeldDriveRefusal(drive, "FORMAT");
}

void ReportFigures(int drive, ToolConsole& console) {
  kernel::DiskFigures figures;
  // The kernel request numbers A as 1, this program as 0. Without figures nothing is printed, and
  // the format still counts as done.
  if (!kernel::GetDiskFigures(drive + 1, figures)) return;
  // Widened before the multiplication, so the products below are worked out in 64 bits: 2 sectors
  // of 512 bytes make a unit of 1024, and 354 such clusters make 362496 bytes.
  const std::uint64_t unit = std::uint64_t{figures.sectorsPerCluster} * figures.bytesPerSector;
  console.WriteLine();
  console.WriteLine(GroupedRight(unit * figures.totalClusters, kFigureWidth) + " bytes total disk space");
  console.WriteLine(GroupedRight(unit * figures.freeClusters, kFigureWidth) + " bytes available on disk");
  console.WriteLine();
  console.WriteLine(GroupedRight(unit, kFigureWidth) + " bytes in each allocation unit.");
  console.WriteLine(GroupedRight(figures.freeClusters, kFigureWidth) + " allocation units available on disk.");
}

// Formats one diskette; true when it was formatted.
bool FormatOne(int drive, const FormatRequest& request, const drives::DiskFormat& format, ToolConsole& console) {
  console.WriteLine("Formatting " + std::string(format.name));
  platform::drives::TrashReport trash;
  const int error = kernel::FormatMedium(drive, format, trash);
  if (error == kernel::kNotReady) {
    console.WriteLine("Not ready: there is no diskette in drive " + kernel::DriveName(drive));
  } else if (error == kernel::kWriteProtected) {
    console.WriteLine("Write protect error");
  } else if (error != kernel::kOk) {
    // A format that failed here may still have a trash report, so it is told before the reason for
    // the failure.
    TellTrash(console, kernel::DriveName(drive), trash);
    const std::string why = trash.error ? std::strerror(trash.error) : "unknown error";
    console.WriteLine("The old contents of " + kernel::DriveName(drive) + " could not be moved to the trash" +
                      (trash.failedName.empty() ? "" : " (at " + trash.failedName + ")") + ": " + why);
  }
  if (error != kernel::kOk) {
    console.WriteLine(kTerminated);
    return false;
  }
  console.WriteLine("Format complete.");
  TellTrash(console, kernel::DriveName(drive), trash);
  if (request.system)
    console.WriteLine("System files not transferred: this platform has no system files to give\n"
                      "a diskette. The disk is a data disk.");
  ReportFigures(drive, console);
  return true;
}

}  // namespace

// The words are joined without spaces and in upper case, so "a:" "/4" and "A:/4" read the same.
// The request is filled in as parsing goes on and is complete only when the result is empty.
std::string ParseFormatArguments(const std::vector<std::string>& words, FormatRequest& request) {
  std::string line;
  for (const std::string& word : words) line += platform::AsciiUpper(word);
  if (line.size() < 2 || line[1] != ':') return kMissingDrive;
  if (line[0] < 'A' || line[0] > 'Z') return std::string(platform::kInvalidDriveText);
  request.drive = line[0] - 'A';
  std::string rest = line.substr(2);
  if (!rest.empty() && rest[0] != '/') return "Invalid parameter - " + rest;
  std::size_t at = 0;
  // Here at stands on a slash in each round. "/N:9/T:80" gives "N:9" from position 0, then "T:80"
  // from position 4; a doubled or trailing slash gives an empty item, which is refused.
  while (at < rest.size()) {
    const std::size_t next = rest.find('/', at + 1);
    const std::string item = rest.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    if (item.empty()) return "Invalid switch - /";
    if (std::string error = ApplySwitch(item, request); !error.empty()) return error;
    at = next == std::string::npos ? rest.size() : next;
  }
  // Tracks and sectors count only as a pair; one without the other names no capacity.
  if ((request.tracks == 0) != (request.sectors == 0)) return kNotSupported;
  return {};
}

// Without switches the result points at the drive argument itself, so that object must outlive its
// use.
const drives::DiskFormat* CapacityFor(const FormatRequest& request, const drives::DiskFormat& drive, std::string& error,
                                      bool anyDiskette) {
  const drives::DiskFormat* wanted = &drive;
  if (request.quarterSwitch) wanted = drives::FindDiskFormat("360K");
  if (request.tracks) wanted = FormatWithGeometry(request.tracks, request.sectors);
  // The quarter switch and a geometry exclude each other, even where both would name the same
  // format.
  if (request.quarterSwitch && request.tracks) wanted = nullptr;
  if (!wanted || (!anyDiskette && !DriveTakes(drive, *wanted))) {
    error = kNotSupported;
    return nullptr;
  }
  return wanted;
}

int RunFormat(const std::vector<std::string>& words, ToolConsole& console) {
  FormatRequest request;
  std::string error = ParseFormatArguments(words, request);
  if (error.empty() && !kernel::DriveMapped(request.drive)) error = platform::kInvalidDriveText;
  if (error.empty()) error = RefusedDrive(request.drive);
  const drives::DiskFormat* format = nullptr;
  if (error.empty()) {
    const drives::Drive& drive = drives::DriveAt(request.drive);
    const bool image = drive.kind == drives::DriveKind::kImage;
    // An image's own format is the default; where none is found, the capacity of the drive's
    // mapping stands in.
    const drives::DiskFormat* own = image ? kernel::MediumFormat(request.drive) : nullptr;
    format = CapacityFor(request, own ? *own : *drive.format, error, image);
  }
  if (!error.empty()) {
    console.WriteLine(error);
    return kFatal;
  }
  int status = kEndedByUser;
  do {
    console.WriteLine("Insert new diskette for drive " + kernel::DriveName(request.drive));
    console.Write("and press ENTER when ready...");
    console.ReadLine();
    // Asked only after the read, so input that ends at the first prompt gives 3, and at a later
    // one the status of the diskette before it.
    if (console.InputEnded()) {
      console.WriteLine();
      console.WriteLine(kTerminated);
      return status;
    }
    console.WriteLine();
    // Each round replaces the status, so a failed second diskette gives 4 even after a good first
    // one.
    status = FormatOne(request.drive, request, *format, console) ? kFormatted : kFatal;
    console.WriteLine();
  } while (AskYesNo(console, "Format another (Y/N)?"));
  return status;
}

}  // namespace tools
