// The command line of ZELDIR: the option argument and the path name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

// Search attributes: normal files, with hidden files (digit 1), with hidden
// and system files (digit 2).
inline constexpr uint16_t kSearchNormal = 0x0021;
inline constexpr uint16_t kSearchHidden = 0x0023;
inline constexpr uint16_t kSearchHiddenSystem = 0x0027;

// DirDateTimeGiven bits.
inline constexpr uint8_t kDateGiven = 0x01;
inline constexpr uint8_t kTimeGiven = 0x02;

// What the command line asks for.
struct DirOptions {
  // 'L' listing, 'F' file-name list, 'A' attributes of the listed files,
  // 'O' attributes of the named object, 'D' date/time of the listed files.
  char mode = 'L';
  bool subdirs = false;
  uint16_t search_attr = kSearchNormal;
  uint16_t attr_set = 0;
  uint16_t attr_keep = 0xFFFF;
  uint16_t new_date = 0;
  uint16_t new_time = 0;
  uint8_t date_time_given = 0;
  // The path name as typed; empty for the current directory.
  std::string path;
};

// Reads an option argument that begins with "-" and is already upper case
// into `options`. False on a parameter error.
bool ParseOptionArgument(std::string_view text, DirOptions* options);

// Reads the arguments that follow the program name. False on a parameter
// error.
bool ParseCommandLine(std::span<const std::string> args, DirOptions* options);

// Writes the parameter error line and the three usage examples to `err`.
void PrintUsage(std::FILE* err);
