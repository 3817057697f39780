// Helpers shared by the fuzz targets: a folder of the process's own for the
// files an input becomes, cutting one input into parts, and a sink for the
// reports.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A fresh folder under /dev/shm (memory; else the temporary folder), made
// the current directory on first use and removed when the process ends.
inline const std::string& WorkDir() {
  // Kept for the whole process: the handler that removes the folder runs
  // after static objects are gone.
  static const std::string* dir = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zelfuzz.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("zelfuzz work folder");
      std::abort();
    }
    auto* made = new std::string(pattern);
    std::filesystem::current_path(*made);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(WorkDir(), ignored);
    });
    return made;
  }();
  return *dir;
}

// Writes `bytes` to `name` in the work folder; returns the full path.
inline std::string WriteFile(const std::string& name, std::string_view bytes) {
  std::string path = WorkDir() + "/" + name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// The input cut at each record separator byte (0x1E) into at most `max`
// parts; the last part keeps any further separators.
inline std::vector<std::string_view> SplitParts(std::string_view input, size_t max) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max) {
    size_t at = input.find('\x1e');
    if (at == std::string_view::npos) break;
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + 1);
  }
  parts.push_back(input);
  return parts;
}

// The input as command-line arguments, one per line (a line feed ends
// each; the bytes after the last one make the last argument).
inline std::vector<std::string> SplitArguments(std::string_view input) {
  std::vector<std::string> args;
  while (!input.empty()) {
    size_t at = input.find('\n');
    args.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) break;
    input.remove_prefix(at + 1);
  }
  return args;
}

// Longest input a target makes of its own input.
inline constexpr size_t kAmplifiedMax = 256 * 1024;

// `text` repeated to 2 KiB << `scale` (scale 1 to 7, up to 256 KiB), or as it
// stands for scale 0: a few bytes the fuzzer finds (a call, an open
// parenthesis) become the long runs where time that grows faster than the
// input shows.
inline std::string Amplified(std::string_view text, unsigned scale) {
  std::string out(text);
  if (scale == 0 || text.empty()) return out;
  const size_t want = std::min<size_t>(kAmplifiedMax, size_t{2048} << scale);
  while (out.size() + text.size() <= want) out += text;
  return out;
}

// A stream that swallows what is written to it, for reports and messages.
inline std::FILE* NullFile() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// The first byte of the input as option bits (0 for an empty input); the
// rest stays in `input`.
inline unsigned TakeFlags(std::string_view* input) {
  if (input->empty()) return 0;
  unsigned flags = static_cast<unsigned char>((*input)[0]);
  input->remove_prefix(1);
  return flags;
}

}  // namespace fuzz
