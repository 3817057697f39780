// Helpers for the ZELFLC tests: runs in-process and of the built programs,
// fixed time stamps, and the expected pair-block lines.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "flc/zelflc.h"
#include "platform/paths.h"
#include "platform/test_support.h"

struct FlcResult {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs ZELFLC in-process; the scan's own message reaches the process's
// standard error, which is captured with the program's messages.
inline FlcResult RunFlc(const std::vector<std::string>& args) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  testing::internal::CaptureStderr();
  FlcResult result;
  result.status = RunZelFlc(args, out, stderr);
  result.err = testing::internal::GetCapturedStderr();
  std::fclose(out);
  result.out.assign(text, size);
  std::free(text);
  return result;
}

// The folder that holds the built programs and libzeldir.so: the test
// binary's own folder unless ZEL_BIN_DIR says otherwise.
inline std::string BinDir() {
  const char* dir = std::getenv("ZEL_BIN_DIR");
  return dir != nullptr ? dir : ProgramFolder();
}

// Runs a program in `cwd` with standard output and error captured; `path`
// (when not empty) replaces the PATH of its environment.
inline FlcResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd, const std::string& path = "") {
  std::string out_file = cwd + "/.run_out";
  std::string err_file = cwd + "/.run_err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!path.empty() && std::string(*e).rfind("PATH=", 0) == 0) continue;
    env_text.emplace_back(*e);
  }
  if (!path.empty()) env_text.push_back("PATH=" + path);
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  FlcResult result;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) {
    result.status = -1;
    return result;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFileText(out_file);
  result.err = ReadFileText(err_file);
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return result;
}

// Copies a built program (or library) from the build folder into `folder`
// under `name`.
inline void CopyBuilt(const std::string& built, const std::string& folder,
                      const std::string& name) {
  std::filesystem::copy_file(BinDir() + "/" + built, folder + "/" + name,
                             std::filesystem::copy_options::overwrite_existing);
}

// Every file of the tests carries 2021-03-04 05:06:08 unless a test says otherwise.
inline void SetStamp(const std::string& path, time_t when = LocalTime(2021, 3, 4, 5, 6, 8)) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = when;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Writes a file with the fixed stamp.
inline std::string WriteStamped(const TempDir& dir, const std::string& name,
                                const std::string& text) {
  std::string path = dir.Write(name, text);
  SetStamp(path);
  return path;
}

inline const std::string kSeparator(79, '-');

// The info line of a normal file of `size` bytes with the fixed stamp.
inline std::string InfoLine(long size, const char* attr = "a---") {
  char line[128];
  std::snprintf(line, sizeof line,
                "             SIZE(%9ld),ATTRIBUTE(%s),DATE/TIME(2021-03-04 05:06:08)\n", size,
                attr);
  return line;
}
