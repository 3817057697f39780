/*
 * Checks the report text of a pair of files at two levels. The line printers are called directly,
 * their report going into a memory stream, while whole blocks come from RunFlc on files in a
 * temporary folder. Expected texts are exact bytes, so blanks, line ends and the Shift-JIS codes
 * of Japanese count too.
 */
#include "flc/file_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "flc/test_run.h"

namespace {

std::string Printed(uint8_t language, void (*print)(const FlcRun&, const void*), const void* arg) {
  char* text = nullptr;
  size_t size = 0;
  FlcRun run;
  run.settings.language = language;
  run.out = open_memstream(&text, &size);
  print(run, arg);
  // The stream is closed before text and size are read: until a flush or close they need not hold
  // what was printed. The buffer is the caller's, so it is copied and then freed.
  std::fclose(run.out);
  std::string result(text, size);
  std::free(text);
  return result;
}

std::string NameLines(const std::string& name, int number, uint8_t language = kFlcEnglish) {
  struct Arg {
    const std::string* name;
    int number;
  } arg{&name, number};
  return Printed(
      language,
      [](const FlcRun& run, const void* a) {
        const Arg* p = static_cast<const Arg*>(a);
        FlcPrintNameLine(run, *p->name, p->number);
      },
      &arg);
}

std::string InfoLineOf(const FileStatus& info, uint8_t language = kFlcEnglish) {
  return Printed(
      language,
      [](const FlcRun& run, const void* a) {
        FlcPrintInfoLine(run, *static_cast<const FileStatus*>(a));
      },
      &info);
}

TEST(FlcPrintNameLine, NamesAreCutIntoPiecesOf64) {
  const std::string k64(64, 'n');
  EXPECT_EQ(NameLines("C:\\A.C", 1), "FILE NAME 1: C:\\A.C\n");
  // Exactly 64 characters still fit on one line; the 65th starts a second.
  EXPECT_EQ(NameLines(k64, 2), "FILE NAME 2: " + k64 + "\n");
  EXPECT_EQ(NameLines(k64 + "abcdef", 1), "FILE NAME 1: " + k64 +
                                              "\n"
                                              "             abcdef\n");
  EXPECT_EQ(NameLines(k64 + k64 + "0123456789012345678901", 2),
            "FILE NAME 2: " + k64 +
                "\n"
                "             " +
                k64 +
                "\n"
                "             0123456789012345678901\n");
  // ファイル名 is ten bytes too, so the prefix keeps its 13 columns.
  EXPECT_EQ(NameLines(k64 + "x", 1, kFlcJapanese),
            "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC"
            "1: " +
                k64 +
                "\n"
                "             x\n");
}

TEST(FlcPrintInfoLine, SizeAttributeAndStamp) {
  FileStatus info;
  info.size = 1234;
  info.attr = 0x21;
  // FAT date: years since 1980 from bit 9, month from bit 5, then the day, so 11, 4, 1 is
  // 1991-04-01. The time counts seconds in twos: 6 shows as 12.
  info.write_date = static_cast<uint16_t>((11 << 9) | (4 << 5) | 1);
  info.write_time = static_cast<uint16_t>((9 << 11) | (30 << 5) | 6);
  EXPECT_EQ(InfoLineOf(info),
            "             SIZE(     1234),ATTRIBUTE(a--r),DATE/TIME(1991-04-01 09:30:12)\n");
  // Same values in another language: the line kept from the call before must be made anew, not
  // written again.
  EXPECT_EQ(InfoLineOf(info, kFlcJapanese),
            "             \x83\x54\x83\x43\x83\x59(     1234),\x91\xAE\x90\xAB(a--r),"
            "\x8D\x58\x90\x56\x93\xFA\x8E\x9E(1991-04-01 09:30:12)\n");
  // 0x27 sets archive, system, hidden and read-only, hence ashr. The size has ten digits and
  // passes 32 bits; the nine-column field widens instead of cutting it.
  info.attr = 0x27;
  info.size = 9876543210;
  EXPECT_EQ(InfoLineOf(info),
            "             SIZE(9876543210),ATTRIBUTE(ashr),DATE/TIME(1991-04-01 09:30:12)\n");
}

TEST(FlcCompareFileInfo, NamesEveryDifferingItem) {
  TempDir dir;
  WriteStamped(dir, "a.c", "same");
  WriteStamped(dir, "b.c", "same");
  std::string c = WriteStamped(dir, "c.c", "longer");
  SetStamp(c, LocalTime(2022, 1, 2, 3, 4, 6));
  chmod(c.c_str(), 0444);
  std::string d = WriteStamped(dir, "d.c", "same");
  SetStamp(d, LocalTime(2022, 1, 2, 3, 4, 6));
  const std::string base = dir.DosPath() + "\\";
  const std::string block1 = kSeparator + "\n" + "FILE NAME 1: " + base + "a.c\n" + InfoLine(4);
  const std::string heading = " *** THESE FILES ARE DIFFERENT IN NEXT INFORMATIONS.:";
  const std::string same = " *** THESE ARE FILES OF THE SAME DATA.\n";

  EXPECT_EQ(RunFlc({"a.c", "b.c"}).out,
            block1 + "FILE NAME 2: " + base + "b.c\n" + InfoLine(4) + same + "\n\n");
  EXPECT_EQ(RunFlc({"a.c", "c.c"}).out,
            block1 + "FILE NAME 2: " + base + "c.c\n" +
                "             SIZE(        6),ATTRIBUTE(a--r),DATE/TIME(2022-01-02 03:04:06)\n" +
                heading + "SIZE,ATTRIBUTE,DATE/TIME\n" +
                " *** DIFFERENT DATA ...  +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n"
                "offset(000000h) FILE1 :  73 61 6D 65 ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ??\n"
                "                FILE2 :  6C 6F 6E 67 65 72 ?? ?? ?? ?? ?? ?? ?? ?? ?? ??\n"
                "\n\n");
  // Only the stamp differs, and the contents are still compared: heading and same-data line both
  // appear.
  EXPECT_EQ(RunFlc({"a.c", "d.c"}).out,
            block1 + "FILE NAME 2: " + base + "d.c\n" +
                "             SIZE(        4),ATTRIBUTE(a---),DATE/TIME(2022-01-02 03:04:06)\n" +
                heading + "DATE/TIME\n" + same + "\n\n");
}

TEST(FlcCompareFileInfo, JapaneseBlock) {
  TempDir dir;
  WriteStamped(dir, "a.c", "x");
  dir.MakeDir("sub");
  // ファイル名, サイズ, 属性, 更新日時, ファイルが見つかりません｡
  const std::string name = "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC";
  // The folder given second is completed with the first file's name. As it holds no such file, the
  // block ends after the not-found line, with no difference line and no data compare.
  EXPECT_EQ(RunFlc({"-J", "a.c", "sub"}).out,
            kSeparator + "\n" + name + "1: " + dir.DosPath() + "\\a.c\n" +
                "             \x83\x54\x83\x43\x83\x59(        1),\x91\xAE\x90\xAB(a---),"
                "\x8D\x58\x90\x56\x93\xFA\x8E\x9E(2021-03-04 05:06:08)\n" +
                name + "2: " + dir.DosPath() + "\\SUB\\a.c\n" +
                " *** \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8"
                "\x82\xDC\x82\xB9\x82\xF1\xA1\n"
                "\n\n");
}

}  // namespace
