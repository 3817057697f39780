#include "platform/key_decoder.h"

#include "platform/cp437.h"
#include "platform/cp932.h"

namespace {

constexpr char kEsc = '\x1B';

// Scan codes of the printable characters 0x20 to 0x7E on a US keyboard,
// shifted characters on the key that makes them.
constexpr unsigned char kPrintableScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// The key of one byte below 0x80 other than ESC.
KeyInfo KeyOfByte(unsigned char c) {
  switch (c) {
    case 0x7F:  // DEL, what most terminals send for Backspace
    case 0x08:
      return kKeyBackspace;
    case 0x0A:  // a line feed ends a line as Enter does (piped input)
    case 0x0D:
      return kKeyEnter;
    case 0x00:  // Ctrl-@ (Ctrl-2 on a PC)
      return KeyInfo{0x00, 0x03};
    default:
      return KeyForChar(c);
  }
}

// Length of a UTF-8 sequence from its first byte; 0 for a byte that starts none.
size_t Utf8Length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

DecodeResult DecodeUtf8(std::string_view bytes, bool complete) {
  DecodeResult result;
  auto lead = static_cast<unsigned char>(bytes[0]);
  size_t length = Utf8Length(lead);
  if (length == 0) {
    result.consumed = 1;
    return result;
  }
  char32_t code_point = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) {
      if (complete) break;
      result.kind = Decoded::kNeedMore;
      return result;
    }
    auto c = static_cast<unsigned char>(bytes[i]);
    if ((c & 0xC0) != 0x80) {
      // A broken sequence: drop its first byte, decode the rest anew.
      result.consumed = 1;
      return result;
    }
    code_point = (code_point << 6) | (c & 0x3F);
  }
  if (bytes.size() < length) {
    result.consumed = 1;
    return result;
  }
  // Overlong forms and surrogates are no characters.
  bool overlong = (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
  if (overlong || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    result.consumed = length;
    return result;
  }
  result.kind = Decoded::kChar;
  result.code_point = code_point;
  result.consumed = length;
  return result;
}

// A sequence that begins with ESC and is in no table: CSI sequences are read
// to their final byte, SS3 sequences are three bytes; both are dropped.
DecodeResult DecodeUnknownEscape(std::string_view bytes, bool complete) {
  DecodeResult result;
  DecodeResult esc;
  esc.kind = Decoded::kKey;
  esc.key = kKeyEsc;
  esc.consumed = 1;
  if (bytes.size() == 1) {
    if (complete) return esc;
    result.kind = Decoded::kNeedMore;
    return result;
  }
  if (bytes[1] == '[') {
    for (size_t i = 2; i < bytes.size(); ++i) {
      auto c = static_cast<unsigned char>(bytes[i]);
      if (c >= 0x40 && c <= 0x7E) {
        result.consumed = i + 1;
        return result;
      }
      if (c < 0x20 || c > 0x3F) return esc;  // not a CSI sequence after all
    }
    if (complete) return esc;
    result.kind = Decoded::kNeedMore;
    return result;
  }
  if (bytes[1] == 'O') {
    if (bytes.size() >= 3) {
      result.consumed = 3;
      return result;
    }
    if (complete) return esc;
    result.kind = Decoded::kNeedMore;
    return result;
  }
  // ESC before any other byte (Alt and a key, or Esc typed quickly before
  // it): the Esc key, then that byte on its own.
  return esc;
}

}  // namespace

const TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", kKeyUp},   {"kcud1", kKeyDown},  {"kcub1", kKeyLeft},  {"kcuf1", kKeyRight},
    {"khome", kKeyHome}, {"kend", kKeyEnd},    {"kpp", kKeyPgUp},    {"knp", kKeyPgDn},
    {"kich1", kKeyIns},  {"kdch1", kKeyDel},   {"kcbt", kKeyBackTab}, {"kent", kKeyEnter},
    {"kf1", KeyF(1)},    {"kf2", KeyF(2)},     {"kf3", KeyF(3)},     {"kf4", KeyF(4)},
    {"kf5", KeyF(5)},    {"kf6", KeyF(6)},     {"kf7", KeyF(7)},     {"kf8", KeyF(8)},
    {"kf9", KeyF(9)},    {"kf10", KeyF(10)},   {"kf11", KeyF(11)},   {"kf12", KeyF(12)},
};
const size_t kTerminfoKeyCount = sizeof kTerminfoKeys / sizeof kTerminfoKeys[0];

KeyTable BuiltinKeyTable() {
  // Each key in its forms: normal and application cursor mode, VT220 and
  // rxvt editing keys, the Linux console's F1 to F5.
  static const struct {
    const char* bytes;
    KeyInfo key;
  } kRows[] = {
      {"\x1B[A", kKeyUp},      {"\x1BOA", kKeyUp},      {"\x1B[B", kKeyDown},
      {"\x1BOB", kKeyDown},    {"\x1B[C", kKeyRight},   {"\x1BOC", kKeyRight},
      {"\x1B[D", kKeyLeft},    {"\x1BOD", kKeyLeft},    {"\x1B[H", kKeyHome},
      {"\x1BOH", kKeyHome},    {"\x1B[1~", kKeyHome},   {"\x1B[7~", kKeyHome},
      {"\x1B[F", kKeyEnd},     {"\x1BOF", kKeyEnd},     {"\x1B[4~", kKeyEnd},
      {"\x1B[8~", kKeyEnd},    {"\x1B[2~", kKeyIns},    {"\x1B[3~", kKeyDel},
      {"\x1B[5~", kKeyPgUp},   {"\x1B[6~", kKeyPgDn},   {"\x1B[Z", kKeyBackTab},
      {"\x1BOP", KeyF(1)},     {"\x1B[11~", KeyF(1)},   {"\x1B[[A", KeyF(1)},
      {"\x1BOQ", KeyF(2)},     {"\x1B[12~", KeyF(2)},   {"\x1B[[B", KeyF(2)},
      {"\x1BOR", KeyF(3)},     {"\x1B[13~", KeyF(3)},   {"\x1B[[C", KeyF(3)},
      {"\x1BOS", KeyF(4)},     {"\x1B[14~", KeyF(4)},   {"\x1B[[D", KeyF(4)},
      {"\x1B[15~", KeyF(5)},   {"\x1B[[E", KeyF(5)},    {"\x1B[17~", KeyF(6)},
      {"\x1B[18~", KeyF(7)},   {"\x1B[19~", KeyF(8)},   {"\x1B[20~", KeyF(9)},
      {"\x1B[21~", KeyF(10)},  {"\x1B[23~", KeyF(11)},  {"\x1B[24~", KeyF(12)},
      // The numeric keypad in application mode: its digits carry the scan
      // codes of the cursor keys they share a key with, as on a PC.
      {"\x1BOM", kKeyEnter},   {"\x1BOp", {'0', 0x52}}, {"\x1BOq", {'1', 0x4F}},
      {"\x1BOr", {'2', 0x50}}, {"\x1BOs", {'3', 0x51}}, {"\x1BOt", {'4', 0x4B}},
      {"\x1BOu", {'5', 0x4C}}, {"\x1BOv", {'6', 0x4D}}, {"\x1BOw", {'7', 0x47}},
      {"\x1BOx", {'8', 0x48}}, {"\x1BOy", {'9', 0x49}}, {"\x1BOn", {'.', 0x53}},
      {"\x1BOk", {'+', 0x4E}}, {"\x1BOm", {'-', 0x4A}}, {"\x1BOj", {'*', 0x37}},
      {"\x1BOo", {'/', 0x35}},
  };
  KeyTable table;
  for (const auto& row : kRows) AddKeySequence(&table, row.bytes, row.key);
  return table;
}

void AddKeySequence(KeyTable* table, std::string_view bytes, KeyInfo key) {
  if (bytes.size() < 2 || bytes[0] != kEsc) return;
  for (const KeySequence& known : *table) {
    if (known.bytes == bytes) return;
  }
  table->push_back(KeySequence{std::string(bytes), key});
}

DecodeResult DecodeInput(std::string_view bytes, const KeyTable& table, bool complete) {
  DecodeResult result;
  auto first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0x80) return DecodeUtf8(bytes, complete);
  if (first != 0x1B) {
    result.kind = Decoded::kKey;
    result.key = KeyOfByte(first);
    result.consumed = 1;
    return result;
  }
  // The longest known sequence the bytes begin with wins, unless the bytes so
  // far are also the start of a longer one and more may still come.
  const KeySequence* best = nullptr;
  bool longer_possible = false;
  for (const KeySequence& known : table) {
    if (bytes.substr(0, known.bytes.size()) == known.bytes) {
      if (best == nullptr || known.bytes.size() > best->bytes.size()) best = &known;
    } else if (known.bytes.size() > bytes.size() &&
               std::string_view(known.bytes).substr(0, bytes.size()) == bytes) {
      longer_possible = true;
    }
  }
  if (longer_possible && !complete) {
    result.kind = Decoded::kNeedMore;
    return result;
  }
  if (best != nullptr) {
    result.kind = Decoded::kKey;
    result.key = best->key;
    result.consumed = best->bytes.size();
    return result;
  }
  return DecodeUnknownEscape(bytes, complete);
}

std::vector<KeyInfo> KeysForCharacter(char32_t code_point, uint16_t code_page) {
  std::vector<KeyInfo> keys;
  if (code_page == 932) {
    for (char c : UnicodeToCp932(code_point)) keys.push_back(KeyInfo{static_cast<unsigned char>(c), 0});
    return keys;
  }
  int byte = UnicodeToCp437(code_point);
  if (byte >= 0) keys.push_back(KeyForChar(static_cast<unsigned char>(byte)));
  return keys;
}

unsigned char UsScanCode(unsigned char ch) {
  switch (ch) {
    case 0x08: return 0x0E;
    case 0x09: return 0x0F;
    case 0x0D: return 0x1C;
    case 0x1B: return 0x01;
    default: break;
  }
  if (ch >= 0x20 && ch <= 0x7E) return kPrintableScan[ch - 0x20];
  // Ctrl and a letter, and Ctrl with \ ] ^ _.
  if (ch >= 0x01 && ch <= 0x1F) return kPrintableScan[ch + 0x40 - 0x20];
  return 0;
}

KeyInfo KeyForChar(unsigned char ch) { return KeyInfo{ch, UsScanCode(ch)}; }

std::vector<KeyInfo> KeysForText(std::string_view text) {
  std::vector<KeyInfo> keys;
  keys.reserve(text.size());
  for (char c : text) keys.push_back(KeyForChar(static_cast<unsigned char>(c)));
  return keys;
}
