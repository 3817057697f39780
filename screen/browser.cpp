/*
 * Lets the user pick a file from two lists, directories with drives and files, drawn side by side
 * over the screen. RunDialogue switches between the lists, BrowseList pages through one of them,
 * and a ListBox does the drawing and the moves inside a page. Both lists share the Browser's
 * single entry array, so the list being browsed must be built just before it is shown. Changing
 * directory changes the process's current drive and directory, which the list searches depend on.
 * BrowseForFile wraps this for the panel shell and puts screen and location back afterwards.
 */
#include "screen/browser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr int kBoxWidth = 27;
// Ten entry rows below the title and the position line.
constexpr int kBoxHeight = 12;
// Spans both boxes and the two-column gap between them: 27 + 2 + 27.
constexpr int kLineWidth = 56;
// One column narrower than the box on either side.
constexpr int kBarWidth = 25;
// Characters of a name shown in an entry row: the row after " %03d ". A
// longer name is cut at the box's edge, so that it never runs into the
// other list; the entry keeps it whole.
constexpr int kNameColumns = kBoxWidth - 5;
// Characters of the current path shown on the PATH line.
constexpr int kPathShown = 47;

constexpr uint8_t kEntryAttr = 0x3F;
constexpr uint8_t kBarAttr = 0x0C;
constexpr uint8_t kShadowAttr = 0x08;
constexpr uint8_t kTooLongAttr = 0x0C;

constexpr uint8_t kScanEsc = kKeyEsc.scan;
constexpr uint8_t kScanBackspace = kKeyBackspace.scan;
constexpr uint8_t kScanTab = kKeyTab.scan;
constexpr uint8_t kScanEnter = kKeyEnter.scan;
constexpr uint8_t kScanUp = kKeyUp.scan;
constexpr uint8_t kScanPgUp = kKeyPgUp.scan;
constexpr uint8_t kScanDown = kKeyDown.scan;
constexpr uint8_t kScanPgDn = kKeyPgDn.scan;
constexpr uint8_t kScanF12 = KeyF(12).scan;

constexpr const char* kDirTitle = "      DIRECTORY LIST       ";
constexpr const char* kFileTitle = "         FILE LIST         ";
constexpr const char* kKeyMenu = " KEY MENU <[Up/Down]+[Enter]:SELECT,[BackSpace]:CHANGE> ";
constexpr const char* kTooLong = " THIS PATH NAME IS TOO LONG. PUSH ENTER KEY >>>>>>>>>>  ";

// The panel shell's save area under the browser: rows 9-23, columns 0-56.
constexpr int kSaveTop = 9;
constexpr int kSaveRows = 15;
// Two bytes, character and attribute, for each of 57 columns, one more than the lists and lines
// take up.
constexpr int kSaveBytes = 57 * 2;

constexpr BrowseLook kShellLook = {
    10, 0, 29, 0, 0x1F, 0x5F, kBrowseShellCapacity, BROWSE_SWITCH_SHELL};
constexpr BrowseLook kPatchLook = {
    6, 3, 32, 3, 0x6F, 0x1F, kBrowsePatchCapacity, BROWSE_SWITCH_PATCH};

void Put(int row, int column, const char* text, int length, uint8_t attr) {
  ScrWrtCharStrAtt(text, static_cast<uint16_t>(length), static_cast<uint16_t>(row),
                   static_cast<uint16_t>(column), &attr);
}

void Put(int row, int column, const char* text, uint8_t attr) {
  Put(row, column, text, static_cast<int>(std::strlen(text)), attr);
}

void Attr(int row, int column, int count, uint8_t attr) {
  ScrWrtNAttr(&attr, static_cast<uint16_t>(count), static_cast<uint16_t>(row),
              static_cast<uint16_t>(column));
}

uint16_t SearchHandle() {
  return DosGetMachineMode() == 1 ? kNewSearchHandle : kSystemSearchHandle;
}

// Calls `take` for each entry of a search for "*.*" with `attr`, one entry
// per call, until it returns false or the search ends.
template <typename Take>
void Search(uint16_t attr, Take take) {
  uint16_t handle = SearchHandle();
  FindEntry entry;
  uint16_t got = 1;
  uint16_t rc = DosFindFirst("*.*", &handle, attr, std::span<FindEntry>(&entry, 1), &got);
  while (rc == 0 && got == 1 && take(entry)) {
    got = 1;
    rc = DosFindNext(handle, std::span<FindEntry>(&entry, 1), &got);
  }
  DosFindClose(handle);
}

// `top` is the index of the first entry shown and `cursor` the row of the bar within the page, so
// the entry under the bar is top + cursor.
struct Page {
  int top = 0;
  int cursor = 0;
};

// Draws one list and moves its bar. It keeps its own copy of the count but reads names from the
// shared array, so it must not outlive the list it was made for.
class ListBox {
 public:
  ListBox(Browser& browser, BrowseKind kind, int count)
      : browser_(browser),
        look_(browser.look),
        kind_(kind),
        row_(look_.row),
        column_(kind == BrowseKind::kDirectories ? look_.dir_column : look_.file_column),
        count_(count) {}

  void DrawFrame() {
    if (browser_.copy == ScreenCopy::kPanelShell) {
      const BrowseHost* host = browser_.host;
      if (host != nullptr && host->drawShadow != nullptr) {
        host->drawShadow(column_, row_, kBoxWidth, kBoxHeight, 1);
      }
      if (kind_ == BrowseKind::kDirectories) {
        if (host != nullptr && host->drawShadow != nullptr) {
          host->drawShadow(look_.line_column, row_ + 12, kLineWidth, 2, 1);
        }
        Put(row_ + 13, look_.line_column, kKeyMenu, look_.line_attr);
      }
    } else {
      // The shadow is laid one row down and one column right of the box. Drawing the box over it
      // leaves just the right edge and the bottom row, and the path line then covers that bottom
      // row, which is why the frame comes first.
      for (int row = row_ + 1; row <= row_ + 12; ++row) {
        Attr(row, column_ + 1, kBoxWidth, kShadowAttr);
      }
      // The files box is drawn last, so its shadow cannot darken the key line once that is
      // written.
      if (kind_ == BrowseKind::kFiles) {
        Attr(row_ + 13, look_.line_column + 1, kLineWidth, kShadowAttr);
        Attr(row_ + 14, look_.line_column + 1, kLineWidth, kShadowAttr);
        Put(row_ + 13, look_.line_column, kKeyMenu, look_.line_attr);
      }
    }
    Put(row_, column_, kind_ == BrowseKind::kDirectories ? kDirTitle : kFileTitle,
        look_.title_attr);
  }

  void DrawPathLine() {
    char line[kLineWidth + 1];
    // The label takes 8 columns and the path is padded to 48, which fills the 56 exactly. A path
    // longer than 47 characters is cut at its end.
    std::snprintf(line, sizeof line, " PATH > %-*.*s", kLineWidth - 8, kPathShown,
                  browser_.path.c_str());
    Put(row_ + 12, look_.line_column, line, kLineWidth, look_.line_attr);
  }

  void DrawEntries(const Page& page) {
    for (int i = 0; i < kBrowsePageRows; ++i) {
      const int j = page.top + i;
      char line[kBoxWidth + 16];
      if (j < count_) {
        std::snprintf(line, sizeof line, " %03d %-*.*s", j + 1, kNameColumns, kNameColumns,
                      browser_.entries[j].c_str());
      } else {
        // Rows past the end are written as blanks, to wipe what a longer list left there.
        std::snprintf(line, sizeof line, "%*s", kBoxWidth, "");
      }
      Put(row_ + 2 + i, column_, line, kBoxWidth, kEntryAttr);
    }
  }

  void DrawPosition(const Page& page) {
    char line[kBoxWidth + 16];
    if (count_ != 0) {
      std::snprintf(line, sizeof line, "                  %03d/%03d  ", page.top + page.cursor + 1,
                    count_);
    } else {
      std::snprintf(line, sizeof line, "                   - /%03d  ", count_);
    }
    Put(row_ + 1, column_, line, kBoxWidth, look_.line_attr);
  }

  void Bar(const Page& page, uint8_t attr) {
    // The title and the position line take the first two rows of the box.
    Attr(row_ + 2 + page.cursor, column_ + 1, kBarWidth, attr);
  }

  // Moves in the page until a key ends it; returns that key's scan code, or
  // F12's when no key can be had any more.
  uint8_t MoveInPage(Page* page) {
    for (;;) {
      Bar(*page, kBarAttr);
      DrawPosition(*page);
      KeyInfo key;
      const bool ended = KbdCharIn(&key) != 0;
      // The bar is taken off before the key is handled, so no return leaves it behind and a move
      // does not show two bars.
      Bar(*page, kEntryAttr);
      // Reported as F12, which BrowseList takes as a cancel; otherwise it would keep asking for
      // keys that never come.
      if (ended) return kScanF12;
      switch (key.scan) {
        case kScanUp:
          // At the page's edge the key goes back to BrowseList, which scrolls; Down on the last
          // row does the same.
          if (page->cursor == 0) return key.scan;
          --page->cursor;
          break;
        case kScanDown:
          if (page->cursor == kBrowsePageRows - 1) return key.scan;
          // In a list shorter than the page the bar stops on the last entry.
          if (page->top + page->cursor + 1 < count_) ++page->cursor;
          break;
        case kScanEsc:
          // Esc cancels in the panel shell alone; with the other look it is ignored.
          if (browser_.copy == ScreenCopy::kPanelShell) return key.scan;
          break;
        case kScanEnter:
        case kScanBackspace:
        case kScanTab:
        case kScanPgUp:
        case kScanPgDn:
        case kScanF12:
          return key.scan;
        default:
          break;
      }
    }
  }

 private:
  // Members are initialised in this order, and the row and column are taken from the look, so the
  // look must stay ahead of them.
  Browser& browser_;
  const BrowseLook& look_;
  BrowseKind kind_;
  int row_;
  int column_;
  int count_;
};

// Shows the path-too-long message and waits for the host's Enter.
void TooLong(const Browser& browser) {
  Put(23, 0, kTooLong, kTooLongAttr);
  if (browser.host != nullptr && browser.host->waitForEnter != nullptr) {
    browser.host->waitForEnter();
  }
}

// Draws both lists once and starts in the files, or in the directories when there are no files. A
// limit of 0 or less turns the path length check off. The current directory stays where the user
// went, whatever the result.
BrowseEnd RunDialogue(Browser& browser, int max_length, std::string* chosen) {
  uint16_t selection = 0;
  QueryCurPath(browser);
  browser.count = BuildDirList(browser, &browser.first_dir);
  BrowseList(browser, BrowseKind::kDirectories, BrowseShow::kDisplayOnly, BrowseFrame::kDraw,
             browser.count, &selection);
  browser.count = BuildFileList(browser);
  BrowseList(browser, BrowseKind::kFiles, BrowseShow::kDisplayOnly, BrowseFrame::kDraw,
             browser.count, &selection);
  bool in_files = browser.count > 0;
  for (;;) {
    if (in_files) {
      selection = 0;
      const uint8_t status = BrowseList(browser, BrowseKind::kFiles, BrowseShow::kInteractive,
                                        BrowseFrame::kNone, browser.count, &selection);
      if (status == BROWSE_SELECTED) {
        *chosen = browser.entries[selection];
        return BrowseEnd::kChosen;
      }
      // A status other than a selection or this look's switch code counts as a cancel.
      if (status != browser.look.switch_status) return BrowseEnd::kCancelled;
      in_files = false;
      continue;
    }
    // The shared list holds the files: the directories are read again.
    browser.count = BuildDirList(browser, &browser.first_dir);
    // The bar starts on the first directory, past the drives.
    selection = browser.first_dir;
    const uint8_t status = BrowseList(browser, BrowseKind::kDirectories, BrowseShow::kInteractive,
                                      BrowseFrame::kNone, browser.count, &selection);
    if (status == BROWSE_SELECTED) {
      // A failed change leaves the lists showing the same directory.
      if (selection < browser.drives) {
        // Drive entries look like " C:", so the letter is at index 1, and 'C' - 0x40 gives drive
        // 3.
        DosSelectDisk(static_cast<uint16_t>(browser.entries[selection][1] - 0x40));
      } else {
        DosChDir(browser.entries[selection]);
      }
      // Asks for the place actually reached, so a failed change shows the old path again.
      const uint16_t length = QueryCurPath(browser);
      if (max_length > 0 && length >= max_length) {
        TooLong(browser);
        return BrowseEnd::kPathTooLong;
      }
      // Both lists are redrawn from their top. The files come last and overwrite the shared array,
      // so the next round of the loop builds the directories anew before keys are read.
      uint16_t from_top = 0;
      browser.count = BuildDirList(browser, &browser.first_dir);
      BrowseList(browser, BrowseKind::kDirectories, BrowseShow::kDisplayOnly, BrowseFrame::kNone,
                 browser.count, &from_top);
      browser.count = BuildFileList(browser);
      BrowseList(browser, BrowseKind::kFiles, BrowseShow::kDisplayOnly, BrowseFrame::kNone,
                 browser.count, &from_top);
    } else if (status == browser.look.switch_status) {
      browser.count = BuildFileList(browser);
      if (browser.count > 0) {
        in_files = true;
      } else {
        // With no files to move in, the empty list is drawn and the directories keep the keys.
        uint16_t from_top = 0;
        BrowseList(browser, BrowseKind::kFiles, BrowseShow::kDisplayOnly, BrowseFrame::kNone,
                   browser.count, &from_top);
      }
    } else {
      return BrowseEnd::kCancelled;
    }
  }
}

// The panel shell's location of its last successful choice.
struct Location {
  bool remembered = false;
  uint16_t drive = 0;
  std::string dir;
};
// Kept for the life of the process, so the next call of BrowseForFile opens where the last choice
// was made.
Location g_location;

// The current drive and "\" + its current directory.
Location CurrentLocation() {
  Location here;
  uint32_t map = 0;
  DosQCurDisk(&here.drive, &map);
  std::string dir;
  DosQCurDir(0, &dir);
  // The directory comes without a leading backslash; adding it makes the later DosChDir start from
  // the root.
  here.dir = "\\" + dir;
  here.remembered = true;
  return here;
}

}  // namespace

const BrowseLook& LookOf(ScreenCopy copy) {
  return copy == ScreenCopy::kPanelShell ? kShellLook : kPatchLook;
}

Browser::Browser(ScreenCopy copy_of, const BrowseHost* host_of)
    : copy(copy_of), look(LookOf(copy_of)), host(host_of) {}

// Also refreshes the drive map that BuildDirList reads, so it has to run before the directories
// are first listed. The length returned is that of the whole path, capped at 65535.
uint16_t QueryCurPath(Browser& browser) {
  uint16_t drive = 0;
  DosQCurDisk(&drive, &browser.drive_map);
  std::string dir;
  DosQCurDir(drive, &dir);
  browser.path.assign(1, static_cast<char>(drive + 0x40));
  browser.path += ":\\";
  browser.path += dir;
  return static_cast<uint16_t>(std::min<size_t>(browser.path.size(), 0xFFFF));
}

// Puts the drives first, bit 0 of the map being A, then the directories. `browser.drives` marks
// where the drives end, and RunDialogue uses it to tell the two apart.
uint16_t BuildDirList(Browser& browser, uint16_t* first_dir) {
  const uint16_t capacity = browser.look.capacity;
  uint16_t count = 0;
  *first_dir = 0;
  for (int drive = 0; drive < 26 && count < capacity; ++drive) {
    if ((browser.drive_map & (1u << drive)) == 0) continue;
    const char entry[] = {' ', static_cast<char>('A' + drive), ':'};
    browser.entries[count].assign(entry, sizeof entry);
    ++count;
  }
  browser.drives = count;
  Search(kAttrDirectory, [&](const FindEntry& entry) {
    if (count >= capacity) return false;
    // The attribute is tested because a search that includes directories returns ordinary files as
    // well. ".." is kept as the way up.
    if ((entry.attr & kAttrDirectory) != 0 && entry.name != ".") {
      browser.entries[count] = entry.name;
      if (*first_dir == 0) *first_dir = count;
      ++count;
    }
    return true;
  });
  return count;
}

uint16_t BuildFileList(Browser& browser) {
  const uint16_t capacity = browser.look.capacity;
  uint16_t count = 0;
  // This list has no drive entries, and the count from the directory list must not linger.
  browser.drives = 0;
  Search(kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive, [&](const FindEntry& entry) {
    if (count >= capacity) return false;
    // Names that begin with a dot are left out.
    if (!entry.name.empty() && entry.name[0] != '.') browser.entries[count++] = entry.name;
    return true;
  });
  return count;
}

// A selection past the end is moved to the last entry. It is written only when Enter picks an
// entry, and the caller can ignore the status of a display-only call.
uint8_t BrowseList(Browser& browser, BrowseKind kind, BrowseShow show, BrowseFrame frame,
                   uint16_t count, uint16_t* selection) {
  ListBox box(browser, kind, count);
  const int n = count;
  const int s = selection != nullptr ? std::min<int>(*selection, std::max(n - 1, 0)) : 0;
  // The chosen entry stands on the top row unless it is among the last ten.
  Page page;
  // With 25 entries, a start at 20 gives top 15 and cursor 5, while a start at 3 gives top 3 and
  // cursor 0. With 4 entries, top stays 0 and the cursor stands on the entry itself.
  if (n - s < kBrowsePageRows) {
    page.top = n < kBrowsePageRows ? 0 : n - kBrowsePageRows;
    page.cursor = s - page.top;
  } else {
    page.top = s;
  }
  if (frame == BrowseFrame::kDraw) box.DrawFrame();
  box.DrawPathLine();
  box.DrawEntries(page);
  if (show == BrowseShow::kDisplayOnly) {
    box.DrawPosition(page);
    return BROWSE_CANCEL;
  }
  for (;;) {
    const uint8_t scan = box.MoveInPage(&page);
    switch (scan) {
      case kScanBackspace:
      case kScanTab:
        return browser.look.switch_status;
      case kScanEnter:
        // False for an empty list, where Enter does nothing.
        if (page.top + page.cursor < n) {
          *selection = static_cast<uint16_t>(page.top + page.cursor);
          return BROWSE_SELECTED;
        }
        break;
      case kScanF12:
      case kScanEsc:
        return BROWSE_CANCEL;
      case kScanPgUp:
        // With a full page above, the bar keeps its row; otherwise it goes to the very first
        // entry.
        if (page.top > kBrowsePageRows - 1) {
          page.top -= kBrowsePageRows;
        } else {
          page = Page{};
        }
        break;
      case kScanUp:
        if (page.top > 0) --page.top;
        page.cursor = 0;
        break;
      case kScanDown:
        // MoveInPage returns Down only from the last row, so the list scrolls by one and the bar
        // stays there.
        if (page.top + kBrowsePageRows < n) ++page.top;
        page.cursor = kBrowsePageRows - 1;
        break;
      case kScanPgDn:
        // Pages on only if the next page is full, so the bar's row still holds an entry. With 25
        // entries, top 5 moves to 15 with the bar on its row; top 6 also goes to 15, but with the
        // bar on the last entry.
        if (page.top + 2 * kBrowsePageRows - 1 < n) {
          page.top += kBrowsePageRows;
        } else if (n > kBrowsePageRows) {
          page.top = n - kBrowsePageRows;
          page.cursor = kBrowsePageRows - 1;
        } else {
          page.top = 0;
          page.cursor = std::max(n - 1, 0);
        }
        break;
      default:
        break;
    }
    // The bar and the position are drawn again by MoveInPage.
    box.DrawEntries(page);
  }
}

// The panel shell goes straight to the dialogue. For the other look the cursor is hidden meanwhile
// and its old shape put back, whatever the result.
BrowseEnd BrowseDialogue(Browser& browser, int max_length, std::string* chosen) {
  if (browser.copy == ScreenCopy::kPanelShell) return RunDialogue(browser, max_length, chosen);
  DosBeep(1000, 50);
  VioCursorInfo shape;
  VioGetCurType(&shape);
  VioCursorInfo hidden = shape;
  hidden.attr = kCursorHidden;
  VioSetCurType(&hidden);
  const BrowseEnd end = RunDialogue(browser, max_length, chosen);
  VioSetCurType(&shape);
  DosBeep(1000, 50);
  return end;
}

void BrowseForgetLocation() { g_location = Location{}; }

// `field` needs room for maxLength + 1 bytes, as a cut name can fill maxLength and the closing NUL
// follows it. It is left alone when the user cancels or the path is too long, and the result is 0
// in every case.
int BrowseForFile(char* field, int maxLength, const BrowseHost& host) {
  // The cells under the browser, put back on every way out.
  uint8_t saved[kSaveRows][kSaveBytes];
  for (int i = 0; i < kSaveRows; ++i) {
    // Set again for each row, because the read call can change it.
    uint16_t length = kSaveBytes;
    std::memset(saved[i], 0, kSaveBytes);
    VioReadCellStr(saved[i], &length, static_cast<uint16_t>(kSaveTop + i), 0);
  }
  // Taken before moving to the remembered place, so the caller gets back its own drive and
  // directory.
  const Location start = CurrentLocation();
  if (g_location.remembered) {
    // The drive is selected first, because the directory is stored without one and applies to the
    // current drive.
    DosSelectDisk(g_location.drive);
    DosChDir(g_location.dir);
  }
  Browser browser(ScreenCopy::kPanelShell, &host);
  std::string chosen;
  if (QueryCurPath(browser) >= maxLength) {
    TooLong(browser);
  } else if (BrowseDialogue(browser, maxLength, &chosen) == BrowseEnd::kChosen) {
    // The separator is counted even where the root's path already ends in one.
    std::string text = browser.path;
    if (text.empty() || text.back() != '\\') text += '\\';
    // In "C:\" the count starts at 4 though the text has 3 characters, so "A.TXT" brings it to 9.
    // With maxLength 9 that already counts as too long.
    int count = static_cast<int>(browser.path.size()) + 1;
    for (size_t i = 0; i < chosen.size() && count < maxLength; ++i, ++count) text += chosen[i];
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    if (count >= maxLength) {
      TooLong(browser);
    } else {
      // Remembered only for a name that fitted, and before the caller's own location is put back.
      g_location = CurrentLocation();
    }
  }
  DosSelectDisk(start.drive);
  DosChDir(start.dir);
  for (int i = 0; i < kSaveRows; ++i) {
    ScrWrtCellStr(saved[i], kSaveBytes, static_cast<uint16_t>(kSaveTop + i), 0);
  }
  return 0;
}
