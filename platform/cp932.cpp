#include "platform/cp932.h"

#include <iconv.h>

#include <unordered_map>

#include "platform/text.h"

namespace {

// One conversion through iconv; `in` and `out` name its encodings.
// Returns the bytes written to `out_buf`, or 0 when the text has no form there.
size_t Convert(const char* to, const char* from, const char* in, size_t in_size,
               char* out_buf, size_t out_size) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char* in_ptr = const_cast<char*>(in);
  char* out_ptr = out_buf;
  size_t in_left = in_size;
  size_t out_left = out_size;
  size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || in_left != 0) return 0;
  return out_size - out_left;
}

bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

}  // namespace

char32_t Cp932PairToUnicode(unsigned char lead, unsigned char trail) {
  if (!IsSjisLead(lead) || !IsTrail(trail)) return 0;
  // A full screen shows the same few hundred characters again and again.
  static std::unordered_map<unsigned, char32_t> cache;
  unsigned key = (static_cast<unsigned>(lead) << 8) | trail;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  char out[8];
  char32_t code_point = 0;
  if (Convert("UTF-32LE", "CP932", in, 2, out, sizeof out) == 4) {
    for (int i = 3; i >= 0; --i) code_point = (code_point << 8) | static_cast<unsigned char>(out[i]);
  }
  cache[key] = code_point;
  return code_point;
}

char32_t Cp932ByteToUnicode(unsigned char byte) {
  if (byte >= 0x20 && byte < 0x7F) return byte;
  if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61 + (byte - 0xA1);
  return 0;
}

std::string UnicodeToCp932(char32_t code_point) {
  char in[4];
  for (int i = 0; i < 4; ++i) in[i] = static_cast<char>((code_point >> (8 * i)) & 0xFF);
  char out[8];
  size_t size = Convert("CP932", "UTF-32LE", in, 4, out, sizeof out);
  return std::string(out, size);
}
