// Failures a test makes the platform layer report, so that the programs'
// handling of a read that fails in the middle of a file, a full disk, a
// failed allocation, a child that cannot start or dies of a signal and a
// folder that vanishes during a walk is tested without such a disk, memory
// or tree. Nothing fails unless a test arms it.
#pragma once

#include <cstdint>

namespace fault {

enum class Point {
  kRead,        // DosRead on a file handle (not 0, 1 or 2)
  kWrite,       // DosWrite on any handle
  kAlloc,       // AllocFileBuffer, AllocLargeBuffer
  kExecStart,   // DosExecPgm: the child cannot be started
  kExecSignal,  // DosExecPgm: the child ends by a crash signal
  kFindFirst,   // DosFindFirst: the folder is gone
};

// Arms `point`. kRead and kWrite let `after` more bytes through and then fail
// every call with `code` (the bytes before the failure are read or written,
// as a disk does); the other points let `after` more calls through and then
// fail every later call: kAlloc gives no buffer, kExecStart and kFindFirst
// give `code`, kExecSignal reports termination 2 without running the child.
void Arm(Point point, uint64_t after, uint16_t code = 0);
// Disarms every point.
void DisarmAll();

// For the platform's own calls. How many of `size` bytes may pass at
// `point` (all when it is not armed); 0 with `*code` set when the call is to
// fail now.
uint32_t BytesAllowed(Point point, uint32_t size, uint16_t* code);
// Counts `n` bytes through `point`.
void CountBytes(Point point, uint32_t n);
// True when this call at `point` is to fail (`*code` set).
bool FailsNow(Point point, uint16_t* code);
// True while `point` is armed (nothing counted), for the platform's shortcuts
// that leave the armed call to do the work.
bool IsArmed(Point point);

}  // namespace fault
