/*
 * Gives tests their own directories and whole-file binary reads and writes, so that bytes such as
 * carriage returns survive unchanged.
 */
#include "cvw/test_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace cvw::test {

std::string TempDir(const std::string& name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("zelcvw_test_" + std::to_string(::getpid()) + "_" + name);
  // A directory left by an earlier run with the same process id is emptied first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace cvw::test
