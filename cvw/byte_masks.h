// Byte classes of a run of source bytes as bit masks, one bit per byte
// (bit i for the byte at p[i]), so that the store and the scanner find line
// ends and word ends without a test per byte. The vector forms read the
// whole block: callers keep kTextPadding bytes of room after the text.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace cvw {

// Word characters of the single-byte code page: letters, digits and
// "#$.@\_`", the printable bytes that are no punctuation.
inline constexpr std::array<bool, 256> kWordBytes = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '#' ||
               c == '$' || c == '.' || c == '@' || c == '\\' || c == '_' || c == '`';
  }
  return table;
}();

inline bool IsWordByte(unsigned char c) { return kWordBytes[c]; }

// The masks the single-byte scan of code works from, for the 64 bytes from
// p: word characters, the bytes that act (" ' ( ) / ; { } and the line
// ends, line feed and Ctrl-Z), and the bytes that may begin a keyword that
// acts: "#", and the first letters of those keywords where the byte after
// is their second letter (IsKeywordBeginning). The mask reads the byte
// after the 64 too.
struct CodeMasks {
  uint64_t word;
  uint64_t acting;
  uint64_t beginnings;
};

// The first two letters of the keywords that act (if else while do for
// switch case default break continue return goto sizeof).
inline constexpr char kKeywordBeginnings[][3] = {"if", "el", "wh", "do", "fo", "sw", "ca",
                                                 "de", "br", "co", "re", "go", "si"};

inline constexpr bool IsKeywordBeginning(unsigned char c, unsigned char next) {
  if (c == '#') return true;
  for (const char* pair : kKeywordBeginnings) {
    if (c == static_cast<unsigned char>(pair[0]) && next == static_cast<unsigned char>(pair[1]))
      return true;
  }
  return false;
}

#if defined(__SSE2__)

// Line feeds among the 64 bytes from p.
inline uint64_t LineFeedMask64(const char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
            << (16 * i);
  }
  return mask;
}

// Word characters (IsWordByte) among the 16 bytes from p, and in
// *printable the bytes 0x21 to 0x7E (the word characters and punctuation).
inline uint32_t WordByteMask16(const unsigned char* p, uint32_t* printable = nullptr) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
  // A range test as a signed compare: moved so that the range starts at
  // -128, a byte is in it when it is below -128 + its length.
  const __m128i letter =
      _mm_cmplt_epi8(_mm_add_epi8(folded, _mm_set1_epi8(0x80 - 'a')), _mm_set1_epi8(-128 + 26));
  const __m128i digit =
      _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-128 + 10));
  const __m128i hash_dollar =
      _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - '#')), _mm_set1_epi8(-128 + 2));
  // "@" and "`" both fold to "`".
  const __m128i at_grave = _mm_cmpeq_epi8(folded, _mm_set1_epi8('`'));
  const __m128i singles = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
  const __m128i word = _mm_or_si128(_mm_or_si128(letter, digit),
                                    _mm_or_si128(_mm_or_si128(hash_dollar, at_grave), singles));
  if (printable != nullptr) {
    *printable = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(
        _mm_add_epi8(v, _mm_set1_epi8(0x80 - 0x21)), _mm_set1_epi8(-128 + 0x7E - 0x20))));
  }
  return static_cast<uint32_t>(_mm_movemask_epi8(word));
}

// Bytes equal to `a` or to `b` among the 16 bytes from p.
inline uint32_t EitherByteMask16(const unsigned char* p, unsigned char a, unsigned char b) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(a))),
                                     _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b))));
  return static_cast<uint32_t>(_mm_movemask_epi8(found));
}

// Bytes below 0x20 among the 16 bytes from p.
inline uint32_t ControlByteMask16(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i limit = _mm_set1_epi8(0x1F);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(v, limit), limit)));
}

// Bytes other than a blank among the 16 bytes from p.
inline uint32_t OtherThanBlankMask16(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) & 0xFFFF;
}

inline CodeMasks CodeMasks64(const unsigned char* p) {
  CodeMasks m{0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i + 1));
    __m128i beginnings = _mm_cmpeq_epi8(v, _mm_set1_epi8('#'));
    for (const char* pair : kKeywordBeginnings) {
      beginnings =
          _mm_or_si128(beginnings, _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(pair[0])),
                                                 _mm_cmpeq_epi8(next, _mm_set1_epi8(pair[1]))));
    }
    const __m128i quote_parens = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - '\'')),
                                                _mm_set1_epi8(-128 + 3));  // ' ( )
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8(0x1A)));
    const __m128i acting =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(quote_parens, _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                                  _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                               _mm_cmpeq_epi8(v, _mm_set1_epi8(';')))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')),
                                               _mm_cmpeq_epi8(v, _mm_set1_epi8('}'))),
                                  ends));
    const int shift = 16 * i;
    m.word |= uint64_t{WordByteMask16(p + 16 * i)} << shift;
    m.acting |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(acting))} << shift;
    m.beginnings |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(beginnings))} << shift;
  }
  return m;
}

// Bytes equal to any of a, b, c, d among the 16 bytes from p.
inline uint32_t AnyOfMask16(const unsigned char* p, unsigned char a, unsigned char b,
                            unsigned char c, unsigned char d) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i found =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(a))),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b)))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(d)))));
  return static_cast<uint32_t>(_mm_movemask_epi8(found));
}

// Bytes below 0x20, and blanks, among the 64 bytes from p.
inline uint64_t ControlByteMask64(const unsigned char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) mask |= uint64_t{ControlByteMask16(p + 16 * i)} << (16 * i);
  return mask;
}

inline uint64_t BlankMask64(const unsigned char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    mask |=
        uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' '))))}
        << (16 * i);
  }
  return mask;
}

#else

inline uint32_t ControlByteMask16(const unsigned char* p) {
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(p[i] < 0x20) << i;
  return mask;
}

inline uint32_t OtherThanBlankMask16(const unsigned char* p) {
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(p[i] != ' ') << i;
  return mask;
}

inline uint32_t EitherByteMask16(const unsigned char* p, unsigned char a, unsigned char b) {
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) mask |= static_cast<uint32_t>(p[i] == a || p[i] == b) << i;
  return mask;
}

inline uint64_t ControlByteMask64(const unsigned char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= uint64_t{p[i] < 0x20} << i;
  return mask;
}

inline uint64_t BlankMask64(const unsigned char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= uint64_t{p[i] == ' '} << i;
  return mask;
}

inline uint64_t LineFeedMask64(const char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(p[i] == '\n') << i;
  return mask;
}

inline uint32_t WordByteMask16(const unsigned char* p, uint32_t* printable = nullptr) {
  uint32_t mask = 0;
  uint32_t shown = 0;
  for (int i = 0; i < 16; ++i) {
    mask |= static_cast<uint32_t>(IsWordByte(p[i])) << i;
    shown |= static_cast<uint32_t>(p[i] >= 0x21 && p[i] <= 0x7E) << i;
  }
  if (printable != nullptr) *printable = shown;
  return mask;
}

inline CodeMasks CodeMasks64(const unsigned char* p) {
  CodeMasks m{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const unsigned char c = p[i];
    m.word |= uint64_t{IsWordByte(c)} << i;
    m.beginnings |= uint64_t{IsKeywordBeginning(c, p[i + 1])} << i;
    m.acting |= uint64_t{c == '"' || c == '\'' || c == '(' || c == ')' || c == '/' || c == ';' ||
                         c == '{' || c == '}' || c == '\n' || c == 0x1A}
                << i;
  }
  return m;
}

inline uint32_t AnyOfMask16(const unsigned char* p, unsigned char a, unsigned char b,
                            unsigned char c, unsigned char d) {
  uint32_t mask = 0;
  for (int i = 0; i < 16; ++i) {
    mask |= static_cast<uint32_t>(p[i] == a || p[i] == b || p[i] == c || p[i] == d) << i;
  }
  return mask;
}

#endif

#if defined(__x86_64__)

// CodeMasks64 with the 32-byte instructions of processors that have them
// (CodeMasksAvx2Usable): each byte is classed by two table look-ups, one by
// its low half, one by its high half, whose bits meet in the classes that
// hold it.
__attribute__((target("avx2"), always_inline)) inline CodeMasks CodeMasks64Avx2Inline(
    const unsigned char* p) {
  // Bits: punctuation with a high half of 2, 3, 5, 7 (bits 0 to 3), and the
  // bytes that act with a high half of 0 or 1, 2, 3, 7 (bits 4 to 7). A
  // word character is a printable byte that is no punctuation.
  const __m256i by_low = _mm256_setr_epi8(
      0x00, 0x01, 0x21, 0x00, 0x00, 0x01, 0x01, 0x21, 0x21, 0x21, 0x13, static_cast<char>(0xCF),
      0x0B, static_cast<char>(0x8F), 0x0E, 0x23, 0x00, 0x01, 0x21, 0x00, 0x00, 0x01, 0x01, 0x21,
      0x21, 0x21, 0x13, static_cast<char>(0xCF), 0x0B, static_cast<char>(0x8F), 0x0E, 0x23);
  const __m256i by_high = _mm256_setr_epi8(
      0x10, 0x10, 0x21, 0x42, 0x00, 0x04, 0x00, static_cast<char>(0x88), 0, 0, 0, 0, 0, 0, 0, 0,
      0x10, 0x10, 0x21, 0x42, 0x00, 0x04, 0x00, static_cast<char>(0x88), 0, 0, 0, 0, 0, 0, 0, 0);
  // The keyword beginnings: a bit for each second letter (f l h o, w and i
  // together, a e r), looked up by the low half of the byte after, and the
  // bits of the second letters that each first letter takes, by the low
  // half of the byte; both for the high halves 6 and 7 (the lower-case
  // letters) only.
  const __m256i first_6 =
      _mm256_setr_epi8(0, 0, static_cast<char>(0x80), 0x28, 0x48, 0x02, 0x08, 0x08, 0, 0x01, 0, 0,
                       0, 0, 0, 0, 0, 0, static_cast<char>(0x80), 0x28, 0x48, 0x02, 0x08, 0x08, 0,
                       0x01, 0, 0, 0, 0, 0, 0);  // b c d e f g i
  const __m256i first_7 =
      _mm256_setr_epi8(0, 0, 0x40, 0x10, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x10, 0,
                       0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0);  // r s w
  const __m256i second_6 = _mm256_setr_epi8(0, 0x20, 0, 0, 0, 0x40, 0x01, 0, 0x04, 0x10, 0, 0, 0x02,
                                            0, 0, 0x08, 0, 0x20, 0, 0, 0, 0x40, 0x01, 0, 0x04, 0x10,
                                            0, 0, 0x02, 0, 0, 0x08);  // a e f h i l o
  const __m256i second_7 = _mm256_setr_epi8(0, 0, static_cast<char>(0x80), 0, 0, 0, 0, 0x10, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, static_cast<char>(0x80), 0, 0,
                                            0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0);  // r w
  const __m256i low_half = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  CodeMasks m{0, 0, 0};
  for (int i = 0; i < 2; ++i) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
    const __m256i low = _mm256_and_si256(v, low_half);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_half);
    const __m256i classes =
        _mm256_and_si256(_mm256_shuffle_epi8(by_low, low), _mm256_shuffle_epi8(by_high, high));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i + 1));
    const __m256i next_low = _mm256_and_si256(next, low_half);
    const __m256i next_high = _mm256_and_si256(_mm256_srli_epi16(next, 4), low_half);
    const __m256i six = _mm256_set1_epi8(6);
    const __m256i seven = _mm256_set1_epi8(7);
    const __m256i firsts = _mm256_or_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(first_6, low), _mm256_cmpeq_epi8(high, six)),
        _mm256_and_si256(_mm256_shuffle_epi8(first_7, low), _mm256_cmpeq_epi8(high, seven)));
    const __m256i seconds =
        _mm256_or_si256(_mm256_and_si256(_mm256_shuffle_epi8(second_6, next_low),
                                         _mm256_cmpeq_epi8(next_high, six)),
                        _mm256_and_si256(_mm256_shuffle_epi8(second_7, next_low),
                                         _mm256_cmpeq_epi8(next_high, seven)));
    const __m256i no_beginning =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('#')),
                            _mm256_cmpeq_epi8(_mm256_and_si256(firsts, seconds), zero));
    const __m256i no_punct =
        _mm256_cmpeq_epi8(_mm256_and_si256(classes, _mm256_set1_epi8(0x0F)), zero);
    const __m256i no_act = _mm256_cmpeq_epi8(
        _mm256_and_si256(classes, _mm256_set1_epi8(static_cast<char>(0xF0))), zero);
    const __m256i printable = _mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 0x7E - 0x20),
                                                _mm256_add_epi8(v, _mm256_set1_epi8(0x80 - 0x21)));
    const uint64_t word =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(printable, no_punct)));
    const uint64_t acting = ~static_cast<uint32_t>(_mm256_movemask_epi8(no_act));
    const uint64_t beginnings = ~static_cast<uint32_t>(_mm256_movemask_epi8(no_beginning));
    m.word |= word << (32 * i);
    m.acting |= (acting & 0xFFFFFFFF) << (32 * i);
    m.beginnings |= (beginnings & 0xFFFFFFFF) << (32 * i);
  }
  return m;
}

__attribute__((target("avx2"))) inline CodeMasks CodeMasks64Avx2(const unsigned char* p) {
  return CodeMasks64Avx2Inline(p);
}

// Whether the processor runs CodeMasks64Avx2.
inline bool CodeMasksAvx2Usable() { return __builtin_cpu_supports("avx2"); }

// CodeMasks64Avx2 of the `count` blocks of 64 bytes from p, into out: in one
// call, which keeps the tables in registers from block to block.
__attribute__((target("avx2"))) inline void CodeMasksRunAvx2(const unsigned char* p, size_t count,
                                                             CodeMasks* out) {
  for (size_t b = 0; b < count; ++b) out[b] = CodeMasks64Avx2Inline(p + 64 * b);
}

#endif

// CodeMasks64 of the `count` blocks of 64 bytes from p, into out.
inline void CodeMasksRun(const unsigned char* p, size_t count, CodeMasks* out) {
  for (size_t b = 0; b < count; ++b) out[b] = CodeMasks64(p + 64 * b);
}

// The first byte from `p` on, before `end`, that is `a` or `b`; nullptr
// when there is none.
inline const unsigned char* FindEitherByte(const unsigned char* p, const unsigned char* end,
                                           unsigned char a, unsigned char b) {
  for (; p < end; p += 16) {
    const uint32_t found = EitherByteMask16(p, a, b);
    if (found != 0) {
      const unsigned char* at = p + __builtin_ctz(found);
      return at < end ? at : nullptr;
    }
  }
  return nullptr;
}

// The first byte from `p` on, before `end`, that is any of a, b, c, d;
// nullptr when there is none.
inline const unsigned char* FindAnyOf(const unsigned char* p, const unsigned char* end,
                                      unsigned char a, unsigned char b, unsigned char c,
                                      unsigned char d) {
  for (; p < end; p += 16) {
    const uint32_t found = AnyOfMask16(p, a, b, c, d);
    if (found != 0) {
      const unsigned char* at = p + __builtin_ctz(found);
      return at < end ? at : nullptr;
    }
  }
  return nullptr;
}

}  // namespace cvw
