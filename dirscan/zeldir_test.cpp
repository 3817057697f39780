#include "dirscan/zeldir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dirscan/scan_entries.h"
#include "platform/modules.h"
#include "platform/test_support.h"

namespace {

using Entries = std::vector<std::pair<char, std::string>>;

struct Batch {
  uint16_t result = 0;
  uint16_t count = 0;
  Entries entries;
  std::string path_after;
};

// One call; the entries are read up to the last file the call reports.
Batch Call(const std::string& path, uint16_t mode, uint16_t count = 0, uint16_t size = 1024,
           ZeldirProc proc = ZELDIR) {
  std::vector<unsigned char> buffer(size, 0xEE);
  std::string text = path;
  Batch batch;
  batch.count = count;
  batch.result = proc(&batch.count, text.data(), mode, buffer.data(), size);
  batch.path_after = text;
  ScanEntryReader reader(buffer.data(), buffer.size());
  ScanEntry e;
  int files = 0;
  while (files < batch.result && reader.Next(&e)) {
    batch.entries.emplace_back(e.kind, std::string(e.name));
    if (e.kind == kEntryFile) ++files;
  }
  if (batch.result == 0 && reader.Next(&e)) batch.entries.emplace_back(e.kind, std::string(e.name));
  return batch;
}

// Every batch of a scan until a call returns 0.
std::vector<Batch> AllBatches(const std::string& path, uint16_t mode, uint16_t size) {
  std::vector<Batch> batches;
  uint16_t count = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    Batch b = Call(path, mode, count, size);
    count = b.count;
    if (b.result == 0) break;
    batches.push_back(b);
  }
  return batches;
}

constexpr uint16_t kHere = ZeldirMode(' ', ' ');
constexpr uint16_t kTree = ZeldirMode('A', ' ');
constexpr uint16_t kDescribe = ZeldirMode('B', 'S');

TEST(Zeldir, PatternInCurrentDirectory) {
  TempDir dir;
  dir.Write("a.c", "1");
  dir.Write("B.c", "2");
  dir.Write("c.h", "3");
  dir.Write("sub/d.c", "4");
  Batch b = Call("*.c", kHere);
  EXPECT_EQ(b.result, 2);
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(b.path_after, "*.C");
  EXPECT_EQ(b.entries, (Entries{{'P', dir.DosPath()}, {'F', "a.c"}, {'F', "B.c"}}));
}

TEST(Zeldir, EntryLayoutIsKindLengthNameNul) {
  TempDir dir;
  dir.Write("ab", "");
  std::vector<unsigned char> buffer(256, 0xEE);
  char typed[] = "ab";
  uint16_t count = 0;
  ASSERT_EQ(ZELDIR(&count, typed, kHere, buffer.data(), 256), 1);
  std::string dos = dir.DosPath();
  size_t n = dos.size() + 1;
  ASSERT_LT(n + 8, buffer.size());
  ASSERT_EQ(buffer[0], 'P');
  EXPECT_EQ(buffer[1] | (buffer[2] << 8), static_cast<int>(n));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&buffer[3])), dos);
  size_t f = 3 + n;
  EXPECT_EQ(buffer[f], 'F');
  EXPECT_EQ(buffer[f + 1], 3);
  EXPECT_EQ(buffer[f + 2], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&buffer[f + 3])), "ab");
  EXPECT_EQ(buffer[f + 6], 0) << "a NUL follows the last entry";
  EXPECT_EQ(buffer[f + 7], 0xEE);
}

TEST(Zeldir, TreeListsFilesBeforeSubdirectoriesDepthFirst) {
  TempDir dir;
  dir.Write("src/x.c", "");
  dir.Write("src/b/y.c", "");
  dir.Write("src/a/z.c", "");
  dir.Write("src/a/deep/w.c", "");
  dir.Write("src/a/deep/w.h", "");
  dir.MakeDir("src/empty");
  std::string base = dir.DosPath() + "\\SRC";
  Batch b = Call("src\\*.c", kTree);
  EXPECT_EQ(b.result, 4);
  EXPECT_EQ(b.entries, (Entries{{'P', base},
                                {'F', "x.c"},
                                {'P', base + "\\a"},
                                {'F', "z.c"},
                                {'P', base + "\\a\\deep"},
                                {'F', "w.c"},
                                {'P', base + "\\b"},
                                {'F', "y.c"}}));
  // Without 'A' only the named directory; a directory alone gives "*.*".
  EXPECT_EQ(Call("src", kHere).entries, (Entries{{'P', base}, {'F', "x.c"}}));
  // A typed trailing separator names the same directory.
  EXPECT_EQ(Call("src/", kTree).result, 5);
}

TEST(Zeldir, SmallBufferDeliversWholeEntriesInBatches) {
  TempDir dir;
  std::vector<std::string> expected;
  for (const char* sub : {"", "\\d1", "\\d1\\e", "\\d2"}) {
    std::string folder = std::string("T") + sub;
    for (char& c : folder) {
      if (c == '\\') c = '/';
    }
    for (int i = 0; i < 5; ++i) {
      std::string name = "file" + std::to_string(i) + ".c";
      dir.Write(folder + "/" + name, "");
      expected.push_back(dir.DosPath() + "\\T" + sub + "|" + name);
    }
  }

  // Room for the deepest path and one file (the EmitFile test wants one
  // byte more than the entry), for a few entries, and for all of them.
  std::string p = dir.DosPath() + "\\T\\d1\\e";
  for (uint16_t size : {static_cast<uint16_t>(p.size() + 4 + 11 + 1),
                        static_cast<uint16_t>(p.size() * 2 + 40), uint16_t{120}, uint16_t{4096}}) {
    SCOPED_TRACE(size);
    std::vector<Batch> batches = AllBatches("T", kTree, size);
    std::vector<std::string> files;
    uint16_t total = 0;
    for (const Batch& b : batches) {
      ASSERT_FALSE(b.entries.empty());
      EXPECT_EQ(b.entries.front().first, 'P') << "each batch begins with its directory";
      std::string current;
      int in_batch = 0;
      for (const auto& [kind, name] : b.entries) {
        if (kind == 'P') {
          current = name;
        } else {
          files.push_back(current + "|" + name);
          ++in_batch;
        }
      }
      EXPECT_EQ(in_batch, b.result);
      total = static_cast<uint16_t>(total + b.result);
      EXPECT_EQ(b.count, total);
    }
    EXPECT_EQ(files, expected);
    if (size < 4096) {
      EXPECT_GT(batches.size(), 1u);
    } else {
      EXPECT_EQ(batches.size(), 1u);
    }
  }
}

TEST(Zeldir, SingleFileIsDeliveredOnce) {
  TempDir dir;
  dir.Write("a.c", "x");
  Batch first = Call("a.c", kTree);
  EXPECT_EQ(first.result, 1);
  EXPECT_EQ(first.count, 1);
  EXPECT_EQ(first.entries, (Entries{{'P', dir.DosPath()}, {'F', "a.c"}}));
  Batch second = Call("a.c", kTree, 1);
  EXPECT_EQ(second.result, 0);
  EXPECT_EQ(second.count, 1);
  EXPECT_TRUE(second.entries.empty()) << "nothing is written";
}

TEST(Zeldir, DotComponentsFold) {
  TempDir dir;
  dir.MakeDir("src/lib");
  dir.Write("src/x/a.h", "");
  std::filesystem::current_path(dir.path() + "/src/lib");
  Batch b = Call("..\\x\\*.h", kDescribe);
  EXPECT_EQ(b.result, 1);
  EXPECT_EQ(b.entries, (Entries{{'P', dir.DosPath() + "\\src\\X"}, {'W', "*.H"}}));
  b = Call("../x/./a.h", kDescribe);
  EXPECT_EQ(b.entries, (Entries{{'P', dir.DosPath() + "\\src\\X"}, {'F', "a.h"}}));
  std::filesystem::current_path(dir.path());
}

TEST(Zeldir, RootsDescribeAsDriveAlone) {
  struct Case {
    const char* typed;
    const char* pattern;
  } cases[] = {
      {"C:\\", "*.*"}, {"c:/", "*.*"}, {"/", "*.*"}, {"C:\\*.C", "*.C"}, {"/tmp/..", "*.*"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Batch b = Call(c.typed, kDescribe);
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(b.entries, (Entries{{'P', "C:"}, {'W', c.pattern}}));
  }
}

TEST(Zeldir, DescribeOnly) {
  TempDir dir;
  dir.Write("src/a.c", "");
  dir.Write("src/sub/b.c", "");
  std::string base = dir.DosPath() + "\\SRC";
  EXPECT_EQ(Call("src", kDescribe).entries, (Entries{{'P', base}, {'W', "*.*"}}));
  EXPECT_EQ(Call("src\\*.?", kDescribe).entries, (Entries{{'P', base}, {'W', "*.?"}}));
  EXPECT_EQ(Call("src\\A.C", kDescribe).entries, (Entries{{'P', base}, {'F', "a.c"}}));
  // A description that cannot be written whole is not given at all.
  EXPECT_EQ(Call("src", kDescribe, 0, 8).result, 0);
}

TEST(Zeldir, MissingPathReportsOnce) {
  TempDir dir;
  for (const char* path : {"nothere", "nothere\\*.c", "D:\\X"}) {
    SCOPED_TRACE(path);
    testing::internal::CaptureStderr();
    Batch b = Call(path, kTree);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZELDIRD01 : FILE NOT FOUND !!!\n");
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(b.count, 0);
  }
  // An existing directory whose pattern matches nothing is quiet.
  dir.Write("a.txt", "");
  testing::internal::CaptureStderr();
  EXPECT_EQ(Call("*.c", kTree).result, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Zeldir, HiddenAndSystemLetters) {
  TempDir dir;
  dir.Write("d/plain", "");
  dir.Write("d/.hidden", "");
  ASSERT_EQ(mkfifo((dir.path() + "/d/fifo").c_str(), 0644), 0);
  auto names = [](const Batch& b) {
    std::string out;
    for (const auto& [kind, name] : b.entries) {
      if (kind == 'F') out += name + " ";
    }
    return out;
  };
  EXPECT_EQ(names(Call("d", ZeldirMode(' ', ' '))), "plain ");
  EXPECT_EQ(names(Call("d", ZeldirMode(' ', 'H'))), ".hidden plain ");
  EXPECT_EQ(names(Call("d", ZeldirMode(' ', 'S'))), ".hidden fifo plain ");
}

TEST(Zeldir, SharedLibraryExportsOnlyTheRoutine) {
  TempDir dir;
  dir.Write("a.c", "");
  ModuleHandle module = nullptr;
  ASSERT_EQ(DosLoadModule("ZELDIR", &module), 0);
  void* proc = nullptr;
  ASSERT_EQ(DosGetProcAddr(module, "ZELDIR", &proc), 0);
  Batch b = Call("*.*", kHere, 0, 1024, reinterpret_cast<ZeldirProc>(proc));
  EXPECT_EQ(b.entries, (Entries{{'P', dir.DosPath()}, {'F', "a.c"}}));
  void* other = nullptr;
  EXPECT_EQ(DosGetProcAddr(module, "DosFindFirst", &other), 127);
  EXPECT_EQ(DosFreeModule(module), 0);
}

}  // namespace

TEST(Zeldir, LinkBackIntoTheWalkIsNotEnteredAgain) {
  TempDir dir;
  dir.Write("t/a.c", "");
  dir.Write("t/sub/b.c", "");
  ASSERT_EQ(symlink("..", (dir.path() + "/t/sub/up").c_str()), 0);
  ASSERT_EQ(symlink(".", (dir.path() + "/t/self").c_str()), 0);
  std::string base = dir.DosPath() + "\\T";
  Batch b = Call("t", kTree);
  EXPECT_EQ(b.result, 2);
  EXPECT_EQ(b.entries, (Entries{{'P', base}, {'F', "a.c"}, {'P', base + "\\sub"}, {'F', "b.c"}}));
}

TEST(Zeldir, FolderThatCannotBeReadIsNamedOncePerScan) {
  TempDir dir;
  for (const char* name : {"t/a1.c", "t/a2.c", "t/a3.c", "t/noread/x.c", "t/z/b1.c", "t/z/b2.c"}) {
    dir.Write(name, "");
  }
  OpenToEveryone(dir.path());
  chmod((dir.path() + "/t/noread").c_str(), 0);
  const std::string base = dir.DosPath() + "\\T";
  // Room for one directory entry and one file entry: a batch per file, so
  // that later calls walk past the folder again.
  const uint16_t size = static_cast<uint16_t>(base.size() + 16);
  RightlessRun run = RunWithoutRights([&] {
    if (access("t/noread", R_OK) == 0) return std::string("rights");
    std::string text;
    testing::internal::CaptureStderr();
    for (const Batch& b : AllBatches("t", kTree, size)) {
      for (const auto& [kind, name] : b.entries) text += std::string(1, kind) + name + "\n";
    }
    text += testing::internal::GetCapturedStderr() + "\x01";
    testing::internal::CaptureStderr();
    Batch named = Call("t\\noread", kHere);
    text += std::to_string(named.result) + testing::internal::GetCapturedStderr();
    return text;
  });
  chmod((dir.path() + "/t/noread").c_str(), 0755);
  if (!run.ran) GTEST_SKIP() << run.why;
  if (run.text == "rights") GTEST_SKIP() << "the user without rights still reads the folder";
  const std::string sub = base + "\\z";
  EXPECT_EQ(run.text, "P" + base + "\nFa1.c\nP" + base + "\nFa2.c\nP" + base + "\nFa3.c\nP" +
                          sub + "\nFb1.c\nP" + sub + "\nFb2.c\n" +
                          "ZELDIRD01 : FILE NOT FOUND !!! rc=5\n path:" + base + "\\noread\n" +
                          "\x01" + "0ZELDIRD01 : FILE NOT FOUND !!! rc=5\n path:" + base +
                          "\\NOREAD\n");
}
