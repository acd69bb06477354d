#include "model/durations.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DurationRounding, FourDecimalsHalfUp) {
  struct Case { float in, out; };
  const std::vector<Case> cases = {
      {2.5f, 2.5f},           {1.0f / 3.0f, 0.3333f}, {2.0f / 3.0f, 0.6667f},
      {0.00005f, 0.0001f},    {0.00004f, 0.0f},       {4.0909090f, 4.0909f},
      {0.0f, 0.0f},           {123456.78f, 123456.78f},
      // Negative durations keep their rounded value; the half unit is added
      // before truncation toward zero.
      {-1.0f / 3.0f, -0.3332f}, {-0.00005f, 0.0f},
      // 21 / 20000 computed in single precision is the float nearest to
      // 0.00105, just below it, and rounds up like the written constant.
      {21.0f / 20000.0f, 0.0011f}, {0.00105f, 0.0011f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_FLOAT_EQ(round_duration(c.in), c.out);
  }
}

TEST(CostSnapping, TenthWithinOneMillionth) {
  struct Case { float in, out; };
  const std::vector<Case> cases = {
      {0.1f, 0.1f},       {-0.1f, 0.1f},      {0.1000005f, 0.1f}, {-0.0999995f, 0.1f},
      {0.0f, 0.0f},       {0.100002f, 0.100002f}, {5.0f, 5.0f},   {-2.0f, -2.0f},
      {-3.0f, -3.0f},     {0.2f, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_FLOAT_EQ(snap_cost(c.in), c.out);
  }
}

}  // namespace
