/*
 * Checks the cell-level screen writes by the calls they make and by the cells they leave behind.
 * Each test sets a host and a code page, runs the helper through a table of recording video calls,
 * then compares the log with the expected sequence and reads the memory screen back. The log and
 * the two switches that disable an attribute call are shared by the whole file, so they are reset
 * before each test, and the log is cleared again wherever set-up calls would otherwise be counted.
 */
#include "screen/cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A video layer over the memory screen that records every call and can make
// either attribute call take no effect, as on a machine that accepts them
// without honouring them.
struct Call {
  std::string name;
  uint16_t row;
  uint16_t column;
  // Bytes for cell strings, two to a cell; characters or cells for the other calls.
  uint16_t length;
  bool operator==(const Call&) const = default;
};
// At namespace scope because the table below holds plain function pointers, to which a capturing
// lambda cannot convert.
std::vector<Call> g_calls;
bool g_char_str_att_works = true;
bool g_n_attr_works = true;

// The entries are positional and must keep the member order of ScrVioCalls. Each one logs before
// it forwards, so a call that is made to take no effect still shows up, and a read logs the length
// asked for rather than the one returned.
const ScrVioCalls kWatched = {
    [](void* cells, uint16_t* length, uint16_t row, uint16_t column, uint16_t handle) {
      g_calls.push_back({"ReadCellStr", row, column, *length});
      return VioReadCellStr(cells, length, row, column, handle);
    },
    [](char* text, uint16_t* length, uint16_t row, uint16_t column, uint16_t handle) {
      g_calls.push_back({"ReadCharStr", row, column, *length});
      return VioReadCharStr(text, length, row, column, handle);
    },
    [](const void* cells, uint16_t length, uint16_t row, uint16_t column, uint16_t handle) {
      g_calls.push_back({"WrtCellStr", row, column, length});
      return VioWrtCellStr(cells, length, row, column, handle);
    },
    [](const char* text, uint16_t length, uint16_t row, uint16_t column, uint16_t handle) {
      g_calls.push_back({"WrtCharStr", row, column, length});
      return VioWrtCharStr(text, length, row, column, handle);
    },
    [](const char* text, uint16_t length, uint16_t row, uint16_t column, const uint8_t* attr,
       uint16_t handle) {
      g_calls.push_back({"WrtCharStrAtt", row, column, length});
      // The text still lands and only the attribute is dropped, so the result looks like an
      // ordinary write.
      if (!g_char_str_att_works) return VioWrtCharStr(text, length, row, column, handle);
      return VioWrtCharStrAtt(text, length, row, column, attr, handle);
    },
    [](const uint8_t* attr, uint16_t count, uint16_t row, uint16_t column, uint16_t handle) {
      g_calls.push_back({"WrtNAttr", row, column, count});
      // Reports success while changing nothing, so only reading the cell back can reveal it.
      if (!g_n_attr_works) return uint16_t{0};
      return VioWrtNAttr(attr, count, row, column, handle);
    },
};

class CellsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_char_str_att_works = true;
    g_n_attr_works = true;
    ScrSetVioCalls(&kWatched);
  }
  void TearDown() override {
    ScrSetVioCalls(nullptr);
    // The host settings outlive the fixture. This also clears the capability flags, so a later
    // test that relies on them has to probe for itself.
    ScrSetHost(ScreenCopy::kPanelShell, 1, 437);
  }
  // The host in real mode, probed on a machine where the attribute calls
  // work as `char_str_att` and `n_attr` say.
  void RealMode(ScreenCopy copy, uint16_t code_page, bool char_str_att, bool n_attr) {
    g_char_str_att_works = char_str_att;
    g_n_attr_works = n_attr;
    // The switches must be set before the probe runs, and the host before it too, since setting
    // the host clears the flags the probe fills in. Clearing the log last leaves a test only its
    // own calls.
    ScrSetHost(copy, 0, code_page);
    ScrProbeAttrSupport();
    g_calls.clear();
  }
  MemoryScreen screen_;
};

TEST_F(CellsTest, ProtectedModeProbesNothingAndCallsTheServicesDirectly) {
  ScrSetHost(ScreenCopy::kPanelShell, 1, 932);
  ScrProbeAttrSupport();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(ScrAttrSupport(), 3);
  const uint8_t attr = 0x1F;
  ScrWrtCharStrAtt("abc", 3, 4, 5, &attr);
  ScrWrtNAttr(&attr, 25, 6, 7, kVioHandle);
  EXPECT_EQ(g_calls, (std::vector<Call>{{"WrtCharStrAtt", 4, 5, 3}, {"WrtNAttr", 6, 7, 25}}));
}

TEST_F(CellsTest, ProbeFindsWhatTakesEffectAndLeavesTheCellAsItWas) {
  const struct {
    ScreenCopy copy;
    bool char_str_att;
    bool n_attr;
    uint8_t flags;
    uint16_t row;
    uint16_t column;
  } kCases[] = {
      {ScreenCopy::kPanelShell, true, true, 3, 12, 40},
      {ScreenCopy::kPanelShell, false, true, 2, 12, 40},
      {ScreenCopy::kPatchEditor, true, false, 1, 2, 2},
      {ScreenCopy::kPatchEditor, false, false, 0, 2, 2},
  };
  for (const auto& c : kCases) {
    const uint8_t attr = 0x5A;
    // Seeds the cell through the platform call itself, so the switches left by the previous case
    // cannot affect it.
    VioWrtCharStrAtt("P", 1, c.row, c.column, &attr);
    g_char_str_att_works = c.char_str_att;
    g_n_attr_works = c.n_attr;
    ScrSetHost(c.copy, 0, 437);
    g_calls.clear();
    ScrProbeAttrSupport();
    EXPECT_EQ(ScrAttrSupport(), c.flags);
    ASSERT_EQ(g_calls.size(), 5u);
    for (const Call& call : g_calls) {
      EXPECT_EQ(call.row, c.row);
      EXPECT_EQ(call.column, c.column);
    }
    EXPECT_EQ(screen_.Cell(c.row, c.column).ch, 'P');
    // The character is checked in every case, the attribute only where both calls take effect.
    if (c.flags == 3) {
      EXPECT_EQ(screen_.Cell(c.row, c.column).attr, 0x5A);
    }
  }
}

TEST_F(CellsTest, TextWithoutTheAttributeCallGoesThroughCellStringsOfEightyCells) {
  RealMode(ScreenCopy::kPatchEditor, 437, false, true);
  std::string text(100, 'x');
  text[79] = 'L';
  text[80] = 'N';
  const uint8_t attr = 0x4F;
  EXPECT_EQ(ScrWrtCharStrAtt(text.data(), 100, 3, 0, &attr), 0);
  // 100 characters make 200 bytes: 80 cells in 160 bytes, then 20 cells in 40. The second call
  // starts at column 80 of the same row, leaving the wrap to row 4 to the video call.
  EXPECT_EQ(g_calls, (std::vector<Call>{{"WrtCellStr", 3, 0, 160}, {"WrtCellStr", 3, 80, 40}}));
  EXPECT_EQ(screen_.Cell(3, 79), (ScreenCell{'L', 0x4F}));
  EXPECT_EQ(screen_.Cell(4, 0), (ScreenCell{'N', 0x4F}));
  EXPECT_EQ(screen_.Cell(4, 19), (ScreenCell{'x', 0x4F}));
  // The text ends at column 19 of row 4 (80 + 19 = 99), so the next cell keeps its blank and
  // default attribute.
  EXPECT_EQ(screen_.Cell(4, 20), (ScreenCell{' ', 0x07}));

  // Attribute runs still use the working call.
  g_calls.clear();
  ScrWrtNAttr(&attr, 10, 5, 0);
  EXPECT_EQ(g_calls, (std::vector<Call>{{"WrtNAttr", 5, 0, 10}}));

  g_calls.clear();
  EXPECT_EQ(ScrWrtCharStrAtt("", 0, 3, 0, &attr), 0);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(CellsTest, EmulatedAttributeRunKeepsTheCharacters) {
  RealMode(ScreenCopy::kPatchEditor, 437, true, false);
  VioWrtCharStr("hello", 5, 7, 10);
  const uint8_t attr = 0x3F;
  ScrWrtNAttr(&attr, 5, 7, 10);
  EXPECT_EQ(g_calls, (std::vector<Call>{{"ReadCharStr", 7, 10, 5}, {"WrtCellStr", 7, 10, 10}}));
  EXPECT_EQ(screen_.Row(7).substr(10, 5), "hello");
  // Starts one column early and ends one late, so a run that spills over either edge is caught.
  EXPECT_EQ(screen_.Attributes(7).substr(9, 7), "\x07\x3F\x3F\x3F\x3F\x3F\x07");
}

TEST_F(CellsTest, LeadByteAtTheEndOfAnEmulatedRunIsBlankedOnlyByThePanelShellUnder932) {
  const struct {
    ScreenCopy copy;
    uint16_t code_page;
    uint8_t shown;
  } kCases[] = {
      {ScreenCopy::kPanelShell, 932, ' '},
      {ScreenCopy::kPanelShell, 437, 0x82},
      {ScreenCopy::kPatchEditor, 932, 0x82},
  };
  for (const auto& c : kCases) {
    RealMode(c.copy, c.code_page, true, false);
    std::string text(25, 'a');
    // Under code page 932, 0x82 is a lead byte, and here its second half would fall outside the
    // 25-cell run. Under 437 it is a complete character and must stay.
    text[24] = '\x82';
    VioWrtCharStr(text.data(), 25, 9, 0);
    const uint8_t attr = 0x70;
    ScrWrtNAttr(&attr, 25, 9, 0);
    EXPECT_EQ(screen_.Cell(9, 24), (ScreenCell{c.shown, 0x70}));
    EXPECT_EQ(screen_.Cell(9, 23), (ScreenCell{'a', 0x70}));
  }
}

TEST_F(CellsTest, CellStringUnder932IsLaidAsAttributesThenCharacters) {
  const struct {
    uint16_t code_page;
    uint8_t machine_mode;
    uint16_t length;
    std::vector<Call> calls;
  } kCases[] = {
      {932, 0, 160, {{"WrtCellStr", 1, 0, 160}, {"WrtCharStr", 1, 0, 80}}},
      {932, 0, 162, {{"WrtCellStr", 1, 0, 162}}},
      {437, 0, 160, {{"WrtCellStr", 1, 0, 160}}},
      {932, 1, 160, {{"WrtCellStr", 1, 0, 160}}},
  };
  for (const auto& c : kCases) {
    ScrSetHost(ScreenCopy::kPanelShell, c.machine_mode, c.code_page);
    std::vector<uint8_t> cells;
    for (int i = 0; i < c.length / 2; ++i) {
      cells.push_back(static_cast<uint8_t>('A' + i % 26));
      cells.push_back(static_cast<uint8_t>(i % 2 == 0 ? 0x1E : 0x2F));
    }
    g_calls.clear();
    EXPECT_EQ(ScrWrtCellStr(cells.data(), c.length, 1, 0), 0);
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(screen_.Cell(1, 0), (ScreenCell{'A', 0x1E}));
    // Index 79 gives 'A' + 79 % 26 = 'B' and, being odd, 0x2F. The same cells are expected
    // whichever route was taken.
    EXPECT_EQ(screen_.Cell(1, 79), (ScreenCell{'B', 0x2F}));
  }
}

}  // namespace
