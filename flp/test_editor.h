// Helpers for the ZELFLP tests: key scripts, pattern files and an editor
// session on the memory screen.
#pragma once

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "flp/patch.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/test_support.h"
#include "screen/cells.h"

// Screen places of the window (origin row 2, column 2).
inline constexpr int kFileLineRow = 3;
inline constexpr int kFirstDataRow = 5;
inline constexpr int kDialogTitleRow = 6;
inline constexpr int kMenuRow = 21;
inline constexpr int kCommandRow = 22;

// Keys of several parts, one after the other.
inline std::vector<KeyInfo> Keys(std::initializer_list<std::vector<KeyInfo>> parts) {
  std::vector<KeyInfo> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}
// A command or an answer: the text and Enter.
inline std::vector<KeyInfo> Line(const std::string& text) {
  std::vector<KeyInfo> keys = KeysForText(text);
  keys.push_back(kKeyEnter);
  return keys;
}
inline std::vector<KeyInfo> Repeat(KeyInfo key, int times) {
  return std::vector<KeyInfo>(static_cast<size_t>(times), key);
}

// The byte at offset k of the pattern files: (k + k / 256) mod 256, so that
// every block of 256 starts with another byte.
inline uint8_t PatternByte(uint64_t k) { return static_cast<uint8_t>(k + k / 256); }
inline std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>(PatternByte(k));
  return bytes;
}

// The editor on the memory screen, run on a file with a key script; the
// screen's rows are kept at every wait for a key.
class Session {
 public:
  explicit Session(const std::vector<KeyInfo>& keys) : screen_(keys) {
    ScrSetHost(ScreenCopy::kPatchEditor, 1, 0);
    ScrProbeAttrSupport();
    state_.before_key = [this] {
      std::vector<std::string> rows;
      for (int row = 0; row < kScreenRows; ++row) rows.push_back(screen_.Row(row));
      waits_.push_back(rows);
    };
  }
  ~Session() {
    if (state_.file_open) DosClose(state_.PatchFileHandle);
  }

  // Opens `name` (null: the browser) and runs the editor until the keys end
  // or it is left. False when no file was opened.
  bool Run(const char* name) {
    PatchDrawWindow(state_);
    if (PatchSelectFile(state_, name) == 0) return false;
    PatchMainLoop(state_);
    return true;
  }

  PatchState& state() { return state_; }
  MemoryScreen& screen() { return screen_; }
  // The screen's rows at each wait for a key, in order.
  const std::vector<std::vector<std::string>>& waits() const { return waits_; }
  // True when some wait showed `text` at (row, column).
  bool Showed(int row, int column, const std::string& text) const {
    for (const auto& rows : waits_) {
      if (rows[row].compare(column, text.size(), text) == 0) return true;
    }
    return false;
  }

 private:
  MemoryScreen screen_;
  PatchState state_;
  std::vector<std::vector<std::string>> waits_;
};

inline std::string DataRow(const MemoryScreen& screen, int i) {
  return screen.Row(kFirstDataRow + i).substr(2, kPatchWidth);
}

// What a data row shows for buffer indexes from `first` of a block read
// from `bytes` at `block` (worked out from the row layout).
inline std::string ExpectedRow(const std::string& bytes, uint64_t block, int first) {
  char text[16];
  std::snprintf(text, sizeof text, " (%03x) ", first);
  std::string row = text;
  std::string chars;
  for (int j = 0; j < 16; ++j) {
    const uint64_t at = block + static_cast<uint64_t>(first + j);
    if (first + j < kPatchBlockBytes && at < bytes.size()) {
      const auto byte = static_cast<uint8_t>(bytes[at]);
      std::snprintf(text, sizeof text, "%02X ", byte);
      row += text;
      chars += j == 15 && byte > 0x80 ? '.' : static_cast<char>(byte);
    } else {
      row += ".. ";
      chars += ' ';
    }
  }
  return row + " " + chars + " ";
}
