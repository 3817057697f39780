// Result codes of the system services, in the old numbering. 0 is success.
#pragma once

#include <cstdint>

namespace rc {
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyOpenFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kNotEnoughMemory = 8;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kNoMoreFiles = 18;
inline constexpr uint16_t kWriteFault = 29;
inline constexpr uint16_t kReadFault = 30;
inline constexpr uint16_t kGeneralFailure = 31;
inline constexpr uint16_t kSharingViolation = 32;
inline constexpr uint16_t kInvalidParameter = 87;
inline constexpr uint16_t kOpenFailed = 110;
inline constexpr uint16_t kDiskFull = 112;
inline constexpr uint16_t kInvalidName = 123;
inline constexpr uint16_t kProcNotFound = 127;
inline constexpr uint16_t kBadExeFormat = 193;
inline constexpr uint16_t kNameTooLong = 206;
inline constexpr uint16_t kInvalidVideoMode = 355;
}  // namespace rc

// Which way an I/O call was going, for the EIO codes.
enum class IoDirection { kRead, kWrite };

// The result code for errno `err`. For ENOENT, `host_path` (when given) tells
// a missing last component (2) from a missing directory on the way (3).
uint16_t CodeFromErrno(int err, const char* host_path = nullptr,
                       IoDirection direction = IoDirection::kRead);
