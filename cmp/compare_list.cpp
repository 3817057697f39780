/*
 * Prints the differences of two files as two halves, the old file first and then the new one.
 * PrintCompareList walks the block chains of each half and passes them to PrintBlock, which
 * follows the records through the line store and draws a frame wherever the state changes between
 * same and differing. PrintBlock returns its line count so that the first half can be filled up to
 * a page end. The stores must be loaded and the blocks selected beforehand, and they are released
 * once both halves are out.
 */
#include "cmp/compare_list.h"

namespace zelcmp {
namespace {

// "モジュール名："
constexpr const char* kModuleLabelJ = "\x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x96\xBC\x81\x46";
constexpr const char* kModuleLabel = "MODULE NAME : ";
// "＜変更前＞        ファイル名："
constexpr const char* kOldHeadingJ =
    "\x81\x83\x95\xCF\x8D\x58\x91\x4F\x81\x84        "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46";
constexpr const char* kOldHeading = "< BEFORE >         FILE NAME : ";
// "＜変更後＞        ファイル名："
constexpr const char* kNewHeadingJ =
    "\x81\x83\x95\xCF\x8D\x58\x8C\xE3\x81\x84        "
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46";
constexpr const char* kNewHeading = "< AFTER  >         FILE NAME : ";
// 98 dashes span the 96 text columns and the closing " |". The left corner stands in column 6,
// above the bar that follows the five-digit number and its blank, which puts the right corner in
// column 105, above the closing bar.
constexpr const char* kRule =
    "----------------------------------------------------------------------------------------------"
    "----";

struct Corners {
  char top_left, top_right, bottom_left, bottom_right;
};
// Code page 437 box corners; with Japanese headings all four are 0xA5.
constexpr Corners kCornersBox = {'\xDA', '\xBF', '\xC0', '\xD9'};
constexpr Corners kCornersJ = {'\xA5', '\xA5', '\xA5', '\xA5'};

char MarkerOf(uint8_t state) {
  if (state == kStateAdded) return 'A';
  if (state == kStateDeleted) return 'D';
  return 'C';
}

}  // namespace

// With a width of 8, column 3 gives (3 / 8 + 1) * 8 = 8, so five blanks; column 8 gives 16, so
// eight. The width must not be zero.
void ExpandTab(std::string* buffer, int* column, int tab_width) {
  int stop = (*column / tab_width + 1) * tab_width;
  while (*column < stop) {
    buffer->push_back(' ');
    ++*column;
  }
}

// Each pass of the loop prints one text line, plus a frame or gap line if one is due. The record
// advances only when its text is used up, so a long differing record takes several passes. The
// returned count includes frame and gap lines.
int PrintBlock(const CompareData& data, const Settings& settings, uint32_t first, uint32_t number,
               int side, FILE* out) {
  const LineStore& store = data.stores[side];
  const Corners& corners = settings.Japanese() ? kCornersJ : kCornersBox;
  const int tab = settings.TabWidth;
  int printed = 0;
  bool prev_differing = false;
  // Set one below the first partner so that the block's first line never looks like a gap. Later,
  // partners 20 and then 23 on neighbouring unchanged lines do mean a gap, as 23 is not 20 + 1.
  uint32_t prev_partner = first == kNone ? 0 : store[first].partnerLineNo - 1;
  bool continuation = false;
  uint32_t offset = 0;
  std::string text;
  uint32_t r = first;
  while (r != kNone) {
    const LineRecord& rec = store[r];
    const unsigned char* bytes = store.Text(rec);
    bool differing = rec.state != kStateSame;
    bool pending = false;
    text.clear();
    int column = 0;
    if (!differing) {
      // The record's last byte is left out here; the text also ends early at a line feed, 0x1A or
      // NUL.
      for (uint32_t i = 0; i + 1 < rec.length; ++i) {
        unsigned char b = bytes[i];
        if (b == '\t') {
          ExpandTab(&text, &column, tab);
        } else if (b == '\r') {
          continue;
        } else if (b == '\n' || b == 0x1A || b == 0) {
          break;
        } else {
          text.push_back(static_cast<char>(b));
          ++column;
        }
      }
    } else {
      uint32_t at = offset;
      while (column < kDiffTextColumns) {
        if (at >= rec.length) {
          text.push_back(' ');
          ++column;
          continue;
        }
        // The last byte counts as NUL whatever it holds, and like the line-end bytes it takes up
        // one blank column.
        unsigned char b = at + 1 < rec.length ? bytes[at] : 0;
        ++at;
        if (b == '\t') {
          ExpandTab(&text, &column, tab);
        } else if (b == '\r' || b == '\n' || b == 0 || b == 0x1A) {
          text.push_back(' ');
          ++column;
        } else {
          text.push_back(static_cast<char>(b));
          ++column;
        }
      }
      // Bytes left over are printed by the next pass from `offset`: a tab-free record of 100 bytes
      // prints 96, then 4.
      if (at < rec.length) {
        offset = at;
        pending = true;
      } else {
        offset = 0;
      }
      text += " |";
    }

    // Frames depend on the previous printed line, so continuation lines open no new box. The
    // marker comes from the first differing record of the stretch.
    if (!prev_differing && differing) {
      std::fprintf(out, "      %c%s%c(%c)\n", corners.top_left, kRule, corners.top_right,
                   MarkerOf(rec.state));
      ++printed;
    } else if (prev_differing && !differing) {
      std::fprintf(out, "      %c%s%c\n", corners.bottom_left, kRule, corners.bottom_right);
      ++printed;
      prev_partner = rec.partnerLineNo;
    } else if (!prev_differing && !differing && rec.partnerLineNo != prev_partner + 1) {
      // Lines of the other file stand between this line and the one before.
      std::fprintf(out, "      <%s<(%c)\n", kRule, side == 0 ? 'A' : 'D');
      ++printed;
      prev_partner = rec.partnerLineNo;
    } else {
      prev_partner = rec.partnerLineNo;
    }
    prev_differing = differing;

    const char* prefix = differing ? "| " : "  ";
    if (!continuation) {
      std::fprintf(out, "%05u %s%s\n", number, prefix, text.c_str());
    } else {
      std::fprintf(out, "      %s%s\n", prefix, text.c_str());
    }
    ++printed;
    if (pending) {
      continuation = true;
    } else {
      r = store.Next(r);
      ++number;
      continuation = false;
    }
  }
  // The chain may end inside a differing stretch, whose box is still open.
  if (prev_differing) {
    std::fprintf(out, "      %c%s%c\n", corners.bottom_left, kRule, corners.bottom_right);
    ++printed;
  }
  return printed;
}

void PrintCompareList(CompareData* data, const Settings& settings, const Io& io) {
  bool japanese = settings.Japanese();
  const char* module_label = japanese ? kModuleLabelJ : kModuleLabel;
  FILE* out = io.out;
  std::fprintf(out, "%s%s\n", japanese ? kOldHeadingJ : kOldHeading, settings.BaseNames[0].c_str());
  // Counts the old half only, for the page fill below; the new half needs no count.
  int lines = 1;
  for (int i = 0; i < kRangeCount && i <= data->LastRange && data->ListHeads[0][i] != kNone; ++i) {
    std::fprintf(out, "%s%s\n\n", module_label, data->ModuleNames[i].c_str());
    lines += 2;
    lines += PrintBlock(*data, settings, data->ListHeads[0][i], data->ranges.oldStart[i], 0, out);
    std::fprintf(out, "\n\n\n");
    lines += 3;
  }
  // With 21 lines printed and pages of 60, 60 - 21 % 60 = 39 line feeds follow. A count that is an
  // exact multiple of the page length gets a whole page of them.
  if (settings.PageLength > 0) {
    // The new file's half starts on a page of its own.
    for (int n = settings.PageLength - lines % settings.PageLength; n > 0; --n) {
      std::fputc('\n', out);
    }
  } else {
    std::fputc('\f', out);
  }
  std::fprintf(out, "%s%s\n", japanese ? kNewHeadingJ : kNewHeading, settings.BaseNames[1].c_str());
  for (int i = 0; i < kRangeCount && i <= data->LastRange && data->ListHeads[1][i] != kNone; ++i) {
    std::fprintf(out, "%s%s\n\n", module_label, data->ModuleNames[i].c_str());
    PrintBlock(*data, settings, data->ListHeads[1][i], data->ranges.newStart[i], 1, out);
    std::fprintf(out, "\n\n\n");
  }
  // PrintBlock reads the line text out of the stores, so they can go only after both halves are
  // printed.
  ReleaseStore(0, data);
  ReleaseStore(1, data);
  std::fprintf(io.err, "ENDED DATA LISTING\n");
}

}  // namespace zelcmp
