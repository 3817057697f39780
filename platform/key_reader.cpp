/*
 * Turns bytes from a descriptor into keys through two queues: bytes_ holds what was read and not
 * yet decoded, keys_ what was decoded and not yet handed out. Read serves keys_ first, then
 * decodes from bytes_, and polls only when bytes_ is empty or holds the start of a sequence. Once
 * set, ended_ stays set, also through Flush.
 */
#include "platform/key_reader.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

KeyReader::KeyReader(int fd, KeyTable table, uint16_t code_page, size_t chunk)
    : fd_(fd), table_(std::move(table)), code_page_(code_page), chunk_(chunk) {}

// True means that the caller should look again: either bytes_ grew or ended_ was set.
bool KeyReader::ReadMore(Wait wait, void (*on_interrupt)()) {
  for (;;) {
    pollfd ready = {fd_, POLLIN, 0};
    int n = poll(&ready, 1, wait == Wait::kForever ? -1 : kEscapeWaitMs);
    if (n < 0) {
      if (errno != EINTR) {
        ended_ = true;
        return true;
      }
      if (on_interrupt != nullptr) on_interrupt();
      continue;
    }
    if (n == 0) return false;
    char buffer[256];
    ssize_t got = read(fd_, buffer, chunk_ < sizeof buffer ? chunk_ : sizeof buffer);
    if (got > 0) {
      bytes_.append(buffer, static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    ended_ = true;
    return true;
  }
}

uint16_t KeyReader::Read(KeyInfo* key, void (*on_interrupt)()) {
  for (;;) {
    if (!keys_.empty()) {
      *key = keys_.front();
      keys_.pop_front();
      return 0;
    }
    if (bytes_.empty()) {
      if (ended_) {
        *key = KeyInfo{};
        return kKbdEndOfInput;
      }
      ReadMore(Wait::kForever, on_interrupt);
      continue;
    }
    DecodeResult decoded = DecodeInput(bytes_, table_, ended_);
    if (decoded.kind == Decoded::kNeedMore) {
      // The start of a sequence: the rest follows at once when a key sent it;
      // when nothing follows, the decoder is told the bytes are complete.
      if (!ReadMore(Wait::kBriefly, on_interrupt)) {
        // A lone ESC becomes Esc here; ESC [ also gives Esc, and the "[" stays in bytes_ for the
        // next round.
        decoded = DecodeInput(bytes_, table_, true);
      } else {
        continue;
      }
    }
    bytes_.erase(0, decoded.consumed);
    if (decoded.kind == Decoded::kKey) {
      keys_.push_back(decoded.key);
    } else if (decoded.kind == Decoded::kChar) {
      // One character may give two keys, and the second waits in keys_ for the next Read; with
      // none, the loop goes on.
      for (const KeyInfo& k : KeysForCharacter(decoded.code_point, code_page_)) {
        keys_.push_back(k);
      }
    }
  }
}

void KeyReader::Flush() {
  bytes_.clear();
  keys_.clear();
  if (isatty(fd_)) tcflush(fd_, TCIFLUSH);
}
