#include "cvw/module_map.h"

#include <gtest/gtest.h>

#include "cvw/test_support.h"

namespace cvw {
namespace {

// Loads each source as a file of its own and collects it, as modes S and M do.
ModuleTable Collect(const std::vector<std::pair<std::string, std::string>>& files, Settings* s) {
  ModuleTable modules;
  for (const auto& [name, text] : files) {
    s->base_name = name;
    LineStore store;
    LoadSourceText(text, s, &store, &modules);
    modules.CollectModules(store);
  }
  return modules;
}

std::string Report(const std::vector<std::pair<std::string, std::string>>& files, char mode,
                   uint8_t flags = 1) {
  Settings s = test::MakeSettings(mode, flags);
  ModuleTable modules = Collect(files, &s);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  if (mode == 'M') {
    PrintModuleList(&modules, s);
  } else {
    PrintModuleMap(&modules, s);
  }
  testing::internal::GetCapturedStderr();
  return testing::internal::GetCapturedStdout();
}

TEST(ModuleList, DefinitionsAndTheirCalls) {
  const std::string source =
      "void f(void);\n"
      "void f(void) { g(); g(); printf(\"x\"); }\n"
      "void g(void) {}\n";
  EXPECT_EQ(Report({{"T.C", source}, {"U.C", "int main(void) { f(); }\n"}}, 'M'),
            "\n *** MODULE NAME LIST  --- SOURCE FILE NAME : T.C\n"
            "  0001  f\n"
            "                g               (T.C - 002)\n"
            "                printf\n"
            "  0002  g\n"
            "\n *** MODULE NAME LIST  --- SOURCE FILE NAME : U.C\n"
            "  0003  main\n"
            "                f               (T.C - 001)\n");
}

TEST(ModuleList, JapaneseTitle) {
  EXPECT_EQ(Report({{"T.C", "void f(void) {}\n"}}, 'M', 0x81),
            "\n *** \x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x96\xBC\x88\xEA\x97\x97  --- "
            "\x83\x5C\x81\x5B\x83\x58 \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46T.C\n"
            "  0001  f\n");
}

// One column's 32 bytes of a map row.
std::string Cell(const std::string& lead, const std::string& rest) {
  std::string cell = lead + rest;
  cell.resize(32, ' ');
  return cell;
}
const std::string kTop = "\xDA" + std::string(16, '\xC4') + "\xBF";
const std::string kSide = "\xB3" + std::string(16, ' ') + "\xB3";
const std::string kMiddle = "\xC3" + std::string(16, '\xC4') + "\xB4";
const std::string kBottom = "\xC0" + std::string(16, '\xC4') + "\xD9";
const std::string kBlank(32, ' ');
std::string B(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST(ModuleMap, CallTreeWithBranchesInTheSingleByteSet) {
  const std::string source =
      "void c(void) {}\n"
      "void a(void) { c(); }\n"
      "void b(void) {}\n"
      "int main(void) { a(); b(); return 0; }\n";
  const std::string v = "\xB3 ";  // vertical lead
  // main (uncalled root) in column 0, a joined by a down tee, c by a
  // horizontal stroke; then b joined by a bottom corner.
  std::vector<std::string> rows = {
      Cell(B(8), "|") + kBlank + kBlank,
      Cell(B(8), "V0004") + Cell(B(9), "0002") + Cell(B(9), "0001"),
      Cell(B(8), kTop) + Cell(B(8), kTop) + Cell(B(8), kTop),
      Cell(B(8), "\xB3 main" + B(11) + "\xC3" + std::string(6, '\xC4')) +
          Cell("\xC2" + std::string(7, '\xC4'),
               "\xB4 a" + B(14) + "\xC3" + std::string(6, '\xC4')) +
          Cell(std::string(8, '\xC4'), "\xB4 c" + B(14) + "\xB3"),
      Cell(B(8), kMiddle) + Cell(v + B(6), kMiddle) + Cell(B(8), kMiddle),
      Cell(B(8), kSide) + Cell(v + B(6), kSide) + Cell(B(8), kSide),
      Cell(B(8), kSide) + Cell(v + B(6), kSide) + Cell(B(8), kSide),
      Cell(B(8), kBottom) + Cell(v + B(6), kBottom) + Cell(B(8), kBottom),
      kBlank + Cell(v, "") + kBlank,
      // second row set: b
      kBlank + Cell(v, ""),
      kBlank + Cell(v + B(7), "0003"),
      kBlank + Cell(v + B(6), kTop),
      kBlank + Cell("\xC0" + std::string(7, '\xC4'), "\xB4 b" + B(14) + "\xB3"),
      kBlank + Cell(B(8), kMiddle),
      kBlank + Cell(B(8), kSide),
      kBlank + Cell(B(8), kSide),
      kBlank + Cell(B(8), kBottom),
      kBlank + kBlank,
  };
  std::string expected = "\n  *** MODULE RELATIONAL MAP --- SOURCE FILE NAME : T.C\n" + B(31) +
                         " MODULE NO        : (0001 - 0004)\n";
  for (const std::string& r : rows) expected += r + "\n";
  EXPECT_EQ(Report({{"T.C", source}}, 'S'), expected);
}

TEST(ModuleMap, AFunctionCalledFromTwoPlacesIsDrawnOnceInFull) {
  const std::string out = Report({{"T.C",
                                   "void c(void) {}\nvoid a(void) { c(); }\nvoid b(void) { c(); }\n"
                                   "int main(void) { a(); b(); }\n"}},
                                 'S');
  EXPECT_NE(out.find("\xB4 c "), std::string::npos);  // full box, joined from a
  EXPECT_EQ(out.find("\xB4 c "), out.rfind("\xB4 c "));
  EXPECT_NE(out.find("[0001]"), std::string::npos);  // the second time: a reference
  EXPECT_NE(out.find("(c)"), std::string::npos);
}

TEST(ModuleMap, RecursionIsCutAsAReferenceBox) {
  const std::string out = Report({{"T.C", "void a(void) { b(); }\nvoid b(void) { a(); }\n"}}, 'S');
  EXPECT_NE(out.find("[0001]"), std::string::npos);
  EXPECT_NE(out.find("(a)"), std::string::npos);
  EXPECT_EQ(out.find("[0002]"), std::string::npos);
}

TEST(ModuleMap, LongCyclesEndAndEveryFunctionIsDrawn) {
  // A cycle of 200 functions is longer than the recursion path; two
  // self-recursive functions call each other. Both runs end.
  std::string source;
  for (int i = 0; i < 200; ++i) {
    source +=
        "void f" + std::to_string(i) + "(void) { f" + std::to_string((i + 1) % 200) + "(); }\n";
  }
  source += "void a(void) { a(); b(); }\nvoid b(void) { b(); a(); }\n";
  const std::string out = Report({{"T.C", source}}, 'S');
  for (const char* name : {" f0 ", " f199 ", " a ", " b "}) {
    EXPECT_NE(out.find(name), std::string::npos) << name;
  }
}

TEST(ModuleMap, ACallGraphDeeperThanThePathWithManyRoutesIsWalkedOnce) {
  // f0 calls f1 and f2, f1 calls f2 and f3, ...: the routes down to f199
  // are far too many to walk one by one. There is no recursion to cut, and
  // each function's depth is its longest chain of callers.
  std::string source;
  for (int i = 0; i < 200; ++i) {
    source += "void f" + std::to_string(i) + "(void) { f" + std::to_string(i + 1) + "(); f" +
              std::to_string(i + 2) + "(); }\n";
  }
  Settings s = test::MakeSettings('S');
  ModuleTable modules = Collect({{"T.C", source}}, &s);
  ASSERT_GE(PrepareModules(&modules, 'S'), 0);
  int definitions = 0;
  for (const ModuleEntry& e : modules.entries) {
    EXPECT_NE(e.level, kLevelCut) << e.name;
    if (e.level == kLevelDefinition) {
      EXPECT_EQ(e.depth_kind, definitions) << e.name;
      ++definitions;
    }
  }
  EXPECT_EQ(definitions, 200);
}

TEST(ModuleMap, MoreFunctionsThanSixteenBitsNumber) {
  // The 65,536th function is numbered 65536, not 0, in the list and in the
  // file's range of the map.
  std::string source;
  for (int i = 0; i < 65536; ++i) source += "void f" + std::to_string(i) + "(void) {}\n";
  const std::string list = Report({{"T.C", source}}, 'M');
  const std::string tail = "  65535  f65534\n  65536  f65535\n";
  ASSERT_GE(list.size(), tail.size());
  EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
  const std::string map = Report({{"T.C", source}}, 'S');
  EXPECT_NE(map.find(" MODULE NO        : (0001 - 65536)\n"), std::string::npos);
}

TEST(ModuleMap, TreesStartFromTheShallowestUndrawnFunction) {
  // b and d are called by none (depth 0), c by b, a by c: b's tree (b, c,
  // a) comes first although a is defined first, then d.
  const std::string out = Report({{"T.C",
                                   "void a(void) {}\nvoid b(void) { c(); }\n"
                                   "void c(void) { a(); }\nvoid d(void) {}\n"}},
                                 'S');
  const size_t b = out.find("\xB3 b ");
  const size_t c = out.find("\xB4 c ");
  const size_t a = out.find("\xB4 a ");
  const size_t d = out.find("\xB3 d ");
  ASSERT_NE(d, std::string::npos);
  EXPECT_LT(b, c);
  EXPECT_LT(c, a);
  EXPECT_LT(a, d);
}

TEST(ModuleMap, AChainDeeperThanTheColumnsContinuesAsATreeOfItsOwn) {
  // f1 -> f2 -> f3 -> f4 -> f5: f4 stands in the last column as a
  // reference and is drawn again as a root joined from the left.
  std::string source;
  for (int i = 5; i >= 1; --i) {
    source += "void f" + std::to_string(i) + "(void) { ";
    if (i < 5) source += "f" + std::to_string(i + 1) + "(); ";
    source += "}\n";
  }
  const std::string out = Report({{"T.C", source}}, 'S');
  EXPECT_NE(out.find("[0002]"), std::string::npos);  // f4 is number 2
  // The second tree: f4 in column 0 with a horizontal lead (it is called).
  EXPECT_NE(out.find("\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4 f4"), std::string::npos);
  EXPECT_NE(out.find("0002" + B(19) + B(9) + "0001"), std::string::npos);
}

TEST(ModuleMap, PerFileMapsAndOneMapForAll) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"A.C", "int main(void) { helper(); }\n"},
      {"B.C", "void helper(void) {}\n"},
  };
  const std::string per_file = Report(files, 'S', 1);
  EXPECT_NE(per_file.find("SOURCE FILE NAME : A.C"), std::string::npos);
  EXPECT_NE(per_file.find("\n  *** MODULE RELATIONAL MAP --- SOURCE FILE NAME : B.C\n"),
            std::string::npos);
  EXPECT_NE(per_file.find("[0002]"), std::string::npos);  // the call into B.C is a reference

  const std::string merged = Report(files, 'S', 0);
  EXPECT_EQ(
      merged.find("\n  *** MODULE RELATIONAL MAP --- SOURCE FILE NAME : A.C\n" + B(31) +
                  " MODULE NO        : (0001 - 0001)\n" + B(31) + " SOURCE FILE NAME : B.C\n" +
                  B(31) + " MODULE NO        : (0002 - 0002)\n"),
      0u);
  EXPECT_EQ(merged.find("[0002]"), std::string::npos);  // helper drawn in full
  EXPECT_NE(merged.find("\xB4 helper"), std::string::npos);
}

TEST(ModuleMap, CommentsShowWithDigitTwo) {
  const std::string source = "void f(void) /* reads the input file */\n{\n}\n";
  EXPECT_EQ(Report({{"T.C", source}}, 'S', 1).find("reads"), std::string::npos);
  const std::string out = Report({{"T.C", source}}, 'S', 3);
  EXPECT_NE(out.find("\xB3 reads the      \xB3"), std::string::npos);
  EXPECT_NE(out.find("\xB3 input file     \xB3"), std::string::npos);
}

TEST(ModuleMap, PagedSheetsEndWithTheirNumber) {
  const std::string out = Report({{"T.C", "void f(void) {}\n"}}, 'S', 0x31);
  // 3 heading lines and a box of 9 rows; the rest of the 50 lines is empty.
  EXPECT_NE(out.find("\n" + std::string(38, '\n') + B(114) + "[Sheet No. 01]\n\f"),
            std::string::npos);
  EXPECT_EQ(Report({{"T.C", "void f(void) {}\n"}}, 'S', 1).find("Sheet"), std::string::npos);
}

}  // namespace
}  // namespace cvw
