#include "flc/file_info.h"

#include "flc/data_compare.h"
#include "flc/external_compare.h"
#include "flc/texts.h"
#include "platform/files.h"
#include "platform/result_codes.h"
#include "platform/text.h"

namespace {

constexpr size_t kNamePiece = 64;
constexpr const char* kNameIndent = "             ";  // 13 blanks, the prefix width
constexpr uint16_t kFilesAnyKind = 0x0027;

enum class Found { kYes, kNo, kError };

// Looks `file` up, in its folder first when it has one; with
// kRecordAndOpen a regular file found there may come opened in `*opened`.
Found LookUp(const FlcRun& run, const FlcPairFile& file, FindDepth depth, FindEntry* entry,
             uint16_t* code, FileHandle* opened) {
  *opened = kNotOpened;
  if (file.folder != nullptr) {
    uint16_t found = FindInFolder(*file.folder, file.leaf, kFilesAnyKind, depth, entry, opened);
    if (found == rc::kOk) return Found::kYes;
    if (found == rc::kNoMoreFiles) return Found::kNo;
  }
  uint16_t handle = run.find_handle;
  uint16_t n = 0;
  *code = DosFindFirst(file.path, &handle, kFilesAnyKind, std::span<FindEntry>(entry, 1), &n);
  DosFindClose(handle);
  if (*code == rc::kOk && n == 1) return Found::kYes;
  if (*code == rc::kOk || *code == rc::kFileNotFound || *code == rc::kPathNotFound ||
      *code == rc::kNoMoreFiles) {
    return Found::kNo;
  }
  return Found::kError;
}

void CloseOpened(FileHandle handle) {
  if (handle != kNotOpened) DosClose(handle);
}

void PrintSeparator(const FlcRun& run) {
  std::fprintf(run.out,
               "-------------------------------------------------------------------------------\n");
}

void PrintNotFound(const FlcRun& run) {
  std::fprintf(run.out, " *** %s\n", FlcTextOf(FlcText::kFileNotFound, run.settings.language));
}

void PrintDifferences(const FlcRun& run, const FileStatus& a, const FileStatus& b) {
  uint8_t lang = run.settings.language;
  bool printed = false;
  auto item = [&](FlcText text) {
    if (!printed) {
      std::fprintf(run.out, " *** %s%s", FlcTextOf(FlcText::kInfoDiffers, lang),
                   FlcTextOf(text, lang));
      printed = true;
    } else {
      std::fprintf(run.out, ",%s", FlcTextOf(text, lang));
    }
  };
  if (a.size != b.size) item(FlcText::kSize);
  if (a.attr != b.attr) item(FlcText::kAttribute);
  if (a.write_date != b.write_date || a.write_time != b.write_time) item(FlcText::kDateTime);
  if (printed) std::fprintf(run.out, "\n");
}

// The info line of a file: size, attribute and date-time.
constexpr char kInfoLineFormat[] = "             %s(%9ld),%s(%s),%s(%s)\n";

// The info line formatted straight into the report, for a line that is not
// written again next (the other file of its pair has other information).
void PrintInfoLineNow(const FlcRun& run, const FileStatus& info) {
  uint8_t lang = run.settings.language;
  char attr[5];
  AttrText(info.attr, attr);
  char stamp[20];
  FatDateTimeText(info.write_date, info.write_time, Seconds::kShow, stamp);
  std::fprintf(run.out, kInfoLineFormat, FlcTextOf(FlcText::kSize, lang),
               static_cast<long>(info.size), FlcTextOf(FlcText::kAttribute, lang), attr,
               FlcTextOf(FlcText::kDateTime, lang), stamp);
}

// True when the two files show the same info line.
bool SameInfoLine(const FileStatus& a, const FileStatus& b) {
  return a.size == b.size && a.attr == b.attr && a.write_date == b.write_date &&
         a.write_time == b.write_time;
}

}  // namespace

void FlcPrintNameLine(const FlcRun& run, const std::string& name, int number) {
  // The prefix of names 1 and 2 is made once per language.
  struct Prefix {
    int language = -1;
    int number = 0;
    char text[64] = {};
  };
  static thread_local Prefix made[2];
  Prefix scratch;
  Prefix& p = number == 1 || number == 2 ? made[number - 1] : scratch;
  if (p.language != run.settings.language || p.number != number) {
    std::snprintf(p.text, sizeof p.text,
                  "%s%d: ", FlcTextOf(FlcText::kFileName, run.settings.language), number);
    p.language = run.settings.language;
    p.number = number;
  }
  const char* prefix = p.text;
  if (name.size() <= kNamePiece) {
    std::fprintf(run.out, "%s%s\n", prefix, name.c_str());
    return;
  }
  size_t at = 0;
  do {
    std::string piece = name.substr(at, kNamePiece);
    std::fprintf(run.out, "%s%s\n", at == 0 ? prefix : kNameIndent, piece.c_str());
    at += kNamePiece;
  } while (at < name.size());
}

void FlcPrintInfoLine(const FlcRun& run, const FileStatus& info) {
  // The two files of a pair of copies show the same line: the last line
  // made is kept and written again while its values are the same.
  struct Made {
    int language = -1;
    uint64_t size = 0;
    uint16_t attr = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    int length = 0;
    char text[128] = {};
  };
  static thread_local Made last;
  uint8_t lang = run.settings.language;
  if (last.language == lang && last.size == info.size && last.attr == info.attr &&
      last.date == info.write_date && last.time == info.write_time) {
    std::fwrite(last.text, 1, static_cast<size_t>(last.length), run.out);
    return;
  }
  char attr[5];
  AttrText(info.attr, attr);
  char stamp[20];
  FatDateTimeText(info.write_date, info.write_time, Seconds::kShow, stamp);
  Made made;
  made.length =
      std::snprintf(made.text, sizeof made.text, kInfoLineFormat, FlcTextOf(FlcText::kSize, lang),
                    static_cast<long>(info.size), FlcTextOf(FlcText::kAttribute, lang), attr,
                    FlcTextOf(FlcText::kDateTime, lang), stamp);
  if (made.length < 0 || static_cast<size_t>(made.length) >= sizeof made.text) {
    last.language = -1;
    PrintInfoLineNow(run, info);
    return;
  }
  made.language = lang;
  made.size = info.size;
  made.attr = info.attr;
  made.date = info.write_date;
  made.time = info.write_time;
  last = made;
  std::fwrite(last.text, 1, static_cast<size_t>(last.length), run.out);
}

void FlcCompareFileInfo(FlcRun* run, const std::string& name1, const std::string& name2, int pass) {
  FlcCompareFileInfo(run, name1, name2, pass, name1, name2);
}

void FlcCompareFileInfo(FlcRun* run, const std::string& name1, const std::string& name2, int pass,
                        const std::string& path1, const std::string& path2) {
  FlcComparePair(run, {name1, path1, nullptr, {}}, {name2, path2, nullptr, {}}, pass);
}

void FlcComparePair(FlcRun* run, const FlcPairFile& pair1, const FlcPairFile& pair2, int pass) {
  const std::string& name1 = pair1.shown;
  const std::string& name2 = pair2.shown;
  // Tree 1's pass compares the contents: the files it finds in their folders
  // are opened there at once (their stored bits read from the open file).
  const bool bytes = run->settings.external_mode == kFlcCompareBytes;
  const FindDepth depth = bytes ? FindDepth::kRecordAndOpen : FindDepth::kRecord;
  FindEntry file1;
  FindEntry file2;
  FileHandle opened1 = kNotOpened;
  FileHandle opened2 = kNotOpened;
  uint16_t code = 0;
  // Tree 2's pass only asks whether tree 1 holds the file.
  Found found1 = LookUp(*run, pair1, pass == kFlcPassTree2 ? FindDepth::kPresence : depth, &file1,
                        &code, &opened1);
  if (found1 == Found::kError) {
    std::fprintf(run->err, "ZELFLC031 : FILE SEARCH ERROR !! rc=%d\n", code);
    return;
  }
  // Tree 2's pass has nothing to say of a file that tree 1 holds; the file
  // of tree 2 was found by the walk a moment ago and is not looked up again.
  if (pass == kFlcPassTree2 && found1 == Found::kYes) return;
  Found found2 = LookUp(*run, pair2, pass == kFlcPassTree2 ? FindDepth::kRecord : depth, &file2,
                        &code, &opened2);
  if (found2 == Found::kError) {
    CloseOpened(opened1);
    std::fprintf(run->err, "ZELFLC032 : FILE SEARCH ERROR !! rc=%d\n", code);
    return;
  }

  if (pass == kFlcPassTree2) {
    // Tree 2's pass only adds the files that tree 1 lacks.
    if (found1 == Found::kNo && found2 == Found::kYes) {
      PrintSeparator(*run);
      FlcPrintNameLine(*run, name1, 1);
      PrintNotFound(*run);
      FlcPrintNameLine(*run, name2, 2);
      PrintInfoLineNow(*run, file2);
      std::fprintf(run->out, "\n\n");
    }
    return;
  }

  // The info line of a pair of copies is made once and written twice; the
  // lines of other pairs are formatted straight into the report.
  const bool twins = found1 == Found::kYes && found2 == Found::kYes && SameInfoLine(file1, file2);
  auto print_info = [&](const FileStatus& info) {
    if (twins) {
      FlcPrintInfoLine(*run, info);
    } else {
      PrintInfoLineNow(*run, info);
    }
  };

  PrintSeparator(*run);
  FlcPrintNameLine(*run, name1, 1);
  if (found1 == Found::kNo) {
    std::fprintf(run->err, "ZELFLC033 : INTERNAL ERROR OF THIS PROGRAM !!\n");
    PrintNotFound(*run);
  } else {
    print_info(file1);
  }
  FlcPrintNameLine(*run, name2, 2);
  if (found2 == Found::kNo) {
    PrintNotFound(*run);
  } else {
    print_info(file2);
  }
  if (found1 == Found::kYes && found2 == Found::kYes) {
    PrintDifferences(*run, file1, file2);
    if (bytes) {
      FlcCompareData(run, pair1.path, pair2.path, &file1, &file2, opened1, opened2);
      opened1 = opened2 = kNotOpened;
    } else {
      ++run->work_file_number;
      FlcRunExternalCompare(run, name1, name2, &file1, &file2);
    }
  }
  CloseOpened(opened1);
  CloseOpened(opened2);
  std::fprintf(run->out, "\n\n");
}
