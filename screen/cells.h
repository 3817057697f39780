// Cell-level screen writes that also work where the machine does not honour
// the attribute calls: a start-up probe and three writes, each either the
// video call itself or an emulation through VioReadCharStr, VioWrtCellStr
// and VioWrtCharStr. Both full-screen programs link this one copy and say at
// start-up which of them they are; the two differ only where ScreenCopy says.
#pragma once

#include <cstdint>

#include "platform/screen.h"

// Which program the helpers serve. The panel shell probes at row 12, column
// 40, blanks a lead byte left at the end of an emulated attribute run and
// splits cell strings under code page 932; the patch editor probes at its
// window origin (row 2, column 2) and writes every byte as it is.
enum class ScreenCopy { kPanelShell, kPatchEditor };

// Capability flags set by ScrProbeAttrSupport.
inline constexpr uint8_t kScrCharStrAttWorks = 0x01;
inline constexpr uint8_t kScrNAttrWorks = 0x02;

// The host's settings the helpers read: its copy, its machine mode (0 real
// mode, 1 protected mode) and, for the panel shell, its code page. Until a
// host calls it the helpers serve the panel shell with DosGetMachineMode()
// and DosGetCp(). Clears the capability flags.
void ScrSetHost(ScreenCopy copy, uint8_t machine_mode, uint16_t code_page);

// Sets the capability flags: 3 in protected mode without touching the
// screen; in real mode by writing the probe cell's attribute complemented,
// once with each attribute call, and reading back whether it took.
void ScrProbeAttrSupport();
// The capability flags as the probe left them.
uint8_t ScrAttrSupport();

// Writes `length` characters of `text` at (row, column) in the attribute
// `*attr`. Returns the code of the last video call made (0 for an emulated
// write of nothing).
uint16_t ScrWrtCharStrAtt(const char* text, uint16_t length, uint16_t row, uint16_t column,
                          const uint8_t* attr, uint16_t handle = kVioHandle);
// Sets the attribute of `count` cells (at most 80 when emulated) from (row,
// column), leaving their characters. Returns the code of the last video call.
uint16_t ScrWrtNAttr(const uint8_t* attr, uint16_t count, uint16_t row, uint16_t column,
                     uint16_t handle = kVioHandle);
// Writes `length` bytes of cells at (row, column); under code page 932 in
// real mode a string of at most 160 bytes is laid as blanks in its
// attributes first and its characters written after them, so that no
// double-byte character is split. Always returns 0.
uint16_t ScrWrtCellStr(const void* cells, uint16_t length, uint16_t row, uint16_t column,
                       uint16_t handle = kVioHandle);

// The video calls the helpers make. Tests put their own in to watch the
// calls or to make an attribute call take no effect; nullptr puts the
// platform's calls back.
struct ScrVioCalls {
  uint16_t (*read_cell_str)(void*, uint16_t*, uint16_t, uint16_t, uint16_t);
  uint16_t (*read_char_str)(char*, uint16_t*, uint16_t, uint16_t, uint16_t);
  uint16_t (*wrt_cell_str)(const void*, uint16_t, uint16_t, uint16_t, uint16_t);
  uint16_t (*wrt_char_str)(const char*, uint16_t, uint16_t, uint16_t, uint16_t);
  uint16_t (*wrt_char_str_att)(const char*, uint16_t, uint16_t, uint16_t, const uint8_t*, uint16_t);
  uint16_t (*wrt_n_attr)(const uint8_t*, uint16_t, uint16_t, uint16_t, uint16_t);
};
void ScrSetVioCalls(const ScrVioCalls* calls);
// The platform's video calls.
const ScrVioCalls& ScrPlatformVioCalls();
