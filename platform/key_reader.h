// Reads keys from a file descriptor (a terminal or standard input): waits for
// bytes, decodes them with the key decoder and turns typed characters into
// the code page's bytes. For the keyboard and screen files of the platform.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/key_decoder.h"

class KeyReader {
 public:
  // `fd` is read `chunk` bytes at a time at most (1 keeps the bytes after
  // the key in a pipe for whoever reads it next).
  KeyReader(int fd, KeyTable table, uint16_t code_page, size_t chunk);

  // Waits for a key; kKbdEndOfInput (key 0, 0) at the end of the input or on
  // a read error. `on_interrupt` (may be nullptr) runs whenever a signal
  // breaks the wait.
  uint16_t Read(KeyInfo* key, void (*on_interrupt)());
  // Drops the bytes and keys read ahead.
  void Flush();

  // How long the bytes after an ESC may take to come before the ESC counts as
  // the Esc key.
  static constexpr int kEscapeWaitMs = 60;

 private:
  enum class Wait { kForever, kBriefly };
  // Reads more bytes; false when none came in the time (kBriefly only).
  bool ReadMore(Wait wait, void (*on_interrupt)());

  int fd_;
  KeyTable table_;
  uint16_t code_page_;
  size_t chunk_;
  std::string bytes_;
  std::deque<KeyInfo> keys_;
  bool ended_ = false;
};
