// Test support for full-screen programs: a program in a tmux session of its
// own (tools/tmux_screen.sh), its screen read back with the colours. Include
// it in a GoogleTest file; it needs tmux and ZEL_SOURCE_DIR (set by
// zel_test), or ZEL_DEFAULT_SOURCE_DIR defined at compile time.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#ifndef ZEL_DEFAULT_SOURCE_DIR
#define ZEL_DEFAULT_SOURCE_DIR ""
#endif

namespace tmux_session {

// The environment variable `name`, or `fallback` when it is unset or empty.
inline std::string Env(const char* name, const char* fallback = "") {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// `text` quoted for /bin/sh.
inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// True when tmux is on the PATH.
inline bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One tmux server of its own per test, stopped at the end.
class Tmux {
 public:
  Tmux() {
    static std::atomic<int> count{0};
    socket_ = "zeltest-" + std::to_string(getpid()) + "-" + std::to_string(count++);
    script_ = Env("ZEL_SOURCE_DIR", ZEL_DEFAULT_SOURCE_DIR) + "/tools/tmux_screen.sh";
  }
  ~Tmux() { Run({"stop"}); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs tools/tmux_screen.sh with this server's socket and `args` (see the
  // script for the actions); its exit status, its standard output in `*out`.
  int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
    std::string command = Quote(script_) + " " + Quote(socket_);
    for (const std::string& arg : args) command += " " + Quote(arg);
    command += " </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    int status = pclose(pipe);
    if (out != nullptr) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // True once the pane shows `text` and holds still (see the script's wait).
  bool Wait(const std::string& text, int seconds = 10) {
    return Run({"wait", text, std::to_string(seconds)}) == 0;
  }
  void Keys(const std::string& key) { Run({"keys", key}); }
  std::string Capture(const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {"capture"};
    args.insert(args.end(), options.begin(), options.end());
    std::string out;
    Run(args, &out);
    return out;
  }
  // One line of the script's answer (cursor, bell, status).
  std::string Query(const std::string& what) {
    std::string out;
    Run({what}, &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // The 25 rows of the pane, as Capture gives them.
  std::vector<std::string> Lines(const std::vector<std::string>& options = {}) {
    std::vector<std::string> lines;
    std::istringstream in(Capture(options));
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    lines.resize(25);
    return lines;
  }

 private:
  std::string socket_;
  std::string script_;
};

// A folder for files the shell in the pane writes.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zeltmux.XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};


// A cell of a captured row with its colours; -1 is the terminal's default
// colour.
struct Shown {
  std::string ch;  // the character, UTF-8
  int fg = -1;
  int bg = -1;
  bool bold = false;
};

// The cells of one row captured with -e: its SGR sequences followed character
// by character, starting from and updating the colours in force `*carried`
// (tmux does not repeat them at the start of each row).
inline std::vector<Shown> ParseRow(const std::string& line, Shown* carried) {
  std::vector<Shown> cells;
  Shown& state = *carried;
  for (size_t i = 0; i < line.size();) {
    if (line[i] == '\x1B' && i + 1 < line.size() && line[i + 1] == '[') {
      size_t end = line.find('m', i);
      if (end == std::string::npos) break;
      std::vector<int> params;
      std::stringstream in(line.substr(i + 2, end - i - 2));
      std::string part;
      while (std::getline(in, part, ';')) params.push_back(part.empty() ? 0 : std::stoi(part));
      if (params.empty()) params.push_back(0);
      for (size_t p = 0; p < params.size(); ++p) {
        int n = params[p];
        if (n == 0) {
          state.fg = -1;
          state.bg = -1;
          state.bold = false;
        } else if (n == 1) {
          state.bold = true;
        } else if (n == 22) {
          state.bold = false;
        } else if (n >= 30 && n <= 37) {
          state.fg = n - 30;
        } else if (n >= 90 && n <= 97) {
          state.fg = n - 90 + 8;
        } else if (n == 39) {
          state.fg = -1;
        } else if (n >= 40 && n <= 47) {
          state.bg = n - 40;
        } else if (n >= 100 && n <= 107) {
          state.bg = n - 100 + 8;
        } else if (n == 49) {
          state.bg = -1;
        } else if ((n == 38 || n == 48) && p + 2 < params.size() && params[p + 1] == 5) {
          (n == 38 ? state.fg : state.bg) = params[p + 2];
          p += 2;
        }
      }
      i = end + 1;
      continue;
    }
    size_t length = 1;
    auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0xF0) {
      length = 4;
    } else if (c >= 0xE0) {
      length = 3;
    } else if (c >= 0xC0) {
      length = 2;
    }
    Shown cell = state;
    cell.ch = line.substr(i, length);
    cells.push_back(cell);
    i += length;
  }
  return cells;
}

// Every row of a capture taken with -e, the colours carried from row to row.
inline std::vector<std::vector<Shown>> ParseScreen(const std::vector<std::string>& lines) {
  std::vector<std::vector<Shown>> rows;
  Shown state;
  for (const std::string& line : lines) rows.push_back(ParseRow(line, &state));
  return rows;
}


}  // namespace tmux_session
