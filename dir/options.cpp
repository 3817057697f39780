#include "dir/options.h"

#include <cstring>

#include "dir/date_time.h"
#include "platform/find.h"
#include "platform/text.h"

namespace {

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The attribute bit an option letter names after "+" or "-"; 0 for none.
uint16_t AttrBitOfLetter(char c) {
  switch (c) {
    case 'A':
      return kAttrArchive;
    case 'R':
      return kAttrReadOnly;
    case 'H':
      return kAttrHidden;
    case 'Y':
      return kAttrSystem;
    default:
      return 0;
  }
}

}  // namespace

bool ParseOptionArgument(std::string_view text, DirOptions* options) {
  size_t i = 1;  // past the "-"
  if (i < text.size() && std::strchr("LFAOD", text[i]) != nullptr) options->mode = text[i++];

  if (options->mode == 'D') {
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (!ParseDirDate(text.substr(i), &options->new_date)) return false;
      options->date_time_given |= kDateGiven;
      i += kDateTextLength;
    }
    if (i < text.size() && text[i] == 'T') {
      if (!ParseDirTime(text.substr(i + 1), &options->new_time)) return false;
      options->date_time_given |= kTimeGiven;
      i += 1 + kTimeTextLength;
    }
    // A date/time run without either would rewrite every time stamp to
    // itself, rounded to two seconds.
    if (options->date_time_given == 0) return false;
  }

  // The digits choose the search attribute; a cleared H or Y adds the bits
  // the searches need to find those files whichever digit comes after it.
  uint16_t digit_attr = options->search_attr;
  uint16_t cleared_attr = 0;
  const bool changes_attr = options->mode == 'A' || options->mode == 'O';
  while (i < text.size()) {
    char c = text[i++];
    if (c == 'S') {
      options->subdirs = true;
    } else if (c == '1') {
      digit_attr = kSearchHidden;
    } else if (c == '2') {
      digit_attr = kSearchHiddenSystem;
    } else if ((c == '+' || c == '-') && changes_attr) {
      // A letter list ends at the first non-letter, which is read as the
      // next option character, or at S, which is taken here.
      while (i < text.size() && IsUpperLetter(text[i])) {
        char letter = text[i++];
        if (letter == 'S') {
          options->subdirs = true;
          break;
        }
        uint16_t bit = AttrBitOfLetter(letter);
        if (bit == 0) return false;
        if (c == '+') {
          options->attr_set |= bit;
        } else {
          options->attr_keep &= static_cast<uint16_t>(~bit);
          if (bit == kAttrHidden) cleared_attr |= kSearchHidden;
          if (bit == kAttrSystem) cleared_attr |= kSearchHiddenSystem;
        }
      }
    } else {
      return false;
    }
  }
  options->search_attr = digit_attr | cleared_attr;
  return true;
}

bool ParseCommandLine(std::span<const std::string> args, DirOptions* options) {
  if (args.empty()) return true;
  if (args[0].empty() || args[0][0] != '-') {
    options->path = args[0];
    return true;
  }
  std::string option = args[0];
  UpperCaseAscii(&option);
  if (!ParseOptionArgument(option, options)) return false;
  if (args.size() > 1) options->path = args[1];
  return true;
}

void PrintUsage(std::FILE* err) {
  std::fprintf(err, "ZELDIR001 : ZELDIR Ver2.1 PARAMETER ERROR !!!\n");
  std::fprintf(err, "ex1) ZELDIR -{L|F}{S}{1|2} {path name}\n");
  std::fprintf(err, "ex2) ZELDIR -A[+[A|R|H|Y]|-[A|R|H|Y]]{S}{1|2} {path name}\n");
  std::fprintf(err, "ex3) ZELDIR -D[yyyy-mm-dd|Thh:mm:ss]{S}{1|2} {path name}\n");
}
