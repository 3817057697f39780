/*
 * Gives tests real files to feed the program and runs the program inside the test process. RunCmp
 * puts the input in a temporary stream, lets CmpMain write its report and messages to two more,
 * then reads both back through ReadAll before closing all three.
 */
#include "cmp/test_support.h"

#include <atomic>
#include <fstream>
#include <random>

#include "cmp/zelcmp.h"

namespace zelcmp::testing {

TempDir::TempDir() {
  static std::atomic<int> serial{0};
  std::random_device seed;
  // The random number keeps test processes apart; the counter keeps folders of one process apart
  // even if that number repeats.
  path_ = std::filesystem::temp_directory_path() /
          ("zelcmp_test_" + std::to_string(seed()) + "_" + std::to_string(serial++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor, which would end the
  // test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
  std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

std::string ReadAll(FILE* file) {
  std::string bytes;
  std::fflush(file);
  std::rewind(file);
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  return bytes;
}

FILE* StreamOf(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

RunResult RunCmp(const std::vector<std::string>& args, const std::string& input) {
  // The pointers borrow the strings in `args`, which outlive the call.
  std::vector<const char*> argv = {"ZELCMP"};
  for (const auto& arg : args) argv.push_back(arg.c_str());
  Io io;
  io.in = StreamOf(input);
  io.out = std::tmpfile();
  io.err = std::tmpfile();
  RunResult result;
  result.code = CmpMain(static_cast<int>(argv.size()), argv.data(), io);
  result.out = ReadAll(io.out);
  result.err = ReadAll(io.err);
  std::fclose(io.in);
  std::fclose(io.out);
  std::fclose(io.err);
  return result;
}

std::string NumberLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + "\n";
  return text;
}

}  // namespace zelcmp::testing
