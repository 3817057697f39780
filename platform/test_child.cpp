// A child program for the exec tests: prints its arguments one per line and
// the variable ZELVAR, then ends as its first argument says.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) std::printf("[%s]\n", argv[i]);
  const char* value = std::getenv("ZELVAR");
  std::printf("ZELVAR=%s\n", value != nullptr ? value : "(none)");
  std::fflush(stdout);
  if (argc > 1 && std::strcmp(argv[1], "crash") == 0) std::raise(SIGSEGV);
  if (argc > 1 && std::strcmp(argv[1], "term") == 0) std::raise(SIGTERM);
  if (argc > 1 && std::strcmp(argv[1], "exit7") == 0) return 7;
  return 0;
}
