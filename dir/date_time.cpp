#include "dir/date_time.h"

namespace {

// The FAT date field holds years 1980 to 1980 + 127.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

// Month lengths for checking; February is further limited to leap years.
constexpr int kDaysInMonth[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number written by `count` digits at `text[at]`; -1 when any is no digit.
int Number(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!IsDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

bool ParseDirDate(std::string_view text, uint16_t* date) {
  if (text.size() < kDateTextLength || text[4] != '-' || text[7] != '-') return false;
  int year = Number(text, 0, 4);
  int month = Number(text, 5, 2);
  int day = Number(text, 8, 2);
  if (year < kFirstYear || month < 1 || month > 12 || day < 1) return false;
  // A later year would wrap round in the 7-bit year field and set a date
  // nobody asked for.
  if (year > kLastYear) return false;
  if (day > kDaysInMonth[month - 1]) return false;
  if (month == 2 && day == 29 && year % 4 != 0) return false;
  *date = static_cast<uint16_t>((year - kFirstYear) * 512 + month * 32 + day);
  return true;
}

bool ParseDirTime(std::string_view text, uint16_t* time) {
  if (text.size() < kTimeTextLength || text[2] != ':' || text[5] != ':') return false;
  int hour = Number(text, 0, 2);
  int minute = Number(text, 3, 2);
  int second = Number(text, 6, 2);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return false;
  }
  *time = static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
  return true;
}
