/*
 * Runs the byte comparison on small temporary files and compares its listing, character for
 * character, with text built by the helpers. CompareContents writes the two files, catches both
 * output streams in memory and returns them as strings. Row, DotsWith and ListedRows build the
 * expected rows. The tests cover equal data, short files, the row limit, start offsets, block and
 * chunk edges, Japanese texts and the error paths.
 */
#include "flc/data_compare.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/test_support.h"

namespace {

struct Output {
  std::string out;
  std::string err;
};

// Whether the comparison is given the files' search records (their sizes).
enum class Records { kNone, kGiven };

// Compares two files written with the given contents.
Output CompareContents(const std::string& a, const std::string& b, FlcSettings settings = {},
                       Records records = Records::kNone) {
  TempDir dir;
  std::string name1 = dir.Write("one.bin", a);
  std::string name2 = dir.Write("two.bin", b);
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0;
  size_t err_size = 0;
  FlcRun run;
  run.settings = settings;
  run.out = open_memstream(&out_text, &out_size);
  run.err = open_memstream(&err_text, &err_size);
  // Only the sizes matter here. Given two different sizes and no start offsets, the reader begins
  // with a 2048-byte chunk and doubles it; otherwise it begins with 256 KB.
  FileStatus info1;
  FileStatus info2;
  info1.size = a.size();
  info2.size = b.size();
  if (records == Records::kGiven) {
    FlcCompareData(&run, name1, name2, &info1, &info2);
  } else {
    // With no records the reader does not know the sizes, so it finds the end of a file by a read
    // that returns no bytes.
    FlcCompareData(&run, name1, name2);
  }
  // The texts and sizes are complete only once the streams are closed, so this comes before the
  // strings are built.
  std::fclose(run.out);
  std::fclose(run.err);
  Output o{std::string(out_text, out_size), std::string(err_text, err_size)};
  std::free(out_text);
  std::free(err_text);
  return o;
}

// Printed once per pair, just before its first listed row.
const std::string kHeading =
    " *** DIFFERENT DATA ...  +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n";
const std::string kSame = " *** THESE ARE FILES OF THE SAME DATA.\n";
const std::string kOmitted = " *** OMITED TO COMPARE THE AFTER DATA.\n";
const std::string kAllDots = ".. .. .. .. .. .. .. .. .. .. .. .. .. .. .. ..";
const std::string kAllUnknown = "?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??";

// The two lines of a listed row.
std::string Row(const char* offset, const std::string& row1, const std::string& row2) {
  return std::string("offset(") + offset + "h) FILE1 :  " + row1 + "\n" +
         "                FILE2 :  " + row2 + "\n";
}

// A row of dots with entry `j` set to `hex`.
std::string DotsWith(int j, const char* hex) {
  std::string row = kAllDots;
  // An entry takes three columns, two digits and a blank, so entry 5 starts at column 15.
  // Replacing two characters keeps the blank.
  row.replace(static_cast<size_t>(j) * 3, 2, hex);
  return row;
}

// `rows` rows of zeros, and a copy whose first byte of every row is 1.
std::string Zeros(size_t n) { return std::string(n, '\0'); }
std::string RowsDiffering(int rows) {
  std::string text = Zeros(static_cast<size_t>(rows) * 16);
  for (int r = 0; r < rows; ++r) text[static_cast<size_t>(r) * 16] = 1;
  return text;
}
// The listing expected for Zeros against RowsDiffering, in that order, for the rows from `from` up
// to but not including `to`.
std::string ListedRows(int from, int to) {
  std::string text;
  for (int r = from; r < to; ++r) {
    char offset[16];
    // Offsets are in lower case, unlike the bytes in the rows: row 14 is at 14 * 16 = 224, printed
    // as 0000e0.
    std::snprintf(offset, sizeof offset, "%06x", r * 16);
    text += Row(offset, DotsWith(0, "00"), DotsWith(0, "01"));
  }
  return text;
}

TEST(FlcResetDumpRows, SixteenDotEntries) {
  char row1[kFlcRowText];
  char row2[kFlcRowText];
  // Filled with another character first, so that an entry or a final NUL left unwritten would
  // show.
  std::memset(row1, 'x', sizeof row1);
  std::memset(row2, 'x', sizeof row2);
  FlcResetDumpRows(row1, row2, kFlcRowEntries);
  EXPECT_EQ(std::string(row1), kAllDots);
  EXPECT_EQ(std::string(row2), kAllDots);
  // 16 entries of 3 characters are 48, and the last of them is the NUL.
  EXPECT_EQ(std::string(row1).size(), 47u);
}

TEST(FlcCompareData, EqualContentsGiveTheSameDataLine) {
  // An empty file, one within a single row, and one of 34 full blocks and 368 bytes. Two empty
  // files also count as the same data.
  for (const std::string& text : {std::string(), std::string("abc"), std::string(70000, 'q')}) {
    SCOPED_TRACE(text.size());
    Output o = CompareContents(text, text);
    EXPECT_EQ(o.out, kSame);
    EXPECT_EQ(o.err, "");
  }
}

TEST(FlcCompareData, OneDifferingByteShowsItsRow) {
  std::string a(64, 'A');
  std::string b = a;
  // 0x25 lies in the row at 0x20, as entry 5.
  b[0x25] = 'B';
  EXPECT_EQ(CompareContents(a, b).out,
            kHeading + Row("000020", DotsWith(5, "41"), DotsWith(5, "42")));
}

TEST(FlcCompareData, ShorterFileEndsInQuestionMarks) {
  // 20 bytes against 16: the first row is equal and not listed, and the second has four bytes on
  // one side and none on the other.
  std::string a = "0123456789ABCDEFGHIJ";
  std::string b = a.substr(0, 16);
  EXPECT_EQ(
      CompareContents(a, b).out,
      kHeading + Row("000010", "47 48 49 4A ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??", kAllUnknown));
  // The same pair swapped: rows must go on while either file has bytes left, whichever is the
  // longer.
  EXPECT_EQ(
      CompareContents(b, a).out,
      kHeading + Row("000010", kAllUnknown, "47 48 49 4A ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??"));
  // Within one row: the common bytes compare, the rest is shown or unknown.
  EXPECT_EQ(CompareContents("abcdx", "abXd").out,
            kHeading + Row("000000", ".. .. 63 .. 78 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??",
                           ".. .. 58 .. ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??"));
}

TEST(FlcCompareData, FifteenRowsAreListedThenTheRestOmitted) {
  EXPECT_EQ(CompareContents(Zeros(14 * 16), RowsDiffering(14)).out, kHeading + ListedRows(0, 14));
  // The listing stops as the fifteenth row is printed, before looking for more, so the omitted
  // line appears even though no data follows. Fourteen rows end without it.
  EXPECT_EQ(CompareContents(Zeros(15 * 16), RowsDiffering(15)).out,
            kHeading + ListedRows(0, 15) + kOmitted);
  EXPECT_EQ(CompareContents(Zeros(20 * 16), RowsDiffering(20)).out,
            kHeading + ListedRows(0, 15) + kOmitted);
}

TEST(FlcCompareData, StartOffsetsLiftTheLimit) {
  FlcSettings from_zero;
  from_zero.offsets_given = true;
  // With offsets given, even zero ones, all 20 rows are listed and no omitted line follows.
  EXPECT_EQ(
      CompareContents(Zeros(20 * 16), RowsDiffering(20), from_zero).out,
      " @@@ START FILE POINTER:FILE1=00000000,FILE2=00000000\n" + kHeading + ListedRows(0, 20));

  // -O100 -N0: file 1 from byte 0x100; the first row is at offset 0.
  FlcSettings shifted = from_zero;
  shifted.start_offset1 = 0x100;
  // 16 characters, one full row, so no question marks appear. Index 3 is 'e', 0x65, against '!',
  // 0x21.
  std::string tail = "same start, then";
  std::string b = tail;
  b[3] = '!';
  EXPECT_EQ(CompareContents(std::string(0x100, 'z') + tail, b, shifted).out,
            " @@@ START FILE POINTER:FILE1=00000100,FILE2=00000000\n" + kHeading +
                Row("000000", DotsWith(3, "65"), DotsWith(3, "21")));
}

TEST(FlcCompareData, RowsOnBothSidesOfABlockBoundary) {
  // `at` is the last byte of a 2048-byte block or of a 256 KB chunk, and the byte after it starts
  // the next one. 2047 is 0x7ff, entry 15 of row 0x7f0; 2048 is entry 0 of row 0x800. In the
  // second case the buffers are refilled between the two rows.
  struct Case {
    size_t at;
    const char* before;
    const char* after;
  } cases[] = {{2047, "0007f0", "000800"}, {256 * 1024 - 1, "03fff0", "040000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    std::string a = Zeros(c.at + 4096);
    std::string b = a;
    b[c.at] = 1;
    // A different value from the byte before, so that mixing up the two rows would show.
    b[c.at + 1] = 2;
    EXPECT_EQ(CompareContents(a, b).out, kHeading +
                                             Row(c.before, DotsWith(15, "00"), DotsWith(15, "01")) +
                                             Row(c.after, DotsWith(0, "00"), DotsWith(0, "02")));
  }
  // A file that goes on for two bytes past a full block.
  std::string a(2048, 'k');
  // File 1 gives a block of no bytes while file 2 still gives two, and the offset must carry on
  // from the full block, 0x800.
  EXPECT_EQ(
      CompareContents(a, a + "yz").out,
      kHeading + Row("000800", kAllUnknown, "79 7A ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??"));
}

TEST(FlcCompareData, FilesOfDifferentSizesListTheirRowsFarIn) {
  // Files whose sizes differ are read in growing pieces: the rows listed,
  // their offsets and the end of the shorter file are as for any pair.
  std::string a = Zeros(600000);
  std::string b = a + "tail!";
  std::string expected = kHeading;
  // The first chunk ends at 0x7ff, so the first two rows lie on either side of its end; the others
  // fall in later, larger chunks, the last one in a 256 KB chunk. With the tail that makes six
  // rows, below the limit of fifteen.
  for (size_t row : {0x7f0, 0x800, 0x3ff0, 0x4e200, 0x90880}) {
    b[row] = 1;
    char offset[16];
    std::snprintf(offset, sizeof offset, "%06zx", row);
    expected += Row(offset, DotsWith(0, "00"), DotsWith(0, "01"));
  }
  expected += Row("0927c0", kAllUnknown, "74 61 69 6C 21 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??");
  EXPECT_EQ(CompareContents(a, b, {}, Records::kGiven).out, expected);
  // Without records the files are read in 256 KB chunks from the start. Chunk sizes must not
  // change the listing.
  EXPECT_EQ(CompareContents(a, b).out, expected);
}

// The expected texts are Shift-JIS bytes, written as escapes so that the encoding of the source
// does not matter. Both one-byte files end within the first row, which is why the unequal pair
// shows question marks on both sides.
TEST(FlcCompareData, JapaneseTexts) {
  FlcSettings japanese;
  japanese.language = kFlcJapanese;
  // 不一致データ and two blanks keep the column labels above the entries.
  EXPECT_EQ(CompareContents("a", "b", japanese).out,
            " *** \x95\x73\x88\xEA\x92\x76\x83\x66\x81\x5B\x83\x5E   ...  +0 +1 +2 +3 +4 +5 +6 +7 "
            "+8 +9 +A +B +C +D +E +F\n" +
                Row("000000", "61 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??",
                    "62 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??"));
  // ファイルの内容は一致しています｡
  EXPECT_EQ(CompareContents("a", "a", japanese).out,
            " *** \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x93\xE0\x97\x65\x82\xCD\x88\xEA\x92\x76"
            "\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\xA1\n");
}

TEST(FlcCompareData, OpenErrors) {
  TempDir dir;
  std::string there = dir.Write("there", "abc");
  FlcRun run;
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0;
  size_t err_size = 0;
  run.out = open_memstream(&out_text, &out_size);
  run.err = open_memstream(&err_text, &err_size);
  // A failure on file 1 returns before file 2 is opened, so each call gives one message. Neither
  // call reaches the point where the listing begins, and the output stays empty.
  EXPECT_EQ(FlcCompareData(&run, dir.path() + "/missing", there), 2);
  EXPECT_EQ(FlcCompareData(&run, there, dir.path() + "/missing"), 2);
  std::fclose(run.out);
  std::fclose(run.err);
  EXPECT_EQ(std::string(err_text, err_size),
            "ZELFLC041 : FILE1 OPEN ERROR !! rc=2\n"
            "ZELFLC042 : FILE2 OPEN ERROR !! rc=2\n");
  EXPECT_EQ(std::string(out_text, out_size), "");
  std::free(out_text);
  std::free(err_text);
}

TEST(FlcCompareData, ReadErrorStopsThePair) {
  // Reading this process's memory from address 0 fails with an I/O error,
  // where the system lets the file be opened at all.
  const char* kUnreadable = "/proc/self/mem";
  std::FILE* probe = std::fopen(kUnreadable, "rb");
  if (probe == nullptr) GTEST_SKIP() << kUnreadable << " cannot be opened here";
  char byte;
  // A one-byte read shows whether the error can be had on this system; if not, the test is skipped
  // rather than failed.
  bool readable = std::fread(&byte, 1, 1, probe) == 1;
  std::fclose(probe);
  if (readable) GTEST_SKIP() << kUnreadable << " reads without an error here";

  TempDir dir;
  std::string there = dir.Write("there", "abc");
  FlcRun run;
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0;
  size_t err_size = 0;
  run.out = open_memstream(&out_text, &out_size);
  run.err = open_memstream(&err_text, &err_size);
  // The failed 256 KB read is tried again with one 2048-byte block, and the code of that second
  // read is the one reported. File 2 is still read after file 1 fails, but its three bytes are not
  // compared.
  EXPECT_EQ(FlcCompareData(&run, kUnreadable, there), 30);
  EXPECT_EQ(FlcCompareData(&run, there, kUnreadable), 30);
  std::fclose(run.out);
  std::fclose(run.err);
  EXPECT_EQ(std::string(err_text, err_size),
            "ZELFLC043 : FILE1 READ ERROR !! rc=30\n"
            "ZELFLC044 : FILE2 READ ERROR !! rc=30\n");
  // The failing block is not listed; the omitted line ends the pair.
  EXPECT_EQ(std::string(out_text, out_size), kOmitted + kOmitted);
  std::free(out_text);
  std::free(err_text);
}

}  // namespace
