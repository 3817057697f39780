#include "dir/listing.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "dir/changes.h"
#include "dir/work_path.h"
#include "platform/result_codes.h"
#include "platform/text.h"

namespace {

// Writes a listing line; mode F shows none of them.
__attribute__((format(printf, 2, 3))) void Emit(DirState* state, const char* format, ...) {
  if (state->options.mode == 'F') return;
  va_list args;
  va_start(args, format);
  std::vfprintf(state->out, format, args);
  va_end(args);
}

// The path header again after every 60 lines.
void HeaderEvery60Lines(DirState* state, const std::string& path) {
  if (state->line_count % kLinesPerHeader != 0) return;
  DirPrintPathHeader(state, path);
  ++state->line_count;
}

// Opens a directory 16, 32, ... levels down: its entries start again from the
// first indentation level under this marker.
void PrintLevelMarker(DirState* state, const std::string& path, const char* format, int level) {
  Emit(state, format, level);
  DirPrintPathHeader(state, path);
  state->line_count += 2;
}

// A directory of the walk that cannot be searched is named on the error
// stream as a path that is not found is, with the search's code; the walk
// goes on with the next directory.
void ReportFailedSearch(DirState* state, const std::string& path, uint16_t code) {
  std::fprintf(state->err, "ZELDIR003 : FILE NOT FOUND !! rc=%d\n", code);
  std::fprintf(state->err, " path:%s\n", path.c_str());
  if (state->search_failure == 0) state->search_failure = code;
}

// Modes A, O and D change what the walk lists, but nothing it met as a
// symbolic link and nothing below a linked directory: a link could lead
// out of the tree that was named. Mode F only prints the name.
bool ChangesEntry(const DirState* state, const FindEntry& entry) {
  const char mode = state->options.mode;
  if (mode == 'L') return false;
  return mode == 'F' || (!entry.link && state->linked_depth == 0);
}

// "| " pairs, one more than the level, the last space a hyphen.
std::string Indentation(int display_level) {
  std::string indent;
  for (int i = 0; i <= display_level; ++i) indent += "| ";
  indent.back() = '-';
  return indent;
}

}  // namespace

void DirPrintPathHeader(DirState* state, std::string_view path) {
  size_t at = 0;
  bool first = true;
  bool last = false;
  while (!last) {
    std::string piece(path.substr(at, kPathPieceWidth));
    at += piece.size();
    last = at >= path.size();
    if (first) {
      Emit(state, last ? "    <DIR> %s \n" : "    <DIR> %s +\n", piece.c_str());
    } else {
      Emit(state, last ? "          %s\n" : "          %s +\n", piece.c_str());
    }
    first = false;
  }
}

void DirPrintEntry(DirState* state, const FindEntry& entry, int display_level, int number) {
  const std::string indent = Indentation(display_level);
  std::string field = indent;
  // A name that does not fit goes on behind the same indentation on the next
  // line; each filled field ends with " +".
  for (char c : entry.name) {
    if (field.size() == kNameFieldWidth) {
      Emit(state, "%s +\n", field.c_str());
      ++state->line_count;
      field = indent;
    }
    field += c;
  }
  field.resize(kNameFieldWidth, ' ');

  char attr[5];
  AttrText(entry.attr, attr);
  char stamp[20];
  FatDateTimeText(entry.write_date, entry.write_time, Seconds::kHide, stamp);
  if (entry.attr & kAttrDirectory) {
    Emit(state, "    %s   <DIR>   %s %s\n", field.c_str(), attr, stamp);
    ++state->subdir_count;
  } else {
    Emit(state, "%03d %s %9ld %s %s\n", number, field.c_str(), static_cast<long>(entry.size), attr,
         stamp);
    ++state->file_count;
  }
  ++state->line_count;
}

uint16_t DirListTree(DirState* state, std::string* path, int level) {
  const int display_level = level % kLevelsPerMarker;
  const bool marker_level = level >= kLevelsPerMarker && display_level == 0;
  const bool subdirs = state->options.subdirs;
  bool marker_printed = false;
  bool printed = false;
  std::vector<FindEntry> batch(kEntriesPerSearch);

  // File pass. With subdirectories one search of every name serves both
  // passes: the files that match the pattern are listed now and the
  // directories kept for the subdirectory pass, so each directory is read
  // once and the output is what two searches would give. The directories are
  // gathered before descending because in real mode every search shares the
  // one system handle, and a search below would end this one.
  const std::string_view file_pattern = std::string_view(state->pattern).substr(1);
  std::vector<FindEntry> directories;
  uint16_t handle = state->search_handle;
  uint16_t count = 0;
  uint16_t code = DosFindFirst(
      state->system_path + (subdirs ? kAllFiles : state->pattern), &handle,
      static_cast<uint16_t>(state->options.search_attr | (subdirs ? kAttrDirectory : 0)), batch,
      &count);
  const bool search_open = code == 0;
  if (code != 0 && code != rc::kNoMoreFiles) ReportFailedSearch(state, *path, code);
  // With subdirectories the search is the one of the subdirectory pass: an
  // entry other than "." and ".." (a subdirectory, or a file whether it
  // matches the pattern or not) gives that pass entries, and a directory 16
  // levels down then gets its level marker even when no line follows it.
  bool subdir_pass_entries = false;
  int number = 0;
  while (code == 0) {
    for (uint16_t i = 0; i < count; ++i) {
      const FindEntry& entry = batch[i];
      if (entry.name != "." && entry.name != "..") subdir_pass_entries = true;
      if (entry.attr & kAttrDirectory) {
        if (entry.name != "." && entry.name != "..") directories.push_back(entry);
        continue;
      }
      if (subdirs && !MatchesPattern(file_pattern, entry.name)) continue;
      if (marker_level && !marker_printed) {
        PrintLevelMarker(state, *path, " <<< DIR LEVEL %2d\n", level);
        marker_printed = true;
      }
      HeaderEvery60Lines(state, *path);
      state->spacer_done = false;
      DirPrintEntry(state, entry, display_level, ++number);
      printed = true;
      if (ChangesEntry(state, entry)) DirApplyChange(state, *path, entry);
    }
    code = DosFindNext(handle, batch, &count);
  }
  if (search_open) DosFindClose(handle);

  // Subdirectory pass.
  if (subdirs && subdir_pass_entries && marker_level && !marker_printed) {
    PrintLevelMarker(state, *path, "     <<< DIR LEVEL %2d\n", level);
    marker_printed = true;
  }
  for (const FindEntry& entry : directories) {
    HeaderEvery60Lines(state, *path);
    state->spacer_done = false;
    DirPrintEntry(state, entry, display_level, 0);
    printed = true;
    const size_t length = path->size();
    const size_t system_length = state->system_path.size();
    *path += '\\';
    *path += entry.name;
    state->system_path += '\\';
    state->system_path += entry.name;
    const std::pair<uint64_t, uint64_t> id(entry.device, entry.inode);
    if (std::find(state->walk_ids.begin(), state->walk_ids.end(), id) == state->walk_ids.end()) {
      state->walk_ids.push_back(id);
      if (entry.link) ++state->linked_depth;
      DirListTree(state, path, level + 1);
      if (entry.link) --state->linked_depth;
      state->walk_ids.pop_back();
    }
    path->resize(length);
    state->system_path.resize(system_length);
  }

  // A subtree that printed something ends with a line of bars, once.
  if (printed && display_level != 0 && !state->spacer_done) {
    std::string bars = "|";
    for (int i = 1; i < display_level; ++i) bars += " |";
    Emit(state, "    %s\n", bars.c_str());
    ++state->line_count;
    state->spacer_done = true;
  }

  if (marker_printed) {
    DirPrintPathHeader(state, *path);
    Emit(state, "     <<< %2d    DIR LEVEL    %2d >>>\n", level - kLevelsPerMarker, level - 1);
    state->line_count += 2;
  }
  // A directory that could not be searched is not hidden behind the code of
  // the searches after it.
  if (level == 0 && state->search_failure != 0) return state->search_failure;
  return code;
}
