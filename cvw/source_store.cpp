#include "cvw/source_store.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "cvw/modules.h"
#include "cvw/scanner.h"
#include "platform/dos.h"

namespace cvw {

SourceBuilder::SourceBuilder(Settings* settings, LineStore* store, ModuleTable* modules)
    : settings_(settings), store_(store), modules_(modules), state_(new ScanState) {}

SourceBuilder::~SourceBuilder() { delete state_; }

void SourceBuilder::StartRecord() {
  LineRecord rec;
  rec.offset = static_cast<uint32_t>(store_->text.size());
  rec.line_no = static_cast<uint32_t>(store_->records.size() + 1);
  store_->records.push_back(rec);
  line_open_ = true;
}

void SourceBuilder::EndRecord() {
  LineRecord& rec = store_->records.back();
  rec.length = static_cast<uint32_t>(store_->text.size() - rec.offset);
  line_open_ = false;
  ScanLine(store_, store_->records.size() - 1, state_, settings_, modules_);
}

void SourceBuilder::Feed(const char* data, size_t size) {
  if (size == 0) return;
  fed_ = true;
  size_t i = 0;
  while (i < size) {
    if (!line_open_) StartRecord();
    // A line feed or a Ctrl-Z is stored with its line and ends it; reading
    // goes on after it.
    const void* lf = std::memchr(data + i, '\n', size - i);
    size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - data) : size;
    if (const void* eof = std::memchr(data + i, 0x1A, end - i)) {
      end = static_cast<size_t>(static_cast<const char*>(eof) - data);
    }
    if (end < size) {
      store_->text.append(data + i, end + 1 - i);
      EndRecord();
      i = end + 1;
    } else {
      store_->text.append(data + i, size - i);
      i = size;
    }
  }
}

void SourceBuilder::Reserve(uint64_t bytes) {
  store_->text.reserve(bytes + 1);
  store_->records.reserve(bytes / 24 + 16);
}

void SourceBuilder::Finish() {
  if (!fed_) return;
  if (!line_open_) StartRecord();
  EndRecord();
}

void LoadSourceText(std::string_view bytes, Settings* settings, LineStore* store,
                    ModuleTable* modules) {
  store->Release();
  SourceBuilder builder(settings, store, modules);
  if (modules != nullptr) modules->AddFileEntry(settings->base_name, 0);
  builder.Feed(bytes.data(), bytes.size());
  builder.Finish();
}

int LoadSource(std::string_view name, Settings* settings, LineStore* store, ModuleTable* modules) {
  store->Release();
  FileHandle handle = 0;
  uint16_t action = 0;
  uint16_t rc =
      DosOpen(name, &handle, &action, 0, 0, kExistOpen | kMissingFail, kAccessRead | 0x10);
  if (rc != 0) {
    WriteMessage("ZELCVW002 : SOURCE FILE OPEN ERROR !! rc=%d\n", rc);
    return rc;
  }
  int result = 0;
  char* buffer = static_cast<char*>(AllocFileBuffer(kReadChunk));
  try {
    if (buffer == nullptr) throw std::bad_alloc();
    SourceBuilder builder(settings, store, modules);
    if (modules != nullptr) modules->AddFileEntry(settings->base_name, 0);
    FileStatus status;
    if (DosQFileInfo(handle, 1, &status) == 0) builder.Reserve(status.size);
    for (;;) {
      uint32_t count = 0;
      rc = DosRead(handle, buffer, kReadChunk, &count);
      if (rc != 0) {
        WriteMessage("ZELCVW004 : DATA READ ERROR !! rc=%d\n", rc);
        result = rc;
        break;
      }
      if (count == 0) break;
      builder.Feed(buffer, count);
    }
    if (result == 0) builder.Finish();
  } catch (const std::bad_alloc&) {
    WriteMessage("ZELCVW003 : MEMORY ALLOCATE ERROR !! rc=%d\n", rc::kNotEnoughMemory);
    result = rc::kNotEnoughMemory;
  }
  FreeFileBuffer(buffer);
  DosClose(handle);
  std::fprintf(stderr, "COMPLETED THE STACKING & ANALYSIS OF SOURCE\n");
  return result;
}

}  // namespace cvw
