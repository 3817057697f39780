// How the old attribute bits are kept on this system; shared by the search
// and the file services.
#pragma once

#include <sys/stat.h>

#include "platform/find.h"

#include <cstdint>
#include <string>

namespace host {

// The extended attribute that holds the hidden, system and archive bits.
inline constexpr const char* kAttrName = "user.zel.dosattrib";

// Reads the stored bits of `path`; false when there are none.
bool ReadStoredBits(const std::string& path, uint16_t* bits);
// Stores `bits`; false (errno set) when the file system refuses.
bool WriteStoredBits(const std::string& path, uint16_t bits);

// Reads the stored bits of the open file `fd`; false when there are none.
bool ReadStoredBitsOf(int fd, uint16_t* bits);

// The attribute of a file whose status is `st` and whose name is `name`.
uint16_t AttributeOf(const std::string& path, std::string_view name, mode_t mode);
// The attribute that `mode` and `name` give, before the stored bits.
uint16_t AttributeOfType(std::string_view name, mode_t mode);
// `attr` of a file of `mode` with its stored bits (`have` false: none).
uint16_t WithStoredBits(uint16_t attr, mode_t mode, bool have, uint16_t stored);

// Fills the dates, times and sizes of `status` from a host status.
void FillStatus(const struct statx& sx, FileStatus* status);

}  // namespace host
