/*
 * Checks the two code page converters against known characters. The upper half of code page 437 is
 * compared byte by byte with the table behind the C library's iconv and then mapped back, so each
 * of those bytes must survive the round trip. The control range and code page 932 are held to
 * fixed expected values, including inputs that must be refused.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/cp437.h"
#include "platform/cp932.h"

namespace {

// The byte's character by the C library's own code page 437 table.
char32_t LibraryCp437(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t in_left = 1;
  size_t out_left = 4;
  iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // UTF-32LE puts the lowest byte first: 0x80 comes out as C7 00 00 00 and gives U+00C7.
  return out[0] | (out[1] << 8) | (out[2] << 16) | (char32_t{out[3]} << 24);
}

TEST(Cp437, UpperHalfMatchesTheLibrary) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t expected = LibraryCp437(static_cast<unsigned char>(byte));
    if (expected == 0) GTEST_SKIP() << "no CP437 converter";
    EXPECT_EQ(Cp437ToUnicode(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
    EXPECT_EQ(UnicodeToCp437(expected), byte);
  }
}

TEST(Cp437, ControlRangeShowsItsGlyphs) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');  // ☺
  EXPECT_EQ(Cp437ToUnicode(0x0D), U'\u266A');  // ♪
  EXPECT_EQ(Cp437ToUnicode(0x1B), U'\u2190');  // ←
  EXPECT_EQ(Cp437ToUnicode(0x1F), U'\u25BC');  // ▼
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');  // ⌂
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  // Typed characters map back only for printable ASCII and the upper half.
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), -1);
  EXPECT_EQ(UnicodeToCp437(U'~'), '~');
  EXPECT_EQ(UnicodeToCp437(U'\u3042'), -1);
}

TEST(Cp932, PairsAndSingleBytes) {
  EXPECT_EQ(Cp932PairToUnicode(0x82, 0xA0), U'\u3042');  // あ
  EXPECT_EQ(Cp932PairToUnicode(0x84, 0x9F), U'\u2500');  // ─
  EXPECT_EQ(Cp932PairToUnicode(0x84, 0xA1), U'\u250C');  // ┌
  EXPECT_EQ(Cp932PairToUnicode(0x82, 0x20), 0u);         // no trail byte
  EXPECT_EQ(Cp932PairToUnicode(0x41, 0x41), 0u);         // no lead byte
  // Half-width katakana lie at a fixed distance: 0xFF61 + (0xB1 - 0xA1) = 0xFF71.
  EXPECT_EQ(Cp932ByteToUnicode(0xB1), U'\uFF71');        // ｱ
  EXPECT_EQ(Cp932ByteToUnicode('\\'), U'\\');
  // 0x82 begins a pair, as above, so alone it stands for no character.
  EXPECT_EQ(Cp932ByteToUnicode(0x82), 0u);
  EXPECT_EQ(Cp932ByteToUnicode(0x07), 0u);
  EXPECT_EQ(UnicodeToCp932(U'\u6F22'), "\x8A\xBF");  // 漢
  EXPECT_EQ(UnicodeToCp932(U'A'), "A");
  EXPECT_EQ(UnicodeToCp932(U'\u00E9'), "");  // é is not in code page 932
}

}  // namespace
