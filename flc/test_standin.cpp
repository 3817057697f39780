// Stands in for the compare programs that ZELFLC -E starts: prints the
// name it was started under and each argument, one per line, on standard
// output (the work file) and a line on standard error, and ends with the
// exit code that ZELFLC_STANDIN_EXIT gives (0 without it).
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  std::printf("PROGRAM %s\n", argv[0]);
  for (int i = 1; i < argc; ++i) std::printf("ARG %s\n", argv[i]);
  std::fprintf(stderr, "stand-in ran\n");
  const char* code = std::getenv("ZELFLC_STANDIN_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
