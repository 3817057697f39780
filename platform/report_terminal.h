// Reports on a UTF-8 terminal: the code page bytes of a report shown as the
// characters they stand for, while files and pipes get the bytes unchanged.
#pragma once

#include <string>
#include <string_view>

// Set to a non-empty value, keeps reports on a terminal as raw bytes.
inline constexpr const char* kRawBytesVariable = "ZEL_RAW_BYTES";

// Turns report bytes of code page 437 or 932 into UTF-8, fed in pieces of
// any size (a double-byte pair may be split between two pieces). Line feeds,
// carriage returns, tabs, form feeds and backspaces stay as they are; other
// control bytes show as their code page 437 glyphs, so report text never
// sends a control sequence to the terminal. A byte with no character in
// code page 932 shows as "?".
class ReportToUtf8 {
 public:
  explicit ReportToUtf8(int code_page) : code_page_(code_page) {}
  // The UTF-8 text of `bytes`; a lead byte at the end waits for the next piece.
  std::string Feed(std::string_view bytes);
  // What a lead byte left waiting at the end shows as ("?"), or nothing.
  std::string Finish();

 private:
  int code_page_;
  int pending_lead_ = -1;
};

// When standard output is a terminal, the locale's character set is UTF-8
// and kRawBytesVariable is unset or empty, puts a converter between handle 1
// and the terminal, so that everything written there from now on (by the C
// streams, DosWrite or a child program) is shown through ReportToUtf8 with
// `code_page`. The converter is emptied when the program exits. True when it
// was put in place; false (nothing changed) otherwise.
bool ShowReportsAsUtf8(int code_page);
