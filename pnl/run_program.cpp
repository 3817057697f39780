/*
 * Runs a panel's program as a child process and builds what the child receives. The environment
 * lives in two buffers held by the shell: a rebuild reads the current one, writes the spare one
 * and swaps them, while lookups serve both parameter text and redirection names. SetUpEnvironment
 * has to fill the block before names can be found in it. A run redirects the standard handles,
 * composes the argument text, starts the child and then gives the handles back. Preparing the
 * screen and pausing afterwards are separate calls that the run does not make itself.
 */
#include "pnl/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/exec.h"
#include "platform/files.h"
#include "platform/result_codes.h"
#include "platform/system.h"
#include "pnl/display.h"
#include "pnl/navigation.h"
#include "screen/cells.h"

namespace {

// Indexed by the standard handle number, as shell.redirects is, so the order must follow the
// handle values.
const char* const kHandleNames[3] = {"STDIN", "STDOUT", "STDERR"};
constexpr size_t kEnvRounding = 256;
constexpr size_t kEnvMinimum = 1024;
// Entries whose names reach this length never match a name.
constexpr size_t kEnvNameLimit = 80;

// Rounds up to a multiple of 256: 1024 stays 1024, 1025 becomes 1280.
size_t RoundUp(size_t n) { return (n + kEnvRounding - 1) / kEnvRounding * kEnvRounding; }

// Folds only ASCII a to z, so the result does not depend on the locale.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Calls `visit(name, value, whole entry)` for every entry of the block; the
// name is empty for an entry whose name reaches kEnvNameLimit.
template <typename Visit>
void ForEachEntry(const EnvBlock& env, Visit visit) {
  size_t i = 0;
  // An empty entry ends the block, and env.used bounds the scan as well.
  while (i < env.used && env.current[i] != '\0') {
    size_t end = i;
    while (end < env.used && env.current[end] != '\0') ++end;
    std::string entry(env.current.data() + i, end - i);
    size_t equals = entry.find('=');
    // An entry without '=' counts as a name with an empty value.
    std::string name = equals == std::string::npos ? entry : entry.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : entry.substr(equals + 1);
    if (name.size() >= kEnvNameLimit) name.clear();
    // A visitor returns false to stop the walk early, as FindEnvValue does at its first match.
    if (!visit(name, value, entry)) return;
    i = end + 1;
  }
}

const char* Interpreter(const PanelShell& shell) {
  return shell.machine_mode == 1 ? "CMD.EXE" : "COMMAND.COM";
}

// A start failure keeps its own code. Otherwise a child that ends normally with exit code 3 gives
// kRunFailed, so callers do not see the 3 itself.
uint16_t RunResult(uint16_t code, const ResultCodes& codes) {
  if (code != 0) return code;
  return codes.termination == 0 && codes.exit_code == 0 ? 0 : kRunFailed;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void PrepareScreenForRun(PanelShell& shell) {
  const PanelOptions& o = shell.panel.options;
  if (o.clear_screen) {
    ClearScreen();
    return;
  }
  // The size check keeps the row copies below inside the buffer, which holds two bytes for each
  // cell.
  if (o.back_screen && shell.saved_screen.size() >= kScreenCells * 2) {
    // Rows 0 to row + height are put back, so a panel at row 5 with height 10 restores rows 0 to
    // 15, cut off at the last screen row.
    int last = shell.panel.row + shell.panel.height;
    if (last > kScreenRows - 1) last = kScreenRows - 1;
    for (int r = 0; r <= last; ++r) {
      ScrWrtCellStr(shell.saved_screen.data() + r * kScreenColumns * 2, kScreenColumns * 2,
                    static_cast<uint16_t>(r), 0, kVioHandle);
    }
  }
  VioSetCurPos(23, 0);
}

void PauseAfterRun(PanelShell& shell) {
  const PanelOptions& o = shell.panel.options;
  // The timed wait of four seconds takes precedence; with both options set there is no prompt.
  if (o.wait) {
    DosSleep(4000);
  } else if (o.reply) {
    ConfirmPrompt(shell, PromptShown::kYes, o.goon_pf);
  }
}

uint16_t RedirectStdHandle(PanelShell& shell, const std::string& name, FileHandle n) {
  StdRedirect& r = shell.redirects[n];
  // The old record is dropped without closing its handles, so an earlier redirection of the same
  // handle must be restored before this call.
  r = StdRedirect{};
  if (name.empty()) return 0;
  std::string file = name;
  // Everything after the leading '%' is the variable name, so no closing '%' is expected: "%LOG"
  // with LOG=err.txt opens err.txt. An unknown variable leaves the name as written.
  if (name[0] == '%') {
    std::string value;
    if (FindEnvValue(shell, name.substr(1), &value) == 0) file = value;
  }
  // A variable with an empty value means no redirection, just like an empty name.
  if (file.empty()) return 0;
  FileHandle copy = kNewHandle;
  if (uint16_t code = DosDupHandle(n, &copy)) {
    ReportErrorF(shell, code, "ZELPNL303 : CANNOT CHANGE THE %s !! rc=%d\n", kHandleNames[n], code);
    return code;
  }
  // Recorded before the open, so that RestoreStdHandle also releases the copy when the open fails.
  r.has_copy = true;
  r.copy = copy;
  FileHandle handle = 0;
  uint16_t action = 0;
  // An output file is emptied first, so that no tail of an earlier, longer
  // output stays behind the new one.
  uint16_t code = n == kStdIn ? DosOpen(file, &handle, &action, 0, 0, kExistOpen | kMissingFail,
                                        kAccessRead | 0x40)
                              : DosOpen(file, &handle, &action, 0, 0,
                                        kExistReplace | kMissingCreate, kAccessReadWrite | 0x40);
  if (code != 0) {
    ReportErrorF(shell, code, "ZELPNL302 : CANNOT OPEN THE %s !! rc=%d\n", kHandleNames[n], code);
    return code;
  }
  r.has_file = true;
  r.file = handle;
  // Naming an existing handle as the target makes the duplicate replace handle n instead of taking
  // a new number.
  FileHandle target = n;
  return DosDupHandle(handle, &target);
}

void RestoreStdHandle(PanelShell& shell, FileHandle n) {
  StdRedirect& r = shell.redirects[n];
  // The two parts are undone independently, because a failed open leaves a copy without a file.
  if (r.has_copy) {
    FileHandle target = n;
    DosDupHandle(r.copy, &target);
    DosClose(r.copy);
  }
  if (r.has_file) DosClose(r.file);
  // Clearing the record makes a second restore do nothing.
  r = StdRedirect{};
}

uint16_t SetUpEnvironment(PanelShell& shell, char** environment) {
  EnvBlock& env = shell.env;
  // Starts at 1 for the NUL that ends the block. A lone "A=1" needs 1 + 4 = 5 bytes, rounds to 256
  // and is raised to the minimum of 1024.
  size_t length = 1;
  for (char** e = environment; e != nullptr && *e != nullptr; ++e) length += std::strlen(*e) + 1;
  size_t size = RoundUp(length);
  if (size < kEnvMinimum) size = kEnvMinimum;
  try {
    env.current.assign(size, '\0');
    env.spare.assign(size, '\0');
  } catch (const std::bad_alloc&) {
    ReportErrorF(shell, rc::kNotEnoughMemory, "ZELPNL003 : MEMORY ALLOCATE ERROR !! rc=%d",
                 rc::kNotEnoughMemory);
    return rc::kNotEnoughMemory;
  }
  size_t used = 0;
  for (char** e = environment; e != nullptr && *e != nullptr; ++e) {
    size_t n = std::strlen(*e);
    std::memcpy(env.current.data() + used, *e, n + 1);
    used += n + 1;
  }
  // env.used includes this final NUL; BuildChildEnvironment relies on that when it computes the
  // space needed.
  env.current[used++] = '\0';
  env.used = used;
  return BuildChildEnvironment(shell, {{"PROMPT", "[ZEL$l$p]"}});
}

uint16_t BuildChildEnvironment(PanelShell& shell, const EnvPairs& pairs) {
  EnvBlock& env = shell.env;
  // An upper bound, since entries about to be replaced are counted too. With 20 bytes in use, the
  // pair PATH and X asks for 20 + 4 + 1 + 1 + 1 = 27.
  size_t needed = env.used;
  for (const auto& [name, value] : pairs) needed += name.size() + 1 + value.size() + 1;
  if (env.spare.size() < needed) {
    size_t size = RoundUp(needed);
    try {
      // Frees the old spare buffer before the larger one is allocated; its contents are not
      // needed. If the allocation fails, the current block is still intact and in use.
      std::vector<char>().swap(env.spare);
      env.spare.assign(size, '\0');
    } catch (const std::bad_alloc&) {
      ReportErrorF(shell, rc::kNotEnoughMemory, "ZELPNL304 : MEMORY REALLOCATE ERROR !! rc=%d\n",
                   rc::kNotEnoughMemory);
      WriteMessageLine(shell, " new memory size:%d\n", static_cast<int>(size));
      return rc::kNotEnoughMemory;
    }
  }
  size_t out = 0;
  auto append = [&](const std::string& text) {
    std::memcpy(env.spare.data() + out, text.data(), text.size());
    out += text.size();
    env.spare[out++] = '\0';
  };
  ForEachEntry(env, [&](const std::string& name, const std::string&, const std::string& entry) {
    bool replaced = false;
    // Entries without a usable name match no pair and are carried over unchanged.
    if (!name.empty()) {
      for (const auto& pair : pairs) replaced = replaced || SameName(name, pair.first);
    }
    if (!replaced) append(entry);
    return true;
  });
  for (const auto& [name, value] : pairs) append(name + "=" + value);
  env.spare[out++] = '\0';
  // The swap comes last because the walk above still reads env.current while the new block is
  // written.
  std::swap(env.current, env.spare);
  env.used = out;
  return 0;
}

uint16_t FindEnvValue(const PanelShell& shell, const std::string& name, std::string* out) {
  bool found = false;
  ForEachEntry(shell.env, [&](const std::string& entry_name, const std::string& value,
                              const std::string&) {
    // Skipping nameless entries means that a search for an empty name finds nothing, which
    // SubstituteParameters meets with a lone '%'.
    if (entry_name.empty() || !SameName(entry_name, name)) return true;
    *out = value;
    found = true;
    return false;
  });
  return found ? 0 : 0xFFFF;
}

std::vector<std::string> ChildEnvironment(const PanelShell& shell) {
  std::vector<std::string> entries;
  ForEachEntry(shell.env, [&](const std::string& name, const std::string&,
                              const std::string& entry) {
    // Dropping the block's TERM here keeps the child from getting two. If the process has no TERM,
    // the child gets none.
    if (!SameName(name, "TERM")) entries.push_back(entry);
    return true;
  });
  // A program run from a panel always finds its terminal.
  if (const char* term = std::getenv("TERM")) entries.push_back(std::string("TERM=") + term);
  return entries;
}

std::string SubstituteParameters(const PanelShell& shell, const std::string& params,
                                 size_t room) {
  std::string out;
  auto place = [&](char c) {
    // Checked for each character because one value can overrun the limit: a 300-character PATH
    // with room 20 yields 20 characters.
    if (out.size() < room) out += c;
  };
  size_t i = 0;
  while (i < params.size() && out.size() < room) {
    char c = params[i];
    if (c == '%') {
      // A name ends at the next '%', at a blank or control character, or at the end of the text.
      size_t end = i + 1;
      while (end < params.size() && static_cast<unsigned char>(params[end]) > 0x20 &&
             params[end] != '%') {
        ++end;
      }
      std::string value;
      if (FindEnvValue(shell, params.substr(i + 1, end - i - 1), &value) == 0) {
        // Leading blanks of a value are dropped, so " README.TXT" gives "README.TXT", and a value
        // of blanks alone adds nothing. Inserted text is not scanned again for references.
        size_t lead = value.find_first_not_of(' ');
        if (lead != std::string::npos) {
          for (size_t v = lead; v < value.size(); ++v) place(value[v]);
        }
        // A closing '%' is consumed, but a blank that ended the name stays and is copied as a
        // separator.
        i = end < params.size() && params[end] == '%' ? end + 1 : end;
      } else {
        // No such variable: the name is copied as text.
        ++i;
      }
    } else if (static_cast<unsigned char>(c) > 0x20) {
      place(c);
      ++i;
    } else {
      place(' ');
      while (i < params.size() && static_cast<unsigned char>(params[i]) <= 0x20) ++i;
    }
  }
  return out;
}

uint16_t RunPanelProgram(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  // The results are ignored on purpose of the flow: a failed redirection has been reported, and
  // the program still runs.
  RedirectStdHandle(shell, panel.std_in, kStdIn);
  RedirectStdHandle(shell, panel.std_out, kStdOut);
  RedirectStdHandle(shell, panel.std_err, kStdErr);

  bool command_file = panel.kind == ProgramKind::kCommandFile;
  std::string program = command_file ? Interpreter(shell) : panel.program;
  std::string file_name = BaseName(program).substr(0, kArgumentArea - 2);
  // The area holds 254 characters, the program file name and its NUL first.
  const size_t area = kArgumentArea - 2;
  // For PNLREC.EXE this leaves 254 - 11 = 243 characters. A name that fills the area leaves 0
  // rather than wrapping the unsigned subtraction.
  size_t room = file_name.size() + 1 < area ? area - (file_name.size() + 1) : 0;
  std::string tail;
  // The command file's name uses up part of the same room. Cutting the text to room keeps room -
  // tail.size() below from going negative.
  if (command_file) tail = ("/C " + panel.program + " ").substr(0, room);
  tail += SubstituteParameters(shell, panel.params, room - tail.size());

  VioSetCurType(&shell.cursor_normal);
  // The echo and the child share one stretch of the terminal in its normal
  // modes, so that the child's output follows the echo line.
  std::fflush(stdout);
  if (shell.err == stderr) ScreenSuspend();
  std::fprintf(shell.err, "* %s %s\n", file_name.c_str(), tail.c_str());
  std::fflush(shell.err);
  std::vector<std::string> environment = ChildEnvironment(shell);
  ResultCodes codes;
  uint16_t code = DosExecPgm(program, tail, &environment, &codes);
  ScreenResume();
  VioSetCurType(&shell.cursor_hidden);
  if (code != 0) {
    ReportErrorF(shell, code, "ZELPNL301 : CANNOT EXECUTE THE PROGRAM !! rc=%d\n", code);
  }
  // Reached after a failed start as well, so the panel gets its own handles back either way.
  RestoreStdHandle(shell, kStdIn);
  RestoreStdHandle(shell, kStdOut);
  RestoreStdHandle(shell, kStdErr);
  return RunResult(code, codes);
}

// Uses the panel's environment but no redirections or arguments, and reports its end by the same
// codes as RunPanelProgram.
uint16_t RunCommandInterpreter(PanelShell& shell) {
  ClearScreen();
  VioSetCurType(&shell.cursor_normal);
  std::vector<std::string> environment = ChildEnvironment(shell);
  ResultCodes codes;
  uint16_t code = DosExecPgm(Interpreter(shell), "", &environment, &codes);
  VioSetCurType(&shell.cursor_hidden);
  if (code != 0) {
    ReportErrorF(shell, code,
                 "ZELPNL302 : CANNOT EXECUTE THE COMMAND INTERPRITER !! rc=%d\n", code);
  }
  return RunResult(code, codes);
}
