// Helpers for tests that work on real files in a temporary folder.
#pragma once

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// A fresh folder under the system's temporary folder, removed at the end;
// while it lives it is the current directory.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeltest.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `text` to `name` (relative to the folder), creating folders.
  std::string Write(const std::string& name, const std::string& text) const {
    std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }
  std::string MakeDir(const std::string& name) const {
    std::filesystem::path dir = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(dir);
    return dir.string();
  }
  // The folder in the old form, "C:\tmp\zeltest.xxxxxx".
  std::string DosPath() const {
    std::string dos = "C:";
    for (char c : path_) dos += c == '/' ? '\\' : c;
    return dos;
  }

 private:
  std::string path_;
  std::filesystem::path old_;
};

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Host time stamp of the given local date and time.
inline time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return mktime(&t);
}

// What a body run without rights gave back: `ran` false (and `why` says
// why) when no user without rights could be had.
struct RightlessRun {
  bool ran = false;
  std::string why;
  std::string text;
};

// Runs `body` in a child process as a user without rights and returns the
// text it gave back, so that permission checks hold when the tests run as
// root too: a root child drops to "nobody" (setgid, setuid); any other user
// runs it as it is. What the child needs must be reachable by that user
// (see OpenToEveryone). The body's text travels back through a pipe;
// assertions are made on it in the parent.
inline RightlessRun RunWithoutRights(const std::function<std::string()>& body) {
  RightlessRun run;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    run.why = "no pipe for the child";
    return run;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    run.why = "no child process";
    return run;
  }
  constexpr int kNoUser = 77;
  if (pid == 0) {
    close(pipe_fds[0]);
    auto give_back = [&](const std::string& text, int status) {
      size_t at = 0;
      while (at < text.size()) {
        ssize_t n = write(pipe_fds[1], text.data() + at, text.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      _exit(status);
    };
    if (geteuid() == 0) {
      const struct passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) give_back("there is no user nobody", kNoUser);
      if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0 || geteuid() == 0) {
        give_back("rights cannot be dropped here", kNoUser);
      }
    }
    // The programs work with full paths: the test's folder must be reachable
    // from the root, which a private TMPDIR may not be.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr || access(cwd, R_OK | X_OK) != 0) {
      give_back("the test folder is out of reach of a user without rights", kNoUser);
    }
    give_back(body(), 0);
  }
  close(pipe_fds[1]);
  char chunk[4096];
  ssize_t n = 0;
  while ((n = read(pipe_fds[0], chunk, sizeof chunk)) > 0) run.text.append(chunk, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.why = WIFEXITED(status) && WEXITSTATUS(status) == kNoUser ? run.text : "the child failed";
    run.text.clear();
    return run;
  }
  run.ran = true;
  return run;
}

// Lets every user read `path` and what lies below it, and enter its
// folders, so that a child without rights reaches the test's files.
inline void OpenToEveryone(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  auto open = [&](const fs::path& p) {
    fs::file_status status = fs::symlink_status(p, ignored);
    if (fs::is_directory(status)) {
      chmod(p.c_str(), 0755);
    } else if (fs::is_regular_file(status)) {
      chmod(p.c_str(), 0644);
    }
  };
  open(path);
  for (fs::recursive_directory_iterator it(path, ignored), end; it != end; it.increment(ignored)) {
    open(it->path());
  }
}
