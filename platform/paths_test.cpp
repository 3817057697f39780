/*
 * Runs path resolution, the current directory and folded name lookup against real files in
 * temporary folders. Constructing a TempDir also makes it the current directory, so relative names
 * in these tests resolve inside it. The later tests hold the quicker helpers in `host` to a slower
 * equivalent: LiteralPath to ResolvePath, NameBefore to a plain byte loop, and FoldAscii8 to
 * FoldAscii.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host.h"
#include "platform/result_codes.h"
#include "platform/test_support.h"

TEST(Paths, ResolvesUpperCasedNamesToMixedCaseFiles) {
  TempDir dir;
  dir.Write("Src/main.c", "x");
  std::string host;
  ASSERT_EQ(ResolvePath(dir.DosPath() + "\\SRC\\MAIN.C", &host), 0);
  EXPECT_EQ(host, dir.path() + "/Src/main.c");
  ASSERT_EQ(ResolvePath("src/Main.C", &host), 0);
  EXPECT_EQ(host, dir.path() + "/Src/main.c");
}

TEST(Paths, ExactNameWinsOverFoldedOne) {
  TempDir dir;
  dir.Write("a.c", "lower");
  dir.Write("A.C", "upper");
  std::string host;
  ASSERT_EQ(ResolvePath("A.C", &host), 0);
  EXPECT_EQ(host, dir.path() + "/A.C");
  ASSERT_EQ(ResolvePath("A.c", &host), 0);
  // Both fold alike; the first in byte order is taken.
  EXPECT_EQ(host, dir.path() + "/A.C");
}

TEST(Paths, MissingLastComponentKeepsCallersSpelling) {
  TempDir dir;
  dir.MakeDir("out");
  std::string host;
  // The two components follow different rules: OUT exists and takes its spelling from disk, while
  // New.Txt does not and keeps the one given.
  ASSERT_EQ(ResolvePath("OUT\\New.Txt", &host), 0);
  EXPECT_EQ(host, dir.path() + "/out/New.Txt");
}

TEST(Paths, DotsDrivesAndSeparators) {
  TempDir dir;
  dir.MakeDir("a/b");
  std::string host;
  struct Case {
    std::string in;
    uint16_t code;
    std::string out;
  } cases[] = {
      {"a\\b\\..\\.\\b", 0, dir.path() + "/a/b"},
      {"c:a/b", 0, dir.path() + "/a/b"},
      {"C:", 0, dir.path()},
      {"C:\\", 0, "/"},
      {"\\", 0, "/"},
      {"..\\..\\..\\..\\..\\..\\..\\..", 0, "/"},
      {"D:\\X", rc::kInvalidDrive, ""},
      {"", rc::kInvalidName, ""},
  };
  for (const Case& c : cases) {
    // Cleared so that a path left by the previous case cannot pass for this one's result.
    host.clear();
    EXPECT_EQ(ResolvePath(c.in, &host), c.code) << c.in;
    if (c.code == 0) {
      EXPECT_EQ(host, c.out) << c.in;
    }
  }
}

TEST(Paths, CurrentDirectoryAndDrive) {
  TempDir dir;
  dir.MakeDir("Sub");
  std::string cur;
  ASSERT_EQ(DosQCurDir(0, &cur), 0);
  // Drops the three characters "C:\" in front, since DosQCurDir reports neither the drive nor the
  // leading separator.
  std::string expected = dir.DosPath().substr(3);
  EXPECT_EQ(cur, expected);
  ASSERT_EQ(DosChDir("SUB"), 0);
  ASSERT_EQ(DosQCurDir(3, &cur), 0);
  // The directory was entered as SUB but is reported as Sub, the spelling on disk.
  EXPECT_EQ(cur, expected + "\\Sub");
  EXPECT_EQ(DosChDir("NOWHERE"), rc::kPathNotFound);
  EXPECT_EQ(DosQCurDir(4, &cur), rc::kInvalidDrive);

  uint16_t drive = 0;
  uint32_t map = 0;
  ASSERT_EQ(DosQCurDisk(&drive, &map), 0);
  EXPECT_EQ(drive, 3);
  // Bit 0 stands for drive 1, so drive 3 is bit 2: 1 << 2 = 0x4.
  EXPECT_EQ(map, 0x4u);
  EXPECT_EQ(DosSelectDisk(3), 0);
  EXPECT_EQ(DosSelectDisk(1), rc::kInvalidDrive);
}

TEST(Paths, LiteralPathIsTheResolvedPathOfNamesWrittenAsTheyAre) {
  TempDir dir;
  dir.Write("Sub/file.c", "");
  const std::string host = dir.path() + "/Sub/file.c";
  std::string back = host;
  for (char& c : back) c = c == '/' ? '\\' : c;
  // The variants cover mixed, repeated and trailing separators, the drive prefix, relative names
  // and dot components. Names keep their case on disk, because LiteralPath is compared here only
  // where no folding is needed.
  for (const std::string& typed :
       {host, back, "C:" + back, "c:" + host, back + "\\", "//" + host.substr(1),
        dir.path() + "//Sub\\\\file.c", std::string("Sub/file.c"), std::string("C:Sub\\file.c"),
        dir.path() + "/Sub/./file.c", dir.path() + "/Sub/../Sub/file.c", std::string("\\"),
        dir.path() + "/////Sub\\\\\\\\file.c", dir.path() + "/Sub/file.c/",
        dir.path() + "\\Sub\\file.c\\\\", dir.path() + "/Sub/" + std::string(20, '/') + "file.c"}) {
    SCOPED_TRACE(typed);
    std::string literal;
    std::string resolved;
    ASSERT_EQ(host::LiteralPath(typed, &literal), rc::kOk);
    ASSERT_EQ(ResolvePath(typed, &resolved), rc::kOk);
    EXPECT_EQ(literal, resolved);
  }
  std::string literal;
  EXPECT_EQ(host::LiteralPath("D:\\x", &literal), rc::kInvalidDrive);
  EXPECT_EQ(host::LiteralPath("", &literal), rc::kInvalidName);
  // Only a whole component of one or two dots counts, wherever it stands in the path; dots inside
  // a longer name, as in the next list, do not.
  for (const char* dots : {"a/./b", "a\\..", ".", "..\\x", "\\.\\"}) {
    EXPECT_TRUE(host::HasDotComponent(dots)) << dots;
  }
  for (const char* plain : {"a/.b", "a\\..x", "x.", "a.b/c..", ".git\\y", ""}) {
    EXPECT_FALSE(host::HasDotComponent(plain)) << plain;
  }
}

TEST(Paths, FoldedNamesFollowChangesOfTheirFolder) {
  TempDir dir;
  dir.Write("d/Abc", "");
  const std::string d = dir.path() + "/d";
  // Asked again and again, as for a path typed in upper case; the answers
  // follow each change, whether or not the folder's times had settled.
  for (int settle_ms : {0, 60}) {
    SCOPED_TRACE(settle_ms);
    usleep(settle_ms * 1000);
    EXPECT_EQ(host::FindFolded(d, "ABC"), "Abc");
    EXPECT_EQ(host::FindFolded(d, "ABC"), "Abc");
    usleep(settle_ms * 1000);
    dir.Write("d/ABc", "");  // first in byte order now
    // Both names now match, and ABc wins because 'B' (0x42) sorts before 'b' (0x62).
    EXPECT_EQ(host::FindFolded(d, "abc"), "ABc");
    usleep(settle_ms * 1000);
    std::filesystem::remove(d + "/ABc");
    std::filesystem::remove(d + "/Abc");
    EXPECT_EQ(host::FindFolded(d, "ABC"), "");
    // Puts back the one name the next round expects to find first.
    dir.Write("d/Abc", "");
  }
}

TEST(Paths, SearchOrderOfNamesWithLongCommonBeginnings) {
  // The order as a plain loop over folded bytes gives it.
  auto reference = [](std::string_view a, std::string_view b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      // Compared as unsigned, so that a byte such as 0xE9 sorts after ASCII and not before it as a
      // negative char would.
      auto x = static_cast<unsigned char>(host::FoldAscii(a[i]));
      auto y = static_cast<unsigned char>(host::FoldAscii(b[i]));
      if (x != y) return x < y;
    }
    // With the common part equal, the shorter name comes first; at equal length the unfolded bytes
    // decide, so "A" comes before "a".
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  };
  const std::string base = "file_with_a_longer_name_";  // 24 bytes
  std::vector<std::string> names = {"", "a", "A", "b", "_"};
  // Places the difference at the start, on either side of the 8, 16 and 24 byte marks, and near
  // the end, where a comparison in eight-byte steps changes words or runs into its remainder.
  for (size_t at : {0, 7, 8, 9, 15, 16, 23, 24, 25}) {
    for (std::string tail : {"x", "X", "xa", "Xa", "y", "", "~", "\xE9"}) {
      std::string name = base + "00";
      name.insert(std::min(at, name.size()), tail);
      names.push_back(name);
      std::string upper = name;
      for (char& c : upper) c = host::FoldAscii(c);
      // The folded twin equals its original but for case, so the pair reaches the final tie-break.
      names.push_back(upper);
    }
  }
  // Takes both orders of a pair and a name with itself, where the answer must be false.
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      ASSERT_EQ(host::NameBefore(a, b), reference(a, b)) << "'" << a << "' '" << b << "'";
    }
  }
  // Every byte value folds eight at a time as it does alone, whatever its
  // neighbours.
  for (int v = 0; v < 256; ++v) {
    // The neighbours sit at the edges of the letter range: '{' follows 'z' and '@' precedes 'A'.
    // 0xE1 is 'a' with the high bit set, and v ^ 0x20 is the other case when v is a letter (0x41
    // gives 0x61).
    const unsigned char bytes[8] = {static_cast<unsigned char>(v), 'a', 'z', '{', '@',
                                    0xE1, static_cast<unsigned char>(v ^ 0x20), 0xFF};
    uint64_t word;
    // Copying in and out the same way keeps byte i at place i on either byte order.
    std::memcpy(&word, bytes, 8);
    const uint64_t folded = host::FoldAscii8(word);
    unsigned char out[8];
    std::memcpy(out, &folded, 8);
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(out[i], static_cast<unsigned char>(host::FoldAscii(static_cast<char>(bytes[i]))))
          << v << " at " << i;
    }
  }
}
