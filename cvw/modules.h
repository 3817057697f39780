// Module discovery for modes S and M: the source files of a directory, a
// wildcard or a linker response file, and the module table of definitions,
// declarations and calls found while each file is scanned.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cvw/settings.h"
#include "cvw/source_store.h"
#include "platform/find.h"

namespace cvw {

// Name, its zero and the captured comment, before the final zero.
inline constexpr size_t kModuleTextMax = 66;

inline constexpr uint8_t kLevelDefinition = 0;
inline constexpr uint8_t kLevelCall = 1;
inline constexpr uint8_t kLevelOtherFile = 2;
inline constexpr uint8_t kLevelCut = 0xFE;
inline constexpr uint8_t kLevelFile = 0xFF;

struct ModuleEntry {
  uint32_t ref_record = 0;  // line record of the reference (this file's store)
  int64_t ref_paren = -1;   // offset of its "(" in that record; -1 for a file
  uint8_t level = 0;
  uint8_t state = 0xFF;
  std::string name;
  std::string comment;
  // Working fields of the list and the map. Numbers, depths and counts are
  // kept wider than 16 bits: a set of sources may hold more functions, or
  // a function more calls, than 16 bits count.
  int list_next = -1;
  uint32_t module_no = 0;
  uint32_t depth_kind = 0;
  uint32_t call_info = 0;
  uint32_t caller_count = 0;
};

class ModuleTable {
 public:
  std::vector<ModuleEntry> entries;

  // Enters the file itself (level 0xFF) and starts its references.
  void AddFileEntry(std::string_view base_name, uint32_t record);
  // Appends a reference: `name` followed by "(" at offset `paren` of record
  // `record`, with the comment that follows on the line.
  void AddModuleRef(std::string_view name, const LineStore& store, size_t record, size_t paren,
                    uint8_t level);
  // Decides definitions, declarations and first calls among the references
  // of the current file. Returns 0, or 0xFFFF when the table is empty.
  int CollectModules(const LineStore& store);
  void Release();

 private:
  // Where the comment capture run entering a position in some state emits
  // its next byte: the position and the state it enters it in.
  struct CaptureStep {
    uint32_t at;
    uint8_t state;
  };
  // Fills capture_steps_ for the text of `record` from `from` on.
  void PlanCapture(const LineStore& store, size_t record, size_t from);
  // The comment capture of a reference at `paren`, `room` bytes at most.
  std::string CaptureComment(size_t paren, size_t room) const;
  // Marks each level 0 reference of the current file as a definition or not
  // (IsDefinition for all of them in one pass over the text).
  void DecideDefinitions(const LineStore& store);

  size_t file_start_ = 0;
  // The comment capture plan of the line last referred to.
  const LineStore* capture_store_ = nullptr;
  size_t capture_record_ = 0;
  size_t capture_from_ = 0;
  std::vector<CaptureStep> capture_steps_;
};

// 0xFF when the "(" at `pos` of record `record` begins a definition (a byte
// other than ";" follows its closing parenthesis), else 0.
uint8_t IsDefinition(const LineStore& store, size_t record, size_t pos);

// IsDefinition at every "(" of a store, worked out in two passes over its
// text, so that asking at many places costs no more than reading it once
// (asked one by one, parentheses left open to the end of a file made every
// question read to the end).
class DefinitionTable {
 public:
  explicit DefinitionTable(const LineStore& store);
  // IsDefinition(store, record, pos); a place that holds no "(" is worked
  // out as IsDefinition does it.
  uint8_t At(size_t record, size_t pos) const;

 private:
  const LineStore& store_;
  std::vector<uint64_t> record_start_;  // offset of each record in the text
  std::vector<uint64_t> opens_;         // offsets of the "(", ascending
  std::vector<uint8_t> answers_;        // IsDefinition at each of them
};

// The files of one S or M run, found one at a time.
class SourceSearch {
 public:
  explicit SourceSearch(uint8_t machine_mode) : machine_mode_(machine_mode) {}
  ~SourceSearch();
  SourceSearch(const SourceSearch&) = delete;
  SourceSearch& operator=(const SourceSearch&) = delete;

  // The next source file for `argument` (the same on every call), echoed on
  // stderr; false when there is none (after ZELCVW201 or ZELCVW205 where
  // nothing could be found or opened).
  bool NextSourceFile(std::string_view argument, std::string* name);
  // The code of a response file read that failed (after ZELCVW004), else 0.
  uint16_t failure() const { return failure_; }

 private:
  bool ReadLnkName(std::string* name);
  // Steps the search past the entries that are no source files, starting
  // with `*entry`. Returns 0, or the search's code (after closing it) when
  // none is left.
  uint16_t PassOver(FindEntry* entry);
  uint16_t SearchHandle() const { return machine_mode_ == 0 ? 1 : 0xFFFF; }
  void CloseLnk();

  uint8_t machine_mode_;
  bool started_ = false;
  bool searching_ = false;
  uint16_t handle_ = 0xFFFF;
  std::string prefix_;
  bool lnk_mode_ = false;
  std::string lnk_name_;
  uint16_t lnk_handle_ = 0;
  bool lnk_done_ = false;
  uint64_t lnk_offset_ = 0;
  bool continuation_ = false;
  uint16_t failure_ = 0;
};

}  // namespace cvw
