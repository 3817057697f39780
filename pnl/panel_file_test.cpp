#include "pnl/panel_file.h"

#include <string>

#include <gtest/gtest.h>

#include "pnl/test_support.h"

namespace {

// A panel file of the given control lines and body.
std::string PanelText(const std::string& control, const std::string& body,
                      const std::string& tail = "#END\n") {
  return control + "#START\n" + body + tail;
}

const char kPlainControl[] = "0,0,20,2,0\n@\n#\n\n\n\n\n";

}  // namespace

TEST(PanelFile, ControlLines) {
  struct Case {
    const char* control;
    const char* messages;
    void (*check)(const PanelDef&);
  } cases[] = {
      {"10, 5 ,40,12,0\n\n\n\n\n\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.column, 10);
         EXPECT_EQ(p.row, 5);
         EXPECT_EQ(p.width, 40);
         EXPECT_EQ(p.height, 12);
         EXPECT_EQ(p.shadow, 0);
       }},
      {"10,5,40\n\n\n\n\n\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.height, 0);
         EXPECT_EQ(p.shadow, 0);
       }},
      {"1,2,3,4,2,99\n\n\n\n\n\n\n", "", [](const PanelDef& p) { EXPECT_EQ(p.shadow, 2); }},
      // Off the screen: reported, and kept on the screen.
      {"85,30,10,10,0\n\n\n\n\n\n\n",
       "ZELPNL021 : INVALID THE PANEL POSITION !\nZELPNL021 : INVALID THE PANEL POSITION !\n"
       "ZELPNL022 : INVALID THE PANEL SIZE !\nZELPNL022 : INVALID THE PANEL SIZE !\n",
       [](const PanelDef& p) {
         EXPECT_EQ(p.column, 79);
         EXPECT_EQ(p.row, 24);
         EXPECT_EQ(p.width, 1);
         EXPECT_EQ(p.height, 1);
       }},
      {"70,20,20,10,0\n\n\n\n\n\n\n",
       "ZELPNL022 : INVALID THE PANEL SIZE !\nZELPNL022 : INVALID THE PANEL SIZE !\n",
       [](const PanelDef& p) {
         EXPECT_EQ(p.width, 10);
         EXPECT_EQ(p.height, 5);
       }},
      // A tab in a code line moves to position 8.
      {"0,0,1,1\n\tA\n\n\n\n\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.attr_codes[0], 0);
         EXPECT_EQ(p.attr_codes[7], 0);
         EXPECT_EQ(p.attr_codes[8], 'A');
       }},
      // Duplicates: the attribute line wins, one message per emptied code.
      {"0,0,1,1\nAB A\nXB\n\n\n\n\n",
       "ZELPNL023 : A CONTROL CODE IS DUPLICATED ! code=A\n"
       "ZELPNL023 : A CONTROL CODE IS DUPLICATED ! code=B\n",
       [](const PanelDef& p) {
         EXPECT_EQ(p.attr_codes[3], 0);
         EXPECT_EQ(p.field_codes[0], 'X');
         EXPECT_EQ(p.field_codes[1], 0);
       }},
      {"0,0,1,1\n\n\nMENU2,,EXIT\n\n\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.keys[0].action, KeyAction::kPanel);
         EXPECT_EQ(p.keys[0].name, "MENU2");
         EXPECT_EQ(p.keys[1].action, KeyAction::kUndefined);
         EXPECT_EQ(p.keys[2].action, KeyAction::kExit);
         EXPECT_EQ(p.keys[3].action, KeyAction::kLook);
         EXPECT_EQ(p.keys[4].action, KeyAction::kCmd);
         EXPECT_EQ(p.keys[5].action, KeyAction::kFile);
       }},
      {"0,0,1,1\n\n\nlook\n a b ,EXIT\n\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.keys[0].action, KeyAction::kLook);
         EXPECT_EQ(p.keys[3].action, KeyAction::kUndefined);
         EXPECT_EQ(p.keys[4].action, KeyAction::kCmd);
         EXPECT_EQ(p.selections[0].name, "B");  // upper-cased as far as compared
         EXPECT_EQ(p.selections[1].action, KeyAction::kExit);
       }},
      {"0,0,1,1\n\n\n\n\nCOPY.BAT %SRC% %DST% >%LOG\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.kind, ProgramKind::kCommandFile);
         EXPECT_EQ(p.params, "%SRC% %DST%");
         EXPECT_EQ(p.std_out, "%LOG");
       }},
      {"0,0,1,1\n\n\n\n\nP.EXE a 2>err 1>out\r\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.kind, ProgramKind::kProgram);
         EXPECT_EQ(p.params, "a");
         EXPECT_EQ(p.std_err, "err");
         EXPECT_EQ(p.std_out, "out");
         EXPECT_EQ(p.std_in, "");
       }},
      {"0,0,1,1\n\n\n\n\nP.COM<in   x>>log >second\n\n", "",
       [](const PanelDef& p) {
         EXPECT_EQ(p.params, "");
         EXPECT_EQ(p.std_in, "in x");
         EXPECT_EQ(p.std_out, "log");
       }},
      {"0,0,1,1\n\n\n\n\nTOOL.XYZ\n\n", "ZELPNL024 : INVALID THE PROGRAM NAME IN PANEL FILE !\n",
       [](const PanelDef& p) { EXPECT_EQ(p.kind, ProgramKind::kNone); }},
      {"0,0,1,1\n\n\n\n\nnext\n\n", "", [](const PanelDef& p) { EXPECT_EQ(p.kind, ProgramKind::kPanel); }},
      {"0,0,1,1\n\n\n\n\nmk.fnc\n\n", "",
       [](const PanelDef& p) { EXPECT_EQ(p.kind, ProgramKind::kMakerFunction); }},
      {"0,0,1,1\n\n\n\n\n\nEXEC=CLEAR,TERM=REPLY,NEXT=MAIN,DATA=NOSAVE,NEXT=AGAIN\n", "",
       [](const PanelDef& p) {
         EXPECT_TRUE(p.options.clear_screen);
         EXPECT_TRUE(p.options.reply);
         EXPECT_TRUE(p.options.next_active);
         EXPECT_TRUE(p.options.next_by_name);
         EXPECT_EQ(p.options.next_name, "MAIN");
         EXPECT_TRUE(p.options.no_save);
       }},
      {"0,0,1,1\n\n\n\n\n\nunused exec=clear,GOON=ANDPF,NEXT=ENV_N\n", "",
       [](const PanelDef& p) {
         EXPECT_TRUE(p.options.clear_screen);
         EXPECT_TRUE(p.options.goon_enter);
         EXPECT_TRUE(p.options.goon_pf);
         EXPECT_TRUE(p.options.next_by_code);
       }},
      {"0,0,1,1\n\n\n\n\n\nEXEC=CLEARALL,NEXT=,XY,TERM=WAIT\n",
       "ZELPNL025 : INVALID A KEYWORD IN PANEL FILE !\n"
       "ZELPNL025 : INVALID A KEYWORD IN PANEL FILE !\n",
       [](const PanelDef& p) {
         EXPECT_FALSE(p.options.clear_screen);
         EXPECT_FALSE(p.options.next_active);
         EXPECT_TRUE(p.options.wait);
       }},
      // A value is cut after 8 characters; reading goes on after them.
      {"0,0,1,1\n\n\n\n\n\nNEXT=VERYLONGNAME\n", "",
       [](const PanelDef& p) { EXPECT_EQ(p.options.next_name, "VERYLONG"); }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.Write("p.pnl", PanelText(c.control, ""));
    TestShell t;
    EXPECT_EQ(t.Load(path), 0) << c.control;
    EXPECT_EQ(t.Messages(), c.messages) << c.control;
    c.check(t.shell.panel);
  }
}

TEST(PanelFile, ControlTextTooLong) {
  TempDir dir;
  std::string entries = std::string(600, 'A') + "," + std::string(600, 'B');
  std::string path = dir.Write("p.pnl", PanelText("0,0,1,1\n\n\n" + entries + "\n\nX.EXE a\n\n", ""));
  TestShell t;
  EXPECT_EQ(t.Load(path), 0);
  EXPECT_EQ(t.Messages(), "ZELPNL005 : THE CONTROL TEXT IN PANLE FILE IS TOO LONG !!\n");
  EXPECT_EQ(t.shell.panel.keys[0].name.size(), 600u);
  EXPECT_EQ(t.shell.panel.keys[1].name.size(), 1023u - 601u);
  EXPECT_EQ(t.shell.panel.program, "");
}

TEST(PanelFile, BodyFieldsAndImage) {
  TempDir dir;
  // '@' is attribute position 0 (0x07); '!' position 25 (0x1F); '#' starts
  // a field in position 16 (0x70).
  std::string control = "2,3,20,3,0\n@" + std::string(24, ' ') + "!\n" + std::string(16, ' ') +
                        "#\n\n\n\n\n";
  std::string body =
      "Name:#FILE    !x\r\n"
      "\tT#DIR  @#DIR @# lead\n";
  std::string path = dir.Write("p.pnl", PanelText(control, body) + "\x1A" "FILE=abcdefghij\nDIR=C:\\WORK\n");
  TestShell t;
  ASSERT_EQ(t.Load(path), 0);
  EXPECT_EQ(t.Messages(),
            "ZELPNL031 : A FIELD NAME IS DUPLICATED !\n INPUT FIELD NAME=DIR\n");
  const PanelDef& p = t.shell.panel;
  ASSERT_EQ(p.fields.size(), 2u);
  EXPECT_EQ(p.fields[0].name, "FILE");
  EXPECT_EQ(p.fields[0].length, 8);
  EXPECT_EQ(p.fields[0].column, 2 + 6);
  EXPECT_EQ(p.fields[0].row, 3);
  EXPECT_EQ(p.fields[0].value, "abcdefgh");
  EXPECT_EQ(p.fields[1].name, "DIR");
  EXPECT_EQ(p.fields[1].column, 2 + 10);
  EXPECT_EQ(p.fields[1].row, 4);
  EXPECT_EQ(p.fields[1].value, "C:\\WO");
  EXPECT_FALSE(p.no_end);
  // Row 0: "Name:" in 0x07, the field code blank in 0x07, 8 field cells in
  // 0x70, the attribute code blank and "x" in 0x1F, the rest blank in 0x1F.
  auto cell = [&](int r, int c) {
    return std::pair<char, int>(static_cast<char>(p.image[(r * 20 + c) * 2]),
                                p.image[(r * 20 + c) * 2 + 1]);
  };
  EXPECT_EQ(cell(0, 0), std::make_pair('N', 0x07));
  EXPECT_EQ(cell(0, 5), std::make_pair(' ', 0x07));
  EXPECT_EQ(cell(0, 6), std::make_pair(' ', 0x70));
  EXPECT_EQ(cell(0, 13), std::make_pair(' ', 0x70));
  EXPECT_EQ(cell(0, 14), std::make_pair(' ', 0x1F));
  EXPECT_EQ(cell(0, 15), std::make_pair('x', 0x1F));
  EXPECT_EQ(cell(0, 19), std::make_pair(' ', 0x1F));
  // Row 1: the tab fills to column 8 in the attribute carried over.
  EXPECT_EQ(cell(1, 7), std::make_pair(' ', 0x1F));
  EXPECT_EQ(cell(1, 8), std::make_pair('T', 0x1F));
  // Row 2 has no body line: blanks in the attribute in force.
  EXPECT_EQ(cell(2, 0), std::make_pair(' ', 0x70));
}

TEST(PanelFile, BodyEdges) {
  TempDir dir;
  {
    // No "#START" at the start of a line: the panel is given up.
    std::string path = dir.Write("a.pnl", std::string(kPlainControl) + " #START\nrow\n");
    TestShell t;
    EXPECT_EQ(t.Load(path), 0xFFFF);
    EXPECT_EQ(t.Messages(), "ZELPNL006 : PANEL DATA NOTFOUND !!\n");
  }
  {
    // No "#END": the body runs to the end; values are looked for from the
    // start of the file. A field code followed by a blank makes no field.
    std::string path =
        dir.Write("b.pnl", std::string(kPlainControl) + "#START\n# X #A   \nA=12\n");
    TestShell t;
    ASSERT_EQ(t.Load(path), 0);
    EXPECT_TRUE(t.shell.panel.no_end);
    EXPECT_EQ(t.shell.panel.body_end, 0u);
    ASSERT_EQ(t.shell.panel.fields.size(), 1u);
    EXPECT_EQ(t.shell.panel.fields[0].name, "A");
    EXPECT_EQ(t.shell.panel.fields[0].value, "12");
  }
  {
    // 49 field codes on two rows of 80: 48 fields, the 49th code's cells in
    // the 48th; nothing is written past the row's end.
    auto name = [](int i) { return std::string{static_cast<char>('A' + i / 10), static_cast<char>('0' + i % 10)}; };
    std::string row1, row2;
    for (int i = 0; i < 26; ++i) row1 += "#" + name(i);
    for (int i = 26; i < 49; ++i) row2 += "#" + name(i);
    std::string path = dir.Write(
        "c.pnl", "0,0,80,2,0\n\n#\n\n\n\n\n#START\n" + row1 + "\n" + row2 + "\n#END\n");
    TestShell t;
    ASSERT_EQ(t.Load(path), 0);
    ASSERT_EQ(t.shell.panel.fields.size(), 48u);
    const PanelField& last = t.shell.panel.fields[47];
    EXPECT_EQ(last.name, "E7");
    EXPECT_EQ(last.length, 5);
    EXPECT_EQ(t.shell.panel.image.size(), 80u * 2 * 2);
  }
  {
    // Under code page 932 a lead byte equal to a code is text.
    std::string path =
        dir.Write("d.pnl", "0,0,10,1,0\n\x82\n\n\n\n\n\n#START\n\x82\xA0z\x82\n#END\n");
    TestShell t;
    t.shell.code_page = 932;
    ASSERT_EQ(t.Load(path), 0);
    EXPECT_EQ(t.shell.panel.image[0], 0x82);
    EXPECT_EQ(t.shell.panel.image[2], 0xA0);
    EXPECT_EQ(t.shell.panel.image[4], 'z');
    // A lead byte at the end of the line stands alone.
    EXPECT_EQ(t.shell.panel.image[6], 0x82);
  }
  {
    // Binary junk and a truncated file: no crash, the panel as far as read.
    const char kJunk[] = "\xFF\xFE\x01\x00,9,\x00\x00\n\n\0\x01\x02\n\n\n\n\n#START\n\x1A\x01\x02\x03\xFF";
    std::string junk(kJunk, sizeof kJunk - 1);
    std::string path = dir.Write("e.pnl", junk);
    TestShell t;
    EXPECT_EQ(t.Load(path), 0);
  }
}
