// The date and time forms of mode D.
#pragma once

#include <cstdint>
#include <string_view>

// Length of "yyyy-mm-dd" and of "hh:mm:ss".
inline constexpr size_t kDateTextLength = 10;
inline constexpr size_t kTimeTextLength = 8;

// Reads "yyyy-mm-dd" at the start of `text` into a FAT date. False unless the
// form is exact and the date exists (29 February only in years divisible
// by 4) and fits the FAT date (1980 to 2107).
bool ParseDirDate(std::string_view text, uint16_t* date);

// Reads "hh:mm:ss" at the start of `text` into a FAT time, an odd second
// rounded down. False unless the form is exact and the time exists.
bool ParseDirTime(std::string_view text, uint16_t* time);
