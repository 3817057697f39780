// The viewer's line scanner with conditional compilation, and the listing
// of mode L drawn from what it leaves on each line.
#include <cstddef>
#include <cstdint>

#include "cvw/listing.h"
#include "cvw/source_store.h"
#include "fuzz/cvw_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const unsigned scale = fuzz::SourceScale(input);
  cvw::Settings s = fuzz::ViewerSettings('L', &input);
  cvw::LineStore store;
  cvw::LoadSourceText(fuzz::Amplified(input, scale), &s, &store);
  cvw::ListSource(store, s);
  store.Release();
  return 0;
}
