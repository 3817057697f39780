// The line store: one record per source line, the text exactly as read, and
// the facts the scanner leaves on each line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cvw/settings.h"

namespace cvw {

class ModuleTable;

// Line flags.
inline constexpr uint16_t kLfIf = 0x8000;
inline constexpr uint16_t kLfElse = 0x4000;
inline constexpr uint16_t kLfLoop = 0x2000;
inline constexpr uint16_t kLfSwitch = 0x1000;
inline constexpr uint16_t kLfCase = 0x0800;
inline constexpr uint16_t kLfBreak = 0x0400;
inline constexpr uint16_t kLfReturn = 0x0200;
inline constexpr uint16_t kLfGoto = 0x0100;
inline constexpr uint16_t kLfPreproc = 0x0080;
inline constexpr uint16_t kLfSizeof = 0x0040;
inline constexpr uint16_t kLfCall = 0x0008;

// Bytes read from the file at a time.
inline constexpr size_t kReadChunk = 4096;

struct LineRecord {
  uint32_t offset = 0;  // of the text in LineStore::text
  uint32_t length = 0;  // text length, line end included
  uint32_t line_no = 0;
  uint8_t block_level = 0;
  uint8_t paren_depth = 0;
  uint16_t flags = 0;
};

struct LineStore {
  std::vector<LineRecord> records;
  std::string text;

  std::string_view Text(size_t index) const {
    const LineRecord& r = records[index];
    return std::string_view(text).substr(r.offset, r.length);
  }
  size_t size() const { return records.size(); }
  bool empty() const { return records.empty(); }
  // Frees the store (ReleaseStore).
  void Release() {
    std::vector<LineRecord>().swap(records);
    std::string().swap(text);
  }
};

// Scanner and conditional state kept across the lines of one file.
struct ScanState;

// Splits bytes into line records and has each one scanned as soon as it is
// complete. Used by LoadSource and, with text in memory, by tests.
class SourceBuilder {
 public:
  SourceBuilder(Settings* settings, LineStore* store, ModuleTable* modules);
  ~SourceBuilder();
  SourceBuilder(const SourceBuilder&) = delete;
  SourceBuilder& operator=(const SourceBuilder&) = delete;

  // Adds bytes of the file; a line feed or Ctrl-Z ends a line.
  void Feed(const char* data, size_t size);
  // Makes room for a file of `bytes` bytes.
  void Reserve(uint64_t bytes);
  // End of file: the line being built becomes the last record. A file that
  // ended with a line end gets one more, empty record; an empty file none.
  void Finish();

 private:
  void StartRecord();
  void EndRecord();

  Settings* settings_;
  LineStore* store_;
  ModuleTable* modules_;
  ScanState* state_;
  bool fed_ = false;
  bool line_open_ = false;
};

// Reads the file `name` into `store` (cleared first), scanning every line.
// In modes S and M the file's entry and its references go into `modules`.
// Returns 0 or the failing call's code after its numbered message.
int LoadSource(std::string_view name, Settings* settings, LineStore* store, ModuleTable* modules);

// Builds `store` from bytes in memory as LoadSource would from a file.
void LoadSourceText(std::string_view bytes, Settings* settings, LineStore* store,
                    ModuleTable* modules = nullptr);

}  // namespace cvw
