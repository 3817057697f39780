// A child program for the shell's tests: writes its arguments, the
// environment entries it was given (sorted) and the first line of its
// standard input on standard output, one line on standard error, and ends
// with the exit code of an argument "exitN".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  int code = 0;
  for (int i = 1; i < argc; ++i) {
    std::printf("arg [%s]\n", argv[i]);
    if (std::strncmp(argv[i], "exit", 4) == 0) code = std::atoi(argv[i] + 4);
  }
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  std::sort(entries.begin(), entries.end());
  for (const std::string& e : entries) std::printf("env %s\n", e.c_str());
  char line[256];
  if (std::fgets(line, sizeof line, stdin) != nullptr) std::printf("stdin %s", line);
  std::fprintf(stderr, "recorder on stderr\n");
  return code;
}
