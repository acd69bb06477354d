// Restart moves on small worlds built in code: the cost roulette picks by
// the action costs, the removal of a picked action takes its consumers and
// producers (and a repeated action at both levels) with it, draws without
// a range fall back to the first level, and the empty graph refuses more
// fact goals than it can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "base/state.h"
#include "graph/graph_records.h"
#include "graph/plan_change.h"
#include "graph/plan_world.h"
#include "grounding/connectivity.h"
#include "plans/plan_lists.h"
#include "search/restart_moves.h"
#include "support/expect_fatal.h"

namespace {

using plan_world::Act;
using plan_world::World;
using Plan = std::vector<std::pair<int, int>>;

void insert(int a, int l) { insert_remove_action(a, l, C_T_INSERT_ACTION, 1); }

// A chain c0 -> c1 -> c2 to goal 3 and an expensive side action s to goal 4.
enum { INIT, F1, F2, G3, G4, CHAIN_FACTS };
enum { C0, C1, C2, SIDE };

World chain_world() {
  World w;
  w.num_facts = CHAIN_FACTS;
  w.acts = {
      {.pre = {INIT}, .add = {F1}},
      {.pre = {F1}, .add = {F2}, .first_level = 1},
      {.pre = {F2}, .add = {G3}, .first_level = 2},
      {.pre = {INIT}, .add = {G4}, .cost = 5.0f},
  };
  w.fact_levels = {0, 1, 2, 3, 1};
  w.initial = {INIT};
  w.goals = {G3, G4};
  w.length = 4;
  return w;
}

const Plan kChainPlan = {{0, C0}, {1, C1}, {2, C2}, {3, SIDE}};

void build_chain() {
  plan_world::build(chain_world());
  for (const auto& [l, a] : kChainPlan) insert(a, l);
  ASSERT_EQ(plan_world::plan(), kChainPlan);
  RvR.num_plan_actions = 4;
  RvR.best_plan_quality = 8.0f;  // 1 + 1 + 1 + 5
}

TEST(RestartMoves, CostRouletteRemovesThePickedActionWithItsConsumersAndProducers) {
  // One draw (4 actions): theta = random() % 8 over the running sums
  // 1, 2, 3, 8 of levels 0..3. The picked action goes with the actions
  // right above that use its adds and right below that give its conditions,
  // not further.
  const std::vector<Plan> after_pick = {
      {{2, C2}, {3, SIDE}},           // c0: with c1
      {{3, SIDE}},                    // c1: with c0 and c2
      {{0, C0}, {3, SIDE}},           // c2: with c1
      {{0, C0}, {1, C1}, {2, C2}},    // side
  };
  std::vector<bool> seen(4, false);
  for (unsigned seed = 1; seed <= 40; seed++) {
    srandom(seed);
    const long theta = random() % 8;
    const int level = theta <= 1 ? 0 : theta <= 3 ? (int)theta - 1 : 3;
    seen[level] = true;
    build_chain();
    srandom(seed);
    restart_MetricMinimizeCost();
    EXPECT_EQ(plan_world::plan(), after_pick[level]) << "seed " << seed << " theta " << theta;
    EXPECT_EQ(plan_world::check(), "") << "seed " << seed;
  }
  EXPECT_EQ(seen, std::vector<bool>(4, true));
}

TEST(RestartMoves, CostRouletteNumberOfPicks) {
  // Independent actions of cost 1 (no consumers or producers between them):
  // the removed ones are exactly the picked levels.
  struct Case {
    int actions;
    int min_removed, max_removed;
  };
  for (const Case& c : std::vector<Case>{{4, 1, 1}, {10, 1, 2}, {15, 1, 3}}) {
    World w;
    w.num_facts = c.actions + 1;
    for (int i = 0; i < c.actions; i++) {
      w.acts.push_back({.pre = {0}, .add = {i + 1}});
      w.goals.push_back(i + 1);
    }
    w.fact_levels.assign((size_t)c.actions + 1, 0);
    w.initial = {0};
    w.length = c.actions;
    for (unsigned seed = 1; seed <= 5; seed++) {
      plan_world::build(w);
      for (int i = 0; i < c.actions; i++) insert(i, i);
      RvR.num_plan_actions = c.actions;
      RvR.best_plan_quality = (float)c.actions;
      srandom(seed);
      restart_MetricMinimizeCost();
      const int removed = c.actions - (int)plan_world::plan().size();
      EXPECT_GE(removed, c.min_removed) << c.actions << " actions, seed " << seed;
      EXPECT_LE(removed, c.max_removed) << c.actions << " actions, seed " << seed;
      EXPECT_EQ(plan_world::check(), "");
    }
  }
}

TEST(RestartMoves, RepeatedActionIsRemovedAtBothLevels) {
  // r gives F1, d uses it up for F2, r gives F1 again, e needs both.
  enum { F1_ = 1, F2_, F3_ };
  World w;
  w.num_facts = 4;
  w.acts = {
      {.add = {F1_}},                                 // r
      {.pre = {F1_}, .add = {F2_}, .del = {F1_}},     // d
      {.pre = {F1_, F2_}, .add = {F3_}},              // e
  };
  w.fact_levels = {0, 0, 1, 2};
  w.initial = {0};
  w.goals = {F3_};
  w.length = 4;
  plan_world::build(w);
  insert(0, 0);
  insert(1, 1);
  insert(0, 2);
  insert(2, 3);
  const Plan plan = {{0, 0}, {1, 1}, {2, 0}, {3, 2}};
  ASSERT_EQ(plan_world::plan(), plan);
  // Both occurrences of r go once the first is picked, d and e with them
  // as the users of their adds.
  RvR.num_plan_actions = 4;
  RvR.best_plan_quality = 0.5f;  // range 1: theta 0 picks level 0
  srandom(7);
  restart_MetricMinimizeCost();
  EXPECT_EQ(plan_world::plan(), Plan{});
  EXPECT_EQ(plan_world::check(), "");
}

TEST(RestartMoves, DrawWithoutRangeFallsBackToTheFirstLevel) {
  struct Case {
    long range;
    bool zero;
  };
  for (const Case& c : std::vector<Case>{{0, true}, {-3, true}, {1, true}, {7, false}}) {
    srandom(11);
    const long r = random();
    srandom(11);
    EXPECT_EQ(roulette_draw(c.range), c.zero ? 0 : r % c.range) << c.range;
    EXPECT_NE(random(), r) << "the draw is made whatever the range";
  }
  // Timed literals with a quasi-solution quality of 0: ceil(0) leaves the
  // cost roulette no range; the first action is picked.
  build_chain();
  RvR.timed_facts = 1;
  RvR.qs_plan_quality = 0.0f;
  srandom(3);
  restart_MetricMinimizeCost();
  RvR.timed_facts = 0;
  EXPECT_EQ(plan_world::plan(), (Plan{{2, C2}, {3, SIDE}}));
}

TEST(RestartMoves, CostRouletteEndsWhenNoLevelReachesTheThreshold) {
  // Best quality far above the present plan's costs: most draws find no
  // level, yet the move ends.
  build_chain();
  RvR.num_plan_actions = 50;  // ten picks wanted
  RvR.best_plan_quality = 1e6f;
  srandom(5);
  restart_MetricMinimizeCost();
  RvR.num_plan_actions -= 46;  // the removals counted down from 50
  EXPECT_EQ(plan_world::check(), "");
}

// The graph emptied to the stored plan's length holds the goals as needs
// and the initial facts; the stored quasi-solution goes back in level by
// level, skipping actions not reachable yet at their counter.
TEST(RestartMoves, EmptyGraphAndStoredQuasiSolution) {
  build_chain();
  PlanAction* stored = nullptr;
  save_curr_plan(3, &stored);
  RvR.stored_plan_length = 5;
  int32_t init[] = {INIT};
  int32_t goals[] = {G3, G4};
  State start{init, 1, nullptr};
  State goal{goals, 2, nullptr};
  restore_empty_action_graph(&start, &goal);
  EXPECT_EQ(RvR.curr_plan_length, 5);
  EXPECT_EQ(RvR.num_vectlevel, 6);
  EXPECT_EQ(plan_world::plan(), Plan{});
  EXPECT_EQ(RvR.num_unsup_fact, 2);
  EXPECT_FLOAT_EQ(gft_conn[G3].goal_weight, 1.0f);
  EXPECT_EQ(plan_world::check(), "");

  load_quasi_sol();
  EXPECT_EQ(plan_world::plan(), kChainPlan);
  EXPECT_EQ(RvR.num_unsup_fact + RvR.num_treated_c_l, 0);
  EXPECT_EQ(plan_world::check(), "");

  // Stored out of order: c2 first (not reachable at counter 0) is left out,
  // c0 and c1 follow at counters 1 and 2.
  PlanAction* odd = nullptr;
  store_temporal_action_vect(&odd, C2, -1, 0.0f, 1.0f);
  store_temporal_action_vect(&odd, C0, -1, 1.0f, 1.0f);
  store_temporal_action_vect(&odd, C1, -1, 2.0f, 1.0f);
  RvR.plan_actions = odd;
  RvR.stored_plan_length = 4;
  restore_empty_action_graph(&start, &goal);
  EXPECT_EQ(RvR.num_vectlevel, 5);
  load_quasi_sol();
  EXPECT_EQ(plan_world::plan(), (Plan{{1, C0}, {2, C1}}));
  EXPECT_EQ(plan_world::check(), "");
}

// The empty graph holds every fact goal of the problem, also beyond the
// first size of the heuristic's goal tables (250).
TEST(RestartMoves, EmptyGraphHoldsEveryFactGoal) {
  for (int n : {250, 320}) {
    World w;
    w.num_facts = n + 1;
    for (int g = 0; g < n; g++) w.goals.push_back(g);
    w.fact_levels.assign(n + 1, 0);
    w.initial = {n};
    w.length = 2;
    plan_world::build(w);
    std::vector<int32_t> goals(w.goals.begin(), w.goals.end());
    int32_t init[] = {n};
    State start{init, 1, nullptr};
    State goal{goals.data(), n, nullptr};
    RvR.stored_plan_length = 2;
    restore_empty_action_graph(&start, &goal);
    EXPECT_EQ(RvR.num_unsup_fact, n);
    EXPECT_EQ(RvR.num_false_needed, n);
    EXPECT_EQ(plan_world::check(), "");
  }
}

}  // namespace
