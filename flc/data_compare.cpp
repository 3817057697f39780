#include "flc/data_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "flc/texts.h"
#include "platform/files.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr uint16_t kOpenExisting = kExistOpen | kMissingFail;
constexpr uint16_t kReadDenyWrite = 0x20;
constexpr uint16_t kFilesAnyKind = 0x0027;

// Each file is read in chunks of many blocks (fewer system calls) and handed
// out block by block. A read gives a short count only at the end of a file,
// so the blocks are the ones that reading 2048 bytes at a time would give.
constexpr uint32_t kChunkSize = 256 * 1024;
// Files of different sizes surely differ, and a pair stops after its
// fifteenth differing row, which mostly comes soon after the first: their
// chunks start at one block and double, so that little is read past that
// row. Files of one size are mostly copies, read whole in big chunks.
constexpr uint32_t kFirstChunkDiffering = kFlcBlockSize;

class BlockReader {
 public:
  // `opened` false reads as an empty file.
  // `info`, when given, holds the file's size as the search found it.
  // `first_chunk` is the size of the first read; later ones double up to
  // kChunkSize.
  BlockReader(FileHandle handle, bool opened, unsigned char* buffer, uint64_t position,
              const FileStatus* info, uint32_t first_chunk)
      : handle_(handle), opened_(opened), buffer_(buffer), position_(position),
        chunk_(first_chunk), size_(info != nullptr ? info->size : UINT64_MAX) {}

  // The next block of up to 2048 bytes; 0 bytes at the end of the file.
  uint16_t Next(const unsigned char** data, uint32_t* count) {
    *count = 0;
    *data = buffer_;
    if (!opened_) return 0;
    if (at_ == have_) {
      // A read that came back short at the file's known size met its end:
      // asking again would only be told so.
      if (ended_) return 0;
      uint16_t code = Fill();
      if (code != 0) return code;
    }
    *data = buffer_ + at_;
    *count = std::min(kFlcBlockSize, have_ - at_);
    at_ += *count;
    return 0;
  }

 private:
  uint16_t Fill() {
    at_ = 0;
    have_ = 0;
    uint32_t done = 0;
    uint16_t code = ReadToKnownEnd(handle_, buffer_, chunk_, Left(), &done);
    if (code != 0 && chunk_ > kFlcBlockSize) {
      // Read the failing chunk again block by block, so that the blocks
      // before the bad one are compared as they would be one by one.
      chunk_ = kFlcBlockSize;
      if (DosChgFilePtr(handle_, static_cast<int64_t>(position_), 0, nullptr) == 0) {
        code = DosRead(handle_, buffer_, chunk_, &done);
      }
    }
    if (code != 0) return code;
    have_ = done;
    position_ += done;
    ended_ = done < chunk_ && position_ >= size_;
    chunk_ = std::min(chunk_ * 2, kChunkSize);
    return 0;
  }

  // The bytes from the position to the end the search found, for a read
  // that need not ask again once it came back short there. A file of no
  // size may be one whose size the system does not know (as in /proc): it
  // is read until the system says it ended.
  uint64_t Left() const {
    if (size_ == UINT64_MAX || size_ == 0) return UINT64_MAX;
    return position_ < size_ ? size_ - position_ : 0;
  }

  FileHandle handle_;
  bool opened_;
  unsigned char* buffer_;
  uint64_t position_;
  uint32_t chunk_;
  uint32_t have_ = 0;
  uint32_t at_ = 0;
  uint64_t size_;
  bool ended_ = false;
};

// The two read buffers, kept for the whole run.
unsigned char* ReadBuffer(int which) {
  static unsigned char* buffers[2] = {
      static_cast<unsigned char*>(AllocFileBuffer(kChunkSize)),
      static_cast<unsigned char*>(AllocFileBuffer(kChunkSize)),
  };
  return buffers[which];
}

uint16_t OpenSource(const std::string& name, const FileStatus* info, FileHandle given,
                    FileHandle* handle, bool* opened) {
  *opened = !FlcIsSpecialFile(info);
  if (!*opened) {
    if (given != kNotOpened) DosClose(given);
    return 0;
  }
  if (given != kNotOpened) {
    *handle = given;
    return 0;
  }
  uint16_t action = 0;
  return DosOpen(name, handle, &action, 0, kFilesAnyKind, kOpenExisting, kReadDenyWrite);
}

void CloseSource(FileHandle handle, bool opened) {
  if (opened) DosClose(handle);
}

// Moves to `offset`; an unopened (empty) file is there at once.
uint16_t Seek(FileHandle handle, bool opened, uint32_t offset, uint64_t* position) {
  if (!opened) {
    *position = offset;
    return 0;
  }
  return DosChgFilePtr(handle, offset, 0, position);
}

void PutHex(char* row, int j, unsigned char byte) {
  row[j * 3] = kHexDigits[byte >> 4];
  row[j * 3 + 1] = kHexDigits[byte & 0x0F];
}

void PutUnknown(char* row, int j) {
  row[j * 3] = '?';
  row[j * 3 + 1] = '?';
}

}  // namespace

bool FlcIsSpecialFile(const FileStatus* info) {
  return info != nullptr && (info->attr & kAttrSystem) != 0 && info->size == 0;
}

void FlcResetDumpRows(char* row1, char* row2, int entries) {
  if (entries == kFlcRowEntries) {
    // The rows of every pair start as this text.
    static const char kEmpty[kFlcRowText] =
        ".. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ..";
    std::memcpy(row1, kEmpty, sizeof kEmpty);
    std::memcpy(row2, kEmpty, sizeof kEmpty);
    return;
  }
  for (char* row : {row1, row2}) {
    for (int j = 0; j < entries; ++j) std::memcpy(row + j * 3, ".. ", 3);
    row[entries * 3 - 1] = '\0';
  }
}

uint16_t FlcCompareData(FlcRun* run, const std::string& name1, const std::string& name2) {
  return FlcCompareData(run, name1, name2, nullptr, nullptr);
}

uint16_t FlcCompareData(FlcRun* run, const std::string& name1, const std::string& name2,
                        const FileStatus* info1, const FileStatus* info2) {
  return FlcCompareData(run, name1, name2, info1, info2, kNotOpened, kNotOpened);
}

uint16_t FlcCompareData(FlcRun* run, const std::string& name1, const std::string& name2,
                        const FileStatus* info1, const FileStatus* info2, FileHandle given1,
                        FileHandle given2) {
  const FlcSettings& s = run->settings;
  char row1[kFlcRowText];
  char row2[kFlcRowText];
  FlcResetDumpRows(row1, row2, kFlcRowEntries);

  unsigned char* buffer1 = ReadBuffer(0);
  unsigned char* buffer2 = ReadBuffer(1);
  if (buffer1 == nullptr || buffer2 == nullptr) {
    for (FileHandle given : {given1, given2}) {
      if (given != kNotOpened) DosClose(given);
    }
    std::fprintf(run->err, "ZELCMP021 : MEMORY ALLOCATE ERROR\n");
    return 8;
  }

  FileHandle file1 = 0;
  FileHandle file2 = 0;
  bool opened1 = false;
  bool opened2 = false;
  uint16_t code = OpenSource(name1, info1, given1, &file1, &opened1);
  if (code != 0) {
    if (given2 != kNotOpened) DosClose(given2);
    std::fprintf(run->err, "ZELFLC041 : FILE1 OPEN ERROR !! rc=%d\n", code);
    return code;
  }
  code = OpenSource(name2, info2, given2, &file2, &opened2);
  if (code != 0) {
    std::fprintf(run->err, "ZELFLC042 : FILE2 OPEN ERROR !! rc=%d\n", code);
    CloseSource(file1, opened1);
    return code;
  }

  uint64_t start1 = 0;
  uint64_t start2 = 0;
  if (s.offsets_given) {
    code = Seek(file1, opened1, s.start_offset1, &start1);
    uint16_t code2 = Seek(file2, opened2, s.start_offset2, &start2);
    if (code == 0) code = code2;
    std::fprintf(run->out, " @@@ START FILE POINTER:FILE1=%08lx,FILE2=%08lx\n",
                 static_cast<unsigned long>(start1), static_cast<unsigned long>(start2));
  }

  // Without a start offset the listing ends at its fifteenth row.
  const bool sizes_differ = info1 != nullptr && info2 != nullptr && info1->size != info2->size;
  const uint32_t first_chunk =
      sizes_differ && !s.offsets_given ? kFirstChunkDiffering : kChunkSize;
  BlockReader reader1(file1, opened1, buffer1, start1, info1, first_chunk);
  BlockReader reader2(file2, opened2, buffer2, start2, info2, first_chunk);
  uint32_t count1 = kFlcBlockSize;
  uint32_t count2 = kFlcBlockSize;
  bool any_difference = false;
  bool row_differs = false;
  bool stop = false;
  bool read_failed = false;
  uint64_t offset = 0;
  int rows_printed = 0;

  while ((count1 != 0 || count2 != 0) && !stop) {
    const unsigned char* data1 = nullptr;
    const unsigned char* data2 = nullptr;
    if (uint16_t c = reader1.Next(&data1, &count1)) {
      std::fprintf(run->err, "ZELFLC043 : FILE1 READ ERROR !! rc=%d\n", c);
      stop = true;
      read_failed = true;
      count1 = 0;
      code = c;
    }
    if (uint16_t c = reader2.Next(&data2, &count2)) {
      std::fprintf(run->err, "ZELFLC044 : FILE2 READ ERROR !! rc=%d\n", c);
      stop = true;
      read_failed = true;
      count2 = 0;
      code = c;
    }
    if (count1 != count2) any_difference = true;
    // Equal blocks change nothing: no entry, no flag.
    if (!stop && count1 == count2 && std::memcmp(data1, data2, count1) == 0) {
      offset += count1;
      continue;
    }

    int remaining1 = static_cast<int>(count1);
    int remaining2 = static_cast<int>(count2);
    uint32_t row = 0;
    while ((remaining1 > 0 || remaining2 > 0) && !stop) {
      bool whole = remaining1 >= kFlcRowEntries && remaining2 >= kFlcRowEntries;
      if (!whole || std::memcmp(data1 + row, data2 + row, kFlcRowEntries) != 0) {
        for (int j = 0; j < kFlcRowEntries; ++j) {
          if (j < remaining1 && j < remaining2) {
            unsigned char a = data1[row + j];
            unsigned char b = data2[row + j];
            if (a != b) {
              any_difference = row_differs = true;
              PutHex(row1, j, a);
              PutHex(row2, j, b);
            }
            continue;
          }
          // At least one file ends within this row.
          if (remaining1 != remaining2) any_difference = row_differs = true;
          if (j < remaining1) {
            PutHex(row1, j, data1[row + j]);
          } else {
            PutUnknown(row1, j);
          }
          if (j < remaining2) {
            PutHex(row2, j, data2[row + j]);
          } else {
            PutUnknown(row2, j);
          }
        }
      }
      if (row_differs) {
        if (rows_printed == 0) {
          std::fprintf(run->out, " *** %s ...  +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n",
                       FlcTextOf(FlcText::kDifferentData, s.language));
        }
        std::fprintf(run->out, "offset(%06lxh) FILE1 :  %s\n",
                     static_cast<unsigned long>(offset + row), row1);
        std::fprintf(run->out, "                FILE2 :  %s\n", row2);
        row_differs = false;
        ++rows_printed;
        if (!s.offsets_given && rows_printed == kFlcRowLimit) stop = true;
        FlcResetDumpRows(row1, row2, kFlcRowEntries);
      }
      remaining1 -= kFlcRowEntries;
      remaining2 -= kFlcRowEntries;
      row += kFlcRowEntries;
    }
    offset += std::max(count1, count2);
  }

  // Files that could not be read to their end are not said to be the same
  // (when both fail at once their counts agree).
  if (!any_difference && !read_failed) {
    std::fprintf(run->out, " *** %s\n", FlcTextOf(FlcText::kSameData, s.language));
  }
  if (stop) std::fprintf(run->out, " *** %s\n", FlcTextOf(FlcText::kOmitted, s.language));
  CloseSource(file1, opened1);
  CloseSource(file2, opened2);
  return code;
}
