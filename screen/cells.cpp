#include "screen/cells.h"

#include <algorithm>

#include "platform/system.h"
#include "platform/text.h"

namespace {

// An emulated write never handles more than one screen row of cells.
constexpr uint16_t kChunkCells = 80;
constexpr uint16_t kChunkBytes = kChunkCells * 2;

struct Host {
  ScreenCopy copy = ScreenCopy::kPanelShell;
  uint8_t machine_mode = 1;
  uint16_t code_page = 437;
};

Host& TheHost() {
  static Host host = {ScreenCopy::kPanelShell, DosGetMachineMode(), DosGetCp()};
  return host;
}

uint8_t g_flags = 0;
const ScrVioCalls* g_vio = &ScrPlatformVioCalls();

bool Protected() { return TheHost().machine_mode == 1; }

}  // namespace

const ScrVioCalls& ScrPlatformVioCalls() {
  static const ScrVioCalls calls = {VioReadCellStr, VioReadCharStr,   VioWrtCellStr,
                                    VioWrtCharStr,  VioWrtCharStrAtt, VioWrtNAttr};
  return calls;
}

void ScrSetVioCalls(const ScrVioCalls* calls) {
  g_vio = calls != nullptr ? calls : &ScrPlatformVioCalls();
}

void ScrSetHost(ScreenCopy copy, uint8_t machine_mode, uint16_t code_page) {
  TheHost() = {copy, machine_mode, code_page};
  g_flags = 0;
}

uint8_t ScrAttrSupport() { return g_flags; }

void ScrProbeAttrSupport() {
  g_flags = 0;
  if (Protected()) {
    g_flags = kScrCharStrAttWorks | kScrNAttrWorks;
    return;
  }
  const bool shell = TheHost().copy == ScreenCopy::kPanelShell;
  const uint16_t row = shell ? 12 : 2;
  const uint16_t column = shell ? 40 : 2;
  // The codes are not looked at: a read that fails leaves the cell zero and
  // the flag clear, which chooses the emulation.
  uint8_t cell[2] = {0, 0};
  uint16_t length = 2;
  g_vio->read_cell_str(cell, &length, row, column, kVioHandle);
  const uint8_t not_a = static_cast<uint8_t>(~cell[1]);
  g_vio->wrt_char_str_att(reinterpret_cast<const char*>(cell), 1, row, column, &not_a, kVioHandle);
  uint8_t again[2] = {0, 0};
  length = 2;
  g_vio->read_cell_str(again, &length, row, column, kVioHandle);
  if (length == 2 && again[1] == not_a) g_flags |= kScrCharStrAttWorks;
  const uint8_t not_b = static_cast<uint8_t>(~again[1]);
  g_vio->wrt_n_attr(&not_b, 1, row, column, kVioHandle);
  uint8_t last[2] = {0, 0};
  length = 2;
  g_vio->read_cell_str(last, &length, row, column, kVioHandle);
  if (length == 2 && last[1] == not_b) g_flags |= kScrNAttrWorks;
}

uint16_t ScrWrtCharStrAtt(const char* text, uint16_t length, uint16_t row, uint16_t column,
                          const uint8_t* attr, uint16_t handle) {
  if (Protected() || (g_flags & kScrCharStrAttWorks) != 0) {
    return g_vio->wrt_char_str_att(text, length, row, column, attr, handle);
  }
  // One cell string per 80 characters; the row stays and a column past 79
  // carries the write on to the next row, as the video call does.
  uint16_t rc = 0;
  uint8_t cells[kChunkBytes];
  for (uint16_t done = 0; done < length;) {
    const uint16_t n = std::min<uint16_t>(kChunkCells, static_cast<uint16_t>(length - done));
    for (uint16_t i = 0; i < n; ++i) {
      cells[2 * i] = static_cast<uint8_t>(text[done + i]);
      cells[2 * i + 1] = *attr;
    }
    rc = g_vio->wrt_cell_str(cells, static_cast<uint16_t>(n * 2), row,
                             static_cast<uint16_t>(column + done), handle);
    done = static_cast<uint16_t>(done + n);
  }
  return rc;
}

uint16_t ScrWrtNAttr(const uint8_t* attr, uint16_t count, uint16_t row, uint16_t column,
                     uint16_t handle) {
  if (Protected() || (g_flags & kScrNAttrWorks) != 0) {
    return g_vio->wrt_n_attr(attr, count, row, column, handle);
  }
  char text[kChunkCells];
  uint16_t n = std::min(count, kChunkCells);
  uint16_t rc = g_vio->read_char_str(text, &n, row, column, handle);
  if (rc != 0) return rc;
  // Under the Japanese code page a lead byte cut off at the end of the run
  // would pair with whatever follows; the panel shell blanks it.
  if (TheHost().copy == ScreenCopy::kPanelShell && TheHost().code_page == 932 && n > 0 &&
      IsSjisLead(static_cast<unsigned char>(text[n - 1]))) {
    text[n - 1] = ' ';
  }
  uint8_t cells[kChunkBytes];
  for (uint16_t i = 0; i < n; ++i) {
    cells[2 * i] = static_cast<uint8_t>(text[i]);
    cells[2 * i + 1] = *attr;
  }
  return g_vio->wrt_cell_str(cells, static_cast<uint16_t>(n * 2), row, column, handle);
}

uint16_t ScrWrtCellStr(const void* cells, uint16_t length, uint16_t row, uint16_t column,
                       uint16_t handle) {
  if (Protected() || TheHost().copy != ScreenCopy::kPanelShell || TheHost().code_page != 932 ||
      length > kChunkBytes) {
    g_vio->wrt_cell_str(cells, length, row, column, handle);
    return 0;
  }
  // Attributes first under blanks, then the characters as one character
  // string, which the video service writes without splitting a pair.
  const auto* in = static_cast<const uint8_t*>(cells);
  const uint16_t n = static_cast<uint16_t>((length + 1) / 2);
  uint8_t blanks[kChunkBytes];
  char text[kChunkCells];
  for (uint16_t i = 0; i < n; ++i) {
    text[i] = static_cast<char>(in[2 * i]);
    blanks[2 * i] = ' ';
    if (2 * i + 1 < length) blanks[2 * i + 1] = in[2 * i + 1];
  }
  g_vio->wrt_cell_str(blanks, length, row, column, handle);
  g_vio->wrt_char_str(text, n, row, column, handle);
  return 0;
}
