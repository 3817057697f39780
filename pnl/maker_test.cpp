#include "pnl/maker.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/tmux_session.h"
#include "pnl/panel_file.h"
#include "pnl/run_program.h"
#include "pnl/save_values.h"
#include "pnl/test_support.h"

namespace {

struct TestField {
  const char* name;
  int length;
};

// A maker panel running `program` with one field per row: field code "`",
// attribute code "|" after each field.
std::string MakerPanelText(const std::string& program, const std::vector<TestField>& fields) {
  std::string text = "0,0,70," + std::to_string(fields.size()) + ",0\n|\n`\n\n\n" + program +
                     "\nNEXT=ENV_N\n#START\n";
  for (const TestField& f : fields) {
    std::string name = f.name;
    text += "`" + name + std::string(static_cast<size_t>(f.length) - name.size(), ' ') + "|\n";
  }
  return text + "#END\n";
}

// A shell in maker mode, started by "IN" in a folder of its own, with a
// process environment that has TERM and CC of its own.
class MakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell().run_mode = RunMode::kMaker;
    static char term[] = "TERM=xterm";
    static char cc[] = "CC=gcc";
    static char home[] = "HOME=/home/me";
    char* env[] = {term, cc, home, nullptr};
    ASSERT_EQ(SetUpEnvironment(shell(), env), 0);
  }
  void TearDown() override {
    if (Maker().active) MakerCommand(shell(), "FN");
  }

  PanelShell& shell() { return t_->shell; }

  uint16_t Start(const std::string& edited = "") {
    shell().edited_file = edited;
    return MakerCommand(shell(), "IN");
  }

  // Makes the current panel the maker panel of `program` with these fields
  // and values (as the shell holds them when Enter was pressed).
  void Panel(const std::string& program, const std::vector<TestField>& fields,
             const std::vector<std::string>& values = {}) {
    if (shell().file_open) DosClose(shell().file);
    shell().file_open = false;
    std::string path = dir_.Write("panel" + std::to_string(++panels_) + ".pnl",
                                  MakerPanelText(program, fields));
    ASSERT_EQ(t_->Load(path), 0) << t_->Messages();
    for (size_t i = 0; i < values.size(); ++i) shell().panel.fields[i].value = values[i];
  }

  std::string Env(const std::string& name) {
    std::string value;
    return MakerValue(shell(), Maker(), name, &value) ? value : "<none>";
  }

  // Sets the whole control text through the maker's panels.
  void MakeSample() {
    Panel("SS.FNC", {{"CC", 3}, {"LL", 3}, {"WW", 3}, {"HH", 3}, {"B", 3}},
          {"5", "3", "20", "2", "0"});
    ASSERT_EQ(MakerCommand(shell(), "SS"), 0);
    Panel("SC.FNC", {{"OC1", 49}, {"OC2", 49}, {"OC3", 49}, {"OC4", 49}},
          {"", std::string(27, ' ') + "#", "", ""});
    ASSERT_EQ(MakerCommand(shell(), "SC"), 0);
    Panel("SC.FNC", {{"IC1", 49}, {"IC2", 49}, {"IC3", 49}, {"IC4", 49}}, {"", " @", "", ""});
    ASSERT_EQ(MakerCommand(shell(), "SC"), 0);
    Panel("ST.FNC",
          {{"_P1", 33}, {"_N1", 33}, {"_EF", 33}, {"EP", 53}, {"GOON", 7}, {"DATA", 7}},
          {"EXIT", "MENU", "LIST.EXE", "%FILE% >OUT", "ENTER", "NOSAVE"});
    ASSERT_EQ(MakerCommand(shell(), "ST"), 0);
    std::strcpy(Maker().body[0], "Hello");
    std::strcpy(Maker().body[1], "@FILE #");
  }

  TempDir dir_;
  std::unique_ptr<TestShell> t_ = std::make_unique<TestShell>();
  int panels_ = 0;
};

const char kSampleHead[] =
    "05,03,20,02,0\r\n"
    "                         #                                      \r\n"
    "                @                                               \r\n"
    "EXIT,,,,,,,,,,,,\r\n"
    "MENU,,,,,,,,,\r\n"
    "LIST.EXE %FILE% >OUT\r\n";
const char kSampleBody[] = "#START\r\nHello\r\n@FILE #\r\n#END\r\n\x1A";

}  // namespace

TEST_F(MakerTest, OutsideMakerModeNothingHappens) {
  shell().run_mode = RunMode::kNormal;
  EXPECT_EQ(MakerCommand(shell(), "IN"), 0);
  EXPECT_FALSE(Maker().active);
  EXPECT_EQ(MakerCommand(shell(), "QT"), 0);
}

TEST_F(MakerTest, ReadSetsTheExchangeVariables) {
  dir_.Write("old.pnl",
             "10, 5 ,40,12,3\r\n"
             "\t#\r\n"
             "  @\r\n"
             "EXIT, MY PANEL ,,LOOK\r\n"
             "MENU2,CMD\r\n"
             "  P.EXE  %A%  >out \r\n"
             "GOON=ANDPF,EXEC=CLEARALL,nonsense,TERM=REPLY x,NEXT=ENV_N,DATA=NOSAVE\r\n"
             "a comment\r\n"
             "#START\r\n"
             "Line\tone\r\n"
             "#STARTX is a body line\r\n"
             "#END\r\n"
             "\x1A" "X=1\n");
  ASSERT_EQ(Start("old.pnl"), 0);
  MakerState& m = Maker();
  EXPECT_EQ(m.column, 10);
  EXPECT_EQ(m.row, 5);
  EXPECT_EQ(m.width, 40);
  EXPECT_EQ(m.height, 12);
  EXPECT_EQ(m.shadow, 3);
  EXPECT_EQ(m.attr_codes[8], '#');
  EXPECT_EQ(m.field_codes[2], '@');
  EXPECT_STREQ(m.body[0], "Line    one");
  EXPECT_STREQ(m.body[1], "#STARTX is a body line");
  EXPECT_STREQ(m.body[2], "");
  // "IN" clears the flags its read set.
  EXPECT_FALSE(m.modified);
  EXPECT_FALSE(m.file_read);

  const struct {
    const char* name;
    std::string value;
  } expected[] = {
      {"CC", "10"},
      {"LL", "5"},
      {"WW", "40"},
      {"HH", "12"},
      {"B", "3"},
      {"OC1", std::string(25, ' ') + "#" + std::string(22, ' ')},
      {"OC2", std::string(48, ' ')},
      {"IC1", std::string(7, ' ') + "@" + std::string(40, ' ')},
      {"_P1", "EXIT"},
      {"_P2", "MYPANEL"},
      {"_P3", ""},
      {"_P4", "LOOK"},
      {"_P12", ""},
      {"_N1", "MENU2"},
      {"_N2", "CMD"},
      {"_EF", "P.EXE"},
      {"EP", "%A%  >out "},
      {"GOON", "ANDPF"},
      {"EXEC", "CLEARALL"},
      {"TERM", "REPLY"},
      {"NEXT", "ENV_N"},
      {"DATA", "NOSAVE"},
  };
  for (const auto& e : expected) EXPECT_EQ(Env(e.name), e.value) << e.name;

  // A size panel shows them through "GT".
  Panel("SS.FNC", {{"CC", 3}, {"LL", 3}, {"WW", 3}, {"HH", 3}, {"B", 3}, {"OTHER", 6}},
        {"", "", "", "", "", "KEPT"});
  EXPECT_EQ(MakerCommand(shell(), "GT"), 0);
  const char* shown[] = {"10", "5", "40", "12", "3", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(shell().panel.fields[i].value, shown[i]) << i;
}

TEST_F(MakerTest, HostVariablesOfTheSameNameReadEmpty) {
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(Env("TERM"), "<none>");
  EXPECT_EQ(Env("CC"), "<none>");
  EXPECT_EQ(Env("HOME"), "/home/me");
  Panel("ST.FNC", {{"TERM", 7}}, {"WAIT"});
  ASSERT_EQ(MakerCommand(shell(), "ST"), 0);
  EXPECT_EQ(Env("TERM"), "WAIT");
  // A child still gets the process's own terminal type.
  for (const std::string& entry : ChildEnvironment(shell())) EXPECT_NE(entry, "TERM=WAIT");
}

TEST_F(MakerTest, ReadFailures) {
  ASSERT_EQ(Start(), 0);
  Panel("OP.FNC", {{"_FILE", 40}}, {"MISSING.PNL"});
  EXPECT_EQ(MakerCommand(shell(), "OP"), 2);
  // A command-line file that does not exist fails the start.
  MakerCommand(shell(), "FN");
  EXPECT_EQ(Start("missing.pnl"), 2);
  MakerCommand(shell(), "FN");
  // Key entries too long for the value area: -1, and nothing read.
  std::string keys;
  for (int k = 0; k < 12; ++k) keys += std::string(60, 'K') + ",";
  std::string selections;
  for (int k = 0; k < 9; ++k) selections += std::string(60, 'S') + ",";
  dir_.Write("long.pnl", "1,1,10,1,0\n\n\n" + keys + "\n" + selections + "\n\n\n#START\nx\n#END\n");
  ASSERT_EQ(Start(), 0);
  Panel("OP.FNC", {{"_FILE", 40}}, {"LONG.PNL"});
  EXPECT_EQ(MakerCommand(shell(), "OP"), kMakerFailed);
  EXPECT_EQ(Maker().width, 0);
  EXPECT_EQ(Env("_P1"), "<none>");
}

TEST_F(MakerTest, SizeFromFields) {
  ASSERT_EQ(Start(), 0);
  const struct {
    std::vector<std::string> values;
    uint16_t result;
  } cases[] = {
      {{"1", "2", "30", "8", "0"}, 0},
      {{"70", "0", "20", "5", "0"}, kMakerFailed},  // past column 80
      {{"0", "0", "0", "5", "0"}, kMakerFailed},    // no width
      {{"0", "20", "10", "6", "0"}, kMakerFailed},  // past row 25
      {{"0", "0", "1x", "5", "0"}, kMakerFailed},   // not a number
      {{" 0", "24", "80", "1", "12"}, 0},           // the last row, a whole line
      {{"0", "0", "123", "1", "0"}, 0},             // two characters count: 12
  };
  for (const auto& c : cases) {
    MakerState before = Maker();
    Maker().modified = false;
    Panel("SS.FNC", {{"CC", 3}, {"LL", 3}, {"WW", 3}, {"HH", 3}, {"B", 3}}, c.values);
    EXPECT_EQ(MakerCommand(shell(), "SS"), c.result) << c.values[2];
    if (c.result == 0) {
      EXPECT_EQ(Maker().width, std::stoi(c.values[2].substr(0, 2)));
      EXPECT_TRUE(Maker().modified);
    } else {
      EXPECT_EQ(Maker().width, before.width);
      EXPECT_EQ(Maker().height, before.height);
      EXPECT_FALSE(Maker().modified);
    }
    // The fields reach the environment either way.
    EXPECT_EQ(Env("WW"), c.values[2]);
  }
}

TEST_F(MakerTest, CodesFromFields) {
  ASSERT_EQ(Start(), 0);
  Panel("SC.FNC", {{"OC1", 49}, {"OC2", 49}, {"OC3", 49}, {"OC4", 49}},
        {"a  b  ", "", std::string(45, ' ') + "z", "xy"});
  ASSERT_EQ(MakerCommand(shell(), "SC"), 0);
  const auto& codes = Maker().attr_codes;
  EXPECT_EQ(codes[0], 'a');
  EXPECT_EQ(codes[1], 'b');
  EXPECT_EQ(codes[2], 0);
  EXPECT_EQ(codes[47], 'z');
  EXPECT_EQ(codes[48], 'x');  // the first character of the slot counts
  EXPECT_EQ(codes[49], 0);
  EXPECT_TRUE(Maker().modified);
  EXPECT_EQ(shell().panel.fields[0].value, " a  b ");
  EXPECT_EQ(Env("OC1"), " a  b ");
  EXPECT_EQ(Env("OC4"), " x ");
  // A panel whose first field is not OC1 sets the field codes.
  Panel("SC.FNC", {{"IC1", 49}, {"IC2", 49}, {"IC3", 49}, {"IC4", 49}}, {"  @", "", "", ""});
  ASSERT_EQ(MakerCommand(shell(), "SC"), 0);
  EXPECT_EQ(Maker().field_codes[0], '@');
  EXPECT_EQ(Maker().attr_codes[0], 'a');
}

TEST_F(MakerTest, ResultsAndFlags) {
  dir_.Write("old.pnl", "0,0,10,2,0\n\n\n\n\n\n\n#START\nx\n#END\n");
  dir_.Write("other.pnl", "anything\n");
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(MakerCommand(shell(), "ED"), kMakerFailed);  // no size yet
  EXPECT_EQ(MakerCommand(shell(), "QT"), 0);

  Panel("OP.FNC", {{"_FILE", 40}}, {"OLD.PNL"});
  ASSERT_EQ(MakerCommand(shell(), "OP"), 0);
  EXPECT_TRUE(Maker().file_read);
  EXPECT_EQ(MakerCommand(shell(), "QT"), 0);
  // The open panel keeps the name typed into it.
  EXPECT_NE(ReadFileText(shell().file_path).find("_FILE=OLD.PNL"), std::string::npos);

  Panel("ST.FNC", {{"_P1", 33}}, {"EXIT"});
  ASSERT_EQ(MakerCommand(shell(), "ST"), 0);
  EXPECT_EQ(MakerCommand(shell(), "QT"), kMakerUnsaved);
  Panel("OP.FNC", {{"_FILE", 40}}, {"OLD.PNL"});
  EXPECT_EQ(MakerCommand(shell(), "OP"), kMakerUnsaved);

  // The file that was read is written at once; another existing file is
  // asked about; a new name is written.
  Panel("SV.FNC", {{"_FILE", 40}}, {"OTHER.PNL"});
  EXPECT_EQ(MakerCommand(shell(), "SV"), kMakerUnsaved);
  EXPECT_EQ(ReadFileText(dir_.path() + "/other.pnl"), "anything\n");
  Panel("SV.FNC", {{"_FILE", 40}}, {"OLD.PNL"});
  EXPECT_EQ(MakerCommand(shell(), "SV"), 0);
  EXPECT_FALSE(Maker().modified);
  EXPECT_FALSE(Maker().file_read);
  EXPECT_NE(ReadFileText(dir_.path() + "/old.pnl").find("EXIT,"), std::string::npos);
  // Written once, the file is no longer the one read: asked about now.
  EXPECT_EQ(MakerCommand(shell(), "SV"), kMakerUnsaved);
  Panel("SV.FNC", {{"_FILE", 40}}, {"NEW.PNL"});
  EXPECT_EQ(MakerCommand(shell(), "SV"), 0);
  EXPECT_EQ(ReadFileText(dir_.path() + "/NEW.PNL"), ReadFileText(dir_.path() + "/old.pnl"));

  // "GT" on a save panel loads its fields once after a read, keeping the
  // fields that have no variable.
  Panel("OP.FNC", {{"_FILE", 40}}, {"OLD.PNL"});
  ASSERT_EQ(MakerCommand(shell(), "OP"), 0);
  Panel("SV.FNC", {{"_FILE", 40}, {"KEEP", 4}}, {"", "K"});
  MakerCommand(shell(), "GT");
  EXPECT_EQ(shell().panel.fields[0].value, "OLD.PNL");
  EXPECT_EQ(shell().panel.fields[1].value, "K");
  shell().panel.fields[0].value = "";
  MakerCommand(shell(), "GT");
  EXPECT_EQ(shell().panel.fields[0].value, "");
}

TEST_F(MakerTest, WrittenFileBytes) {
  ASSERT_EQ(Start(), 0);
  MakeSample();
  Maker().edited_file = "OUT.PNL";
  ASSERT_EQ(MakerCommand(shell(), "WR"), 0);
  EXPECT_EQ(ReadFileText(dir_.path() + "/OUT.PNL"),
            std::string(kSampleHead) + "GOON=ENTER,DATA=NOSAVE,\r\n" + kSampleBody);
  // The test form leaves DATA out, so that the test run saves its values.
  Maker().edited_file = kWorkFile;
  ASSERT_EQ(WriteEditedPanel(shell(), Maker(), WriteForm::kTest), 0);
  std::string test = std::string(kSampleHead) + "GOON=ENTER,\r\n" + kSampleBody;
  EXPECT_EQ(ReadFileText(dir_.path() + "/" + kWorkFile), test);
  EXPECT_EQ(Maker().test_end, test.size());
  // No program: an empty line 6. A shadow type of two digits keeps one.
  Panel("ST.FNC", {{"_EF", 33}}, {""});
  MakerCommand(shell(), "ST");
  Maker().shadow = 12;
  Maker().edited_file = "OUT.PNL";
  ASSERT_EQ(MakerCommand(shell(), "WR"), 0);
  std::string text = ReadFileText(dir_.path() + "/OUT.PNL");
  EXPECT_EQ(text.substr(0, 15), "05,03,20,02,1\r\n");
  EXPECT_NE(text.find("MENU,,,,,,,,,\r\n\r\nGOON"), std::string::npos);
}

TEST_F(MakerTest, WhatTheMakerWritesTheShellReads) {
  ASSERT_EQ(Start(), 0);
  MakeSample();
  Maker().edited_file = "OUT.PNL";
  ASSERT_EQ(MakerCommand(shell(), "WR"), 0);

  TestShell reader;
  ASSERT_EQ(reader.Load(dir_.path() + "/OUT.PNL"), 0);
  EXPECT_EQ(reader.Messages(), "");
  const PanelDef& p = reader.shell.panel;
  EXPECT_EQ(p.column, 5);
  EXPECT_EQ(p.row, 3);
  EXPECT_EQ(p.width, 20);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.attr_codes[25], '#');
  EXPECT_EQ(p.field_codes[16], '@');
  EXPECT_EQ(p.keys[0].action, KeyAction::kExit);
  EXPECT_EQ(p.selections[0].name, "MENU");
  EXPECT_EQ(p.program, "LIST.EXE");
  EXPECT_EQ(p.kind, ProgramKind::kProgram);
  EXPECT_EQ(p.params, "%FILE%");
  EXPECT_EQ(p.std_out, "OUT");
  EXPECT_TRUE(p.options.goon_enter);
  EXPECT_TRUE(p.options.no_save);
  ASSERT_EQ(p.fields.size(), 1u);
  EXPECT_EQ(p.fields[0].name, "FILE");
  EXPECT_EQ(p.fields[0].length, 5);
  EXPECT_EQ(p.fields[0].attr, 0x70);
  EXPECT_EQ(p.image[0], 'H');
  EXPECT_EQ(p.image[1], 0x07);

  // Read back into the maker and written again, the file is the same.
  MakerState before = Maker();
  Panel("OP.FNC", {{"_FILE", 40}}, {"OUT.PNL"});
  Maker().modified = false;
  ASSERT_EQ(MakerCommand(shell(), "OP"), 0);
  EXPECT_EQ(Maker().attr_codes, before.attr_codes);
  EXPECT_EQ(Maker().field_codes, before.field_codes);
  EXPECT_EQ(Maker().width, before.width);
  Maker().edited_file = "AGAIN.PNL";
  ASSERT_EQ(MakerCommand(shell(), "WR"), 0);
  EXPECT_EQ(ReadFileText(dir_.path() + "/AGAIN.PNL"), ReadFileText(dir_.path() + "/OUT.PNL"));
}

TEST_F(MakerTest, TestValuesGoIntoTheWrittenFile) {
  ASSERT_EQ(Start(), 0);
  MakeSample();
  Panel("ST.FNC", {{"DATA", 7}}, {""});
  MakerCommand(shell(), "ST");
  Maker().edited_file = kWorkFile;
  ASSERT_EQ(WriteEditedPanel(shell(), Maker(), WriteForm::kTest), 0);
  // What the test run does: the shell saves the value typed into its field.
  {
    TestShell run;
    ASSERT_EQ(run.Load(dir_.path() + "/" + kWorkFile), 0);
    run.shell.panel.fields[0].value = "JOE";
    ASSERT_EQ(SavePanelValues(run.shell), 0);
  }
  Maker().test_values = true;
  Maker().edited_file = "OUT.PNL";
  ASSERT_EQ(MakerCommand(shell(), "WR"), 0);
  std::string text = ReadFileText(dir_.path() + "/OUT.PNL");
  EXPECT_EQ(text.substr(text.size() - 17), "#END\r\n\x1A" "FILE=JOE\n\x1A");
  TestShell reader;
  ASSERT_EQ(reader.Load(dir_.path() + "/OUT.PNL"), 0);
  EXPECT_EQ(reader.shell.panel.fields[0].value, "JOE");
  // "FN" removes the work file.
  MakerCommand(shell(), "FN");
  struct stat st;
  EXPECT_NE(stat((dir_.path() + "/" + kWorkFile).c_str(), &st), 0);
}

TEST_F(MakerTest, FailedWriteLeavesTheTarget) {
  ASSERT_EQ(Start(), 0);
  MakeSample();
  std::string path = dir_.Write("ro.pnl", "old contents\n");
  chmod(path.c_str(), 0444);
  Maker().edited_file = "RO.PNL";
  EXPECT_EQ(MakerCommand(shell(), "WR"), 5);
  EXPECT_EQ(ReadFileText(path), "old contents\n");
  EXPECT_TRUE(Maker().modified);
  Maker().edited_file = "NODIR\\X.PNL";
  EXPECT_EQ(MakerCommand(shell(), "WR"), 3);
}

TEST_F(MakerTest, MemoryScreenFunctions) {
  MemoryScreen screen;
  ASSERT_EQ(Start(), 0);
  MakeSample();
  EXPECT_EQ(MakerCommand(shell(), "PR"), 0);
  EXPECT_EQ(screen.Row(24).substr(6, 5), "20x02");
  EXPECT_EQ(screen.Cell(22, 11).attr, 0x1F);  // the code '#' at position 25
  EXPECT_EQ(screen.Cell(23, 11).ch, '#');
  EXPECT_EQ(screen.Cell(22, 48).attr, 0x70);  // the field code at 16
  ASSERT_EQ(screen.Beeps().size(), 1u);
  EXPECT_EQ(screen.Beeps()[0], (BeepRecord{512, 100}));
}

namespace {

std::string BinDir() { return tmux_session::Env("ZEL_BIN_DIR", ZEL_DEFAULT_BIN_DIR); }

// Waits until the pane's characters show `text`, whatever colours it spans
// (the script's wait looks at the pane with its colour changes in it).
bool WaitPlain(tmux_session::Tmux& tmux, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (tmux.Capture().find(text) != std::string::npos) return true;
    usleep(50000);
  }
  ADD_FAILURE() << "not shown: " << text << "\n" << tmux.Capture();
  return false;
}

}  // namespace

// A new user's first panel: a size, codes, a key to leave it, a body with a
// field, a test run with a value typed in, a save, and the saved panel
// opened with the shell.
TEST(MakerTmux, MakeTestSaveAndOpen) {
  if (!tmux_session::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  tmux_session::Scratch scratch;
  std::filesystem::create_directories(scratch.File("work"));
  const std::string work = tmux_session::Quote(scratch.File("work"));
  {
    tmux_session::Tmux tmux;
    tmux.Run({"start", "cd " + work + " && HOME=" + tmux_session::Quote(scratch.File("home")) +
                           " " + BinDir() + "/zelmake; echo rc=$?"});
    ASSERT_TRUE(tmux.Wait("Number:"));
    auto text = [&](const std::string& t) { tmux.Run({"text", t}); };
    tmux.Keys("1");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("Shadow"));
    for (const char* value : {"2", "3", "30", "6"}) {
      text(value);
      tmux.Keys("Tab");
    }
    text("0");
    tmux.Keys("Enter");
    ASSERT_TRUE(WaitPlain(tmux, "Number:  1"));
    // Attribute code '#' at position 25 (white on blue), field code '@' at 16.
    text("2");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("OC4"));
    tmux.Keys("Down");
    text(std::string(27, ' ') + "#");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("IC4"));
    tmux.Keys("Down");
    text("@");
    tmux.Keys("Enter");
    ASSERT_TRUE(WaitPlain(tmux, "Number:  2"));
    // F3 leaves the panel: the fifth field is F3's.
    text("3");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("Selections"));
    for (int i = 0; i < 4; ++i) tmux.Keys("Tab");
    text("EXIT");
    tmux.Keys("Enter");
    ASSERT_TRUE(WaitPlain(tmux, "Number:  3"));
    text("5");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("columns x rows"));
    std::vector<std::string> lines = tmux.Lines();
    EXPECT_EQ(lines[24].substr(0, 11), " Size 30x06");
    EXPECT_EQ(lines[4], "  01");
    text("#Name: @NAME      #");
    ASSERT_TRUE(WaitPlain(tmux, "#Name: @NAME      #"));
    EXPECT_EQ(tmux.Query("cursor"), "26,4,1");
    tmux.Keys("F7");
    ASSERT_TRUE(WaitPlain(tmux, "Number:  5"));

    // The test run: the panel as it will be, a value typed, F3, the prompt.
    text("6");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("Name:"));
    lines = tmux.Lines();
    EXPECT_EQ(lines[3], "   Name:");
    text("joe");
    tmux.Keys("F3");
    ASSERT_TRUE(tmux.Wait("OK? : [Enter]"));
    tmux.Keys("Enter");
    ASSERT_TRUE(WaitPlain(tmux, "Number:  6"));

    text("8");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("File name"));
    text("made.pnl");
    tmux.Keys("Enter");
    ASSERT_TRUE(WaitPlain(tmux, "Number:  8"));
    text("9");
    tmux.Keys("Enter");
    ASSERT_TRUE(tmux.Wait("rc=0"));
  }
  std::string made = ReadFileText(scratch.File("work/MADE.PNL"));
  EXPECT_EQ(made,
            "02,03,30,06,0\r\n" + std::string(25, ' ') + "#" + std::string(38, ' ') + "\r\n" +
                std::string(16, ' ') + "@" + std::string(47, ' ') +
                "\r\n,,EXIT,,,,,,,,,,\r\n,,,,,,,,,\r\n\r\n\r\n#START\r\n#Name: @NAME      #\r\n"
                "\r\n\r\n\r\n\r\n\r\n#END\r\n\x1A" "NAME=JOE\n\x1A");
  // The work file is gone.
  EXPECT_FALSE(std::filesystem::exists(scratch.File("work/ZEL_MKWK.PNL")));

  tmux_session::Tmux tmux;
  tmux.Run({"start", "cd " + work + " && " + BinDir() + "/ZELPNL made.pnl; echo rc=$?"});
  ASSERT_TRUE(tmux.Wait("Name:"));
  std::vector<std::string> lines = tmux.Lines({"-e"});
  std::vector<std::vector<tmux_session::Shown>> cells = tmux_session::ParseScreen(lines);
  EXPECT_EQ(tmux.Lines()[3], "   Name:  JOE");
  // The field in black on white, the text around it in white on blue.
  ASSERT_GT(cells[3].size(), 12u);
  EXPECT_EQ(cells[3][10].bg, 7);
  EXPECT_EQ(cells[3][4].bg, 4);
  EXPECT_EQ(tmux.Query("cursor"), "10,3,1");
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.Wait("rc=0"));
}
