/*
 * Finds a program or script on the host, runs it as a child process and waits for its end.
 * DosExecPgm splits the tail into arguments, picks either the command interpreter or the file
 * FindProgram gives, then suspends the screen, spawns and waits. Signal handling and the screen
 * are put back before the outcome is judged, so a failed start leaves the parent as it was too.
 * The wait status finally becomes a termination code and an exit code.
 */
#include "platform/exec.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/fault_injection.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/result_codes.h"
#include "platform/screen.h"

extern char** environ;

namespace {

bool HasPath(std::string_view name) {
  // A drive prefix alone makes it a path: "C:PROG" is not searched for along PATH.
  if (name.size() >= 2 && name[1] == ':') return true;
  for (char c : name) {
    if (host::IsSeparator(c)) return true;
  }
  return false;
}

std::string_view DropExtension(std::string_view name) {
  // The name must be longer than the extension, so ".EXE" alone is kept whole and never becomes an
  // empty name.
  if (name.size() > 4) {
    std::string_view ext = name.substr(name.size() - 4);
    if (host::EqualFolded(ext, ".EXE") || host::EqualFolded(ext, ".COM")) {
      return name.substr(0, name.size() - 4);
    }
  }
  return name;
}

// Follows symbolic links and turns folders away. The execute permission is not looked at, which
// suits scripts that /bin/sh merely reads.
bool IsRunnableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// `name` in host folder `dir`, as written or else in another ASCII case.
std::string FindIn(const std::string& dir, std::string_view name) {
  std::string path = host::Join(dir, name);
  if (IsRunnableFile(path)) return path;
  std::string folded = host::FindFolded(dir, name);
  if (!folded.empty()) {
    path = host::Join(dir, folded);
    if (IsRunnableFile(path)) return path;
  }
  return {};
}

std::vector<std::string> SplitBlanks(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Blanks at the end leave start and i both at the end of the text; the test keeps them from
    // adding an empty word.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

bool IsInterpreter(std::string_view name) {
  return host::EqualFolded(name, "CMD") || host::EqualFolded(name, "COMMAND");
}

}  // namespace

std::string FindProgram(std::string_view program) {
  std::string_view name = DropExtension(program);
  if (name.empty()) return {};
  if (HasPath(name)) {
    std::string path;
    if (ResolvePath(name, &path) != rc::kOk || !IsRunnableFile(path)) return {};
    return path;
  }
  std::string found = FindIn(ProgramFolder(), name);
  if (!found.empty()) return found;
  const char* search = std::getenv("PATH");
  std::string_view rest = search != nullptr ? search : "/usr/bin:/bin";
  while (true) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // An empty entry in PATH means the current folder, as in a shell: "/bin::/usr/bin" searches it
    // second.
    if (dir.empty()) dir = ".";
    found = FindIn(dir, name);
    if (!found.empty()) return found;
    // Tested after the search, so that the last entry, which has no colon behind it, is searched
    // as well.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

uint16_t DosExecPgm(std::string_view program, std::string_view tail,
                    const std::vector<std::string>* environment, ResultCodes* result,
                    std::string* failing_name) {
  auto fail = [&](uint16_t code) {
    if (failing_name != nullptr) *failing_name = std::string(program);
    return code;
  };
  uint16_t fault_code = 0;
  if (fault::FailsNow(fault::Point::kExecStart, &fault_code)) return fail(fault_code);
  if (fault::FailsNow(fault::Point::kExecSignal, &fault_code)) {
    if (result != nullptr) *result = ResultCodes{2, 0};
    return rc::kOk;
  }
  std::vector<std::string> args = SplitBlanks(tail);
  std::string path;
  std::vector<std::string> argv;
  std::string_view bare = DropExtension(program);
  // Only a bare name stands for the interpreter; "C:\CMD.EXE" has a path and is looked up like any
  // other program.
  if (!HasPath(bare) && IsInterpreter(bare)) {
    if (!args.empty() && host::EqualFolded(args[0], "/C")) {
      if (args.size() < 2) return fail(rc::kFileNotFound);
      std::string script;
      if (ResolvePath(args[1], &script) != rc::kOk || !IsRunnableFile(script)) {
        return fail(rc::kFileNotFound);
      }
      path = "/bin/sh";
      argv = {"sh", script};
      // The words "/C" and the script name are used up: "/C JOB.CMD a b" gives sh, the script's
      // host path, a and b.
      argv.insert(argv.end(), args.begin() + 2, args.end());
    } else {
      const char* shell = std::getenv("SHELL");
      path = shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
      argv = {path};
      argv.insert(argv.end(), args.begin(), args.end());
    }
  } else {
    path = FindProgram(program);
    if (path.empty()) return fail(rc::kFileNotFound);
    // The child sees the program name as the caller wrote it, not the host path that was found.
    argv = {std::string(program)};
    argv.insert(argv.end(), args.begin(), args.end());
  }

  // These pointers lead into the strings of argv, which must not change or grow until the spawn is
  // done.
  std::vector<char*> arg_pointers;
  for (std::string& a : argv) arg_pointers.push_back(a.data());
  arg_pointers.push_back(nullptr);
  std::vector<std::string> env_copy;
  std::vector<char*> env_pointers;
  char** env = environ;
  if (environment != nullptr) {
    // posix_spawn takes pointers to writable characters, so the caller's constant strings are
    // copied first.
    env_copy = *environment;
    for (std::string& e : env_copy) env_pointers.push_back(e.data());
    env_pointers.push_back(nullptr);
    env = env_pointers.data();
  }

  // Text still buffered here would otherwise appear after the child's output when both write to
  // the same place.
  std::fflush(stdout);
  std::fflush(stderr);
  // The child gets the terminal in its normal state; while it runs, Ctrl-C
  // and Ctrl-\ are its own and do not end the program waiting for it.
  ScreenSuspend();
  struct sigaction ignore = {}, old_int = {}, old_quit = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  // An ignored signal stays ignored in a spawned program, so the child is told to set both back to
  // their default action.
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int err = posix_spawn(&pid, path.c_str(), nullptr, &attr, arg_pointers.data(), env);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  int wait_err = 0;
  if (err == 0) {
    while (waitpid(pid, &status, 0) < 0) {
      // A signal caught during the wait interrupts it without ending the child; only other errors
      // give up.
      if (errno != EINTR) {
        wait_err = errno;
        break;
      }
    }
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  ScreenResume();
  // posix_spawn returns its error code directly; errno is not consulted for it.
  if (err != 0) return fail(err == ENOENT ? rc::kFileNotFound : CodeFromErrno(err));
  if (wait_err != 0) return fail(CodeFromErrno(wait_err));
  ResultCodes codes;
  if (WIFEXITED(status)) {
    codes.exit_code = static_cast<uint16_t>(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    int sig = WTERMSIG(status);
    // SIGSEGV, for example, gives 2 and SIGTERM gives 3; exit_code stays 0 in both cases.
    bool crash = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGABRT;
    codes.termination = crash ? 2 : 3;
  }
  if (result != nullptr) *result = codes;
  return rc::kOk;
}
