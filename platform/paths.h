// Drives, the current directory and case-insensitive name resolution.
//
// There is one drive, C: (number 3), which is the Linux root. Paths may use
// "\" or "/", an optional "C:" and "." / ".." components.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint16_t kDriveC = 3;

// Which way a path is resolved when its last component does not exist.
enum class LastComponent { kMayBeMissing, kMustExist };

// Turns a path of the old form into a host path. Each component is taken as
// written when it exists, else the first name in the directory equal to it but
// for ASCII case; a missing last component stays as written (so a created file
// gets the caller's spelling). Returns 0, 15 for another drive, 123 for an
// empty name.
uint16_t ResolvePath(std::string_view dos_path, std::string* host_path);

// Host path of the folder that holds the running program.
std::string ProgramFolder();

// Current drive: always 3 (C:), logical drive map 0x4.
uint16_t DosQCurDisk(uint16_t* drive, uint32_t* drive_map);
// Drive 3 succeeds; any other gives 15.
uint16_t DosSelectDisk(uint16_t drive);
// Current directory of `drive` (0 = current, 3 = C:) without its leading
// separator, separators shown as "\": /home/me gives "home\me", the root "".
uint16_t DosQCurDir(uint16_t drive, std::string* dir);
// Changes the current directory. 3 when it does not exist.
uint16_t DosChDir(std::string_view path);
