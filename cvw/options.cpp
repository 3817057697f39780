/*
 * Turns the command line into Settings and writes the messages that go with it. ParseCommandLine
 * walks the arguments once, in order, and hands the text after an option letter to a small reader.
 * CombinationValid runs only after the last argument, since the second file may come after the
 * mode option. Messages go to stderr, which keeps them out of a listing redirected from standard
 * output.
 */
#include "cvw/options.h"

#include <cstdio>

#include "platform/text.h"

namespace cvw {
namespace {

// Knows capitals only; the caller folds the letter first.
bool IsModeLetter(char c) { return c == 'L' || c == 'S' || c == 'M' || c == 'P' || c == 'C'; }

// Modifier letters and digits written after the mode letter, at most five.
void ReadModifiers(const std::string& arg, Settings* s) {
  // Other characters are skipped but use up one of the five places: -LXJ still reads the J,
  // -LQQQQQJ does not.
  for (size_t i = 2; i < arg.size() && i < 7; ++i) {
    char c = arg[i];
    if (c == 'J' || c == 'j') {
      s->option_flags |= kOptJapanese;
    } else if (c == 'P' || c == 'p') {
      s->option_flags |= kOptPaged | kOptPrinter;
    } else if (c == 'B' || c == 'b') {
      s->option_flags |= kOptPrinter;
    } else if (c >= '0' && c <= '3') {
      // A digit replaces the one before it, so the last one counts. For -SJP3 the flags go from 1
      // to 0x81, 0xB1 and then 0xB3.
      s->option_flags = static_cast<uint8_t>((s->option_flags & ~kOptDigitMask) | (c - '0'));
    }
  }
}

// -D name: the switch is set even when the name is too short to keep. A
// name of one character leaves its slot free for the next; names beyond the
// 64th are not kept.
void ReadDefine(const std::string& arg, Settings* s) {
  s->option_flags |= kOptDefines;
  // The D was found at index 1, so the argument has at least two characters and substr(2) cannot
  // throw; a bare -D gives an empty name.
  std::string name = arg.substr(2, kDefineNameMax);
  if (name.size() >= 2 && s->defines.size() < kDefineSlots) s->defines.push_back(name);
}

uint16_t ReadTabWidth(const std::string& arg) {
  int value = 0;
  for (size_t i = 2; i < arg.size() && i < 4; ++i) {
    if (arg[i] < '0' || arg[i] > '9') break;
    value = value * 10 + (arg[i] - '0');
  }
  // No digits and zero both give 8, so the width is never 0.
  return static_cast<uint16_t>(value == 0 ? 8 : value);
}

bool CombinationValid(const Settings& s) {
  if (s.run_mode == 'C') {
    if (!s.has_file_name2) return false;
    if (s.option_flags & 0x0E) return false;
  } else if (s.has_file_name2) {
    return false;
  }
  // Bits 0x0E refuse the digits 2 and 3; 0x3E refuses the printer and paging bits too. The
  // Japanese and define switches pass.
  if ((s.run_mode == 'L' || s.run_mode == 'M') && (s.option_flags & 0x3E)) return false;
  return true;
}

}  // namespace

int ParseCommandLine(const std::vector<std::string>& args, Settings* s) {
  // A file name alone fails here. On an error the settings keep whatever was read up to then.
  if (args.size() < 2) return -1;
  bool have_file = false;
  for (const std::string& arg : args) {
    if (arg.empty() || arg[0] != '-') {
      if (!have_file) {
        s->file_name = arg;
        have_file = true;
      } else if (!s->has_file_name2) {
        s->file_name2 = arg;
        s->has_file_name2 = true;
      } else {
        return -1;
      }
      continue;
    }
    char letter = FoldOptionLetter(arg.size() > 1 ? arg[1] : '\0');
    // Only the first mode letter gets in here; a second one matches no branch below and ends in
    // the error.
    if (s->run_mode == ' ' && IsModeLetter(letter)) {
      s->run_mode = letter;
      s->mode_argument = arg;
      // Assigned, not added: a switch set by an earlier -D is dropped.
      s->option_flags = 1;
      ReadModifiers(arg, s);
    } else if (letter == 'D') {
      ReadDefine(arg, s);
    } else if (letter == 'T') {
      s->tab_width = ReadTabWidth(arg);
    } else if (letter == 'H') {
      s->high_density = true;
    } else {
      return -1;
    }
  }
  if (!have_file) return -1;
  return CombinationValid(*s) ? 0 : -1;
}

void WriteUsage() {
  std::fprintf(stderr, "ZELCVW001 : ZELCVW Ver3.1 PARAMETER ERROR !!!\n");
  std::fprintf(stderr, "ex1) ZELCVW -[L|M]{J} {-D{name} ...} [file name] {> output}\n");
  std::fprintf(stderr, "ex2) ZELCVW -S{J}{P|B}{0|1|2|3} {-D{name} ...} [file name] {> output}\n");
  std::fprintf(stderr, "ex3) ZELCVW -P{J}{P|B}{0|2} {-D{name} ...} [file name] {> output}\n");
  std::fprintf(stderr, "ex4) ZELCVW -C{P|B} {-D{name} ...} [file name] {> output}\n");
}

void EchoParameters(const Settings& s) {
  // Without a mode option there is no mode argument to show: the line is
  // written with an empty text.
  std::fprintf(stderr, "INPUT PARAMETER -> %s\n", s.mode_argument.c_str());
  std::fprintf(stderr, "FILE NAME       -> %s\n", s.file_name.c_str());
  if (s.has_file_name2) std::fprintf(stderr, "FILE NAME 2     -> %s\n", s.file_name2.c_str());
  for (const std::string& name : s.defines) {
    std::fprintf(stderr, "OPTIONS         -> -D%s\n", name.c_str());
  }
}

std::string BaseNameOf(std::string_view path) {
  size_t start = path.find_last_of(":\\/");
  // With a separator at the very end, start equals the length and the result is empty.
  start = (start == std::string_view::npos) ? 0 : start + 1;
  return std::string(path.substr(start, kBaseNameMax));
}

}  // namespace cvw
