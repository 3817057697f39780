// The terminal screen: the grid drawn with ncurses (wide-character build),
// keys read from the terminal through the key decoder.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/cp437.h"
#include "platform/cp932.h"
#include "platform/key_reader.h"
#include "platform/screen.h"
#include "platform/screen_device.h"
#include "platform/system.h"
#include "platform/terminal_restore.h"
#include "platform/terminfo_keys.h"
#include "platform/text.h"

#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace {

// The curses colour of each PC colour 0-7 (black, blue, green, cyan, red,
// magenta, brown, light grey).
constexpr short kCursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Light grey on black, the attribute 0x07: where the terminal has too few
// colour pairs for every attribute, it is drawn in pair 0 (the terminal's own
// colours, normally these), and its index and 0 trade places.
constexpr int kPlainIndex = 0x07;

volatile sig_atomic_t g_resized = 0;
void NoteResize() { g_resized = 1; }

// A terminfo string, or "" when the terminal has none.
std::string Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return "";
  return value;
}

// The terminal, through handles of the screen's own: a program may point
// its standard handles elsewhere for a child (a panel's redirections) while
// the screen goes on talking to the terminal.
int g_tty_in = STDIN_FILENO;
int g_tty_out = STDOUT_FILENO;
FILE* g_tty_in_file = nullptr;
FILE* g_tty_out_file = nullptr;

void ReleaseTerminalHandles() {
  if (g_tty_out_file != nullptr) std::fclose(g_tty_out_file);
  if (g_tty_in_file != nullptr) std::fclose(g_tty_in_file);
  g_tty_out_file = nullptr;
  g_tty_in_file = nullptr;
  g_tty_in = STDIN_FILENO;
  g_tty_out = STDOUT_FILENO;
}

// Duplicates standard input and output for the screen; false when that fails.
bool TakeTerminalHandles() {
  int in = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (in >= 0) g_tty_in_file = fdopen(in, "r");
  if (out >= 0) g_tty_out_file = fdopen(out, "w");
  if (g_tty_in_file == nullptr || g_tty_out_file == nullptr) {
    if (in >= 0 && g_tty_in_file == nullptr) close(in);
    if (out >= 0 && g_tty_out_file == nullptr) close(out);
    ReleaseTerminalHandles();
    return false;
  }
  g_tty_in = in;
  g_tty_out = out;
  return true;
}

void WriteOut(const std::string& bytes) {
  if (bytes.empty()) return;
  ssize_t ignored = write(g_tty_out, bytes.data(), bytes.size());
  (void)ignored;
}

// A double-byte character that the terminal shows one column wide (the
// box-drawing pieces are) still fills two cells: a line that runs on to the
// right continues into the second, else it is blank.
wchar_t RightHalf(wchar_t glyph) {
  switch (glyph) {
    case 0x2500: case 0x250C: case 0x2514: case 0x251C: case 0x252C: case 0x2534: case 0x253C:
      return 0x2500;  // light horizontal
    case 0x2501: case 0x250F: case 0x2517: case 0x2523: case 0x2533: case 0x253B: case 0x254B:
      return 0x2501;  // heavy horizontal
    case 0x2550: case 0x2554: case 0x255A: case 0x2560: case 0x2566: case 0x2569: case 0x256C:
      return 0x2550;  // double horizontal
    default:
      return L' ';
  }
}

class TerminalDevice : public ScreenDevice {
 public:
  TerminalDevice(SCREEN* screen, const termios& shell_modes, uint16_t code_page,
                 std::string old_ctype)
      : screen_(screen),
        shell_modes_(shell_modes),
        code_page_(code_page),
        old_ctype_(std::move(old_ctype)),
        reader_(g_tty_in, Keys(), code_page, 256) {
    SetUpColors();
    keypad_on_ = Capability("smkx");
    keypad_off_ = Capability("rmkx");
    cursor_style_ = Capability("Ss");
    cursor_style_reset_ = Capability("Se");
    terminal::SetResetBytes(Capability("sgr0") + Capability("cnorm") + cursor_style_reset_ +
                            keypad_off_ + Capability("rmcup"));
    WriteOut(keypad_on_);
  }

  static KeyTable Keys() {
    KeyTable table = BuiltinKeyTable();
    AddTerminfoKeys(&table);
    return table;
  }

  void ShowRows(const CellGrid& grid, int first, int last) override {
    if (too_small_) return;
    for (int row = first; row <= last; ++row) {
      // A row a child program may have written over is sent whole.
      if (unknown_rows_[row]) {
        wredrawln(stdscr, row, 1);
        unknown_rows_[row] = false;
      }
      DrawRow(grid, row);
    }
  }

  void ShowCursor(const CellGrid& grid) override {
    if (too_small_) {
      doupdate();
      return;
    }
    wmove(stdscr, grid.cursor_row(), grid.cursor_column());
    CursorLook look = LookOfCursor(grid.shape());
    bool changed = look != look_ || !look_known_;
    if (changed) {
      // Without a cursor-style string, "very visible" is the terminal's
      // nearest thing to a block; it is set over the normal cursor, since on
      // some terminals it does not show a hidden one again.
      if (look == CursorLook::kHidden) {
        curs_set(0);
      } else {
        curs_set(1);
        if (look == CursorLook::kBlock && cursor_style_.empty()) curs_set(2);
      }
    }
    wnoutrefresh(stdscr);
    doupdate();
    if (changed && !cursor_style_.empty() && look != CursorLook::kHidden) {
      WriteOut(look == CursorLook::kBlock ? std::string(tiparm(cursor_style_.c_str(), 2))
                                          : cursor_style_reset_);
    }
    look_ = look;
    look_known_ = true;
  }

  uint16_t ReadKey(KeyInfo* key) override {
    if (g_resized) Resize();
    uint16_t result = reader_.Read(key, [] {
      if (g_resized && active_screen::Grid() != nullptr) {
        static_cast<TerminalDevice*>(active_screen::Device())->Resize();
      }
    });
    return result;
  }

  void FlushKeys() override { reader_.Flush(); }

  void Beep(uint16_t, uint16_t) override { beep(); }

  // For a child program: the terminal in its normal modes, plain colours,
  // the cursor where the grid has it, the picture left as it is, so that
  // what the child writes shows over it as on the old screen.
  void Suspend() {
    if (suspended_) return;
    vidattr(A_NORMAL);
    doupdate();
    WriteOut(cursor_style_reset_);
    WriteOut(keypad_off_);
    reset_shell_mode();
    suspended_ = true;
  }

  // After the child: the program's modes again. What the child wrote stays
  // until the program writes those rows; every row is sent whole the next
  // time it changes, and the cursor, the colours and the cursor's look are
  // set afresh, since the child may have moved or changed any of them.
  void Resume() {
    if (!suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    WriteOut(keypad_on_);
    WriteOut(Capability("sgr0"));
    unknown_rows_.fill(true);
    look_known_ = false;
    // The child left the cursor where its output ended: it is put back
    // where the grid has it by an absolute move, and curses is told it
    // stands there (a move from there to there sends nothing). A relative
    // move from where curses last put it would land the next writes on the
    // child's rows.
    if (CellGrid* grid = active_screen::Grid()) {
      std::string cup = Capability("cup");
      if (!cup.empty()) WriteOut(tiparm(cup.c_str(), grid->cursor_row(), grid->cursor_column()));
      mvcur(grid->cursor_row(), grid->cursor_column(), grid->cursor_row(), grid->cursor_column());
    }
    if (g_resized) Resize();
  }

  void Close() {
    if (!suspended_) {
      WriteOut(cursor_style_reset_);
      WriteOut(keypad_off_);
    }
    endwin();
    delscreen(screen_);
    tcsetattr(g_tty_in, TCSADRAIN, &shell_modes_);
    ReleaseTerminalHandles();
    std::setlocale(LC_CTYPE, old_ctype_.c_str());
  }

  // Takes the terminal's size anew: the cells when it holds 80 x 25, else a
  // message asking for a larger one.
  void Resize() {
    g_resized = 0;
    winsize size;
    if (ioctl(g_tty_out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    werase(stdscr);
    clearok(curscr, TRUE);
    too_small_ = LINES < kScreenRows || COLS < kScreenColumns;
    if (too_small_) {
      mvwaddstr(stdscr, 0, 0, "Enlarge the terminal to 80 x 25.");
    } else if (CellGrid* grid = active_screen::Grid()) {
      grid->MarkAllChanged();
    }
    wnoutrefresh(stdscr);
    active_screen::Present();
  }

 private:
  void SetUpColors() {
    if (!has_colors()) return;
    start_color();
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    // Sixteen colours where the terminal has them and pairs for all 256
    // attributes; else eight colours, a bright foreground drawn bold and a
    // bright background as its dark twin.
    full_colors_ = COLORS >= 16 && COLOR_PAIRS >= 256;
    int count = full_colors_ ? 256 : 64;
    if (COLOR_PAIRS < count) return;
    colors_ = true;
    // With a pair to spare every attribute gets a pair of its own; else light
    // grey on black takes the terminal's own pair 0.
    all_pairs_ = COLOR_PAIRS > count;
    for (int index = 0; index < count; ++index) {
      if (index == kPlainIndex && !all_pairs_) continue;
      int fg = full_colors_ ? index & 0x0F : index & 0x07;
      int bg = full_colors_ ? index >> 4 : index >> 3;
      short fg_color = static_cast<short>(kCursesColor[fg & 7] + (fg & 8));
      short bg_color = static_cast<short>(kCursesColor[bg & 7] + (bg & 8));
      init_pair(static_cast<short>(PairOf(index)), fg_color, bg_color);
    }
  }

  int PairOf(int index) const {
    if (all_pairs_) return index + 1;
    if (index == kPlainIndex) return 0;
    return index == 0 ? kPlainIndex : index;
  }

  void Look(uint8_t attr, attr_t* attrs, short* pair) const {
    int fg = attr & 0x0F;
    int bg = attr >> 4;
    *attrs = A_NORMAL;
    if (!colors_) {
      // No colours: a light background shows reversed, bright text bold.
      if ((bg & 7) != 0) *attrs |= A_REVERSE;
      if (fg & 8) *attrs |= A_BOLD;
      *pair = 0;
      return;
    }
    if (full_colors_) {
      *pair = static_cast<short>(PairOf(attr));
      return;
    }
    if (fg & 8) *attrs |= A_BOLD;
    *pair = static_cast<short>(PairOf(((bg & 7) << 3) | (fg & 7)));
  }

  // The character a single byte shows.
  wchar_t Glyph(uint8_t byte) const {
    char32_t glyph = 0;
    if (code_page_ == 932) glyph = Cp932ByteToUnicode(byte);
    if (glyph == 0) glyph = Cp437ToUnicode(byte);
    if (wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = '?';
    return static_cast<wchar_t>(glyph);
  }

  void DrawRow(const CellGrid& grid, int row) {
    cchar_t line[kScreenColumns + 1];
    int count = 0;
    auto put = [&](wchar_t glyph, uint8_t attr) {
      wchar_t text[2] = {glyph, 0};
      attr_t attrs;
      short pair;
      Look(attr, &attrs, &pair);
      setcchar(&line[count++], text, attrs, pair, nullptr);
    };
    for (int column = 0; column < kScreenColumns; ++column) {
      ScreenCell cell = grid.At(row, column);
      // Under code page 932 a lead byte and the trail byte beside it show as
      // one character, normally two columns wide, in the lead's attribute.
      if (code_page_ == 932 && IsSjisLead(cell.ch) && column + 1 < kScreenColumns) {
        ScreenCell trail = grid.At(row, column + 1);
        auto pair = static_cast<wchar_t>(Cp932PairToUnicode(cell.ch, trail.ch));
        int width = pair != 0 ? wcwidth(pair) : -1;
        if (width == 2 || width == 1) {
          put(pair, cell.attr);
          if (width == 1) put(RightHalf(pair), trail.attr);
          ++column;
          continue;
        }
      }
      put(Glyph(cell.ch), cell.attr);
    }
    setcchar(&line[count], L"", A_NORMAL, 0, nullptr);
    mvwadd_wchnstr(stdscr, row, 0, line, count);
  }

  SCREEN* screen_;
  termios shell_modes_;
  uint16_t code_page_;
  std::string old_ctype_;
  KeyReader reader_;
  bool colors_ = false;
  bool full_colors_ = false;
  bool all_pairs_ = false;
  bool too_small_ = false;
  bool suspended_ = false;
  // The look the terminal's cursor has now, unless a child ran since.
  CursorLook look_ = CursorLook::kNormal;
  bool look_known_ = true;
  std::array<bool, kScreenRows> unknown_rows_{};
  std::string keypad_on_;
  std::string keypad_off_;
  std::string cursor_style_;
  std::string cursor_style_reset_;
};

TerminalDevice* g_terminal = nullptr;

void CloseAtExit() { ScreenClose(); }

// Makes the C library speak UTF-8 to the terminal: the user's locale when it
// is a UTF-8 one, else C.UTF-8. Returns the setting it replaced.
std::string UseUtf8() {
  const char* old = std::setlocale(LC_CTYPE, nullptr);
  std::string found = old != nullptr ? old : "C";
  const char* set = std::setlocale(LC_CTYPE, "");
  if (set == nullptr || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
  }
  return found;
}

}  // namespace

uint16_t ScreenOpen() {
  if (ScreenIsOpen()) return 0;
  std::fflush(stdout);
  std::fflush(stderr);
  termios shell_modes;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) ||
      tcgetattr(STDIN_FILENO, &shell_modes) != 0) {
    std::fprintf(stderr, "The full screen needs a terminal on standard input and output.\n");
    return kVioBadMode;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    std::fprintf(stderr, "The full screen needs TERM to name the terminal type.\n");
    return kVioBadMode;
  }
  if (!TakeTerminalHandles()) {
    std::fprintf(stderr, "The full screen cannot take the terminal's handles.\n");
    return kVioBadMode;
  }
  std::string old_ctype = UseUtf8();
  // Our handlers go in first, so that ncurses installs none of its own and
  // every way out puts the terminal back.
  terminal::ArmRestore(g_tty_in, shell_modes, g_tty_out, NoteResize);
  SCREEN* screen = newterm(nullptr, g_tty_out_file, g_tty_in_file);
  if (screen == nullptr) {
    terminal::DisarmRestore();
    ReleaseTerminalHandles();
    std::setlocale(LC_CTYPE, old_ctype.c_str());
    std::fprintf(stderr, "The full screen cannot drive the terminal type \"%s\".\n", type);
    return kVioBadMode;
  }
  set_term(screen);
  if (LINES < kScreenRows || COLS < kScreenColumns) {
    int rows = LINES;
    int columns = COLS;
    endwin();
    delscreen(screen);
    terminal::DisarmRestore();
    tcsetattr(g_tty_in, TCSADRAIN, &shell_modes);
    ReleaseTerminalHandles();
    std::setlocale(LC_CTYPE, old_ctype.c_str());
    std::fprintf(stderr,
                 "The full screen needs a terminal of at least 80 x 25; this one is %d x %d.\n",
                 columns, rows);
    return kVioBadMode;
  }
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Ctrl-S and Ctrl-Q are keys here, not flow control; Ctrl-C still stops
  // the program (and the terminal is put back).
  termios modes;
  if (tcgetattr(g_tty_in, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(g_tty_in, TCSANOW, &modes);
    def_prog_mode();
  }
  g_terminal = new TerminalDevice(screen, shell_modes, DosGetCp(), old_ctype);
  active_screen::Attach(g_terminal);
  static bool at_exit_set = false;
  if (!at_exit_set) {
    std::atexit(CloseAtExit);
    at_exit_set = true;
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  curs_set(1);
  active_screen::Present();
  return 0;
}

void ScreenClose() {
  if (g_terminal == nullptr) return;
  active_screen::Detach(g_terminal);
  g_terminal->Close();
  terminal::DisarmRestore();
  delete g_terminal;
  g_terminal = nullptr;
}

void ScreenSuspend() {
  if (g_terminal != nullptr) g_terminal->Suspend();
}

void ScreenResume() {
  if (g_terminal != nullptr) g_terminal->Resume();
}
