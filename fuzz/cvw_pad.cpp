// Mode P: the C-role analysis into the chart store and the PAD renderer.
#include <cstddef>
#include <cstdint>

#include "cvw/analysis.h"
#include "cvw/pad_chart.h"
#include "cvw/source_store.h"
#include "fuzz/cvw_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const unsigned scale = fuzz::SourceScale(input);
  cvw::Settings s = fuzz::ViewerSettings('P', &input);
  cvw::LineStore store;
  cvw::ChartStore charts;
  cvw::LoadSourceText(fuzz::Amplified(input, scale), &s, &store);
  cvw::AnalyseByCRole(store, s, &charts);
  store.Release();
  cvw::PrintPadCharts(&charts, s);
  charts.Release();
  return 0;
}
