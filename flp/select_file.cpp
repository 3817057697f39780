#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "flp/patch.h"
#include "platform/dos.h"
#include "platform/text.h"
#include "screen/browser.h"

namespace {

// Others may neither read nor write the file while it is open.
constexpr uint16_t kDenyReadWrite = 0x10;

// Opens `name` for reading and writing, or (after message 6) for reading
// alone when writing is refused. The name has been found before, so a file
// that has gone meanwhile is not created again. Returns the system's code.
uint16_t OpenFile(PatchState& state, const std::string& name, FileHandle* handle, uint64_t* size) {
  uint16_t action = 0;
  uint16_t rc = DosOpen(name, handle, &action, 512, kAttrArchive, kExistOpen | kMissingFail,
                        kAccessReadWrite | kDenyReadWrite);
  if (rc == 5) {
    PatchMessage(state, kMsgReadOnly, rc);
    rc = DosOpen(name, handle, &action, 512, kAttrArchive, kExistOpen | kMissingFail,
                 kAccessRead | kDenyReadWrite);
  }
  if (rc != 0) return rc;
  FileStatus status;
  rc = DosQFileInfo(*handle, 1, &status);
  if (rc != 0) {
    DosClose(*handle);
    return rc;
  }
  *size = status.size;
  return 0;
}

// The last offset the editor reaches in a file of `size` bytes: 0 for an
// empty file (so the only block there is is the one at 0), at most the last
// of the 32-bit offsets.
uint32_t LastOffset(uint64_t size) {
  if (size == 0) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(size - 1, 0xFFFFFFFF));
}

void Take(PatchState& state, FileHandle handle, uint64_t size) {
  state.PatchFileHandle = handle;
  state.file_open = true;
  state.PatchBlockOffset = 0;
  state.PatchLastOffset = LastOffset(size);
  state.PatchDisplayName.resize(kPatchNameWidth, ' ');
}

uint16_t SearchHandle(const PatchState& state) {
  return state.machine_mode == 1 ? kNewSearchHandle : kSystemSearchHandle;
}

}  // namespace

bool PatchSetName(PatchState& state, const char* name) {
  const size_t length = std::strlen(name);
  if (length > static_cast<size_t>(kPatchNameWidth)) {
    PatchMessage(state, kMsgNameTooLong, 0);
    return false;
  }
  state.PatchDisplayName.assign(name, length);
  // The byte after a lead byte is the second half of a double-byte character.
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<unsigned char>(state.PatchDisplayName[i]);
    if (IsSjisLeadWide(c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      state.PatchDisplayName[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return true;
}

bool PatchFileExists(PatchState& state) {
  uint16_t handle = SearchHandle(state);
  FindEntry entry;
  uint16_t count = 1;
  const uint16_t rc = DosFindFirst(state.PatchDisplayName, &handle,
                                   kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive,
                                   std::span<FindEntry>(&entry, 1), &count);
  if (rc == 0) DosFindClose(handle);
  if (rc != 0 || count == 0) {
    PatchMessage(state, kMsgNotFound, rc);
    return false;
  }
  return true;
}

uint8_t PatchSelectFile(PatchState& state, const char* name) {
  if (name != nullptr && PatchSetName(state, name) && PatchFileExists(state)) {
    FileHandle handle = 0;
    uint64_t size = 0;
    const uint16_t rc = OpenFile(state, state.PatchDisplayName, &handle, &size);
    if (rc == 0) {
      Take(state, handle, size);
      return 0xFF;
    }
    PatchMessage(state, kMsgOpenFailed, rc);
  }
  for (;;) {
    Browser browser(ScreenCopy::kPatchEditor);
    std::string chosen;
    if (BrowseDialogue(browser, 0, &chosen) != BrowseEnd::kChosen) break;
    FileHandle handle = 0;
    uint64_t size = 0;
    const uint16_t rc = OpenFile(state, chosen, &handle, &size);
    if (rc != 0) {
      PatchMessage(state, kMsgOpenFailed, rc);
      continue;
    }
    if (state.file_open) DosClose(state.PatchFileHandle);
    // The full name when it fits the file line, else the file's own name,
    // cut to the line where even that is longer.
    std::string shown = browser.path;
    if (shown.empty() || shown.back() != '\\') shown += '\\';
    shown += chosen;
    if (shown.size() > static_cast<size_t>(kPatchNameWidth)) shown = chosen;
    state.PatchDisplayName = shown.substr(0, kPatchNameWidth);
    Take(state, handle, size);
    return 0xFF;
  }
  if (!state.file_open) {
    state.PatchLastOffset = 0;
    state.PatchDisplayName.clear();
  }
  return 0;
}
