// A small loadable module for the module service tests.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) uint16_t ZELTESTPROC(uint16_t x) {
  return static_cast<uint16_t>(x + 1);
}
