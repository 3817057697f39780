/*
 * Exercises the ZELDIR routine, mainly on small temporary trees, and checks the decoded entries,
 * the result and the running count. Call makes one call and turns the filled buffer into a Batch;
 * AllBatches and FreshBatches feed the returned count into the next call until one delivers
 * nothing, the latter dropping the remembered walk before every call. That walk and its resume
 * counter belong to the whole process, so tests that count resumes start with ForgetWalk and
 * compare differences of ResumedWalks, not its total.
 */
#include "dirscan/zeldir.h"

#include <gtest/gtest.h>

#include "platform/fault_injection.h"
#include "platform/result_codes.h"
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dirscan/scan_control.h"
#include "dirscan/scan_entries.h"
#include "platform/modules.h"
#include "platform/test_support.h"

namespace {

using Entries = std::vector<std::pair<char, std::string>>;

// What one call gave back: its return value, the count word after the call, the decoded entries,
// and the path text, which the routine upper-cases in place.
struct Batch {
  uint16_t result = 0;
  uint16_t count = 0;
  Entries entries;
  std::string path_after;
};

// One call; the entries are read up to the last file the call reports.
Batch Call(const std::string& path, uint16_t mode, uint16_t count = 0, uint16_t size = 1024,
           ZeldirProc proc = ZELDIR) {
  // 0xEE is no entry kind, so the reader stops at the first byte the routine left untouched. A
  // description ends in a 'W' entry with no NUL behind it and depends on this.
  std::vector<unsigned char> buffer(size, 0xEE);
  std::string text = path;
  Batch batch;
  batch.count = count;
  batch.result = proc(&batch.count, text.data(), mode, buffer.data(), size);
  batch.path_after = text;
  ScanEntryReader reader(buffer.data(), buffer.size());
  ScanEntry e;
  int files = 0;
  // Stops at the last reported file, because a 'P' entry may follow it whose own first file no
  // longer fitted. A description holds no 'F', so there the loop runs until the reader finds no
  // further entry.
  while (files < batch.result && reader.Next(&e)) {
    batch.entries.emplace_back(e.kind, std::string(e.name));
    if (e.kind == kEntryFile) ++files;
  }
  // With no files reported, a single entry is still read, so that a call which wrote something
  // while returning 0 shows up in the comparison.
  if (batch.result == 0 && reader.Next(&e)) batch.entries.emplace_back(e.kind, std::string(e.name));
  return batch;
}

// Every batch of a scan until a call returns 0.
std::vector<Batch> AllBatches(const std::string& path, uint16_t mode, uint16_t size) {
  std::vector<Batch> batches;
  uint16_t count = 0;
  // The bound keeps a scan whose result never reaches 0 from hanging the test.
  for (int guard = 0; guard < 1000; ++guard) {
    Batch b = Call(path, mode, count, size);
    // The count must go back unchanged: it tells the routine how many files to pass over, and a
    // remembered walk is only taken up again when it matches. The closing call with result 0 is
    // not stored, so a scan makes one call more than it has batches.
    count = b.count;
    if (b.result == 0) break;
    batches.push_back(b);
  }
  return batches;
}

// Every batch of a scan, each call made as if it were the first of this
// process: it walks from the top and skips the files of the earlier calls.
std::vector<Batch> FreshBatches(const std::string& path, uint16_t mode, uint16_t size) {
  std::vector<Batch> batches;
  uint16_t count = 0;
  for (int guard = 0; guard < 1000; ++guard) {
    ForgetWalk();
    Batch b = Call(path, mode, count, size);
    count = b.count;
    if (b.result == 0) break;
    batches.push_back(b);
  }
  return batches;
}

// A batch as text: result, count and entries.
std::string Text(const Batch& b) {
  std::string text = std::to_string(b.result) + "/" + std::to_string(b.count) + ":";
  for (const auto& [kind, name] : b.entries) text += std::string(1, kind) + name + " ";
  return text;
}

std::vector<std::string> Texts(const std::vector<Batch>& batches) {
  std::vector<std::string> texts;
  for (const Batch& b : batches) texts.push_back(Text(b));
  return texts;
}

// A blank is none of the mode letters, so it selects the plain case in either byte: no
// subdirectories in the low one, normal files in the high one.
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
  // The typed pattern has become "*.C" yet finds lower-case names, which come back as they are on
  // disk. "a.c" stands before "B.c", so the expected order is not plain byte order, and sub/d.c
  // stays out without the 'A' letter.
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
  // The length counts the NUL: two characters and the NUL make 3, low byte first.
  EXPECT_EQ(buffer[f + 1], 3);
  EXPECT_EQ(buffer[f + 2], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&buffer[f + 3])), "ab");
  EXPECT_EQ(buffer[f + 6], 0) << "a NUL follows the last entry";
  EXPECT_EQ(buffer[f + 7], 0xEE);
}

// Files of a directory come before its subdirectories. A 'P' entry is written only when a file is
// about to follow, so src/empty leaves no trace. The typed part of a path appears upper-cased,
// while names found by the walk keep their own case.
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
  // The folders are listed in the order the walk should visit them, so `expected` is built in
  // delivery order: 4 folders with 5 files each, 20 in all.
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
  // For the smallest size, the path entry takes p.size() + 4 bytes and "file0.c" takes 3 + 7 + 1 =
  // 11. That leaves 12 bytes when the file is tried, and 11 < 12 just passes; one byte less and
  // the files of the deepest folder could never be delivered.
  for (uint16_t size : {static_cast<uint16_t>(p.size() + 4 + 11 + 1),
                        static_cast<uint16_t>(p.size() * 2 + 40), uint16_t{120}, uint16_t{4096}}) {
    SCOPED_TRACE(size);
    std::vector<Batch> batches = AllBatches("T", kTree, size);
    std::vector<std::string> files;
    uint16_t total = 0;
    for (const Batch& b : batches) {
      ASSERT_FALSE(b.entries.empty());
      // A later call cannot rely on the directory named in an earlier buffer, so the path is
      // written again even when the batch goes on in the middle of a folder.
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
      // The count is cumulative over the scan, while the result covers this batch alone.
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
  // The routine sets its index to 1 for a single file whatever the skip count, so a skip of 1
  // gives the result 1 - 1 = 0 and keeps the count at 1.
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
  // "src" comes from the current directory and keeps its case, while "X" was typed and is
  // upper-cased. The ".." has removed "lib".
  EXPECT_EQ(b.entries, (Entries{{'P', dir.DosPath() + "\\src\\X"}, {'W', "*.H"}}));
  b = Call("../x/./a.h", kDescribe);
  // A path that names a file gives its directory and an 'F' entry even in describe mode; the mode
  // letter only matters for directories.
  EXPECT_EQ(b.entries, (Entries{{'P', dir.DosPath() + "\\src\\X"}, {'F', "a.h"}}));
  std::filesystem::current_path(dir.path());
}

TEST(Zeldir, RootsDescribeAsDriveAlone) {
  struct Case {
    const char* typed;
    const char* pattern;
  } cases[] = {
      {"C:\\", "*.*"}, {"c:/", "*.*"}, {"/", "*.*"}, {"C:\\*.C", "*.C"}, {"/tmp/..", "*.*"}};
  // A full path of at most 3 characters, such as "C:\", is cut to the drive and given "*.*".
  // "C:\*.C" is longer and loses its last component to the pattern, and "/tmp/.." folds down to
  // the root first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Batch b = Call(c.typed, kDescribe);
    EXPECT_EQ(b.result, 1);
    EXPECT_EQ(b.entries, (Entries{{'P', "C:"}, {'W', c.pattern}}));
  }
}

// In the last check 8 bytes cannot hold the path entry, which needs more than the path's length
// plus 4, so the index falls to 0 and the result with it.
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
    // The exact text matters: this message comes from the probe before any walk, so it carries
    // neither the code nor the path line that a failed directory search prints.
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

TEST(Zeldir, APathGoneOnALaterCallEndsTheScanWhereItStood) {
  TempDir dir;
  for (int i = 0; i < 8; ++i) dir.Write("T/file" + std::to_string(i) + ".c", "");
  // A file entry takes 7 + 4 = 11 bytes, so 8 of them need 88 and cannot fit into 60, even before
  // the path entry is counted.
  Batch first = Call("T", kTree, 0, 60);
  ASSERT_GT(first.result, 0);
  ASSERT_LT(first.result, 8) << "the buffer holds a part of the files";
  // The destructor disarms the fault when the test ends, so that it does not reach the searches of
  // later tests.
  struct Disarm {
    ~Disarm() { fault::DisarmAll(); }
  } disarm;
  // The folder search fails from now on, as for a folder removed meanwhile.
  fault::Arm(fault::Point::kFindFirst, 0, rc::kPathNotFound);
  // The failed probe sets the index back to the skip count, so the caller sees 0 new files and
  // keeps the count it had.
  Batch next = Call("T", kTree, first.count, 60);
  EXPECT_EQ(next.result, 0);
  EXPECT_EQ(next.count, first.count);
}

TEST(Zeldir, HiddenAndSystemLetters) {
  TempDir dir;
  dir.Write("d/plain", "");
  dir.Write("d/.hidden", "");
  // The fifo stands for a system entry: it should appear with 'S' only, whereas the dot file
  // appears with 'H' and 'S'.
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
  // A platform function that becomes visible among the library's exports makes this check fail.
  EXPECT_EQ(DosGetProcAddr(module, "DosFindFirst", &other), 127);
  EXPECT_EQ(DosFreeModule(module), 0);
}

}  // namespace

TEST(Zeldir, LinkBackIntoTheWalkIsNotEnteredAgain) {
  TempDir dir;
  dir.Write("t/a.c", "");
  dir.Write("t/sub/b.c", "");
  // Both links lead to "t" itself, "up" from inside t/sub and "self" directly. The walk compares
  // device and inode with the directories it is inside, so neither is entered; otherwise a.c would
  // come again under a longer path.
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
    // If the folder can still be read, the search would not fail and the expected messages could
    // not appear, so this marker makes the test skip.
    if (access("t/noread", R_OK) == 0) return std::string("rights");
    std::string text;
    testing::internal::CaptureStderr();
    // The path entry takes base.size() + 4 bytes and a name such as "a1.c" takes 8, leaving 4: too
    // few for a second file. In "z" the path is 2 longer, and the 10 bytes left still pass the
    // test 8 < 10.
    for (const Batch& b : AllBatches("t", kTree, size)) {
      for (const auto& [kind, name] : b.entries) text += std::string(1, kind) + name + "\n";
    }
    // The byte 1 separates the messages of the tree scan from those of the folder named directly.
    text += testing::internal::GetCapturedStderr() + "\x01";
    testing::internal::CaptureStderr();
    // Named directly, the folder passes the probe and fails only when its entries are read, so the
    // message does carry the code and the path, here in its typed, upper-cased form.
    Batch named = Call("t\\noread", kHere);
    text += std::to_string(named.result) + testing::internal::GetCapturedStderr();
    return text;
  });
  // The rights are restored before the skips below, which return from the test.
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

namespace {

// A tree of a few levels, hidden and system entries among its files.
void WriteResumeTree(TempDir* dir) {
  // Five folders hold six files each: f0, f2 and f4 end in ".h", the odd ones in ".c", so "*.c"
  // selects half of them. The entries added below differ by attribute or hold no files.
  for (const char* folder : {"t", "t/a", "t/a/deep", "t/b", "t/c"}) {
    for (int i = 0; i < 6; ++i) {
      dir->Write(std::string(folder) + "/f" + std::to_string(i) + (i % 2 ? ".c" : ".h"), "");
    }
  }
  dir->Write("t/.hidden.c", "");
  dir->Write("t/.dot/x.c", "");
  dir->MakeDir("t/b/empty");
  ASSERT_EQ(mkfifo((dir->path() + "/t/a/pipe.c").c_str(), 0644), 0);
}

}  // namespace

TEST(Zeldir, ResumedCallsGiveTheBatchesOfFreshWalks) {
  TempDir dir;
  WriteResumeTree(&dir);
  const uint16_t tree_system = ZeldirMode('A', 'S');
  for (uint16_t mode : {kTree, kHere, tree_system}) {
    for (const char* path : {"t", "t\\*.c"}) {
      for (uint16_t size : {uint16_t{60}, uint16_t{150}, uint16_t{4096}}) {
        SCOPED_TRACE(std::string(path) + " mode " + std::to_string(mode) + " size " +
                     std::to_string(size));
        std::vector<std::string> fresh = Texts(FreshBatches(path, mode, size));
        ForgetWalk();
        // With n batches a scan makes n + 1 calls, and all but the first should resume, so the
        // counter should grow by exactly n: 3 batches mean 4 calls and 3 resumes.
        uint32_t before = ResumedWalks();
        std::vector<std::string> resumed = Texts(AllBatches(path, mode, size));
        EXPECT_EQ(resumed, fresh);
        // Every call after the first goes on from its predecessor's walk.
        EXPECT_EQ(ResumedWalks() - before, resumed.size());
        // Two empty lists would satisfy both comparisons above without testing anything.
        ASSERT_FALSE(resumed.empty());
      }
    }
  }
}

TEST(Zeldir, FilesAddedOrRemovedBetweenCallsGiveWhatAFreshWalkGives) {
  struct Change {
    const char* what;
    std::function<void(TempDir*)> apply;
  };
  auto remove = [](TempDir* d, const char* name) {
    std::filesystem::remove_all(d->path() + "/" + name);
  };
  const std::vector<Change> changes = {
      {"file added at the top", [](TempDir* d) { d->Write("t/e0.c", ""); }},
      {"file removed at the top", [&](TempDir* d) { remove(d, "t/f1.c"); }},
      {"file added deep down", [](TempDir* d) { d->Write("t/a/deep/a.c", ""); }},
      {"file removed deep down", [&](TempDir* d) { remove(d, "t/a/deep/f3.c"); }},
      {"file added to the last folder", [](TempDir* d) { d->Write("t/c/z.c", ""); }},
      {"folder added", [](TempDir* d) { d->Write("t/a/new/n.c", ""); }},
      {"folder removed", [&](TempDir* d) { remove(d, "t/a/deep"); }},
      {"file renamed", [](TempDir* d) {
         // A rename within the folder keeps the inode and the number of files, so the change has
         // to be noticed by the folder's stamp or by its names.
         std::filesystem::rename(d->path() + "/t/b/f1.c", d->path() + "/t/b/g1.c");
       }},
      {"file made a folder", [&](TempDir* d) {
         remove(d, "t/b/f3.c");
         d->MakeDir("t/b/f3.c");
       }},
  };
  const uint16_t size = 60;  // a batch holds a directory and a file or two
  for (const Change& change : changes) {
    // Moving the stop from 1 to 11 calls puts the change in folders already read, in the one being
    // delivered and in ones still ahead. Only a folder already read can make the remembered walk
    // invalid.
    for (size_t stop = 1; stop < 12; ++stop) {
      SCOPED_TRACE(std::string(change.what) + " after call " + std::to_string(stop));
      TempDir dir;
      WriteResumeTree(&dir);
      ForgetWalk();
      uint16_t count = 0;
      for (size_t k = 0; k < stop; ++k) count = Call("t", kTree, count, size).count;
      change.apply(&dir);
      // The remembered walk, against the same calls made afresh.
      std::vector<std::string> resumed;
      // Both loops start from the same count on the same changed tree, and both keep the final
      // empty batch so that its count is compared too.
      for (uint16_t c = count;;) {
        Batch b = Call("t", kTree, c, size);
        resumed.push_back(Text(b));
        if (b.result == 0) break;
        c = b.count;
      }
      std::vector<std::string> fresh;
      for (uint16_t c = count;;) {
        ForgetWalk();
        Batch b = Call("t", kTree, c, size);
        fresh.push_back(Text(b));
        if (b.result == 0) break;
        c = b.count;
      }
      // The measure is a fresh walk with the same count, not a complete list. If f0.h and f1.c
      // were delivered and f1.c is then removed, a skip of 2 passes over f0.h and f2.h, and the
      // resumed scan must do likewise.
      EXPECT_EQ(resumed, fresh);
    }
  }
}

TEST(Zeldir, AnotherScanBetweenCallsIsNoResume) {
  TempDir dir;
  WriteResumeTree(&dir);
  auto fresh = [](const char* path, uint16_t mode, uint16_t count) {
    ForgetWalk();
    return Text(Call(path, mode, count, 60));
  };
  ForgetWalk();
  Batch first = Call("t", kTree, 0, 60);
  uint32_t before = ResumedWalks();
  // Another path between the calls: the scan walks from the top again.
  Call("t\\a", kTree, 0, 60);
  // The remembered walk now belongs to "t\a", so its path no longer matches and the counter must
  // stand still.
  Batch second = Call("t", kTree, first.count, 60);
  EXPECT_EQ(ResumedWalks(), before);
  // A count other than the one the last call gave back: from the top again.
  Batch again = Call("t", kTree, first.count, 60);
  EXPECT_EQ(ResumedWalks(), before);
  EXPECT_EQ(Text(again), Text(second));
  // This count is the one the previous call returned, for the same path and mode, so this is the
  // one call here that resumes.
  Batch third = Call("t", kTree, again.count, 60);
  EXPECT_EQ(ResumedWalks(), before + 1);
  // Another mode: from the top again.
  Batch here = Call("t", kHere, third.count, 60);
  EXPECT_EQ(ResumedWalks(), before + 1);
  // The fresh calls come last because each drops the remembered walk; made earlier, they would
  // prevent the resume counted above.
  EXPECT_EQ(Text(here), fresh("t", kHere, third.count));
  EXPECT_EQ(Text(third), fresh("t", kTree, again.count));
  EXPECT_EQ(Text(second), fresh("t", kTree, first.count));
}
