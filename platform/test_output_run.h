// Runs a built program with its standard output where no report can go: a
// full device, or a pipe whose reader has gone (with the pipe's signal in
// force, or ignored as some parents leave it). For the tests of the
// programs' write-error handling.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/test_support.h"

enum class BrokenOutput { kFullDevice, kClosedPipe, kClosedPipeSignalIgnored };

struct BrokenOutputRun {
  // Ended by exit() with `status`, or by the signal `signal`.
  bool exited = false;
  int status = -1;
  int signal = 0;
  std::string err;
};

// Runs `program` with `args` in the current directory, standard output as
// `output` says, standard error captured.
inline BrokenOutputRun RunWithBrokenOutput(const std::string& program,
                                           const std::vector<std::string>& args,
                                           BrokenOutput output) {
  BrokenOutputRun run;
  char err_name[] = "/tmp/zel_err.XXXXXX";
  int err_fd = mkstemp(err_name);
  if (err_fd < 0) return run;
  int out_fd = -1;
  if (output == BrokenOutput::kFullDevice) {
    out_fd = open("/dev/full", O_WRONLY);
  } else {
    int ends[2];
    if (pipe(ends) == 0) {
      close(ends[0]);
      out_fd = ends[1];
    }
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  if (output == BrokenOutput::kClosedPipeSignalIgnored) {
    // An ignored signal stays ignored in the program that is started.
    sigaction(SIGPIPE, &ignore, &old);
  } else {
    posix_spawnattr_setsigdefault(&attr, &pipe_signal);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  }
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  if (output == BrokenOutput::kClosedPipeSignalIgnored) sigaction(SIGPIPE, &old, nullptr);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(out_fd);
  close(err_fd);
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  run.err = ReadFileText(err_name);
  unlink(err_name);
  return run;
}

// A built program: in ZEL_BIN_DIR under CTest, else beside the test.
inline std::string BuiltProgram(const std::string& name) {
  const char* dir = std::getenv("ZEL_BIN_DIR");
  return (dir != nullptr ? std::string(dir) : ProgramFolder()) + "/" + name;
}

// The three ways a report cannot be written, for one command line: on a
// full device the program says `message` (the code 112, disk full) once and
// ends with that code; at a pipe without its reader it ends at once by the
// pipe's signal and says nothing, whether the signal was ignored or not.
inline void ExpectBrokenOutputHandled(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::string& message) {
  BrokenOutputRun full = RunWithBrokenOutput(program, args, BrokenOutput::kFullDevice);
  EXPECT_TRUE(full.exited) << program;
  EXPECT_EQ(full.status, 112) << program;
  size_t at = full.err.find(message);
  EXPECT_NE(at, std::string::npos) << full.err;
  if (at != std::string::npos) {
    EXPECT_EQ(full.err.find(message, at + 1), std::string::npos) << full.err;
  }
  for (BrokenOutput pipe : {BrokenOutput::kClosedPipe, BrokenOutput::kClosedPipeSignalIgnored}) {
    BrokenOutputRun closed = RunWithBrokenOutput(program, args, pipe);
    EXPECT_EQ(closed.signal, SIGPIPE) << program << " " << static_cast<int>(pipe);
    EXPECT_EQ(closed.err.find("WRITE ERROR"), std::string::npos) << closed.err;
  }
}
