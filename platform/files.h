// File services: DosOpen and the calls on an open handle.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

#include "platform/find.h"

using FileHandle = uint16_t;

inline constexpr FileHandle kStdIn = 0;
inline constexpr FileHandle kStdOut = 1;
inline constexpr FileHandle kStdErr = 2;
// Asks DosDupHandle for a new handle.
inline constexpr FileHandle kNewHandle = 0xFFFF;

// Open flag: low nibble for an existing file, high nibble for a missing one.
inline constexpr uint16_t kExistFail = 0x00;
inline constexpr uint16_t kExistOpen = 0x01;
inline constexpr uint16_t kExistReplace = 0x02;
inline constexpr uint16_t kMissingFail = 0x00;
inline constexpr uint16_t kMissingCreate = 0x10;
// Open mode: access in the low bits; the share bits (0x10 .. 0x40) are
// accepted and not enforced.
inline constexpr uint16_t kAccessRead = 0x00;
inline constexpr uint16_t kAccessWrite = 0x01;
inline constexpr uint16_t kAccessReadWrite = 0x02;

// What DosOpen did.
inline constexpr uint16_t kActionExisted = 1;
inline constexpr uint16_t kActionCreated = 2;
inline constexpr uint16_t kActionReplaced = 3;

// Opens or creates `name`. A created or replaced file gets `initial_size`
// bytes. A read-only file (no owner write permission) opened for writing gives
// 5, as does a directory. `attribute` is accepted and not stored.
uint16_t DosOpen(std::string_view name, FileHandle* handle, uint16_t* action,
                 uint32_t initial_size, uint16_t attribute, uint16_t open_flag,
                 uint16_t open_mode);
// Reads up to `size` bytes; `*done` is short only at the end of the file. A
// failure gives its code, `*done` the bytes read before it.
uint16_t DosRead(FileHandle handle, void* buffer, uint32_t size, uint32_t* done);
// DosRead for a regular file of which the caller knows that `left` bytes
// remain to its end (its size from the search record, less the position): a
// read that comes back short once `left` bytes are in is its end, and the
// system is not asked again only to be told so. A file that has grown since
// is read on as DosRead does until a read comes back short.
uint16_t ReadToKnownEnd(FileHandle handle, void* buffer, uint32_t size, uint64_t left,
                        uint32_t* done);
// Writes `size` bytes. Flushes stdout and stderr first for handles 1 and 2.
uint16_t DosWrite(FileHandle handle, const void* buffer, uint32_t size, uint32_t* done);
// Moves the file pointer: method 0 from the start, 1 from the current
// position, 2 from the end. `*position` (when given) gets the new position.
uint16_t DosChgFilePtr(FileHandle handle, int64_t distance, uint16_t method,
                       uint64_t* position);
// Truncates or extends the file to `size` bytes.
uint16_t DosNewSize(FileHandle handle, uint64_t size);
uint16_t DosClose(FileHandle handle);
// Removes a file; a directory gives 5.
uint16_t DosDelete(std::string_view name);
// Level 1: dates, times, sizes and attribute of an open file.
uint16_t DosQFileInfo(FileHandle handle, uint16_t level, FileStatus* status);
// Level 1: a non-zero last-write date sets the modification time to that
// date and the record's time (0 is midnight); a zero date with a non-zero time
// sets the time and keeps the file's date; both zero change nothing.
uint16_t DosSetFileInfo(FileHandle handle, uint16_t level, const FileStatus& status);
// Sets the attribute of a file or directory: read-only is the write
// permission; hidden, system and archive are stored beside the file. 5 where
// the file system cannot store them and they would change.
uint16_t DosSetFileMode(std::string_view name, uint16_t attr);
// `*new_handle` kNewHandle makes a new handle (written back); otherwise that
// handle is made to refer to the file of `handle`. Flushes stdout and stderr
// before a duplicate lands on 1 or 2.
uint16_t DosDupHandle(FileHandle handle, FileHandle* new_handle);

// Gives the file `name` the `size` bytes of `data` as its whole contents
// without ever leaving it half written: they go into a new file beside it
// (the same permission bits, and owner where that can be kept), which is
// synced and then renamed over it. A symbolic link keeps pointing at the
// replaced file. On failure the new file is removed and `name` is as it was;
// the result is then the code of the failing step (112 when the disk is full).
// A handle open on `name` still reads the old contents: open it again.
uint16_t DosReplaceFile(std::string_view name, const void* data, size_t size);

// A buffer for file data, page-aligned; released with FreeFileBuffer.
void* AllocFileBuffer(size_t size);
void FreeFileBuffer(void* buffer);

// The size of a large page where the system backs memory with them on
// request.
inline constexpr size_t kLargePageSize = size_t{2} << 20;
// A buffer as AllocFileBuffer gives, for a block of a few megabytes that is
// filled once: from kLargePageSize up it is aligned to a large page, so that
// AskLargePages can give its pieces large pages. Released with
// FreeFileBuffer; nullptr when the memory cannot be had.
void* AllocLargeBuffer(size_t size);
// Asks for large pages for the whole kLargePageSize pieces of the `size`
// bytes from `buffer`, which the caller is about to fill: each then takes one
// page fault, not one per 4 KiB page. A large page is filled in at the first
// touch of any of its bytes, so a piece that is not filled to its end holds
// memory nobody uses: ask for no more than will be filled. Where the system
// has no large pages, or gives them to every buffer, nothing changes.
void AskLargePages(void* buffer, size_t size);

// An allocator for a container that is reserved once for a great many small
// records: from AllocLargeBuffer where the block is that large, so that
// AskLargePages can be used on it; else from the heap. Throws std::bad_alloc
// when the memory cannot be had.
template <typename T>
struct LargeBufferAllocator {
  using value_type = T;
  LargeBufferAllocator() = default;
  template <typename U>
  LargeBufferAllocator(const LargeBufferAllocator<U>&) {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    void* block = bytes >= kLargePageSize ? AllocLargeBuffer(bytes) : std::malloc(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) { std::free(block); }
  template <typename U>
  bool operator==(const LargeBufferAllocator<U>&) const {
    return true;
  }
};
