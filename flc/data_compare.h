// The byte comparison of a pair: the same-data line, or the differing
// 16-byte rows in hexadecimal with equal bytes shown as "..".
#pragma once

#include <cstdint>
#include <string>

#include "flc/settings.h"
#include "platform/find.h"

// Entries in a dump row, and the row text: 16 entries of two characters
// separated by blanks, and a NUL.
inline constexpr int kFlcRowEntries = 16;
inline constexpr int kFlcRowText = 48;
// Rows listed per pair when no start offset is given.
inline constexpr int kFlcRowLimit = 15;
// The comparison walks both files in blocks of this size.
inline constexpr uint32_t kFlcBlockSize = 2048;

// True for a special file of no size (system attribute, size 0: a pipe,
// socket or device here). Such a file is never opened: opening a pipe waits
// for a writer, and a device may never end.
bool FlcIsSpecialFile(const FileStatus* info);

// Fills each of the two rows with ".." entries: ".. " `entries` times, the
// last blank replaced by the NUL.
void FlcResetDumpRows(char* row1, char* row2, int entries);

// Compares the contents of the two files and prints the result. Returns the
// last system code it got (0 when all went well); the caller ignores it.
uint16_t FlcCompareData(FlcRun* run, const std::string& name1, const std::string& name2);
// The same with the search records of the two files: one that is a special
// file of no size (system attribute, size 0) is read as empty, not opened.
uint16_t FlcCompareData(FlcRun* run, const std::string& name1, const std::string& name2,
                        const FileStatus* info1, const FileStatus* info2);
// The same with either file already opened for reading (kNotOpened: opened
// here by its name); the handles are closed here.
uint16_t FlcCompareData(FlcRun* run, const std::string& name1, const std::string& name2,
                        const FileStatus* info1, const FileStatus* info2, FileHandle opened1,
                        FileHandle opened2);
