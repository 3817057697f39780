#include "flc/external_compare.h"

#include <iterator>

#include "flc/data_compare.h"
#include "flc/texts.h"
#include "platform/exec.h"
#include "platform/files.h"
#include "platform/result_codes.h"
#include "platform/system.h"

namespace {

struct ExternalProgram {
  const char* base_name;
  const char* mode_option;
};

// Indexed by FlcExternalMode.
constexpr ExternalProgram kPrograms[] = {
    {"", ""},
    {"ZELCMP", "-G"},
    {"ZELCMP", "-Z"},
    {"ZELCVW", "-CP"},
};

constexpr uint16_t kNormalFile = 0;
// The work file is emptied when it is there: should the delete before it
// fail, no tail of an older report stays behind the new one.
constexpr uint16_t kCreateOrReplace = kMissingCreate | kExistReplace;
constexpr uint16_t kReadWriteDenyNone = 0x42;

const ExternalProgram& ProgramOf(const FlcRun& run) {
  uint16_t mode = run.settings.external_mode;
  return kPrograms[mode < std::size(kPrograms) ? mode : kFlcExternalList];
}

// The child gets its arguments split at blanks and tabs: a name holding one
// would reach it as several words, naming other files or passing options
// (such as a pager's /P that waits for the keyboard).
bool PassesAsOneWord(const std::string& name) {
  return name.find_first_of(" \t") == std::string::npos;
}

void RestoreStdOut(FileHandle saved) {
  FileHandle out = kStdOut;
  DosDupHandle(saved, &out);
  DosClose(saved);
}

}  // namespace

std::string FlcWorkFileName(uint32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "ZELFLC_D.%03d", static_cast<int>(number));
  return name;
}

void FlcBuildCommand(const FlcRun& run, const std::string& name1, const std::string& name2,
                     std::string* program, std::string* tail) {
  const ExternalProgram& p = ProgramOf(run);
  *program = std::string(p.base_name) + (DosGetMachineMode() == 0 ? "R" : "") + ".EXE";
  *tail = std::string(p.mode_option) + (run.settings.language == kFlcJapanese ? "J" : "") + " -T" +
          run.settings.tab_digit + " " + name1 + " " + name2;
}

uint16_t FlcRunExternalCompare(FlcRun* run, const std::string& name1, const std::string& name2,
                               const FileStatus* info1, const FileStatus* info2) {
  const char* base = ProgramOf(*run).base_name;
  std::string work = FlcWorkFileName(run->work_file_number);
  std::fprintf(run->out, FlcTextOf(FlcText::kWorkFileLine, run->settings.language), work.c_str());
  std::fflush(run->out);

  FileHandle saved = kNewHandle;
  uint16_t code = DosDupHandle(kStdOut, &saved);
  if (code != 0) {
    std::fprintf(run->err, "ZELFLC042 : CANNOT CHANGE STANDERD OUTPUT DEVICE !! rc=%d\n", code);
    return code;
  }
  DosDelete(work);
  FileHandle file = 0;
  uint16_t action = 0;
  code = DosOpen(work, &file, &action, 0, kNormalFile, kCreateOrReplace, kReadWriteDenyNone);
  if (code != 0) {
    RestoreStdOut(saved);
    std::fprintf(run->err, "ZELFLC041 : CANNOT CREATE A WORK FILE !! rc=%d\n", code);
    return code;
  }
  FileHandle out = kStdOut;
  code = DosDupHandle(file, &out);
  if (code != 0) {
    RestoreStdOut(saved);
    DosClose(file);
    std::fprintf(run->err, "ZELFLC042 : CANNOT CHANGE STANDERD OUTPUT DEVICE !! rc=%d\n", code);
    return code;
  }

  std::string program;
  std::string tail;
  FlcBuildCommand(*run, name1, name2, &program, &tail);
  std::fprintf(run->err, "** The %s or %sR is executed. Now standerd output is %s. **\n", base,
               base, work.c_str());
  std::fflush(run->err);
  // A pair whose names cannot be passed whole, or that holds a pipe or a
  // device, is not started: it fails like a program that cannot be started.
  ResultCodes result;
  uint16_t run_code = 0;
  if (!PassesAsOneWord(name1) || !PassesAsOneWord(name2)) {
    run_code = rc::kInvalidName;
  } else if (FlcIsSpecialFile(info1) || FlcIsSpecialFile(info2)) {
    run_code = rc::kAccessDenied;
  } else {
    run_code = DosExecPgm(program, tail, nullptr, &result);
  }
  std::fprintf(run->err, "** The %s or %sR ended. **\n", base, base);
  RestoreStdOut(saved);
  DosClose(file);

  if (run_code != 0) {
    DosDelete(work);
    std::fprintf(run->err, "ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=%d\n", run_code);
    return run_code;
  }
  if (result.termination != 0) {
    // A compare program ended by a signal did not finish its list: the run
    // failed, though what it wrote stays in the work file.
    std::fprintf(run->err, "ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=%d\n",
                 rc::kGeneralFailure);
    return rc::kGeneralFailure;
  }
  // A child that ended with an error (a report it could not write whole
  // among them) leaves a work file that is not the whole compare: the user
  // is told, and the work file stays for what it holds.
  if (result.termination == 0 && result.exit_code != 0) {
    std::fprintf(run->err, "ZELFLC045 : THE COMPARE PROGRAM ENDED WITH AN ERROR !! rc=%d\n",
                 result.exit_code);
    return result.exit_code;
  }
  return 0;
}
