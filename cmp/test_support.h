// Helpers for the ZELCMP tests: a temporary folder of files and an in-process
// run of the program with its standard streams caught.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cmp/line_store.h"

namespace zelcmp::testing {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to `name` in the folder and returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  std::string out;
  std::string err;
  int code = -1;
};

// Runs CmpMain with `args` (program name first added), `input` on standard
// input, and returns what it wrote.
RunResult RunCmp(const std::vector<std::string>& args, const std::string& input = "");

// Reads a whole stream from its start.
std::string ReadAll(FILE* file);
// A stream holding `bytes`, at its start.
FILE* StreamOf(const std::string& bytes);

// Lines 1..n as "1\n2\n...n\n", with line `changed` replaced by `text`.
std::string NumberLines(int n);

}  // namespace zelcmp::testing
