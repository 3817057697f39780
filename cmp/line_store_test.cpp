/*
 * Loads small inputs through LoadFile and checks the line records, numbers, result code and error
 * text that come out. A test writes a temporary file or opens a child pipe and hands its path to
 * Loaded, whose constructor runs the whole load and copies the results out of the store. The
 * expectations then read only those copies. Files and pipes go through the same path, so both are
 * held to the same byte bound.
 */
#include "cmp/line_store.h"

#include <gtest/gtest.h>

#include "cmp/test_support.h"
#include "platform/result_codes.h"
#include "platform/test_pipe.h"

namespace zelcmp {
namespace {

using testing::TempDir;

struct Loaded {
  CompareData data;
  uint16_t code = 0;
  std::string err;
  std::vector<std::string> texts;  // the chain of range 0, with line ends
  std::vector<uint32_t> numbers;
  size_t spare = 0;  // room reserved for records and not used

  // The bound and the range must be in data before LoadFile runs, since it takes them from there.
  // Both range ends are inclusive line numbers counted from 1.
  Loaded(const std::string& path, uint32_t start = 1, uint32_t end = kWholeFile,
         size_t bound = kMaxFileBytes) {
    data.MaxFileBytes = bound;
    data.ranges.oldStart[0] = start;
    data.ranges.oldEnd[0] = end;
    Io io;
    io.err = std::tmpfile();
    code = LoadFile(path.c_str(), 0, &data, io, StackLine::kPrint);
    err = testing::ReadAll(io.err);
    std::fclose(io.err);
    const LineStore& store = data.stores[0];
    // Following Next from the list head gives the lines in chain order; a load that left the head
    // at kNone gives empty vectors.
    for (uint32_t r = data.ListHeads[0][0]; r != kNone; r = store.Next(r)) {
      // A record's length is one more than its text, so "a\n" has length 3. Passing the size
      // explicitly keeps NUL bytes inside a line.
      texts.emplace_back(reinterpret_cast<const char*>(store.Text(store[r])), store[r].length - 1);
      numbers.push_back(store[r].lineNo);
    }
    spare = store.records.capacity() - store.records.size();
  }
};

struct LoadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(LineStore, SplitsAtLineFeedsAndEndOfFileMarks) {
  // A line feed stays in its record and opens another, so "a\nb\n" gives three records, the last
  // empty. 0x1A stays too but ends the input, dropping what follows. The literals are split after
  // \x1A because the hex escape would otherwise take in a following c or d.
  const LoadCase kCases[] = {
      {"line feed at the end gives a final empty record", "a\nb\nc\n", {"a\n", "b\n", "c\n", ""}},
      {"no line end at the end", "a\nb\nc", {"a\n", "b\n", "c"}},
      {"empty file", "", {""}},
      {"carriage returns stay", "a\r\nb\r\n", {"a\r\n", "b\r\n", ""}},
      {"0x1A ends the file inside line 5",
       "1\n2\n3\n4\nab\x1A"
       "cd\n6\n",
       {"1\n", "2\n", "3\n", "4\n", "ab\x1A"}},
      {"0x1A right after a line end",
       "1\n\x1A"
       "2\n",
       {"1\n", "\x1A"}},
      {"exactly two read chunks",
       std::string(4095, 'x') + "\n" + std::string(4095, 'y') + "\n",
       {std::string(4095, 'x') + "\n", std::string(4095, 'y') + "\n", ""}},
      {"a line longer than a segment",
       std::string(20000, 'z') + "\nq",
       {std::string(20000, 'z') + "\n", "q"}},
      {"NUL bytes are text", std::string("a\0b\n", 4), {std::string("a\0b\n", 4), ""}},
      {"line ends at the last byte of 64 and the first of the next",
       std::string(63, 'a') + "\n\n" + std::string(62, 'b') + "\nc",
       {std::string(63, 'a') + "\n", "\n", std::string(62, 'b') + "\n", "c"}},
      {"0x1A after the first 64 bytes",
       std::string(100, 'x') + "\ny\x1A" "z\n",
       {std::string(100, 'x') + "\n", "y\x1A"}},
      {"lines over several read pieces, then 0x1A",
       [] {
         std::string text;
         // 3000 lines of 100 bytes put the mark at offset 300000.
         for (int i = 0; i < 3000; ++i) text += std::string(99, 'x') + "\n";
         return text + "\x1A" "after\n";
       }(),
       [] {
         std::vector<std::string> lines(3000, std::string(99, 'x') + "\n");
         lines.push_back("\x1A");
         return lines;
       }()},
      {"more line feeds than a byte lane counts, then 0x1A",
       std::string(64 * 63 * 3, '\n') + "\x1A\n",
       [] {
         // 64 * 63 * 3 is 12096 line feeds, so the mark becomes record 12097 and the line feed
         // after it makes none.
         std::vector<std::string> lines(64 * 63 * 3, "\n");
         lines.push_back("\x1A");
         return lines;
       }()},
  };
  TempDir dir;
  for (const auto& c : kCases) {
    Loaded loaded(dir.Write("f", c.bytes));
    EXPECT_EQ(loaded.code, 0) << c.name;
    EXPECT_EQ(loaded.texts, c.lines) << c.name;
    // The lines were counted right before the records were made: no room
    // grown on the way, none left over.
    EXPECT_EQ(loaded.spare, 0u) << c.name;
    EXPECT_EQ(loaded.err, "ENDED DATA STACK 1\n") << c.name;
    for (size_t i = 0; i < loaded.numbers.size(); ++i)
      EXPECT_EQ(loaded.numbers[i], i + 1) << c.name;
  }
}

TEST(LineStore, LoadsOnlyTheRangesLines) {
  TempDir dir;
  std::string path = dir.Write("f", testing::NumberLines(10));
  Loaded middle(path, 3, 5);
  EXPECT_EQ(middle.texts, (std::vector<std::string>{"3\n", "4\n", "5\n"}));
  EXPECT_EQ(middle.numbers, (std::vector<uint32_t>{3, 4, 5}));
  // Room for the range's records, not for every line of the file.
  EXPECT_LE(middle.spare, 1u);
  Loaded tail(path, 9, 20);
  EXPECT_EQ(tail.texts, (std::vector<std::string>{"9\n", "10\n", ""}));
  EXPECT_EQ(tail.numbers, (std::vector<uint32_t>{9, 10, 11}));
}

TEST(LineStore, NumbersPastSixteenBits) {
  TempDir dir;
  Loaded loaded(dir.Write("f", std::string(70000, '\n')));
  // 70000 line feeds make 70001 records; a 16-bit number would wrap to 4465. The assertion stops
  // the test before back() could meet an empty vector.
  ASSERT_EQ(loaded.numbers.size(), 70001u);
  EXPECT_EQ(loaded.numbers.back(), 70001u);
}

TEST(LineStore, InputWithoutASizeIsHeldToTheBound) {
  // The bound is 4 GiB; these runs lower it to show it.
  constexpr size_t kBound = 64 * 1024;
  // A load that runs out of room still prints the closing stack line after its error.
  const std::string kMemory = "ZELCMP003 : MEMORY ALLOCATE ERROR\nENDED DATA STACK 1\n";
  struct PipeCase {
    const char* name;
    std::string text;
    size_t times;
    uint16_t code;
  };
  // The bound itself is already too much: 65535 bytes load, 65536 fail.
  const PipeCase kCases[] = {
      {"two lines", "a\nb\n", 1, 0},
      {"one byte under the bound", std::string(kBound - 1, 'x'), 1, 0},
      {"the bound", std::string(kBound, 'x'), 1, rc::kNotEnoughMemory},
      {"far more than the bound", std::string(kBound, '\0'), 64, rc::kNotEnoughMemory},
  };
  for (const PipeCase& c : kCases) {
    // The last case offers 64 pieces of 64 KiB, 4 MiB in all, against a 64 KiB bound.
    ChildPipe pipe(c.text, c.times);
    Loaded loaded(pipe.Path(), 1, kWholeFile, kBound);
    EXPECT_EQ(loaded.code, c.code) << c.name;
    EXPECT_EQ(loaded.err, c.code == 0 ? "ENDED DATA STACK 1\n" : kMemory) << c.name;
    if (c.code == 0) {
      std::string joined;
      for (const std::string& t : loaded.texts) joined += t;
      EXPECT_EQ(joined, c.text) << c.name;
    }
    // Reading stopped at the bound: the rest of the input was never taken.
    if (c.times > 1) {
      EXPECT_FALSE(pipe.WroteAll()) << c.name;
    }
  }
  TempDir dir;
  // A regular file of exactly the bound fails just as the pipe does.
  Loaded file(dir.Write("f", std::string(kBound, 'x')), 1, kWholeFile, kBound);
  EXPECT_EQ(file.code, rc::kNotEnoughMemory);
  EXPECT_EQ(file.err, kMemory);
}

TEST(LineStore, OpenErrorsNameTheFile) {
  TempDir dir;
  Loaded missing((dir.path() / "none").string());
  EXPECT_NE(missing.code, 0);
  // Unlike the memory error, an open error is not followed by the closing stack line.
  EXPECT_EQ(missing.err, "ZELCMP002 : FILE 1 OPEN ERROR!!!\n");
  EXPECT_TRUE(missing.texts.empty());
  Loaded folder(dir.path().string());
  EXPECT_EQ(folder.code, 5);
  EXPECT_EQ(folder.err, "ZELCMP002 : FILE 1 OPEN ERROR!!!\n");
}

}  // namespace
}  // namespace zelcmp
