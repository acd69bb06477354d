// Comparison of a finished plan with the best one so far.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "search/local_search.h"

namespace {

// One row of the comparison table: the settings, the current plan's distance, quality and action
// count against the best plan's, then the expected verdict of is_plan_better and the expected
// store_this_plan afterwards.
struct Case {
  const char* name;
  int optimize, num_solutions, diff, diff_quality;
  int distance, best_distance;
  float quality, best_quality;
  int actions, best_actions;
  int better, store;
};

TEST(PlanComparison, Table) {
  // In "within epsilon, fewer", 5.0005 is within 0.001 of 5, so the qualities count as equal: the
  // plan with 4 actions wins and store stays 0.
  const Case cases[] = {
      {"no optimisation", 0, 3, 0, 0, 0, 0, 9, 1, 5, 5, 1, 1},
      {"first solution", 1, 0, 0, 0, 0, 0, 9, 1, 5, 5, 1, 1},
      {"lower quality value", 1, 1, 0, 0, 0, 0, 4, 5, 5, 5, 1, 1},
      {"higher quality value", 1, 1, 0, 0, 0, 0, 6, 5, 5, 5, 0, 1},
      {"equal, fewer actions", 1, 1, 0, 0, 0, 0, 5, 5, 4, 5, 1, 0},
      {"equal, same actions", 1, 1, 0, 0, 0, 0, 5, 5, 5, 5, 0, 1},
      {"within epsilon, fewer", 1, 1, 0, 0, 0, 0, 5.0005f, 5, 4, 5, 1, 0},
      {"larger distance", 1, 1, 1, 0, 4, 3, 1, 5, 5, 5, 0, 1},
      {"smaller distance", 1, 1, 1, 0, 2, 3, 9, 5, 5, 5, 1, 1},
      {"equal distance: quality decides", 1, 1, 1, 0, 3, 3, 9, 5, 5, 5, 0, 1},
      // g = 0.5 * 2/4 + 0.5 * 6/5 = 0.85 < 1
      {"distance and quality mixed", 1, 1, 0, 1, 2, 4, 6, 5, 5, 5, 1, 1},
      // g = 0.5 * 6/4 + 0.5 * 4/5 = 1.15 > 1
      {"mixed, worse", 1, 1, 0, 1, 6, 4, 4, 5, 5, 5, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing RvR before the presets keeps one row's settings from reaching the next.
    RvR = {};
    initialize_preset_values();
    RvR.verbose = 0;
    RvR.temporal_problem = 0;
    RvR.optimize = c.optimize;
    RvR.num_solutions = c.num_solutions;
    RvR.optimize_plan_differences = c.diff;
    RvR.optimize_differences_quality = c.diff_quality;
    // The 0.5 weight is the one the mixed rows' worked values use.
    RvR.differences_quality_coefficient = 0.5f;
    RvR.plan_distance = c.distance;
    RvR.best_plan_distance = c.best_distance;
    RvR.curr_plan_quality = c.quality;
    RvR.best_plan_quality = c.best_quality;
    RvR.num_plan_actions = c.actions;
    RvR.best_plan_num_actions = c.best_actions;
    RvR.quality_epsilon = 0.001;
    // Seven is neither expected value, so each row's 0 or 1 shows that is_plan_better wrote the
    // flag.
    RvR.store_this_plan = 7;
    EXPECT_EQ(is_plan_better() != 0, c.better != 0);
    EXPECT_EQ(RvR.store_this_plan, c.store);
  }
}

}  // namespace
