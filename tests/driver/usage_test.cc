#include <gtest/gtest.h>

#include "support/run_tav.h"

TEST(Usage, NoArgumentPrintsUsageAndFails) {
  TavRun r = run_tav({});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("\nTAV-qx-1.4 SETTINGS:\n", 0), 0u);
}
