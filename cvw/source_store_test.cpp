/*
 * Checks how source text is cut into line records, first from bytes in memory and then through
 * LoadSource from files and a pipe. Tests that call LoadSource capture standard error around it,
 * because its messages and its completion line go there. Each case builds its own Settings and
 * LineStore, so no records carry over from one input to the next.
 */
#include "cvw/source_store.h"

#include <gtest/gtest.h>

#include "cvw/test_support.h"
#include "platform/result_codes.h"
#include "platform/test_pipe.h"

namespace cvw {
namespace {

// One input and the record texts it must give, in order; `name` only labels a failure.
struct RecordCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> texts;
};

TEST(SourceStore, RecordsHoldTheTextExactlyAsRead) {
  // "a;\nb;\n" gives records at offsets 0, 3 and 6, the last of length 0. The Ctrl-Z literal is
  // split in two because a hex escape takes in every hex digit after it, and b is one.
  const RecordCase kCases[] = {
      {"final line feed adds an empty record", "a;\nb;\n", {"a;\n", "b;\n", ""}},
      {"no final line feed", "a;\nb;", {"a;\n", "b;"}},
      {"carriage return kept", "a;\r\nb;", {"a;\r\n", "b;"}},
      {"Ctrl-Z ends a line",
       "a;\x1A"
       "b;",
       {"a;\x1A", "b;"}},
      {"Ctrl-Z at the end", "a;\n\x1A", {"a;\n", "\x1A", ""}},
      {"empty file", "", {}},
      {"only a line feed", "\n", {"\n", ""}},
  };
  for (const RecordCase& c : kCases) {
    Settings s = test::MakeSettings('L');
    LineStore store;
    LoadSourceText(c.bytes, &s, &store);
    std::vector<std::string> texts;
    for (size_t i = 0; i < store.size(); ++i) texts.emplace_back(store.Text(i));
    EXPECT_EQ(texts, c.texts) << c.name;
  }
}

TEST(SourceStore, LoadsFilesAcrossChunksAndLongLines) {
  const std::string dir = test::TempDir("store");
  // A line that crosses the read chunk, and one longer than a segment.
  const std::string first(4090, 'a');
  const std::string second(9000, 'b');
  // The line feeds fall at offsets 4090 and 13091 of 13094 bytes, so the second record spans
  // several multiples of 4096.
  test::WriteFile(dir + "/long.c", first + "\n" + second + "\nx;");
  Settings s = test::MakeSettings('L');
  LineStore store;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSource(dir + "/long.c", &s, &store, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "COMPLETED THE STACKING & ANALYSIS OF SOURCE\n");
  // Text() indexes the records unchecked, so a store that is too short must stop the test here.
  ASSERT_EQ(store.size(), 3u);
  EXPECT_EQ(store.Text(0), first + "\n");
  EXPECT_EQ(store.Text(1), second + "\n");
  EXPECT_EQ(store.Text(2), "x;");
}

TEST(SourceStore, NamesResolveWithoutRegardToCase) {
  const std::string dir = test::TempDir("case");
  test::WriteFile(dir + "/main.c", "x;\n");
  Settings s = test::MakeSettings('L');
  LineStore store;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSource(dir + "/MAIN.C", &s, &store, nullptr), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(store.size(), 2u);
}

TEST(SourceStore, InputWithoutASizeIsHeldToTheBound) {
  // The bound is 4 GiB; these runs lower it to show it.
  constexpr size_t kBound = 64 * 1024;
  const std::string kDone = "COMPLETED THE STACKING & ANALYSIS OF SOURCE\n";
  // LoadSource prints the completion line after the memory message too, once the file is closed.
  const std::string kMemory = "ZELCVW003 : MEMORY ALLOCATE ERROR !! rc=8\n" + kDone;
  struct PipeCase {
    const char* name;
    std::string text;
    size_t times;
    int code;
  };
  // 65535 bytes pass because the next read meets the end of the input; with 65536 held the loop
  // throws before it reads again.
  const PipeCase kCases[] = {
      {"two lines", "a;\nb;\n", 1, 0},
      {"one byte under the bound", std::string(kBound - 1, 'x'), 1, 0},
      {"the bound", std::string(kBound, 'x'), 1, rc::kNotEnoughMemory},
      {"far more than the bound", std::string(kBound, '\0'), 64, rc::kNotEnoughMemory},
  };
  for (const PipeCase& c : kCases) {
    Settings s = test::MakeSettings('L');
    LineStore store;
    store.byte_limit = kBound;
    ChildPipe pipe(c.text, c.times);
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSource(pipe.Path(), &s, &store, nullptr), c.code) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.code == 0 ? kDone : kMemory) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(std::string(store.text.data(), store.text.size()), c.text) << c.name;
    }
    // Reading stopped at the bound: the rest of the input was never taken.
    if (c.times > 1) {
      EXPECT_FALSE(pipe.WroteAll()) << c.name;
    }
  }
  const std::string dir = test::TempDir("bound");
  // A regular file tells its size, so this one is refused before the first read, with the same
  // code and message.
  test::WriteFile(dir + "/big.c", std::string(kBound, 'x'));
  Settings s = test::MakeSettings('L');
  LineStore store;
  store.byte_limit = kBound;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSource(dir + "/big.c", &s, &store, nullptr), rc::kNotEnoughMemory);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kMemory);
}

TEST(SourceStore, MissingFileGivesTheOpenCode) {
  Settings s = test::MakeSettings('L');
  LineStore store;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSource(test::TempDir("missing") + "/none.c", &s, &store, nullptr), 2);
  // A failed open returns at once, so no completion line follows; 2 is the system's file-not-found
  // code.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZELCVW002 : SOURCE FILE OPEN ERROR !! rc=2\n");
  EXPECT_TRUE(store.empty());
}

}  // namespace
}  // namespace cvw
