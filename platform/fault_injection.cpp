/*
 * Keeps one table entry per fault point and answers the platform's calls from it. Byte points are
 * asked through BytesAllowed and charged afterwards through CountBytes; call points do both in
 * FailsNow. The table is global and unlocked.
 */
#include "platform/fault_injection.h"

#include <algorithm>

namespace fault {
namespace {

struct Armed {
  bool on = false;
  uint64_t left = 0;  // bytes or calls still let through
  uint16_t code = 0;
};

// The table's size follows from the last enumerator, so a point added after kFindFirst must take
// its place here.
constexpr int kPoints = static_cast<int>(Point::kFindFirst) + 1;
Armed points[kPoints];
// Spares the calls a look at their point while nothing is armed.
bool any_armed = false;

Armed& At(Point point) { return points[static_cast<int>(point)]; }

}  // namespace

void Arm(Point point, uint64_t after, uint16_t code) {
  At(point) = Armed{true, after, code};
  any_armed = true;
}

void DisarmAll() {
  for (Armed& a : points) a = Armed();
  any_armed = false;
}

uint32_t BytesAllowed(Point point, uint32_t size, uint16_t* code) {
  if (!any_armed || !At(point).on || size == 0) return size;
  const Armed& a = At(point);
  if (a.left == 0) {
    *code = a.code;
    return 0;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(size, a.left));
}

void CountBytes(Point point, uint32_t n) {
  if (!any_armed || !At(point).on) return;
  Armed& a = At(point);
  // The smaller value is taken off, so the unsigned count stops at 0 and cannot wrap.
  a.left -= std::min<uint64_t>(a.left, n);
}

bool FailsNow(Point point, uint16_t* code) {
  if (!any_armed || !At(point).on) return false;
  Armed& a = At(point);
  if (a.left > 0) {
    --a.left;
    return false;
  }
  *code = a.code;
  return true;
}

bool IsArmed(Point point) { return any_armed && At(point).on; }

}  // namespace fault
