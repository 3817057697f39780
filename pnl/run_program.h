// Running a panel's program: the screen before and after, the argument
// text, redirections, the child's environment and the command interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pnl/shell.h"

// A run result that is no start failure: the child ended abnormally or with
// a non-zero exit code.
inline constexpr uint16_t kRunFailed = 0xFFFF;
// The argument area: program file name, NUL, parameters, NUL, NUL.
inline constexpr size_t kArgumentArea = 256;

using EnvPairs = std::vector<std::pair<std::string, std::string>>;

// EXEC: clears the screen, puts the saved screen back or leaves the panel,
// and places the cursor for the child.
void PrepareScreenForRun(PanelShell& shell);
// Runs the panel's program or command file and waits for it: 0 for a normal
// end with exit code 0, kRunFailed for any other end, else the code of a
// failed start.
uint16_t RunPanelProgram(PanelShell& shell);
// TERM: a pause or the confirm prompt after a run.
void PauseAfterRun(PanelShell& shell);

// Points standard handle `n` at the file `name` for the next run; 0 or the
// code of the failure (reported).
uint16_t RedirectStdHandle(PanelShell& shell, const std::string& name, FileHandle n);
// Gives handle `n` back as it was before RedirectStdHandle.
void RestoreStdHandle(PanelShell& shell, FileHandle n);

// Fills shell.env.current with the process environment and "PROMPT".
uint16_t SetUpEnvironment(PanelShell& shell, char** environment);
// Rebuilds the environment block with `pairs` replacing the entries of the
// same names; 0 or the code of a failed allocation (reported).
uint16_t BuildChildEnvironment(PanelShell& shell, const EnvPairs& pairs);
// 0 and the value in `*out` for the first entry named `name` (case ignored);
// -1 (0xFFFF) when there is none.
uint16_t FindEnvValue(const PanelShell& shell, const std::string& name, std::string* out);
// The entries of the block as the child gets them: the process's own TERM in
// place of whatever the block holds under that name.
std::vector<std::string> ChildEnvironment(const PanelShell& shell);

// The parameter string built from the panel's parameter text, with %NAME%
// references replaced, at most `room` characters.
std::string SubstituteParameters(const PanelShell& shell, const std::string& params,
                                 size_t room);

// Runs the interactive command interpreter on a cleared screen.
uint16_t RunCommandInterpreter(PanelShell& shell);
