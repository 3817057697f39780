/*
 * Turns packed FAT fields into text, and changes letter case and dot components in place. A stamp
 * is split into its fields, formatted, and kept in a small cache per thread, the one state that
 * outlives a call. The functions that fill a buffer take its size on trust from the caller.
 */
#include "platform/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void UpperCaseAscii(std::string* text) {
  for (char& c : *text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

void UpperCaseAscii(char* text) {
  for (; *text != '\0'; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

void AttrText(uint16_t attr, char out[5]) {
  out[0] = (attr & 0x20) ? 'a' : '-';
  out[1] = (attr & 0x04) ? 's' : '-';
  out[2] = (attr & 0x02) ? 'h' : '-';
  out[3] = (attr & 0x01) ? 'r' : '-';
  out[4] = '\0';
}

FatDate SplitFatDate(uint16_t date) {
  return {((date >> 9) & 0x7F) + 1980, (date >> 5) & 0x0F, date & 0x1F};
}

FatTime SplitFatTime(uint16_t time) {
  // Seconds are stored halved to fit five bits: a stored 29 reads as 58, and odd seconds never
  // appear.
  return {(time >> 11) & 0x1F, (time >> 5) & 0x3F, (time & 0x1F) * 2};
}

namespace {

// The masks bound the fields (year at most 2107, the others two digits), so the long form always
// fits: 19 characters and the NUL.
void FormatFatDateTime(uint16_t date, uint16_t time, Seconds seconds, char out[20]) {
  FatDate d = SplitFatDate(date);
  FatTime t = SplitFatTime(time);
  if (seconds == Seconds::kShow) {
    std::snprintf(out, 20, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour,
                  t.minute, t.second);
  } else {
    std::snprintf(out, 20, "%04d-%02d-%02d %02d:%02d", d.year, d.month, d.day, t.hour, t.minute);
  }
}

}  // namespace

void FatDateTimeText(uint16_t date, uint16_t time, Seconds seconds, char out[20]) {
  // Listings of trees print the same few stamps over and over (two trees,
  // two stamps in turn): the last texts made are kept and copied.
  struct Made {
    // Keeps a zero date and time from matching a slot not yet filled.
    bool used = false;
    uint16_t date = 0;
    uint16_t time = 0;
    Seconds seconds = Seconds::kShow;
    char text[20] = {};
  };
  static thread_local Made made[4];
  static thread_local unsigned next = 0;
  for (const Made& m : made) {
    if (m.used && m.date == date && m.time == time && m.seconds == seconds) {
      // Copies all 20 bytes, so `out` needs that room even for the short form.
      std::memcpy(out, m.text, sizeof m.text);
      return;
    }
  }
  FormatFatDateTime(date, time, seconds, out);
  // The four slots are refilled in turn, oldest first; a hit does not renew its slot.
  Made& m = made[next++ % 4];
  m = {true, date, time, seconds, {}};
  std::memcpy(m.text, out, sizeof m.text);
}

void FoldDotComponents(std::string* path) {
  std::string& p = *path;
  size_t i = p.find('\\');
  int depth = 0;
  // Only whole "." and ".." components fold: names such as ".git" or "..x"
  // are kept. A ".." at the root stays at the root.
  auto component_ends = [&p](size_t at) { return at >= p.size() || p[at] == '\\'; };
  while (i != std::string::npos && i < p.size()) {
    if (p[i] != '\\') {
      ++i;
      continue;
    }
    if (i + 2 < p.size() && p.compare(i + 1, 2, "..") == 0 && component_ends(i + 3)) {
      if (depth > 0) {
        // `depth` counts the backslashes kept before `i`, so above 0 this search finds one. In
        // C:\A\..\X, `i` is 4 and `start` 2: five characters go, leaving C:\X.
        size_t start = p.rfind('\\', i - 1);
        p.erase(start, i + 3 - start);
        i = start;
        --depth;
      } else {
        p.erase(i, 3);
      }
      // `i` stays put because the next component has moved up to it and may fold too.
      continue;
    }
    if (i + 1 < p.size() && p[i + 1] == '.' && component_ends(i + 2)) {
      p.erase(i, 2);
      continue;
    }
    ++depth;
    ++i;
  }
}

void WriteMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}
