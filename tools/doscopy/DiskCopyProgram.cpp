/*
 * Runs a diskette copy as a dialogue on the console: the command line becomes two drive numbers,
 * which are checked, and then each round reads the source's tree, settles the capacity of the
 * copy, checks that it fits, and writes the target. A MediumImage carries the source through a
 * round and is filled in stages, so the order of the calls matters. The checks on fit come before
 * WriteMedium, the step that replaces the target's contents, so a copy refused there has written
 * nothing. A failed round does not end the program by itself; the user is still asked about
 * another diskette.
 */
#include "DiskCopyProgram.h"

#include <cstring>

#include "DiskGeometry.h"
#include "DriveOverlap.h"
#include "TrashNote.h"
#include "MediumCopy.h"
#include "platform/drives/DriveMap.h"
#include "platform/drives/MediaSlots.h"
#include "platform/host/ToolTerminal.h"
#include "platform/kernel/DosKernel.h"
#include "platform/pc/DosTexts.h"

namespace tools {

namespace {

namespace kernel = platform::kernel;
namespace drives = platform::drives;

constexpr int kCopied = 0, kFailed = 3, kRefused = 4;
const char* const kEnded = "Copy process ended";


// The drive letters of the command line, in order ("A: B:", "a:b:").
std::string ParseDrives(const std::vector<std::string>& words, std::vector<int>& drives) {
  // The space added after each word ends every parameter, so a letter has a character after it to
  // look at and the search for the end of a bad parameter finds one.
  std::string line;
  for (const std::string& word : words) line += word + " ";
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == ' ') continue;
    // Clearing bit 0x20 makes small letters capital, and the range test drops whatever is no
    // letter. With "A: B: C:" two drives are already held at the C, so the answer is "Invalid
    // parameter - C:".
    const char letter = static_cast<char>(c & ~0x20);
    if (letter < 'A' || letter > 'Z' || at + 1 >= line.size() || line[at + 1] != ':' || drives.size() == 2)
      return "Invalid parameter - " + line.substr(at, line.find(' ', at) - at);
    drives.push_back(letter - 'A');
    ++at;
  }
  if (drives.empty()) drives.push_back(kernel::GetCurrentDrive());
  if (drives.size() == 1) drives.push_back(drives[0]);
  return {};
}

// An empty text means the drive is accepted. Its settings are looked at only once it is known to
// be mapped, and the last test is what lets CopyFormat use the drive's format without a check.
std::string RefusedDrive(int drive) {
  if (!kernel::DriveMapped(drive)) return std::string(platform::kInvalidDriveText) + " - " + kernel::DriveName(drive);
  if (drives::DriveAt(drive).fixedDisk)
    return "Drive " + kernel::DriveName(drive) + " is a hard disk.\nDISKCOPY copies diskettes only.";
  if (!drives::DriveAt(drive).format)
    return "Drive " + kernel::DriveName(drive) +
           " is not a diskette drive (its mapping has no size=).\nDISKCOPY copies diskettes only.";
  return {};
}

// Waits for a key. The diskette change key puts the next medium into the drive asked for
// (the one of several media), says which it is, and waits on.
void WaitForKey(int drive, ToolConsole& console) {
  console.Write("Press any key to continue . . .");
  // With a single medium in the drive the change key counts as any other key and ends the wait.
  while (console.ReadKey() == platform::toolterminal::kChangeKey && drives::MediaCountOf(drive) > 1) {
    drives::NextMedium(drive);
    const std::string medium = drives::CurrentMediumOf(drive);
    console.WriteLine();
    // Only the part after the last slash is shown. Without a slash rfind gives npos, and npos + 1
    // wraps round to 0, so the whole name appears.
    console.WriteLine("Drive " + kernel::DriveName(drive) + " now holds " +
                      (medium.empty() ? std::string("no diskette") : medium.substr(medium.rfind('/') + 1)));
    console.Write("Press any key to continue . . .");
  }
  console.WriteLine();
  console.WriteLine();
}

void AskForDiskettes(int source, int target, bool sourceToo, bool targetToo, ToolConsole& console) {
  if (sourceToo) console.WriteLine("Insert SOURCE diskette in drive " + kernel::DriveName(source) + "\n");
  if (targetToo) console.WriteLine("Insert TARGET diskette in drive " + kernel::DriveName(target) + "\n");
  // The change key works on one drive per prompt: the target when it is asked for and has several
  // media, otherwise the source.
  WaitForKey(targetToo && drives::MediaCountOf(target) > 1 ? target : source, console);
}

// The word in which is both printed and tested: exactly "SOURCE" gives "read", anything else gives
// "written".
std::string Problem(int error, const std::string& which, int drive) {
  switch (error) {
    case kernel::kNotReady:
      return "Drive " + kernel::DriveName(drive) + " is not ready: there is no " + which + " diskette in it";
    case kernel::kWriteProtected:
      return "Write protect error: the " + which + " diskette in drive " + kernel::DriveName(drive) + " is write-protected";
    default:
      return "The " + which + " diskette in drive " + kernel::DriveName(drive) + " could not be " +
             (which == "SOURCE" ? "read" : "written") + " (error " + std::to_string(error) + ")";
  }
}

// The capacity the copy gets: the source's where the target drive takes it, else the
// target drive's own.
const drives::DiskFormat& CopyFormat(const MediumImage& image, int target) {
  const drives::DiskFormat& drive = *drives::DriveAt(target).format;
  const bool anyDiskette = drives::DriveAt(target).kind == drives::DriveKind::kImage;  // an image takes any
  // A 1.44 MB source for a 720 KB drive of the same disk size thus becomes a 720 KB copy, provided
  // its files fit. A source of unknown format also gets the drive's own.
  return image.format && (anyDiskette || DriveTakes(drive, *image.format)) ? *image.format : drive;
}

void TellGeometry(const drives::DiskFormat& format, ToolConsole& console) {
  const DiskGeometry* geometry = GeometryOf(format);
  // A format without a known geometry only loses these lines; the copy goes on.
  if (!geometry) return;
  console.WriteLine("Copying " + std::to_string(geometry->tracks) + " tracks");
  console.WriteLine(std::to_string(geometry->sectorsPerTrack) + " sectors per track, " +
                    std::to_string(geometry->sides) + " side(s)");
  console.WriteLine();
}


// The result is false every time, so that CopyOnce can report a problem and leave in one return
// statement.
bool Fail(const std::string& problem, ToolConsole& console) {
  console.WriteLine(problem);
  console.WriteLine();
  console.WriteLine(kEnded);
  console.WriteLine();
  return false;
}

bool CopyOnce(int source, int target, ToolConsole& console) {
  const bool oneDrive = source == target;
  AskForDiskettes(source, target, true, !oneDrive, console);
  MediumImage image;
  if (const int error = ReadMediumTree(source, image)) return Fail(Problem(error, "SOURCE", source), console);
  const drives::DiskFormat& format = CopyFormat(image, target);
  // ReadMediumTree opens image.image only when the source drive holds an image, so this asks for
  // an image at both ends. The checks on files and root entries are then passed over.
  const bool sectorCopy = image.image.Opened() && HoldsImage(target);
  // FitsOn tests the root entries as well; testing them here first gives that cause its own
  // message and leaves only the bytes for the next one.
  if (!sectorCopy && RootEntries(image) > format.rootEntries)
    return Fail("The root directory of the SOURCE diskette holds " + Grouped(RootEntries(image)) +
                    " entries:\nthe root directory of a " + std::string(format.name) + " diskette in drive " +
                    kernel::DriveName(target) + " holds " + Grouped(format.rootEntries) + " at most",
                console);
  if (!sectorCopy && !FitsOn(image, format))
    return Fail("The files of the SOURCE diskette (" + Grouped(BytesOnDisk(image, format)) +
                    " bytes on a " + std::string(format.name) + " diskette)\ndo not fit a diskette in drive " +
                    kernel::DriveName(target) + " (" + Grouped(format.DataBytes()) + " bytes)",
                console);
  // The addresses are compared: CopyFormat hands back the source's own format object when the
  // target takes it, so another address means the drive's capacity was used instead.
  if (image.format && &format != image.format)
    console.WriteLine("The copy is a " + std::string(format.name) + " diskette: drive " + kernel::DriveName(target) + " takes no " +
                      std::string(image.format->name) + " diskettes.\n");
  TellGeometry(format, console);
  // From an image onto an image the image is copied whole: the files are not read one by
  // one.
  if (!sectorCopy)
    if (const int error = ReadMediumFiles(source, image)) return Fail(Problem(error, "SOURCE", source), console);
  // The diskette that goes out of the drive is held in memory.
  if (oneDrive && sectorCopy)
    if (const int error = HoldMediumImage(image)) return Fail(Problem(error, "SOURCE", source), console);
  // From here on the source may be out of the drive, so its files, or its held image, must already
  // be in memory.
  if (oneDrive) AskForDiskettes(source, target, false, true, console);
  platform::drives::TrashReport trash;
  std::string failedPath;
  if (const int error = WriteMedium(target, image, format, trash, failedPath)) {
    // Told after a failure too, since the old contents may have gone to the trash before the write
    // stopped.
    TellTrash(console, kernel::DriveName(target), trash);
    // A sector copy still works from the source's image while it writes, so a read fault there is
    // laid to the source diskette.
    std::string problem = sectorCopy && error == kernel::kReadFault ? Problem(error, "SOURCE", source)
                                                                     : Problem(error, "TARGET", target);
    // An error in the trash report replaces the message; otherwise the path in hand is added. That
    // path stays empty when formatting fails and in a sector copy.
    if (error == kernel::kGeneralFailure && trash.error)
      problem = "The old contents of " + kernel::DriveName(target) + " could not be moved to the trash: " + std::strerror(trash.error);
    else if (!failedPath.empty())
      problem += " at " + failedPath;
    return Fail(problem, console);
  }
  TellTrash(console, kernel::DriveName(target), trash);
  console.WriteLine();
  return true;
}

}  // namespace

int RunDiskCopy(const std::vector<std::string>& words, ToolConsole& console) {
  std::vector<int> drives;
  std::string error = ParseDrives(words, drives);
  // ParseDrives leaves two drives whenever it returns no error, but possibly fewer after one, so
  // the indexing has to stay behind these tests. The first problem found is the one shown.
  if (error.empty()) error = RefusedDrive(drives[0]);
  if (error.empty()) error = RefusedDrive(drives[1]);
  if (error.empty()) error = HeldDriveRefusal(drives[1], "DISKCOPY");
  if (!error.empty()) {
    console.WriteLine(error);
    return kRefused;
  }
  int status = kFailed;
  do {
    console.WriteLine();
    // The exit status is that of the last round: a failed copy followed by a good one ends with 0.
    status = CopyOnce(drives[0], drives[1], console) ? kCopied : kFailed;
  } while (!console.InputEnded() && AskYesNo(console, "Copy another diskette (Y/N)?"));
  return status;
}

}  // namespace tools
