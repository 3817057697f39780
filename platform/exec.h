// Running programs: DosExecPgm.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ResultCodes {
  // 0 normal exit, 2 a crash signal, 3 any other signal.
  uint16_t termination = 0;
  // The exit status of a normal exit.
  uint16_t exit_code = 0;
};

// Runs `program` synchronously with the command tail `tail`, split at runs of
// blanks into one argument per word (no shell, no quoting, no wildcards).
// A trailing .EXE or .COM is dropped; a bare name is looked for beside the
// running program, then along PATH, ignoring case. CMD.EXE and COMMAND.COM
// stand for the command interpreter: "/C FILE ARGS..." runs /bin/sh FILE
// ARGS..., an empty tail the user's shell. `environment` ("NAME=value" strings)
// replaces the child's environment; nullptr inherits it. Returns 0 once the
// child ran, 2 when the program cannot be found, else the code of the failure;
// `*failing_name` (when given) gets the program name on failure.
uint16_t DosExecPgm(std::string_view program, std::string_view tail,
                    const std::vector<std::string>* environment, ResultCodes* result,
                    std::string* failing_name = nullptr);

// The host path DosExecPgm would run for `program`, or "" when none is found.
std::string FindProgram(std::string_view program);
