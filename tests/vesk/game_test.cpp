// The whole program under the headless driver with a fixed seed.
#include <gtest/gtest.h>

#include "platform/harness/harness.h"
#include "tests/vesk/test_chips.h"
#include "vesk/vesk.h"

namespace {

}  // namespace
