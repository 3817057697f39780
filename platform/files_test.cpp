/*
 * Runs the file calls on real files and descriptors and checks both the returned codes and what is
 * left on disk. Tests that need files hold a TempDir, in which their bare names are found, and
 * look at the results through host calls such as stat, so a wrong answer from one file call cannot
 * hide behind another. Some tests change state of the whole process, such as standard output, an
 * armed read fault or the file size limit, and put it back before they end. Where the system lacks
 * a feature, the test is skipped.
 */
#include "platform/files.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/fault_injection.h"
#include "platform/result_codes.h"
#include "platform/test_support.h"

namespace {

// The two halves are separate nibbles: this is 0x01, and the flag below is 0x11, which opens an
// existing file and creates a missing one.
constexpr uint16_t kOpenExisting = kExistOpen | kMissingFail;
constexpr uint16_t kOpenOrCreate = kExistOpen | kMissingCreate;

// Opens with initial size 0 and attribute 0. A caller with no interest in the action may leave it
// out: a local then takes it, so DosOpen gets a valid pointer either way.
uint16_t OpenFor(const std::string& name, uint16_t flag, uint16_t mode, FileHandle* h,
                 uint16_t* action = nullptr) {
  uint16_t ignored = 0;
  return DosOpen(name, h, action != nullptr ? action : &ignored, 0, 0, flag, mode);
}

}  // namespace

// The table separates a missing last name (file not found) from a missing folder before it (path
// not found). A file used as a folder, as in "ro.txt\x", counts as the latter.
TEST(Files, ErrnoCodes) {
  TempDir dir;
  dir.MakeDir("d");
  std::string ro = dir.Write("ro.txt", "x");
  chmod(ro.c_str(), 0444);
  FileHandle h = 0;
  struct Case {
    const char* name;
    uint16_t flag, mode, code;
  } cases[] = {
      {"missing.txt", kOpenExisting, kAccessRead, rc::kFileNotFound},
      {"nodir\\missing.txt", kOpenExisting, kAccessRead, rc::kPathNotFound},
      {"nodir\\new.txt", kOpenOrCreate, kAccessReadWrite, rc::kPathNotFound},
      {"ro.txt\\x", kOpenExisting, kAccessRead, rc::kPathNotFound},
      {"RO.TXT", kOpenExisting, kAccessReadWrite | 0x40, rc::kAccessDenied},
      {"ro.txt", kExistReplace, kAccessWrite, rc::kAccessDenied},
      {"d", kOpenExisting, kAccessRead, rc::kAccessDenied},
      {"ro.txt", kExistFail | kMissingCreate, kAccessRead, rc::kOpenFailed},
      {"E:\\x", kOpenExisting, kAccessRead, rc::kInvalidDrive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenFor(c.name, c.flag, c.mode, &h), c.code) << c.name;
  }
  // The refusals above come from the access asked for: the same read-only file opens for reading,
  // under a name in another case and with a share bit set.
  EXPECT_EQ(OpenFor("RO.TXT", kOpenExisting, kAccessRead | 0x10, &h), 0);
  DosClose(h);
  EXPECT_EQ(DosClose(999), rc::kInvalidHandle);
  EXPECT_EQ(DosDelete("missing.txt"), rc::kFileNotFound);
  EXPECT_EQ(DosDelete("D"), rc::kAccessDenied);
}

TEST(Files, CreateWriteSeekReadTruncate) {
  TempDir dir;
  FileHandle h = 0;
  uint16_t action = 0;
  ASSERT_EQ(OpenFor("New.Dat", kOpenOrCreate, kAccessReadWrite, &h, &action), 0);
  EXPECT_EQ(action, kActionCreated);
  uint32_t done = 0;
  ASSERT_EQ(DosWrite(h, "hello world", 11, &done), 0);
  EXPECT_EQ(done, 11u);
  uint64_t pos = 0;
  // Five back from the end of 11 bytes is position 6, where "world" starts.
  ASSERT_EQ(DosChgFilePtr(h, -5, 2, &pos), 0);
  EXPECT_EQ(pos, 6u);
  char buf[16] = {};
  // Asks for 16 bytes where 5 remain: a short count at the end of the file is success, not an
  // error.
  ASSERT_EQ(DosRead(h, buf, sizeof buf, &done), 0);
  EXPECT_EQ(std::string(buf, done), "world");
  // Distance 0 from the current position only reports it: 6 plus the 5 bytes read is 11.
  ASSERT_EQ(DosChgFilePtr(h, 0, 1, &pos), 0);
  EXPECT_EQ(pos, 11u);
  ASSERT_EQ(DosNewSize(h, 5), 0);
  FileStatus st;
  ASSERT_EQ(DosQFileInfo(h, 1, &st), 0);
  EXPECT_EQ(st.size, 5u);
  EXPECT_EQ(st.attr, kAttrArchive);
  DosClose(h);
  EXPECT_EQ(ReadFileText(dir.path() + "/New.Dat"), "hello");

  // The name in another case must find New.Dat; were it missed, the create flag would make a
  // second file and the action would be kActionCreated.
  ASSERT_EQ(OpenFor("NEW.DAT", kOpenOrCreate, kAccessRead, &h, &action), 0);
  EXPECT_EQ(action, kActionExisted);
  DosClose(h);
  // Replacing drops the old "hello" before the initial size applies, so the file holds three zero
  // bytes and not "hel".
  ASSERT_EQ(DosOpen("new.dat", &h, &action, 3, 0, kExistReplace, kAccessWrite), 0);
  EXPECT_EQ(action, kActionReplaced);
  DosClose(h);
  EXPECT_EQ(ReadFileText(dir.path() + "/New.Dat"), std::string(3, '\0'));
  EXPECT_EQ(DosDelete("NEW.DAT"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/New.Dat"));
}

TEST(Files, ReadToKnownEndStopsAtAShortReadThere) {
  // A pipe whose writer stays open shows it: asking again would wait.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "hello", 5), 5);
  char buf[64] = {};
  uint32_t done = 0;
  // A FileHandle is the host's descriptor number, so a pipe end can be passed as it is. The 5
  // bytes fill only part of the 64 asked for but reach the known end, which stops the reading.
  EXPECT_EQ(ReadToKnownEnd(static_cast<FileHandle>(ends[0]), buf, sizeof buf, 5, &done), 0);
  EXPECT_EQ(std::string(buf, done), "hello");
  // Short of the known end it reads on, as DosRead does, to the end.
  ASSERT_EQ(write(ends[1], "abc", 3), 3);
  // With 3 of 10 bytes in, the reader asks again; only a closed writer turns that into an end of
  // file instead of a wait.
  close(ends[1]);
  EXPECT_EQ(ReadToKnownEnd(static_cast<FileHandle>(ends[0]), buf, sizeof buf, 10, &done), 0);
  EXPECT_EQ(std::string(buf, done), "abc");
  close(ends[0]);

  TempDir dir;
  dir.Write("grown.txt", "0123456789");
  FileHandle h = 0;
  ASSERT_EQ(OpenFor("grown.txt", kOpenExisting, kAccessRead, &h), 0);
  // A file grown since its size was taken is read to its real end.
  EXPECT_EQ(ReadToKnownEnd(h, buf, sizeof buf, 4, &done), 0);
  EXPECT_EQ(std::string(buf, done), "0123456789");
  // A read failing part way fails as DosRead's does.
  ASSERT_EQ(DosChgFilePtr(h, 0, 0, nullptr), 0);
  // The read is made to fail after 3 bytes, and those 3 must still be reported in `done` beside
  // the code.
  fault::Arm(fault::Point::kRead, 3, rc::kReadFault);
  EXPECT_EQ(ReadToKnownEnd(h, buf, sizeof buf, 10, &done), rc::kReadFault);
  fault::DisarmAll();
  EXPECT_EQ(done, 3u);
  DosClose(h);
}

TEST(Files, SetFileInfoChangesOnlyGivenHalf) {
  TempDir dir;
  dir.Write("t.txt", "x");
  FileHandle h = 0;
  ASSERT_EQ(OpenFor("t.txt", kOpenExisting, kAccessReadWrite, &h), 0);
  FileStatus change;
  // The year counts from 1980 in the bits from 9 up, the month sits in bits 5 to 8 and the day
  // below: 30, 3 and 4 give 0x3C64.
  change.write_date = static_cast<uint16_t>((30 << 9) | (3 << 5) | 4);  // 2010-03-04
  ASSERT_EQ(DosSetFileInfo(h, 1, change), 0);
  FileStatus after;
  ASSERT_EQ(DosQFileInfo(h, 1, &after), 0);
  EXPECT_EQ(after.write_date, change.write_date);
  EXPECT_EQ(after.write_time, 0) << "a date comes with its time: midnight";
  // Clears the date again, since a date left in the record would be set along with the time.
  change = FileStatus();
  // Seconds are kept in units of two, so the 5 stands for 10; an odd second could not come back
  // unchanged.
  change.write_time = static_cast<uint16_t>((8 << 11) | (9 << 5) | 5);  // 08:09:10
  ASSERT_EQ(DosSetFileInfo(h, 1, change), 0);
  ASSERT_EQ(DosQFileInfo(h, 1, &after), 0);
  EXPECT_EQ(after.write_date, static_cast<uint16_t>((30 << 9) | (3 << 5) | 4));
  EXPECT_EQ(after.write_time, change.write_time);
  ASSERT_EQ(DosSetFileInfo(h, 1, FileStatus()), 0);
  FileStatus same;
  ASSERT_EQ(DosQFileInfo(h, 1, &same), 0);
  EXPECT_EQ(same.write_time, change.write_time);
  DosClose(h);
}

TEST(Files, ReadOnlyModeAndBack) {
  TempDir dir;
  std::string file = dir.Write("f", "x");
  ASSERT_EQ(DosSetFileMode("F", kAttrReadOnly | kAttrArchive), 0);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // No write permission may be left for group or others either, though the read-only attribute
  // itself is judged by the owner's bit.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  FileHandle h = 0;
  EXPECT_EQ(OpenFor("f", kOpenExisting, kAccessWrite, &h), rc::kAccessDenied);
  ASSERT_EQ(DosSetFileMode("f", kAttrArchive), 0);
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(DosSetFileMode("nothere", 0), rc::kFileNotFound);
}

TEST(Files, StoredBitsOfAReadOnlyFileChangeForItsOwner) {
  // Only root may write extended attributes of a file it may not write.
  TempDir dir;
  // The function below runs without the rights of root and has to create its file in this folder.
  chmod(dir.path().c_str(), 0777);
  RightlessRun run = RunWithoutRights([] {
    {
      std::FILE* f = std::fopen("f", "w");
      if (f == nullptr) return std::string("no file");
      std::fclose(f);
    }
    // Tries out whether the file system takes user attributes at all. This has to come before the
    // chmod, while the file may still be written.
    if (setxattr("f", "user.zel.probe", "1", 1, 0) != 0) return std::string("no bits");
    chmod("f", 0444);
    std::string text = std::to_string(DosSetFileMode("f", kAttrReadOnly | kAttrHidden)) + " ";
    struct stat st;
    stat("f", &st);
    char bits[16] = {};
    // The attribute is stored without a closing NUL; the zeroed buffer and the byte held back
    // supply one.
    getxattr("f", "user.zel.dosattrib", bits, sizeof bits - 1);
    text += std::to_string(st.st_mode & 0777) + " " + bits + " ";
    text += std::to_string(DosSetFileMode("f", kAttrArchive)) + " ";
    stat("f", &st);
    return text + std::to_string(st.st_mode & 0200);
  });
  if (!run.ran) GTEST_SKIP() << run.why;
  if (run.text == "no bits") GTEST_SKIP() << "no extended attributes here";
  // The numbers are decimal: 292 is 0444 and 128 is 0200. The stored text is 0x02, hidden alone,
  // because read-only is kept in the permissions.
  EXPECT_EQ(run.text, "0 292 0x02 0 128");  // 0444, then owner write back
}

TEST(Files, DupHandleRedirectsStandardOutput) {
  TempDir dir;
  FileHandle work = 0;
  ASSERT_EQ(OpenFor("out.txt", kOpenOrCreate, kAccessReadWrite, &work), 0);
  std::printf("before ");  // stays in the stream buffer until the switch
  FileHandle saved = kNewHandle;
  ASSERT_EQ(DosDupHandle(kStdOut, &saved), 0);
  EXPECT_NE(saved, kNewHandle);
  FileHandle out = kStdOut;
  // The duplicate flushes stdout first, so "before " goes to the old output; flushed later, it
  // would land in out.txt.
  ASSERT_EQ(DosDupHandle(work, &out), 0);
  std::printf("redirected\n");
  uint32_t done = 0;
  // This write bypasses the stream buffer. DosWrite flushes stdout for handle 1, which keeps
  // "redirected" ahead of "raw" in the file.
  ASSERT_EQ(DosWrite(kStdOut, "raw\n", 4, &done), 0);
  out = kStdOut;
  // Flushes again and points handle 1 back at the first output, so later test output does not end
  // up in the file. Only then can `saved` be closed.
  ASSERT_EQ(DosDupHandle(saved, &out), 0);
  DosClose(saved);
  DosClose(work);
  EXPECT_EQ(ReadFileText(dir.path() + "/out.txt"), "redirected\nraw\n");
  FileHandle bad = kNewHandle;
  EXPECT_EQ(DosDupHandle(999, &bad), rc::kInvalidHandle);
}

TEST(Files, BuffersArePageAligned) {
  // 10000 is no multiple of 4096, so the alignment must not depend on a size in whole pages.
  void* p = AllocFileBuffer(10000);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 4096, 0u);
  FreeFileBuffer(p);
}

namespace {

// The large pages the system gives to buffers that ask for them: "always"
// or "madvise" in its setting, else none (off, or no such setting).
bool LargePagesOnRequest() {
  // The file lists all the settings and puts the one in force in brackets, as in "always [madvise]
  // never"; searching for the bare word would match whatever is set.
  const std::string mode = ReadFileText("/sys/kernel/mm/transparent_hugepage/enabled");
  return mode.find("[always]") != std::string::npos ||
         mode.find("[madvise]") != std::string::npos;
}

// The checked build's allocator places and maps buffers itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in an #if of its own, because a preprocessor without __has_feature cannot parse the call
// even after a false defined().
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Counts page faults served without disk access, for the whole process since its start, so only
// the difference between two calls means anything.
long MinorFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

}  // namespace

// Filling the large pieces of a large buffer takes a fault per piece, not
// one per 4 KiB page; the piece that is asked for only in part, and a buffer
// below the large size, stay as ordinary pages.
TEST(Files, LargeBufferPiecesTakeOneFaultEach) {
  constexpr size_t kSize = 5 * kLargePageSize;
  auto* big = static_cast<char*>(AllocLargeBuffer(kSize));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % kLargePageSize, 0u);
  auto* small = static_cast<char*>(AllocLargeBuffer(kLargePageSize / 2));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 4096, 0u);
  // Covers two and a half pieces, 5 of the 10 MiB: the first two are whole and qualify, the third
  // does not.
  AskLargePages(big, 2 * kLargePageSize + kLargePageSize / 2);
  AskLargePages(small, kLargePageSize / 2);

  // Neither buffer may be touched before this point: the first write to a page takes its fault,
  // and a page already present would go uncounted.
  const long before = MinorFaults();
  std::memset(big, 'x', 2 * kLargePageSize);
  const long large_faults = MinorFaults() - before;
  std::memset(big + 2 * kLargePageSize, 'y', kLargePageSize);
  const long piece_faults = MinorFaults() - before - large_faults;
  std::memset(small, 'z', kLargePageSize / 2);
  const long small_faults = MinorFaults() - before - large_faults - piece_faults;
  EXPECT_EQ(big[2 * kLargePageSize - 1], 'x');
  EXPECT_EQ(big[3 * kLargePageSize - 1], 'y');
  FreeFileBuffer(big);
  FreeFileBuffer(small);

  // 2 MiB in 4 KiB pages is 512 faults, so the third piece must take at least 512 and the 1 MiB
  // buffer at least 256.
  constexpr long kPages = kLargePageSize / 4096;
  EXPECT_GE(piece_faults, kPages);
  EXPECT_GE(small_faults, kPages / 2);
  // The skips come after the checks on ordinary pages, which hold on any system, and after both
  // buffers are released.
  if (!LargePagesOnRequest()) GTEST_SKIP() << "the system gives no large pages on request";
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer maps the buffer itself";
  // Two large pages need two faults, and the rest is slack for unrelated ones; ordinary pages
  // would take 1024.
  EXPECT_LE(large_faults, 4);
}

TEST(Files, ReplaceFileKeepsModeAndLink) {
  TempDir dir;
  std::string path = dir.Write("p.pnl", "old contents");
  chmod(path.c_str(), 0640);
  symlink("p.pnl", (dir.path() + "/link.pnl").c_str());
  EXPECT_EQ(DosReplaceFile("LINK.PNL", "new", 3), 0);
  EXPECT_EQ(ReadFileText(path), "new");
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell whether a plain file
  // had taken its place.
  ASSERT_EQ(lstat((dir.path() + "/link.pnl").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(DosReplaceFile("missing.pnl", "x", 1), rc::kFileNotFound);
}

TEST(Files, ReplaceFileThatFailsLeavesTheOldFile) {
  TempDir dir;
  std::string old(3000, 'o');
  std::string path = dir.Write("p.pnl", old);
  // A file size limit stands in for a full disk: the write fails part-way.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Lowers only the soft limit, which the process may raise again up to the unchanged hard one.
  // The 2000 new bytes exceed it, while the 3000 old ones were written before it applied.
  small.rlim_cur = 1000;
  // By default this signal ends the process; ignored, it lets the write return an error instead.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  std::string bigger(2000, 'n');
  uint16_t code = DosReplaceFile("p.pnl", bigger.data(), bigger.size());
  // Lifted before any check, since the limit covers every file the process writes.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(code, rc::kDiskFull);
  EXPECT_EQ(ReadFileText(path), old);
  // One entry, p.pnl itself, shows that the partly written new file was removed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}
