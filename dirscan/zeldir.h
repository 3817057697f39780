// The directory-scan routine ZELDIR: a typed path (file, directory, or
// directory with a wildcard pattern) turned into batches of packed entries.
#pragma once

#include <cstdint>

extern "C" {

// Scans `path_name` (upper-cased in place) into `buffer` of `size` bytes as
// packed entries: kind 'P' directory, 'F' file, 'W' pattern, a 16-bit
// little-endian length with the NUL, the name. `mode` low byte: 'A' walks
// subdirectories, 'B' only describes the path, else the named directory
// alone; high byte 'H' adds hidden files, 'S' hidden and system files.
// `*count` is in: files delivered by earlier calls, out: files counted by
// this walk. Returns the number of files in this batch, 0 once all are
// delivered or when the path does not exist (then "ZELDIRD01" on stderr).
// A directory of the walk that cannot be searched is named on stderr with
// "ZELDIRD01" and the search's code, once per scan, and passed over.
uint16_t ZELDIR(uint16_t* count, char* path_name, uint16_t mode, unsigned char* buffer,
                uint16_t size);

}  // extern "C"

// The type of the routine as a program finds it in the loaded module.
using ZeldirProc = uint16_t (*)(uint16_t* count, char* path_name, uint16_t mode,
                                unsigned char* buffer, uint16_t size);

// Mode words: walk letter in the low byte, hidden/system letter in the high.
constexpr uint16_t ZeldirMode(char walk, char files) {
  return static_cast<uint16_t>((static_cast<unsigned char>(files) << 8) |
                               static_cast<unsigned char>(walk));
}
