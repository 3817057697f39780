// The test screen: the grid in memory, keys from a queue, beeps counted.
#include <deque>
#include <stdexcept>

#include "platform/screen.h"
#include "platform/screen_device.h"

namespace {

// Drawing does nothing here because MemoryScreen reads the grid itself. The data members are
// public so that MemoryScreen can fill and inspect them directly.
class MemoryDevice : public ScreenDevice {
 public:
  void ShowRows(const CellGrid&, int, int) override {}
  void ShowCursor(const CellGrid&) override {}

  uint16_t ReadKey(KeyInfo* key) override {
    if (keys_.empty()) {
      *key = KeyInfo{};
      // The count goes up before the test, so exactly kKbdEndOfInputLimit empty reads are answered
      // and the next one throws. This ends a program that would otherwise wait forever for a key.
      if (++ends_in_a_row_ > kKbdEndOfInputLimit) throw KeysExhausted();
      return kKbdEndOfInput;
    }
    ends_in_a_row_ = 0;
    *key = keys_.front();
    keys_.pop_front();
    return 0;
  }

  void FlushKeys() override { ++flushes_; }
  void Beep(uint16_t hertz, uint16_t milliseconds) override {
    beeps_.push_back(BeepRecord{hertz, milliseconds});
  }

  std::deque<KeyInfo> keys_;
  int ends_in_a_row_ = 0;
  int flushes_ = 0;
  std::vector<BeepRecord> beeps_;
};

MemoryDevice* g_memory = nullptr;

// Neither helper tests for null: they hold only while a MemoryScreen lives, between its Attach and
// its Detach.
MemoryDevice& Memory() { return *g_memory; }
const CellGrid& Grid() { return *active_screen::Grid(); }

}  // namespace

MemoryScreen::MemoryScreen(std::vector<KeyInfo> keys) {
  if (g_memory != nullptr || ScreenIsOpen()) {
    throw std::logic_error("a screen is open already");
  }
  g_memory = new MemoryDevice;
  g_memory->keys_.assign(keys.begin(), keys.end());
  active_screen::Attach(g_memory);
}

MemoryScreen::~MemoryScreen() {
  // Detach comes before the delete, so the video services do not keep a pointer to a freed device.
  active_screen::Detach(g_memory);
  delete g_memory;
  g_memory = nullptr;
}

void MemoryScreen::PushKeys(const std::vector<KeyInfo>& keys) {
  Memory().keys_.insert(Memory().keys_.end(), keys.begin(), keys.end());
  // New keys start the count again, so empty reads from before do not bring the exception nearer.
  Memory().ends_in_a_row_ = 0;
}

size_t MemoryScreen::KeysLeft() const { return Memory().keys_.size(); }
int MemoryScreen::Flushes() const { return Memory().flushes_; }

ScreenCell MemoryScreen::Cell(int row, int column) const { return Grid().At(row, column); }

std::string MemoryScreen::Row(int row) const {
  std::string text;
  for (int column = 0; column < kScreenColumns; ++column) {
    text += static_cast<char>(Grid().At(row, column).ch);
  }
  return text;
}

std::string MemoryScreen::Attributes(int row) const {
  std::string attrs;
  for (int column = 0; column < kScreenColumns; ++column) {
    attrs += static_cast<char>(Grid().At(row, column).attr);
  }
  return attrs;
}

std::string MemoryScreen::Text() const {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) {
    std::string line = Row(row);
    // In a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased. With "ab" and 78 blanks it gives 1 + 1 = 2, and "ab" stays.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

uint16_t MemoryScreen::CursorRow() const { return Grid().cursor_row(); }
uint16_t MemoryScreen::CursorColumn() const { return Grid().cursor_column(); }
VioCursorInfo MemoryScreen::CursorShape() const { return Grid().shape(); }
CursorLook MemoryScreen::Cursor() const { return LookOfCursor(Grid().shape()); }
const std::vector<BeepRecord>& MemoryScreen::Beeps() const { return Memory().beeps_; }
