/*
 * Shows one panel and turns the key that ends its input into an action. ShowPanel draws the panel,
 * then loops: it takes a key, upper-cases the panel's texts, builds the child environment from the
 * fields and hands the key to ActOnEnter or ActOnFunctionKey. Their Outcome either repeats the
 * loop or leaves the panel. What follows is passed on through the shell: next_panel holds the name
 * of a panel to go to, and redisplay asks for this one again.
 */
#include "pnl/navigation.h"

#include <cstring>

#include "platform/keyboard.h"
#include "platform/system.h"
#include "platform/text.h"
#include "pnl/display.h"
#include "pnl/maker.h"
#include "pnl/run_program.h"
#include "pnl/save_values.h"
#include "screen/browser.h"
#include "screen/cells.h"

namespace {

constexpr int kPromptColumn = 60;
// Both prompt texts are exactly this many bytes, one cell per byte. The save buffer in
// ConfirmPrompt is sized from it too, so a changed text must keep the length.
constexpr int kPromptLength = 15;
constexpr uint8_t kPromptAttr = 0x20;
// " 確認：[Enter] "
constexpr char kPromptJapanese[] = " \x8A\x6D\x94\x46\x81\x46[Enter] ";
constexpr char kPromptEnglish[] = " OK? : [Enter] ";

// The shell whose file browser is running, for the browser's callbacks.
PanelShell* g_browsing = nullptr;

// The browser calls this without arguments, so the shell has to come from g_browsing, which is set
// only while BrowseForFile runs.
void BrowserWaitForEnter() {
  if (g_browsing != nullptr) ConfirmPrompt(*g_browsing, PromptShown::kNo, false);
}

bool IsMakerPanel(const PanelShell& shell) {
  return !kReducedBuild && shell.panel.kind == ProgramKind::kMakerFunction;
}

void UpperCasePanelTexts(PanelDef& panel) {
  UpperCaseAscii(&panel.program);
  UpperCaseAscii(&panel.params);
  for (PanelField& field : panel.fields) {
    UpperCaseAscii(&field.name);
    UpperCaseAscii(&field.value);
  }
}

// What a key action leads to.
enum class Outcome { kStay, kLeave };

Outcome GoToPanel(PanelShell& shell, const std::string& name) {
  PrepareScreenForRun(shell);
  shell.next_panel = name;
  return Outcome::kLeave;
}

Outcome RunInterpreter(PanelShell& shell) {
  PrepareScreenForRun(shell);
  RunCommandInterpreter(shell);
  shell.redisplay = true;
  return Outcome::kLeave;
}

// A program takes precedence over a selection field, which is looked at only when the panel has no
// program.
Outcome ActOnEnter(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  switch (panel.kind) {
    case ProgramKind::kProgram:
    case ProgramKind::kCommandFile: {
      PrepareScreenForRun(shell);
      uint16_t result = RunPanelProgram(shell);
      PauseAfterRun(shell);
      shell.redisplay = ChooseNextPanel(shell, result);
      return Outcome::kLeave;
    }
    case ProgramKind::kMakerFunction:
      if (!kReducedBuild) {
        PrepareScreenForRun(shell);
        // The first two characters of the program name are the maker command, so "SS.FNC" runs
        // "SS".
        uint16_t result = RunMakerFunction(shell, panel.program.substr(0, 2));
        PauseAfterRun(shell);
        shell.redisplay = ChooseNextPanel(shell, result);
        return Outcome::kLeave;
      }
      // The build without the maker loads a ".FNC" name like a panel.
      return GoToPanel(shell, panel.program);
    case ProgramKind::kPanel:
      return GoToPanel(shell, panel.program);
    case ProgramKind::kNone:
      break;
  }
  if (panel.selection_field >= 0) {
    const std::string& value = panel.fields[panel.selection_field].value;
    // Only the first character counts: "3" picks selections[2], and "12" picks selections[0]. An
    // empty value or anything outside 1 to 9 keeps the panel up.
    char first = value.empty() ? '\0' : value[0];
    if (first < '1' || first > '9') return Outcome::kStay;
    const KeyEntry& entry = panel.selections[first - '1'];
    switch (entry.action) {
      case KeyAction::kExit:
        return Outcome::kLeave;
      case KeyAction::kCmd:
        return RunInterpreter(shell);
      case KeyAction::kPanel:
        return GoToPanel(shell, entry.name);
      default:
        return Outcome::kStay;
    }
  }
  // With nothing to run or select, Enter closes a panel of plain text but keeps one with fields
  // open.
  return panel.has_fields ? Outcome::kStay : Outcome::kLeave;
}

Outcome ActOnFunctionKey(PanelShell& shell, int n) {
  PanelDef& panel = shell.panel;
  const KeyEntry& entry = panel.keys[n];
  switch (entry.action) {
    case KeyAction::kExit:
      return Outcome::kLeave;
    case KeyAction::kLook:
      // A saved screen too short for all cells is not drawn, but the prompt still appears. Each
      // cell takes two bytes, character and attribute.
      if (shell.saved_screen.size() >= kScreenCells * 2) {
        for (int r = 0; r < kScreenRows; ++r) {
          ScrWrtCellStr(shell.saved_screen.data() + r * kScreenColumns * 2, kScreenColumns * 2,
                        static_cast<uint16_t>(r), 0, kVioHandle);
        }
      }
      ConfirmPrompt(shell, PromptShown::kYes, panel.options.goon_pf);
      shell.redisplay = true;
      shell.save_screen = false;
      return Outcome::kLeave;
    case KeyAction::kCmd:
      return RunInterpreter(shell);
    case KeyAction::kFile: {
      if (!panel.has_fields) return Outcome::kStay;
      PanelField& field = panel.fields[shell.current_field];
      // Browsing is offered only in fields whose name starts with an underscore, such as "_FILE".
      if (field.name.empty() || field.name[0] != '_') return Outcome::kStay;
      // The browser edits a plain character buffer. It starts zeroed so that the copied value is
      // terminated, and the value must fit in kEditBuffer.
      char buffer[kEditBuffer] = {};
      std::memcpy(buffer, field.value.data(), field.value.size());
      BrowseHost host;
      host.drawShadow = DrawShadow;
      host.waitForEnter = BrowserWaitForEnter;
      g_browsing = &shell;
      BrowseForFile(buffer, field.length, host);
      g_browsing = nullptr;
      // The result is cut at field.length even if no terminator is found within it.
      field.value.assign(buffer, strnlen(buffer, field.length));
      shell.redisplay = true;
      shell.save_screen = false;
      return Outcome::kLeave;
    }
    case KeyAction::kPanel:
      return GoToPanel(shell, entry.name);
    case KeyAction::kUndefined:
    case KeyAction::kIgno:
      break;
  }
  return Outcome::kStay;
}

// Field input until Enter or a function key ends it.
uint16_t TakeFieldInput(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  // "GT" fills the fields from the maker's variables, so it has to run before the values are
  // drawn.
  if (IsMakerPanel(shell)) RunMakerFunction(shell, "GT");
  ShowFieldValues(shell);
  VioSetCurType(&shell.cursor_normal);
  const int count = static_cast<int>(panel.fields.size());
  // Every call starts at the first field, also after a key that kept the panel up. On return
  // current_field is the field the cursor was in, which the file browser action uses.
  shell.current_field = 0;
  while (true) {
    PanelField& field = panel.fields[shell.current_field];
    VioSetCurPos(field.row, field.column);
    uint16_t key = EditField(shell, &field.value, field.length);
    if (key == KEY_PREV) {
      // Adding count keeps the remainder from going negative: with 4 fields, going back from 0
      // gives 3.
      shell.current_field = (shell.current_field + count - 1) % count;
    } else if (key == KEY_NEXT) {
      shell.current_field = (shell.current_field + 1) % count;
    } else {
      return key;
    }
  }
}

}  // namespace

uint16_t ShowPanel(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  shell.redisplay = false;
  shell.screen_clean = false;
  shell.last_messages.clear();
  DrawPanel(shell);
  while (true) {
    // A panel without fields acts as if Enter was pressed, either at once, after three seconds or
    // when the prompt wait ends with another key.
    uint16_t key = KEY_ENTER;
    if (!panel.has_fields) {
      if (panel.options.goon_enter) {
        key = ConfirmPrompt(shell, PromptShown::kNo, panel.options.goon_pf);
      } else if (!panel.options.goon_nowait) {
        DosSleep(3000);
      }
    } else {
      key = TakeFieldInput(shell);
    }
    VioSetCurType(&shell.cursor_hidden);
    // This comes before the environment, the action and the save, so all of them see upper case:
    // "joe" typed in is stored as "JOE".
    UpperCasePanelTexts(panel);
    if (panel.has_fields && panel.kind != ProgramKind::kMakerFunction) {
      EnvPairs pairs;
      for (const PanelField& field : panel.fields) pairs.emplace_back(field.name, field.value);
      // A failure ends the call before the key is acted on and before any values are saved.
      if (uint16_t code = BuildChildEnvironment(shell, pairs)) return code;
    }
    shell.next_panel.clear();
    Outcome outcome = Outcome::kStay;
    if (key == KEY_END_OF_INPUT) {
      outcome = Outcome::kLeave;
    } else if (key == KEY_ENTER) {
      outcome = ActOnEnter(shell);
    } else if (key >= KEY_PF1 && key < KEY_PF1 + kFunctionKeys) {
      outcome = ActOnFunctionKey(shell, key - KEY_PF1);
    }
    if (outcome == Outcome::kLeave) break;
  }
  // Values are saved on every way out of the loop, including an exit key and the end of input, and
  // after a program started by Enter has run.
  if (panel.has_fields && !panel.options.no_save && panel.kind != ProgramKind::kMakerFunction) {
    return SavePanelValues(shell);
  }
  return 0;
}

// With PromptShown::kNo nothing is drawn and the call just waits. Function keys end the wait only
// if function_keys is set; other keys are ignored.
uint16_t ConfirmPrompt(PanelShell& shell, PromptShown show, bool function_keys) {
  const char* text = shell.code_page == 932 ? kPromptJapanese : kPromptEnglish;
  uint8_t saved[kPromptLength * 2];
  uint16_t row = 1;
  auto save_and_show = [&]() {
    uint16_t length = sizeof saved;
    VioReadCellStr(saved, &length, row, kPromptColumn);
    ScrWrtCharStrAtt(text, kPromptLength, row, kPromptColumn, &kPromptAttr, kVioHandle);
  };
  auto restore = [&]() { ScrWrtCellStr(saved, sizeof saved, row, kPromptColumn, kVioHandle); };
  if (show == PromptShown::kYes) save_and_show();
  uint16_t result = 0;
  // Zero means no answer yet, so every key code returned here has to be nonzero.
  while (result == 0) {
    KeyInfo key;
    if (KbdCharIn(&key) == kKbdEndOfInput) {
      result = KEY_END_OF_INPUT;
    } else if (key.ch == 0x0D) {
      result = KEY_ENTER;
    } else if (key.scan == 0x48 || key.scan == 0x50) {
      if (show == PromptShown::kYes) {
        // Up and down move the prompt between rows 1 and 2 to uncover what lies beneath. The old
        // cells go back before the new row is saved.
        restore();
        row = row == 1 ? 2 : 1;
        save_and_show();
      }
    } else if (function_keys && key.scan >= 0x3B && key.scan <= 0x44) {
      // Scan codes 0x3B to 0x44 become 0x8001 to 0x800A. ShowPanel subtracts KEY_PF1 to get the
      // index into the panel's keys.
      result = static_cast<uint16_t>(key.scan + 0x7FC6);
    } else if (function_keys && (key.scan == 0x85 || key.scan == 0x86)) {
      result = static_cast<uint16_t>(KEY_PF1 + 10 + (key.scan - 0x85));
    }
  }
  if (show == PromptShown::kYes) restore();
  return result;
}

// Returns true if the same panel is to be shown again. On false, next_panel may have been set.
bool ChooseNextPanel(PanelShell& shell, uint16_t run_result) {
  const PanelDef& panel = shell.panel;
  const PanelOptions& o = panel.options;
  if (!o.next_active) return false;
  if (o.next_by_name) {
    shell.next_panel = o.next_name;
    return false;
  }
  if (!o.next_by_code) return true;
  // Entries count from 1. Result 0 takes the first, and any other result takes the second unless
  // it is a small negative number with a defined entry.
  int entry = 2;
  if (run_result == 0) {
    entry = 1;
  } else {
    // Reads the 16-bit result as negative: 0xFFFE gives k = 2 and entry 3, which is selections[2].
    // 0xFFFF gives 1 and a plain error such as 5 gives 65531, so both stay with entry 2.
    int k = 0x10000 - run_result;
    if (k >= 2 && k <= 8 && panel.selections[k].action != KeyAction::kUndefined) entry = k + 1;
  }
  const KeyEntry& picked = panel.selections[entry - 1];
  if (picked.action == KeyAction::kPanel) shell.next_panel = picked.name;
  return false;
}
