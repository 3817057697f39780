#include "cvw/byte_masks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace cvw {
namespace {

// The masks of the wider instructions where the processor has them, else
// `code` again (the portable masks of the same block).
CodeMasks WideCodeMasks(const unsigned char* block, const CodeMasks& code) {
#if defined(__x86_64__)
  return CodeMasksAvx2Usable() ? CodeMasks64Avx2(block) : code;
#else
  (void)block;
  return code;
#endif
}

// Every byte value at every position of a 64-byte block, among neighbours
// of every class (the bytes of four blocks run through all values in an
// order that each rotation shifts), against the byte's class tested one by
// one.
TEST(ByteMasks, EveryByteAtEveryPositionIsClassedAsByItself) {
  std::string failures;
  for (int rotation = 0; rotation < 256; ++rotation) {
    unsigned char blocks[256 + 64];
    for (int j = 0; j < 256 + 64; ++j) blocks[j] = static_cast<unsigned char>(j * 7 + rotation);
    for (int base = 0; base < 256; base += 64) {
      const unsigned char* block = blocks + base;
      uint64_t words = 0, printable = 0, controls = 0, other_than_blank = 0, pairs = 0;
      for (int half = 0; half < 64; half += 16) {
        uint32_t shown = 0;
        words |= uint64_t{WordByteMask16(block + half, &shown)} << half;
        printable |= uint64_t{shown} << half;
        controls |= uint64_t{ControlByteMask16(block + half)} << half;
        other_than_blank |= uint64_t{OtherThanBlankMask16(block + half)} << half;
        pairs |= uint64_t{EitherByteMask16(block + half, '"', '\\')} << half;
      }
      const uint64_t feeds = LineFeedMask64(reinterpret_cast<const char*>(block));
      const CodeMasks code = CodeMasks64(block);
      const CodeMasks wide = WideCodeMasks(block, code);
      for (int i = 0; i < 64; ++i) {
        const unsigned char b = block[i];
        const bool is_printable = b >= 0x21 && b <= 0x7E;
        const bool is_word = is_printable && !std::strchr("!\"%&'()*+,-/:;<=>?[]^~{|}", b);
        const bool acts = b != 0 && std::strchr("\"'()/;{}\n\x1A", b) != nullptr;
        const bool beginning = IsKeywordBeginning(b, block[i + 1]);
        const bool expected[] = {
            is_word,   is_word, is_printable, b < 0x20,  b != ' ', b == '"' || b == '\\',
            b == '\n', is_word, acts,         beginning, is_word,  acts,
            beginning};
        const uint64_t masks[] = {words,
                                  uint64_t{IsWordByte(b)} << i,
                                  printable,
                                  controls,
                                  other_than_blank,
                                  pairs,
                                  feeds,
                                  code.word,
                                  code.acting,
                                  code.beginnings,
                                  wide.word,
                                  wide.acting,
                                  wide.beginnings};
        for (size_t m = 0; m < sizeof masks / sizeof masks[0]; ++m) {
          if (((masks[m] >> i) & 1) != expected[m] && failures.size() < 400) {
            failures += "mask " + std::to_string(m) + " byte " + std::to_string(b) + " at " +
                        std::to_string(i) + "; ";
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, "");
}

// Every pair of bytes, the second one also the first byte after the 64:
// the keyword beginnings against the keywords' first two letters.
TEST(ByteMasks, KeywordBeginningsOfEveryPairOfBytes) {
  std::string failures;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      unsigned char block[64 + 64] = {};
      for (int at : {0, 31, 32, 63}) {
        std::memset(block, 'x', sizeof block);
        block[at] = static_cast<unsigned char>(first);
        block[at + 1] = static_cast<unsigned char>(second);
        bool expected = first == '#';
        for (const char* keyword : {"if", "else", "while", "do", "for", "switch", "case", "default",
                                    "break", "continue", "return", "goto", "sizeof"}) {
          expected = expected || (keyword[0] == first && keyword[1] == second);
        }
        const CodeMasks code = CodeMasks64(block);
        const CodeMasks wide = WideCodeMasks(block, code);
        for (const uint64_t mask : {code.beginnings, wide.beginnings}) {
          if (((mask >> at) & 1) != expected && failures.size() < 400) {
            failures += std::to_string(first) + "," + std::to_string(second) + " at " +
                        std::to_string(at) + "; ";
          }
        }
      }
    }
  }
  EXPECT_EQ(failures, "");
}

TEST(ByteMasks, FindEitherByteStopsAtTheEnd) {
  const std::string text = std::string(40, 'x') + "/" + std::string(40, 'y') + "*";
  // The search reads whole blocks of 16: room after the end, as the text
  // block keeps.
  const std::string padded = text + std::string(64, '/');
  const auto* p = reinterpret_cast<const unsigned char*>(padded.data());
  const unsigned char* const end = p + text.size();
  EXPECT_EQ(FindEitherByte(p, end, '/', '*'), p + 40);
  EXPECT_EQ(FindEitherByte(p + 41, end, '/', '*'), p + 81);
  // A match at or past `end` is none.
  EXPECT_EQ(FindEitherByte(p, p + 40, '/', '*'), nullptr);
  EXPECT_EQ(FindEitherByte(p + 41, p + 60, '/', '*'), nullptr);
  EXPECT_EQ(FindEitherByte(p, p, '/', '*'), nullptr);
}

}  // namespace
}  // namespace cvw
