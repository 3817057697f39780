// Helpers for the shell's tests: a panel file opened into a shell whose
// messages are collected.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/test_support.h"
#include "pnl/panel_file.h"
#include "pnl/shell.h"

// A shell with its messages going into a memory stream.
class TestShell {
 public:
  TestShell() { shell.err = open_memstream(&buffer_, &size_); }
  ~TestShell() {
    if (shell.file_open) DosClose(shell.file);
    std::fclose(shell.err);
    std::free(buffer_);
  }
  TestShell(const TestShell&) = delete;
  TestShell& operator=(const TestShell&) = delete;

  // Everything written on the message stream so far.
  std::string Messages() {
    std::fflush(shell.err);
    return std::string(buffer_, size_);
  }
  // Opens `path` as the shell's panel file.
  void Open(const std::string& path) {
    uint16_t action = 0;
    shell.file_path = path;
    shell.file_open = DosOpen(path, &shell.file, &action, 0, 0, kExistOpen, kAccessReadWrite) == 0;
  }
  // Opens `path` and reads it as RunPanelFile does; the result code.
  uint16_t Load(const std::string& path) {
    Open(path);
    uint16_t result = ParseControlText(shell);
    if (result == 0) result = ParsePanelBody(shell);
    return result;
  }

  PanelShell shell;

 private:
  char* buffer_ = nullptr;
  size_t size_ = 0;
};
