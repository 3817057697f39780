/*
 * Turns the argument list into a Settings record and echoes on the error stream what was
 * understood. One pass sorts the arguments into mode argument, tab option, pager option and file
 * names. The checks on how many names the mode needs come after that pass, since the mode may
 * stand behind other arguments. Once parsing has begun, errors are collected in a flag, so the
 * echo lines still appear before the caller prints the usage text.
 */
#include "cmp/command_line.h"

#include <cstring>

#include "platform/text.h"

namespace zelcmp {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strchr also matches the terminating NUL, so '\0' needs its own test to be refused.
bool IsModeLetter(char c) { return c != '\0' && std::strchr("LPCGSZN", c) != nullptr; }

// "/P" in its own form: "/", a letter that folds to P, then up to five
// digits and nothing else. Any other argument beginning with "/" is a path.
bool IsPagerOption(const char* arg) {
  if (arg[0] != '/' || arg[1] == '\0' || FoldOptionLetter(arg[1]) != 'P') return false;
  size_t digits = std::strlen(arg + 2);
  // Five digits keep the start line at 99999 or less, well inside 32 bits.
  if (digits > 5) return false;
  for (const char* c = arg + 2; *c != '\0'; ++c) {
    if (!IsDigit(*c)) return false;
  }
  return true;
}

// Reads the option letters of the mode argument from its third character.
// Returns false when a letter is not known (the rest is still read).
bool ReadModeLetters(const char* letters, Settings* s) {
  bool ok = true;
  // The loop head has no step: each pass consumes its letter, and H and W also consume their
  // digits.
  for (const char* c = letters; *c != '\0';) {
    char letter = FoldOptionLetter(*c++);
    switch (letter) {
      case 'J':
        s->JapaneseLetter = 'J';
        break;
      case 'H':
      case 'W':
        s->ParamLetter = letter;
        s->ParamValue = 0;
        // At most three digits are taken, so the value stays within 999. In "W1000" the last 0 is
        // left over and the next pass reads it as an option letter.
        for (int n = 0; n < 3 && IsDigit(*c); ++n) {
          s->ParamValue = static_cast<uint16_t>(s->ParamValue * 10 + (*c++ - '0'));
        }
        break;
      case 'A':
      case 'C':
      case 'T':
        // These letters share ParamLetter with H and W, so the last one given wins: "AT" leaves T.
        s->ParamLetter = letter;
        break;
      case 'S':
        s->SubdirLetter = 'S';
        break;
      default:
        ok = false;
        break;
    }
  }
  return ok;
}

bool TwoFileMode(char mode) { return mode != '\0' && std::strchr("CGSZP", mode) != nullptr; }

}  // namespace

std::string SetBaseName(const char* text) {
  std::string name;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == ':' || *c == '\\' || *c == '/') {
      name.clear();
    } else {
      name.push_back(*c);
    }
  }
  return name;
}

void PrintUsage(const Io& io) {
  std::fprintf(io.err, "ZELCMP001 : ZELCMP Ver3.2 PARAMETER ERROR !!\n");
  std::fprintf(io.err, "ex1) ZELCMP -L [file name1] {/Pn|> output}\n");
  std::fprintf(io.err, "ex2) ZELCMP -[C|G|P]{J}{Hn} [file name1] [file name2] {> output}\n");
  std::fprintf(io.err, "ex3) ZELCMP -[S|Z]{J}{Wn} [file name1] [file name2] {> output}\n");
  std::fprintf(io.err, "ex4) ZELCMP -N{J}{A|C|T}{S} [path name] {> output}\n");
}

// The settings keep pointers into argv, so argv must outlive them.
ParseResult ParseArguments(int argc, const char* const* argv, Settings* s, const Io& io) {
  // Fewer than two arguments after the program name: nothing to parse.
  if (argc < 3) return ParseResult::kParameterError;
  bool error = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-') {
      char letter = FoldOptionLetter(arg[1]);
      // A blank CmpMode means that no mode argument has been taken yet.
      if (s->CmpMode == ' ' && IsModeLetter(letter)) {
        s->CmpMode = letter;
        s->ModeArgument = arg;
        if (!ReadModeLetters(arg + 2, s)) error = true;
      } else if (letter == 'T') {
        uint16_t width = 0;
        for (int n = 2; n < 4 && IsDigit(arg[n]); ++n) {
          width = static_cast<uint16_t>(width * 10 + (arg[n] - '0'));
        }
        // ExpandTab divides by this width, so a missing or zero number must become the default.
        s->TabWidth = width == 0 ? kDefaultTabWidth : width;
      } else {
        // A second mode argument or an unknown option ends the parsing.
        error = true;
        break;
      }
    } else if (IsPagerOption(arg)) {
      // The mode may still follow, as in "/P7 -L a", so a blank mode passes here.
      if (s->CmpMode == ' ' || s->CmpMode == 'L') {
        s->OutputStyle = 'p';
        s->StartLine = 0;
        for (const char* c = arg + 2; *c != '\0'; ++c) {
          s->StartLine = s->StartLine * 10 + static_cast<uint32_t>(*c - '0');
        }
      } else {
        error = true;
      }
    } else if (s->FileName1 == nullptr) {
      s->FileName1 = arg;
    } else if (s->FileName2 == nullptr) {
      s->FileName2 = arg;
    } else {
      error = true;
      break;
    }
  }

  if (s->ModeArgument != nullptr) {
    std::fprintf(io.err, "INPUT PARAMETER -> %s\n", s->ModeArgument);
  } else {
    error = true;
  }
  if (s->FileName1 != nullptr) {
    std::fprintf(io.err, "FILE NAME 1     -> %s\n", s->FileName1);
  } else {
    error = true;
  }
  if (s->FileName2 != nullptr) {
    std::fprintf(io.err, "FILE NAME 2     -> %s\n", s->FileName2);
    // L and N take a single name, so a second one is an error for them.
    if (!TwoFileMode(s->CmpMode)) error = true;
  } else if (TwoFileMode(s->CmpMode)) {
    error = true;
  }
  return error ? ParseResult::kParameterError : ParseResult::kOk;
}

}  // namespace zelcmp
