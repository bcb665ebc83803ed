#pragma once
// The messages several of the interpreter's commands print, in DOS's words.

#include <string>
#include <string_view>

#include "platform/pc/DosTexts.h"

namespace platform {

inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kInvalidDriveShort = "Invalid drive";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kFileNotFoundDash = "File not found - ";
inline constexpr std::string_view kRequiredParameterMissing = "Required parameter missing";
inline constexpr std::string_view kInvalidSwitch = "Invalid switch - ";
inline constexpr std::string_view kTooManyParametersDash = "Too many parameters - ";
inline constexpr std::string_view kAccessDeniedText = "Access denied";
inline constexpr std::string_view kSyntaxError = "Syntax error";
inline constexpr std::string_view kInvalidPath = "Invalid path";
inline constexpr std::string_view kOutOfEnvironmentSpace = "Out of environment space";
inline constexpr std::string_view kVersionText = "DOS Version ";

// The device conditions' lines, the drive's letter after them.
inline constexpr std::string_view kWriteProtectErrorWriting = "Write protect error writing drive ";
inline constexpr std::string_view kNotReadyReading = "Not ready reading drive ";
inline constexpr std::string_view kWriteFaultWriting = "Write fault error writing drive ";
inline constexpr std::string_view kReadFaultReading = "Read fault error reading drive ";
inline constexpr std::string_view kSectorNotFoundReading = "Sector not found reading drive ";
inline constexpr std::string_view kGeneralFailureReading = "General failure reading drive ";

// The status an internal command ends with when it fails.
inline constexpr int kCommandFailed = 1;

// The line a device condition gives ("Write protect error writing drive A"), empty for
// any other code. drive: 0 = A.
std::string DeviceErrorText(int code, int drive);

// VER's line: "DOS Version 5.00".
std::string VersionLine();

// Prints the line and answers kCommandFailed.
int FailWith(std::string_view message);

}  // namespace platform
