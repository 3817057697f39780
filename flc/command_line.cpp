/*
 * Turns the argument list into settings and holds the usage text for lines it rejects. Arguments
 * starting with '-' go to ParseOption, which writes straight into the settings; the others become
 * path names. Parsing stops at the first bad argument, so after a false return the settings may
 * hold values from the arguments before it.
 */
#include "flc/command_line.h"

namespace {

constexpr size_t kMinArguments = 2;
constexpr size_t kMaxArguments = 5;
constexpr int kMaxOffsetDigits = 8;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to eight hexadecimal digits; the first other character ends the number.
uint32_t HexOffset(const std::string& text, size_t from) {
  uint32_t value = 0;
  for (int n = 0; n < kMaxOffsetDigits && from < text.size(); ++n, ++from) {
    int digit = HexDigit(text[from]);
    if (digit < 0) break;
    // Eight digits fill the 32 bits exactly, so nothing overflows. "12G" gives 0x12, and no digits
    // at all give 0.
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

char LetterAt(const std::string& text, size_t at) {
  return at < text.size() ? Upper(text[at]) : '\0';
}

bool ParseOption(const std::string& arg, FlcSettings* s) {
  switch (LetterAt(arg, 1)) {
    case '\0':
      // A lone "-" changes nothing but still counts towards the argument limits.
      return true;
    case 'O':
      s->start_offset1 = HexOffset(arg, 2);
      s->offsets_given = true;
      return true;
    case 'N':
      s->start_offset2 = HexOffset(arg, 2);
      s->offsets_given = true;
      return true;
    case 'E':
      // Only the letter after E is looked at: "-eCX" reads as "-EC".
      switch (LetterAt(arg, 2)) {
        case 'G':
          s->external_mode = kFlcExternalList;
          return true;
        case 'Z':
          s->external_mode = kFlcExternalSideBySide;
          return true;
        case 'C':
          s->external_mode = kFlcExternalView;
          return true;
        default:
          return false;
      }
    case 'T':
      if (arg.size() < 3 || (arg[2] != '4' && arg[2] != '8')) return false;
      s->tab_digit = arg[2];
      return true;
    default:
      // J and S combine in either order. The other letters work only right after the '-', so "-JO"
      // fails.
      for (size_t i = 1; i < arg.size(); ++i) {
        char c = Upper(arg[i]);
        if (c == 'J') {
          s->language = kFlcJapanese;
        } else if (c == 'S') {
          s->subdirs = true;
        } else {
          return false;
        }
      }
      return true;
  }
}

}  // namespace

bool ParseFlcCommandLine(std::span<const std::string> args, FlcSettings* settings) {
  // Options count too: three options and three paths make six and fail.
  if (args.size() < kMinArguments || args.size() > kMaxArguments) return false;
  bool have_path1 = false;
  bool have_path2 = false;
  for (const std::string& arg : args) {
    if (!arg.empty() && arg[0] == '-') {
      if (!ParseOption(arg, settings)) return false;
    } else if (!have_path1) {
      settings->path1 = arg;
      have_path1 = true;
    } else {
      settings->path2 = arg;
      have_path2 = true;
    }
  }
  // The flags, not the strings, decide, since an empty argument is taken as a path name.
  return have_path1 && have_path2;
}

void PrintFlcUsage(std::FILE* err) {
  std::fprintf(err, "ZELFLC001 : ZELFLC Ver2.0 PARAMETER ERROR !!\n");
  std::fprintf(err, "ex) ZELFLC {-{J}{S}} [path name 1] [path name 2] {> output}\n");
  std::fprintf(err, "+add)      {-O[file1 offset]} {-N[file2 offset]}\n");
  std::fprintf(err,
               "ex) ZELFLC -E[G|Z|C] {-{J}{S}} {-T[4|8]} [path name 1] [path name 2] {> output}\n");
}
