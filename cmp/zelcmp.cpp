/*
 * Runs one ZELCMP command from its arguments to its exit code. CmpMain parses the arguments into
 * Settings, and RunMode picks the work by the mode letter, passing one CompareData from step to
 * step: ranges are set first, then the files are compared, then the result is refined or selected
 * where the mode asks for it, and printed last. Errors inside a mode end it early but still pass
 * through EndReport.
 */
#include "cmp/zelcmp.h"

#include <memory>
#include <new>

#include "cmp/command_line.h"
#include "cmp/compare_list.h"
#include "cmp/file_list.h"
#include "cmp/matcher.h"
#include "cmp/selection.h"
#include "cmp/settings.h"
#include "cmp/side_by_side.h"
#include "cmp/step_count.h"
#include "cmp/typed_ranges.h"
#include "platform/report_output.h"
#include "platform/report_terminal.h"

namespace zelcmp {
namespace {

// The highest page length of modes C and G, the lowest of mode P, and the
// bounds of the W option.
constexpr uint16_t kCompareListPageMax = 127;
constexpr uint16_t kRangeListPageMin = 21;
constexpr uint16_t kSideTotalMin = 43;
constexpr uint16_t kSideTotalMax = 163;

// Fills only entry 0, the pair that is compared. Mode P leaves this out and takes its ranges from
// the input.
void WholeFiles(CompareData* data) {
  data->ranges.oldStart[0] = 1;
  data->ranges.oldEnd[0] = kWholeFile;
  data->ranges.newStart[0] = 1;
  data->ranges.newEnd[0] = kWholeFile;
}

void TakeNamesAndLanguage(Settings* s) {
  s->BaseNames[0] = SetBaseName(s->FileName1);
  s->BaseNames[1] = SetBaseName(s->FileName2);
  if (s->JapaneseLetter == 'J') s->OutputStyle = 'j';
}

void RunMode(Settings* s, const Io& io) {
  // The matcher works on this data through a plain pointer, so the data is declared first and is
  // destroyed last.
  auto data = std::make_unique<CompareData>();
  data->ranges.Clear();
  Matcher matcher(data.get());
  switch (s->CmpMode) {
    case 'C':
    case 'G': {
      TakeNamesAndLanguage(s);
      // A value outside the mode's bounds is passed over without a message, and the page length
      // stays as it was.
      if (s->ParamLetter == 'H' && s->ParamValue <= kCompareListPageMax) {
        s->PageLength = s->ParamValue;
      }
      WholeFiles(data.get());
      if (CompareFiles(s->FileName1, s->FileName2, data.get(), &matcher, io) != 0) return;
      // G is C with this extra step. It needs the result of CompareFiles and must come before the
      // differences are selected for printing.
      if (s->CmpMode == 'G') matcher.RefineChanges(0);
      SelectDifferences(data.get(), io);
      if (data->LastRange >= 0) PrintCompareList(data.get(), *s, io);
      return;
    }
    case 'S':
    case 'Z': {
      TakeNamesAndLanguage(s);
      if (s->ParamLetter == 'W' && s->ParamValue >= kSideTotalMin &&
          s->ParamValue <= kSideTotalMax) {
        // Both halves share what is left after 3 columns: a total of 43 gives 20 each, 163 gives
        // 80, and an even total such as 100 gives 48 with one column unused.
        s->SideWidth = static_cast<uint16_t>((s->ParamValue - 3) / 2);
      }
      WholeFiles(data.get());
      if (CompareFiles(s->FileName1, s->FileName2, data.get(), &matcher, io) != 0) return;
      if (s->CmpMode == 'Z') matcher.RefineChanges(0);
      PrintSideBySide(data.get(), *s, s->FileName1, s->FileName2, io);
      return;
    }
    case 'P': {
      TakeNamesAndLanguage(s);
      if (s->ParamLetter == 'H' && s->ParamValue >= kRangeListPageMin) {
        s->PageLength = s->ParamValue;
      }
      // The ranges must be in the table before CompareFiles runs. Without one complete pair the
      // mode ends here, and no file is compared.
      if (ReadRanges(data.get(), io) == 0) {
        std::fprintf(io.err, "ZELCMP005 : LINE RANGE ERROR!!\n");
        return;
      }
      if (CompareFiles(s->FileName1, s->FileName2, data.get(), &matcher, io) != 0) return;
      // There is no SelectDifferences here, unlike in C and G: the typed range is listed as one
      // block.
      PrintCompareList(data.get(), *s, io);
      return;
    }
    case 'L':
      if (s->StartLine == 0) s->StartLine = 1;
      ListFile(s->FileName1, s->StartLine, *s, io);
      return;
    case 'N':
      WholeFiles(data.get());
      if (s->JapaneseLetter == 'J') s->OutputStyle = 'j';
      StepTree(s->FileName1, s->ParamLetter, s->SubdirLetter, data.get(), s, io);
      return;
    default:
      return;
  }
}

}  // namespace

int CmpMain(int argc, const char* const* argv, const Io& io) {
  Settings settings;
  if (ParseArguments(argc, argv, &settings, io) != ParseResult::kOk) {
    PrintUsage(io);
    return 0;
  }
  // Set up before the mode writes anything, and only for the real standard output; a caller's own
  // stream, as in the tests, gets the code page bytes.
  if (io.out == stdout) ShowReportsAsUtf8(settings.JapaneseLetter == 'J' ? 932 : 437);
  try {
    // Running out of memory is reported and then falls through to EndReport, so whatever was
    // already written is still checked.
    RunMode(&settings, io);
  } catch (const std::bad_alloc&) {
    std::fprintf(io.err, "ZELCMP003 : MEMORY ALLOCATE ERROR\n");
  }
  // A report that did not reach its file is the one failure that does not
  // end with 0: the caller would take the file for the whole report.
  return EndReport(io.out, io.err, "ZELCMP006 : stdout WRITE ERROR !! rc=%d\n");
}

}  // namespace zelcmp
