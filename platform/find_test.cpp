/*
 * Runs the directory search against real files in a temporary folder and checks the names, codes
 * and records that come back. Search paths that name no folder count on the live TempDir being the
 * current directory, so it has to exist before the first search. Two helpers run a search to its
 * end or fetch one record. Later tests take DosFindFirst as the reference: ReadDirectory and
 * FindInFolder are asked the same question and have to agree with it. What depends on the host,
 * such as extended attributes, a user without rights or the file system's type, is probed at run
 * time, and the test then skips or adjusts.
 */
#include "platform/find.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/result_codes.h"
#include "platform/test_support.h"

namespace {

// Every name a search returns, in order, collected one entry per call.
std::vector<std::string> Names(const std::string& search_path, uint16_t attr, uint16_t* code = nullptr) {
  std::vector<std::string> names;
  // With room for one entry, each name after the first has to come through DosFindNext, so the
  // hand-over between the two calls is exercised too.
  std::vector<FindEntry> buf(1);
  uint16_t handle = kNewSearchHandle, count = 0;
  uint16_t result = DosFindFirst(search_path, &handle, attr, buf, &count);
  // Saved before the loop, which overwrites `result` with the code that ends the search; the
  // caller gets the code of DosFindFirst alone.
  if (code != nullptr) *code = result;
  while (result == 0 && count == 1) {
    names.push_back(buf[0].name);
    result = DosFindNext(handle, buf, &count);
  }
  DosFindClose(handle);
  return names;
}

// Returns the first entry of a search. The default 0x37 is read-only, hidden, system, directory
// and archive together (0x01 + 0x02 + 0x04 + 0x10 + 0x20), so no entry is left out for its
// attribute. A failed search is reported but does not stop the test; the caller still gets an
// entry to compare.
FindEntry Find(const std::string& search_path, uint16_t attr = 0x37) {
  std::vector<FindEntry> buf(1);
  uint16_t handle = kNewSearchHandle, count = 0;
  EXPECT_EQ(DosFindFirst(search_path, &handle, attr, buf, &count), 0) << search_path;
  DosFindClose(handle);
  return buf[0];
}

// Probes by writing a one-byte user attribute, because support depends on the file system below
// the temporary folder. The probe attribute stays on `path` afterwards.
bool SupportsStoredBits(const std::string& path) {
  return setxattr(path.c_str(), "user.zel.probe", "1", 1, 0) == 0;
}

}  // namespace

TEST(Find, OrderFoldsCaseAndDotsComeFirstForDirectorySearches) {
  TempDir dir;
  dir.Write("b.c", "");
  dir.Write("A.c", "");
  dir.Write("a.C", "");
  dir.Write("Zed.h", "");
  dir.MakeDir("sub");
  // "A.c" and "a.C" are equal once case is folded, so a second rule has to order them: the capital
  // comes first. "sub" is missing because the attribute lacks 0x10.
  EXPECT_EQ(Names("*.*", 0x00), (std::vector<std::string>{"A.c", "a.C", "b.c", "Zed.h"}));
  EXPECT_EQ(Names("*.*", 0x10),
            (std::vector<std::string>{".", "..", "A.c", "a.C", "b.c", "sub", "Zed.h"}));
  // The pattern's case does not matter, but the names come back as they are stored.
  EXPECT_EQ(Names("*.C", 0x00), (std::vector<std::string>{"A.c", "a.C", "b.c"}));
  EXPECT_EQ(Names("?.c", 0x00), (std::vector<std::string>{"A.c", "a.C", "b.c"}));
  EXPECT_EQ(Names("z*", 0x00), (std::vector<std::string>{"Zed.h"}));
  EXPECT_EQ(Names("SUB", 0x10), (std::vector<std::string>{"sub"}));
}

TEST(Find, StarDotStarMatchesNamesWithoutADot) {
  TempDir dir;
  dir.Write("Makefile", "");
  EXPECT_EQ(Names("*.*", 0), (std::vector<std::string>{"Makefile"}));
  // Only "*.*" as a whole is special. In "*." the dot has to be matched by a real one, which
  // "Makefile" lacks.
  EXPECT_EQ(Names("*.", 0), (std::vector<std::string>{}));
}

// The search attribute widens the result rather than selecting by it: an entry is left out when it
// is hidden, system or a directory and the matching bit was not asked for. A leading dot makes a
// file hidden, and a pipe counts as system.
TEST(Find, AttributeRuleForDotfilesFifosAndDirectories) {
  TempDir dir;
  dir.Write(".hidden", "");
  dir.Write("plain", "");
  ASSERT_EQ(mkfifo((dir.path() + "/pipe").c_str(), 0644), 0);
  dir.MakeDir("d");
  EXPECT_EQ(Names("*.*", 0x00), (std::vector<std::string>{"plain"}));
  // Asking for read-only files does not narrow the search to them: "plain" is writable and still
  // comes.
  EXPECT_EQ(Names("*.*", 0x01), (std::vector<std::string>{"plain"}));
  EXPECT_EQ(Names("*.*", 0x02), (std::vector<std::string>{".hidden", "plain"}));
  EXPECT_EQ(Names("*.*", 0x04), (std::vector<std::string>{"pipe", "plain"}));
  // 0x16 is 0x02 + 0x04 + 0x10, so all three kinds join the plain file. "." and ".." come with the
  // directory bit and do not need the hidden one, in spite of their leading dot.
  EXPECT_EQ(Names("*.*", 0x16),
            (std::vector<std::string>{".", "..", ".hidden", "d", "pipe", "plain"}));
  EXPECT_EQ(Find("pipe").attr, kAttrSystem);
  // A regular file with no stored bits carries the archive bit by default; the pipe and the
  // directory do not.
  EXPECT_EQ(Find(".hidden").attr, kAttrHidden | kAttrArchive);
  EXPECT_EQ(Find("d").attr, kAttrDirectory);
}

TEST(Find, ReadOnlyIsTheOwnerWritePermission) {
  TempDir dir;
  std::string file = dir.Write("ro", "");
  // 0444 and 0644 differ only in the owner's write bit, so a change in the attribute can come from
  // nothing else.
  chmod(file.c_str(), 0444);
  EXPECT_EQ(Find("ro").attr, kAttrReadOnly | kAttrArchive);
  chmod(file.c_str(), 0644);
  EXPECT_EQ(Find("ro").attr, kAttrArchive);
}

TEST(Find, RootReturnsNoDotEntries) {
  uint16_t code = 0;
  std::vector<std::string> names = Names("C:\\*.*", 0x10, &code);
  // Has to stop the test: a failed search returns no names, and the loop below would then pass
  // without checking anything.
  ASSERT_EQ(code, 0);
  for (const std::string& n : names) {
    EXPECT_NE(n, ".");
    EXPECT_NE(n, "..");
  }
}

TEST(Find, NothingFoundAndMissingDirectory) {
  TempDir dir;
  uint16_t code = 0;
  Names("*.xyz", 0x37, &code);
  EXPECT_EQ(code, rc::kNoMoreFiles);
  // A plain name that is not there ends like a pattern without matches, with 18 and not with a
  // file-not-found code. Only a missing folder in the path gives 3.
  Names("missing.c", 0x37, &code);
  EXPECT_EQ(code, rc::kNoMoreFiles);
  Names("NODIR\\*.*", 0x37, &code);
  EXPECT_EQ(code, rc::kPathNotFound);
  Names("D:\\*.*", 0x37, &code);
  EXPECT_EQ(code, rc::kInvalidDrive);
}

TEST(Find, BatchesAndHandles) {
  TempDir dir;
  for (char c = 'a'; c <= 'e'; ++c) dir.Write(std::string(1, c), "");
  std::vector<FindEntry> buf(3);
  uint16_t handle = kNewSearchHandle, count = 0;
  ASSERT_EQ(DosFindFirst("*", &handle, 0, buf, &count), 0);
  EXPECT_NE(handle, kNewSearchHandle);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buf[2].name, "c");
  // A batch that is only partly filled is still a success. Of the five files a to e, three came
  // first and d and e come now; the end is reported by the call after this one.
  ASSERT_EQ(DosFindNext(handle, buf, &count), 0);
  EXPECT_EQ(count, 2);
  // Each call fills the buffer from its start, so "d" and "e" are at 0 and 1, and only `count`
  // tells how many entries belong to this batch.
  EXPECT_EQ(buf[1].name, "e");
  EXPECT_EQ(DosFindNext(handle, buf, &count), rc::kNoMoreFiles);
  EXPECT_EQ(DosFindClose(handle), 0);
  EXPECT_EQ(DosFindNext(handle, buf, &count), rc::kInvalidHandle);

  // Handle 1 is reused: a new search on it ends the old one.
  uint16_t system = kSystemSearchHandle;
  ASSERT_EQ(DosFindFirst("*", &system, 0, buf, &count), 0);
  ASSERT_EQ(DosFindFirst("d*", &system, 0, buf, &count), 0);
  EXPECT_EQ(count, 1);
  // The first search on this handle had given a, b and c and still had d and e to come. The 18
  // shows that nothing of it is left behind the new search, whose only match was "d".
  EXPECT_EQ(DosFindNext(system, buf, &count), rc::kNoMoreFiles);
  DosFindClose(system);
}

TEST(Find, LinkedDirectoryHasItsTargetsIdentity) {
  TempDir dir;
  dir.MakeDir("real");
  ASSERT_EQ(symlink("real", (dir.path() + "/alias").c_str()), 0);
  FindEntry real = Find("real");
  FindEntry alias = Find("alias");
  EXPECT_EQ(alias.attr, kAttrDirectory);
  EXPECT_EQ(alias.inode, real.inode);
  EXPECT_EQ(alias.device, real.device);
  // ".." has to carry the identity of the parent folder itself, or a walk could mistake it for one
  // of the folders inside.
  EXPECT_NE(Find("..").inode, real.inode);
  // The walk that changes files is told which entries are links.
  EXPECT_TRUE(alias.link);
  EXPECT_FALSE(real.link);
  // Four slots take the whole folder in one call: ".", "..", "alias", "real". The flag has to be
  // set for each entry separately and must not carry over from "alias" to "real".
  std::vector<FindEntry> all(4);
  uint16_t handle = kNewSearchHandle, count = 0;
  ASSERT_EQ(DosFindFirst("*", &handle, 0x37, all, &count), 0);
  DosFindClose(handle);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(all[2].name, "alias");
  EXPECT_TRUE(all[2].link);
  EXPECT_FALSE(all[0].link || all[1].link || all[3].link);
}

// A link without a target has no status to take over. The search must still return it, as a file
// of size 0, and not fail or drop the name.
TEST(Find, DanglingLinkIsAnEmptyFile) {
  TempDir dir;
  ASSERT_EQ(symlink("nowhere", (dir.path() + "/link").c_str()), 0);
  FindEntry e = Find("link");
  EXPECT_EQ(e.size, 0u);
  EXPECT_EQ(e.attr & kAttrDirectory, 0);
  EXPECT_TRUE(e.link);
}

TEST(Find, NamesHoldingABackslashArePassedOver) {
  // Read as a path here, the name would lead out of the folder.
  TempDir dir;
  dir.Write("r/victim.c", "v");
  // To the host this is one file name inside r/tree. Split at its backslashes it would run
  // r\tree\x, back to r\tree, back to r, and end at r\victim.c, which is a different file.
  dir.Write("r/tree/x\\..\\..\\victim.c", "a");
  dir.Write("r/tree/b.c", "b");
  dir.MakeDir("r/tree/sub\\dir");
  EXPECT_EQ(Names("r\\tree\\*.*", 0x37), (std::vector<std::string>{".", "..", "b.c"}));
  uint16_t code = 0;
  // The pattern does match the name of the odd file, so the empty result comes from passing it
  // over, and a search left with nothing gives 18.
  EXPECT_EQ(Names("r\\tree\\x*", 0x37, &code), std::vector<std::string>{});
  EXPECT_EQ(code, rc::kNoMoreFiles);
}

TEST(Find, FolderThatCannotBeReadGivesAccessDenied) {
  TempDir dir;
  dir.Write("closed/a.c", "");        // neither read nor enter
  dir.Write("unsearchable/a.c", "");  // read, but not enter
  dir.Write("enter-only/a.c", "");    // enter, but not read
  dir.Write("open/a.c", "");
  OpenToEveryone(dir.path());
  // The modes are set last, since files could not be added to these folders by an ordinary user
  // afterwards.
  chmod((dir.path() + "/closed").c_str(), 0);
  // Names can be listed with 0444, but the entries behind them cannot be looked up, so even a
  // pattern that matches gives 5.
  chmod((dir.path() + "/unsearchable").c_str(), 0444);
  // 0111 is the reverse: an entry can be looked up by its exact name, but the names cannot be
  // listed.
  chmod((dir.path() + "/enter-only").c_str(), 0111);
  chmod((dir.path() + "/open").c_str(), 0755);
  // The codes are gathered into one string and compared after the run, so a mismatch shows the
  // results for all ten paths at once.
  RightlessRun run = RunWithoutRights([] {
    // A folder of mode 0 that can still be read means that permission bits do not bind this user,
    // and the codes expected below would not hold.
    if (access("closed", R_OK) == 0) return std::string("rights");
    std::string codes;
    for (const char* path : {"closed\\*.*", "closed\\a.c", "unsearchable\\*.c",
                             "unsearchable\\a.c", "enter-only\\*.*", "enter-only\\a.c",
                             "enter-only\\A.C", "open\\*.*", "open\\A.C", "open\\b.c"}) {
      std::vector<FindEntry> buf(1);
      uint16_t handle = kNewSearchHandle, count = 0;
      codes += std::string(path) + "=" +
               std::to_string(DosFindFirst(path, &handle, 0x37, buf, &count)) + " ";
      DosFindClose(handle);
    }
    return codes;
  });
  // Done before the skips below, because GTEST_SKIP leaves the test at once and the folders would
  // keep modes that hinder their removal.
  for (const char* folder : {"/closed", "/unsearchable", "/enter-only"}) {
    chmod((dir.path() + folder).c_str(), 0755);
  }
  if (!run.ran) GTEST_SKIP() << run.why;
  if (run.text == "rights") GTEST_SKIP() << "the user without rights still reads the folder";
  // A name found as written in a folder that may be entered is found; a name
  // that needs the folder read to fold its case is not.
  EXPECT_EQ(run.text,
            "closed\\*.*=5 closed\\a.c=5 unsearchable\\*.c=5 unsearchable\\a.c=5 "
            "enter-only\\*.*=5 enter-only\\a.c=0 enter-only\\A.C=5 open\\*.*=0 open\\A.C=0 "
            "open\\b.c=18 ");
}

TEST(Find, StoredBitsAddHiddenSystemAndArchive) {
  TempDir dir;
  std::string file = dir.Write("f.txt", "abc");
  if (!SupportsStoredBits(file)) GTEST_SKIP() << "no extended attributes here";
  // The name is given in another case than on disk, so setting the mode has to find the file
  // regardless of case.
  ASSERT_EQ(DosSetFileMode("F.TXT", kAttrHidden), 0);
  EXPECT_EQ(Names("*.*", 0), std::vector<std::string>{});
  FindEntry e = Find("f.txt");
  // Stored bits replace the default ones: the archive bit that an untouched regular file shows is
  // gone, as it was not among the bits set.
  EXPECT_EQ(e.attr, kAttrHidden);
  EXPECT_EQ(e.size, 3u);
  ASSERT_EQ(DosSetFileMode("f.txt", kAttrArchive | kAttrSystem | kAttrReadOnly), 0);
  EXPECT_EQ(Find("f.txt").attr, kAttrArchive | kAttrSystem | kAttrReadOnly);
  // Storing 0 is not the same as storing nothing. The file then shows no bits at all, without
  // falling back to archive, and the read-only bit set before is cleared as well.
  ASSERT_EQ(DosSetFileMode("f.txt", 0), 0);
  EXPECT_EQ(Find("f.txt").attr, 0);
}

TEST(Find, FatTimeConversionAtTheEdges) {
  // FAT times are local, so the inputs are built from local time too and the cases hold in
  // whatever time zone the test runs.
  auto local = [](int y, int mo, int d, int h, int mi, int sec) {
    return static_cast<int64_t>(LocalTime(y, mo, d, h, mi, sec));
  };
  // A date packs the years since 1980 from bit 9, the month from bit 5 and the day; a time packs
  // the hour from bit 11, the minute from bit 5 and half the seconds. 2001-06-15 gives 21 * 512 +
  // 6 * 32 + 15 = 10959, and 12:30:59 gives 12 * 2048 + 30 * 32 + 29 = 25565. The first and last
  // cases lie just outside the range and take the nearest end of it.
  struct Case {
    int64_t seconds;
    uint16_t date, time;
  } cases[] = {
      {local(1979, 12, 31, 23, 59, 59), (0 << 9) | (1 << 5) | 1, 0},
      {local(1980, 1, 1, 0, 0, 0), (0 << 9) | (1 << 5) | 1, 0},
      {local(1980, 1, 1, 0, 0, 1), (0 << 9) | (1 << 5) | 1, 0},
      {local(2001, 6, 15, 12, 30, 59), (21 << 9) | (6 << 5) | 15, (12 << 11) | (30 << 5) | 29},
      {local(2107, 12, 31, 23, 59, 58), (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
      {local(2108, 1, 1, 0, 0, 0), (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
  };
  for (const Case& c : cases) {
    uint16_t date = 0, time = 0;
    FatFromTime(c.seconds, &date, &time);
    EXPECT_EQ(date, c.date) << c.seconds;
    EXPECT_EQ(time, c.time) << c.seconds;
  }
  // The way back cannot restore an odd second: 59 was stored as 29, and 29 * 2 gives 58.
  EXPECT_EQ(TimeFromFat((21 << 9) | (6 << 5) | 15, (12 << 11) | (30 << 5) | 29),
            local(2001, 6, 15, 12, 30, 58));
}

TEST(Find, DirectoryReadForAWalkGivesWhatTheSearchGives) {
  TempDir dir;
  dir.Write("t/b.c", "");
  dir.Write("t/A.c", "");
  dir.Write("t/.hidden", "");
  dir.Write("t/sub/x", "");
  dir.Write("t/.dotdir/y", "");
  dir.Write("t/stored", "");
  dir.Write("t/plain", "");
  ASSERT_EQ(mkfifo((dir.path() + "/t/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("sub", (dir.path() + "/t/to_sub").c_str()), 0);
  ASSERT_EQ(symlink("b.c", (dir.path() + "/t/to_file").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir.path() + "/t/dangling").c_str()), 0);
  std::string host = dir.path() + "/t";
  // Where extended attributes are refused the test goes on, and "stored" is then an ordinary file.
  // The value is text, four characters without the closing null; as attribute bits, 0x06 is hidden
  // plus system.
  if (SupportsStoredBits(host)) {
    ASSERT_EQ(setxattr((host + "/stored").c_str(), "user.zel.dosattrib", "0x06", 4, 0), 0);
  }
  // All values hold 0x10, so folders are included throughout. They differ in whether hidden,
  // system, both or neither may pass, which decides whether ReadDirectory has to look at an
  // entry's other bits.
  for (uint16_t attr : {0x10, 0x12, 0x14, 0x16, 0x31, 0x33, 0x37}) {
    SCOPED_TRACE(attr);
    // The search, "." and ".." left out; each entry's name, directory bit,
    // link flag and (for directories) identity.
    std::vector<std::string> searched;
    // Has to hold the whole folder, as DosFindNext is not called: eleven entries plus "." and ".."
    // make 13.
    std::vector<FindEntry> buf(64);
    uint16_t handle = kNewSearchHandle, count = 0;
    ASSERT_EQ(DosFindFirst(dir.DosPath() + "\\t\\*.*", &handle, attr, buf, &count), 0);
    DosFindClose(handle);
    // Reduces an entry to what ReadDirectory promises. Sizes, dates and the remaining attribute
    // bits are left out because it does not look them up, and the inode is compared for folders
    // only.
    auto text = [](const FindEntry& e) {
      std::string t = e.name + ((e.attr & kAttrDirectory) ? " dir" : "") + (e.link ? " link" : "");
      if (e.attr & kAttrDirectory) t += " " + std::to_string(e.inode);
      return t;
    };
    for (uint16_t i = 0; i < count; ++i) {
      if (buf[i].name != "." && buf[i].name != "..") searched.push_back(text(buf[i]));
    }
    std::vector<FindEntry> entries;
    DirectoryStamp stamp;
    ASSERT_EQ(ReadDirectory(host, attr, &entries, &stamp), 0);
    std::vector<std::string> read;
    for (const FindEntry& e : entries) read.push_back(text(e));
    // Compares the order as well as the contents, since a walk has to visit entries in the order
    // of the search.
    EXPECT_EQ(read, searched);
    EXPECT_TRUE(stamp.recent) << "a folder written a moment ago";
    DirectoryStamp again;
    ASSERT_EQ(StampDirectory(host, &again), 0);
    // Holds because reading a folder alters neither its change time nor its modification time, the
    // two that a stamp keeps.
    EXPECT_TRUE(again.SameAs(stamp));
  }
  // A change shows in the stamp (once the clock that stamps changes has
  // moved on); a missing folder is a missing path.
  DirectoryStamp before;
  ASSERT_EQ(StampDirectory(host, &before), 0);
  usleep(50000);
  dir.Write("t/new", "");
  DirectoryStamp after;
  ASSERT_EQ(StampDirectory(host, &after), 0);
  EXPECT_FALSE(after.SameAs(before));
  std::vector<FindEntry> entries;
  DirectoryStamp stamp;
  EXPECT_EQ(ReadDirectory(host + "/missing", 0x37, &entries, &stamp), rc::kPathNotFound);
  EXPECT_EQ(StampDirectory(host + "/missing", &stamp), rc::kPathNotFound);
  // "x" is a file, and a file used as a folder gives the same code as a folder that is not there.
  EXPECT_EQ(ReadDirectory(host + "/sub/x", 0x37, &entries, &stamp), rc::kPathNotFound);
}

TEST(Find, LookupInAFolderGivesWhatTheSearchGives) {
  TempDir dir;
  dir.Write("t/Plain.c", "plain text");
  dir.Write("t/.hidden", "h");
  dir.Write("t/stored", "s");
  dir.Write("t/sub/x", "");
  // The host allows a star in a name. FindInFolder must not answer for this file even though it
  // exists as written, because the search reads the star as a pattern.
  dir.Write("t/a*b", "star");
  ASSERT_EQ(mkfifo((dir.path() + "/t/fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("Plain.c", (dir.path() + "/t/to_file").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir.path() + "/t/to_sub").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir.path() + "/t/dangling").c_str()), 0);
  if (SupportsStoredBits(dir.path() + "/t")) {
    ASSERT_EQ(setxattr((dir.path() + "/t/stored").c_str(), "user.zel.dosattrib", "0x06", 4, 0), 0);
  }
  LookupFolder folder;
  // The path ends in a backslash here, which must not count as an empty last component.
  ASSERT_EQ(OpenLookupFolder(dir.DosPath() + "\\t\\", &folder), 0);
  // Access date and time, creation time, allocated size and device are not part of this
  // comparison.
  auto record = [](const FindEntry& e) {
    return e.name + " " + std::to_string(e.attr) + " " + std::to_string(e.size) + " " +
           std::to_string(e.write_date) + " " + std::to_string(e.write_time) + " " +
           std::to_string(e.create_date) + " " + std::to_string(e.inode) + (e.link ? " link" : "");
  };
  // Names as written, and names there in no case, give the search's answer;
  // a name there in another case and a pattern are left to the search (2).
  const char* names[] = {"Plain.c", ".hidden", "stored", "sub",     "fifo", "to_file",
                         "to_sub",  "dangling", "PLAIN.C", "missing", "a*b",  "*.*"};
  // 0x21 leaves out hidden, system and directory entries, 0x27 lets the first two in, and 0x37
  // adds directories.
  for (uint16_t attr : {0x21, 0x27, 0x37}) {
    for (const char* name : names) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(attr));
      std::vector<FindEntry> buf(1);
      uint16_t handle = kNewSearchHandle, count = 0;
      uint16_t searched =
          DosFindFirst(dir.DosPath() + "\\t\\" + name, &handle, attr, buf, &count);
      DosFindClose(handle);
      // False for "PLAIN.C", "a*b" and "*.*". "missing" stays true: it is there in no case, so
      // FindInFolder can give the final 18 itself.
      bool as_written = std::string(name) != "PLAIN.C" &&
                        std::string(name).find('*') == std::string::npos;
      for (FindDepth depth : {FindDepth::kPresence, FindDepth::kRecord, FindDepth::kRecordAndOpen}) {
        FindEntry entry;
        FileHandle opened = kNotOpened;
        uint16_t code = FindInFolder(folder, name, attr, depth, &entry, &opened);
        if (!as_written) {
          EXPECT_EQ(code, rc::kFileNotFound);
          EXPECT_EQ(opened, kNotOpened);
          continue;
        }
        EXPECT_EQ(code, searched);
        if (code != rc::kOk) continue;
        if (depth == FindDepth::kPresence) {
          EXPECT_EQ(entry.name, buf[0].name);
          // The stored bits are read only where they decide the answer.
          uint16_t decides = (attr & 0x06) == 0x06 ? kAttrDirectory : 0x16;
          EXPECT_EQ(entry.attr & decides, buf[0].attr & decides);
        } else {
          EXPECT_EQ(record(entry), record(buf[0]));
        }
        // Regular files that can be read come opened (a pipe is not waited
        // for); the handle reads the file.
        bool regular = (entry.attr & (kAttrDirectory | kAttrSystem)) == 0 && entry.size > 0;
        if (depth == FindDepth::kRecordAndOpen && regular) {
          ASSERT_NE(opened, kNotOpened);
          char text[64];
          uint32_t done = 0;
          EXPECT_EQ(DosRead(opened, text, sizeof text, &done), 0);
          EXPECT_EQ(std::string(text, done), ReadFileText(dir.path() + "/t/" + name));
        } else if (std::string(name) == "fifo" || std::string(name) == "sub") {
          EXPECT_EQ(opened, kNotOpened);
        }
        // Closed within the innermost loop, so handles do not pile up over the attributes, names
        // and depths.
        if (opened != kNotOpened) DosClose(opened);
      }
    }
  }
  // A name added in another case after the folder was listed is still left
  // to the search.
  dir.Write("t/NEW.C", "");
  FindEntry added;
  // The listing was read during the loops above and does not hold NEW.C. An answer from it alone
  // would be 18, which would hide a file that the search finds.
  EXPECT_EQ(FindInFolder(folder, "new.c", 0x27, FindDepth::kRecord, &added), rc::kFileNotFound);
  CloseLookupFolder(&folder);
  EXPECT_FALSE(folder.IsOpen());
  FindEntry entry;
  // A closed folder answers 2 even for a name that exists, so the caller falls back to the search
  // instead of taking the file for missing.
  EXPECT_EQ(FindInFolder(folder, "Plain.c", 0x27, FindDepth::kRecord, &entry), rc::kFileNotFound);
  // Only a folder written as it exists is opened: not one in another case,
  // with a dot component, a file, or a missing one.
  for (std::string other : {dir.DosPath() + "\\T", dir.DosPath() + "\\t\\sub\\..",
                            dir.DosPath() + "\\t\\Plain.c", dir.DosPath() + "\\none"}) {
    EXPECT_NE(OpenLookupFolder(other, &folder), 0) << other;
    // A failed opening has to leave the folder closed, or a later look-up would be answered from
    // the wrong place.
    EXPECT_FALSE(folder.IsOpen()) << other;
  }
  // The folder is given as a host path with forward slashes this time, and the same object is used
  // again after its close.
  ASSERT_EQ(OpenLookupFolder(dir.path() + "/t/sub", &folder), 0);
  EXPECT_EQ(FindInFolder(folder, "x", 0x27, FindDepth::kRecord, &entry), 0);
  CloseLookupFolder(&folder);
}

TEST(Find, RecentChangesDependOnTheClockOfTheTimes) {
  TempDir dir;
  int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  struct timespec now;
  // On Linux this coarse clock is the one that commonly stamps file changes. It moves in ticks, so
  // comparing with a finer clock could make a fresh change look older than it is.
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  struct statx sx;
  // The empty path with AT_EMPTY_PATH asks for the status of the open folder itself.
  ASSERT_EQ(statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx), 0);
  // Just made: recent on any file system.
  EXPECT_TRUE(host::ChangedRecently(sx, fd, now));
  // Times in whole seconds two seconds old may hide a change made now.
  sx.stx_mtime = {now.tv_sec - 2, 0, 0};
  // Both times are replaced, since the real change time is still the moment the folder was made
  // and would count as recent by itself.
  sx.stx_ctime = {now.tv_sec - 2, 0, 0};
  EXPECT_TRUE(host::ChangedRecently(sx, fd, now));
  sx.stx_mtime = {now.tv_sec - 4, 0, 0};
  sx.stx_ctime = {now.tv_sec - 4, 0, 0};
  EXPECT_FALSE(host::ChangedRecently(sx, fd, now));
  // Nanosecond times half a second old: settled where the file system
  // stamps with the system's clock, else still recent.
  sx.stx_mtime = {now.tv_sec - 1, 500'000'000, 0};
  sx.stx_ctime = sx.stx_mtime;
  struct statfs fs;
  ASSERT_EQ(fstatfs(fd, &fs), 0);
  // The outcome depends on where the temporary folder lies. The types listed here have to be those
  // that ChangedRecently takes as stamped with the system's clock, so a change to one list needs
  // the same change in the other.
  bool clock_stamped = fs.f_type == 0xEF53 || fs.f_type == 0x01021994 ||
                       fs.f_type == 0x58465342 || fs.f_type == 0x9123683E ||
                       fs.f_type == 0xF2F52010;
  EXPECT_EQ(host::ChangedRecently(sx, fd, now), !clock_stamped);
  close(fd);
}

TEST(Find, PresenceInAFolderInAnyOrderOfQuestions) {
  TempDir dir;
  // Names that share long beginnings, some only in another case, and gaps.
  std::vector<std::string> asked;
  for (int i = 0; i < 300; ++i) {
    std::string name = "file_with_a_long_name_" + std::to_string(1000 + i);
    // Every third name is left out, and of the others every seventh is written with a capital F,
    // while the question uses the small one. So 1000 is missing, 1001 is there as asked, and 1007
    // is there only in another case.
    if (i % 3 != 0) dir.Write("t/" + (i % 7 == 0 ? "F" + name.substr(1) : name), "");
    asked.push_back(name);
  }
  // A folder whose name continues that of the file 1001, so that a comparison stopping at the
  // shorter name would confuse them. The search attribute 0x27 lacks the directory bit, so the
  // expected answer is 18.
  dir.MakeDir("t/file_with_a_long_name_1001x");
  asked.push_back("file_with_a_long_name_1001x");
  // "zzz" sorts behind all names in the folder and "a" before them, which tests the look-up at
  // both ends of the listing.
  asked.push_back("zzz");
  asked.push_back("a");
  std::vector<std::string> sorted = asked;
  // Sorted by the host's own name order, so that going through `sorted` moves forward through the
  // listing, and `reversed` backward.
  std::sort(sorted.begin(), sorted.end(), host::NameBefore);
  std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::string> mixed = sorted;
  for (size_t i = 0; i < mixed.size(); i += 2) std::swap(mixed[i], mixed[mixed.size() - 1 - i]);
  std::vector<std::vector<std::string>> orders = {sorted, reversed, mixed};
  // Forward in steps of several names, from several starts.
  for (size_t step : {2, 3, 5, 7, 13, 31, 64}) {
    // Spreads a few starting points over each step: for 64 the starts are 0, 22 and 44, and start
    // 22 asks for the names at 22, 86, 150, 214 and 278.
    for (size_t start = 0; start < step; start += 1 + step / 3) {
      std::vector<std::string> sparse;
      for (size_t i = start; i < sorted.size(); i += step) sparse.push_back(sorted[i]);
      orders.push_back(sparse);
    }
  }
  for (const auto& names : orders) {
    const auto* order = &names;
    // A fresh folder for each order, because it keeps its listing and the place of the last
    // look-up between questions; one order must not profit from the state left by another.
    LookupFolder folder;
    ASSERT_EQ(OpenLookupFolder(dir.path() + "/t", &folder), 0);
    for (const std::string& name : *order) {
      SCOPED_TRACE(name);
      std::vector<FindEntry> buf(1);
      uint16_t handle = kNewSearchHandle, count = 0;
      uint16_t searched = DosFindFirst(dir.DosPath() + "\\t\\" + name, &handle, 0x27, buf, &count);
      DosFindClose(handle);
      FindEntry entry;
      // 0x27 admits hidden and system entries, so files can be answered from the listing alone,
      // which is the path under test here.
      uint16_t code = FindInFolder(folder, name, 0x27, FindDepth::kPresence, &entry);
      // 2 leaves the name to the search: one there only in another case.
      if (code == rc::kFileNotFound) {
        EXPECT_EQ(searched, rc::kOk);
        EXPECT_NE(buf[0].name, name);
      } else {
        // The answer has to be final here: 0 for a name found as written, such as 1001, and 18 for
        // one there in no case, such as 1000, or for the folder that the attribute leaves out.
        EXPECT_EQ(code, searched == rc::kOk ? rc::kOk : rc::kNoMoreFiles);
      }
    }
    CloseLookupFolder(&folder);
  }
}
