#include "cvw/modules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cvw/test_support.h"

namespace cvw {
namespace {

ModuleTable Collect(const std::string& source) {
  Settings s = test::MakeSettings('M');
  LineStore store;
  ModuleTable modules;
  LoadSourceText(source, &s, &store, &modules);
  modules.CollectModules(store);
  return modules;
}

struct Ref {
  std::string name;
  int level;
  int state;
};

std::vector<Ref> Refs(const ModuleTable& t) {
  std::vector<Ref> refs;
  for (const ModuleEntry& e : t.entries) {
    if (e.level != kLevelFile) refs.push_back({e.name, e.level, e.state});
  }
  return refs;
}

bool operator==(const Ref& a, const Ref& b) {
  return a.name == b.name && a.level == b.level && a.state == b.state;
}

void PrintTo(const Ref& r, std::ostream* os) { *os << r.name << "/" << r.level << "/" << r.state; }

TEST(Modules, DefinitionsDeclarationsAndFirstCalls) {
  const std::string source =
      "int f(void);\n"  // prototype
      "extern int h(int a);\n"
      "int f(void) {\n"
      "  g(1); g(2); k(g(3));\n"  // g twice more: repeated calls
      "}\n"
      "int k(a)\n"  // K&R definition, brace on a later line
      "int a;\n"
      "{\n"
      "  return g(a);\n"
      "}\n";
  const std::vector<Ref> expected = {
      {"f", 0, 0},    {"h", 0, 0}, {"f", 0, 0xFF}, {"g", 1, 0xFF}, {"g", 1, 0},
      {"k", 1, 0xFF}, {"g", 1, 0}, {"k", 0, 0xFF}, {"g", 1, 0xFF},
  };
  EXPECT_EQ(Refs(Collect(source)), expected);
}

TEST(Modules, CallsOutsideADefinitionAreNotCounted) {
  const std::vector<Ref> expected = {{"f", 1, 0}, {"g", 0, 0xFF}, {"f", 1, 0xFF}};
  EXPECT_EQ(Refs(Collect("int t[] = {\n f(1)\n};\nvoid g(void)\n{\n f(2);\n}\n")), expected);
}

TEST(Modules, CommentsAfterTheParenthesisAreCaptured) {
  const ModuleTable t = Collect(
      "int main(argc, argv) /* main routine */\n"
      "void y(int a) /** stars */ {\n}\n" +
      std::string("int f(void) /* ") + std::string(100, 'c') + " */\n" +
      "int x(void) /* one */ /* two\n");
  ASSERT_EQ(t.entries.size(), 5u);
  EXPECT_EQ(t.entries[1].comment, "main routine ");
  EXPECT_EQ(t.entries[2].comment, "stars ");
  EXPECT_EQ(t.entries[3].comment, std::string(64, 'c'));  // name, zero, comment: 66 bytes
  EXPECT_EQ(t.entries[4].comment, "one two");             // joined, and cut at the line end
}

std::vector<std::string> AllNames(const std::string& argument, uint8_t mode = 1) {
  SourceSearch search(mode);
  std::vector<std::string> names;
  std::string name;
  while (names.size() < 20 && search.NextSourceFile(argument, &name)) names.push_back(name);
  return names;
}

TEST(Modules, DirectoriesAndWildcards) {
  const std::string dir = test::TempDir("search");
  for (const char* f : {"b.c", "A.C", "notes.txt", "c.h"}) test::WriteFile(dir + "/" + f, "x;\n");
  std::filesystem::create_directory(dir + "/sub.c");
  testing::internal::CaptureStderr();
  EXPECT_EQ(AllNames(dir), (std::vector<std::string>{dir + "\\A.C", dir + "\\b.c"}));
  EXPECT_EQ(AllNames(dir, 0), (std::vector<std::string>{dir + "\\A.C", dir + "\\b.c"}));
  EXPECT_EQ(AllNames(dir + "/*.C"), (std::vector<std::string>{dir + "/A.C", dir + "/b.c"}));
  // Every file, whatever its extension; directories are passed over.
  EXPECT_EQ(AllNames(dir + "/*.*").size(), 4u);
  EXPECT_EQ(AllNames(dir + "/none.c"), std::vector<std::string>{});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("C SOURCE FILE NAME : " + dir + "\\A.C\n"), std::string::npos);
  EXPECT_NE(err.find("ZELCVW201 : SOURCE FILE NOT FOUND !! rc="), std::string::npos);
}

TEST(Modules, ResponseFilesNameTheObjectModules) {
  const std::string dir = test::TempDir("lnk");
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case kCases[] = {
      {"MAIN+SUB1+\r\nSUB2\r\nMAIN.EXE\r\n", {"MAIN.C", "SUB1.C", "SUB2.C"}},
      {"main.obj+util.obj /NOI\n", {"main.C", "util.C"}},
      {"A+\n  B,OUT.EXE", {"A.C", "B.C"}},
      {"A +B", {"A.C", "B.C"}},  // the last name ends at the end of the file
      {"/MAP A\x1A"
       "B",
       {"A.C"}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    test::WriteFile(dir + "/PROG.LNK", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AllNames(dir + "/PROG.LNK"), c.names) << c.text;
    testing::internal::GetCapturedStderr();
  }
  // A long module name is returned whole.
  test::WriteFile(dir + "/PROG.LNK", std::string(300, 'M') + "\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(AllNames(dir + "/prog.lnk"), (std::vector<std::string>{std::string(300, 'M') + ".C"}));
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace cvw
