#include "cvw/compare_view.h"

#include <gtest/gtest.h>

#include "cvw/test_support.h"

namespace cvw {
namespace {

}  // namespace
}  // namespace cvw
