// Reading a panel file: the control text, the panel body and the saved
// values, into shell.panel.
#pragma once

#include <cstdint>
#include <string>

#include "pnl/shell.h"

// Reads lines 1 to 7 from the start of shell.file and interprets them
// (ParseControlKeywords). 0, or the code of a failed read.
uint16_t ParseControlText(PanelShell& shell);

// Checks and interprets what ParseControlText collected: geometry, code
// duplicates, key entries, default keys, program kind, redirections and
// options. Every problem is a warning. Returns 0.
uint16_t ParseControlKeywords(PanelShell& shell);

// Finds the body after the control text, builds the panel image and the
// field table and reads the saved values. 0; -1 (0xFFFF) when the file has
// no "#START" line; else the code of a failed read.
uint16_t ParsePanelBody(PanelShell& shell);

// Fills the field values from the value section.
uint16_t ReadSavedValues(PanelShell& shell);

// True when `a` and `b` are equal but for the case of ASCII letters; both are
// upper-cased in place as far as they were compared.
bool EqualsNoCase(std::string& a, std::string& b);
// The same against a fixed keyword (upper case).
bool EqualsNoCase(std::string& a, const char* keyword);

// Moves redirections out of `params` into the three names (see the panel
// file's program line).
void SplitRedirections(std::string* params, std::string* std_in, std::string* std_out,
                       std::string* std_err);
