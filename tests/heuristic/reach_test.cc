// The reachability fixpoint from the initial state on small hand-built
// models, checked against hand computations: first levels, achievers with
// their action counts, costs and times, tie-breaking by visit order, the
// numeric intervals and the numeric estimates.
#include <gtest/gtest.h>

#include <chrono>

#include "grounding/timed.h"
#include "heuristic/dg_inform.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/numeric_intervals.h"
#include "reach_world.h"
#include "support/expect_fatal.h"

namespace {

using namespace reach_world;

// Rooms 0 - 1 - 2 in a chain; facts 0..2 are at(r0..r2), 3 is an unrelated
// fact nobody adds. Actions: 0 r0->r1, 1 r1->r2, 2 r1->r0, 3 r2->r1, 4
// needs the unreachable fact.
std::vector<Act> chain() {
  std::vector<Act> acts(5);
  acts[0] = {{0}, {1}, {0}};
  acts[1] = {{1}, {2}, {1}, 2.0f};
  acts[2] = {{1}, {0}, {1}};
  acts[3] = {{2}, {1}, {2}};
  acts[4] = {{3}, {0}, {}};
  return acts;
}

TEST_F(ReachWorld, ChainOfThreeRoomsMatchesHandComputation) {
  build(4, chain(), {0}, {2});
  run();
  const int fact_level[] = {0, 1, 2, -1};
  const int act_level[] = {0, 1, 1, 2, -1};
  for (int f = 0; f < 4; f++) EXPECT_EQ(gft_conn[f].level, fact_level[f]) << f;
  for (int a = 0; a < 5; a++) EXPECT_EQ(gef_conn[a].level, act_level[a]) << a;
  // Passes 0, 1 and 2 activate actions; pass 3 finds none.
  EXPECT_EQ(RvR.fixpoint_plan_length, 3);
  struct Expect {
    int fact, best, count;
    float cost, time;
  } expect[] = {{0, BEST_ACT_INITIAL, 0, 0, 0}, {1, 0, 1, 1, 1}, {2, 1, 2, 3, 2}, {3, -1, MAXCOST, 1e7f, 0}};
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.fact);
    EXPECT_EQ(best(e.fact), e.best);
    EXPECT_EQ(count(e.fact), e.count);
    EXPECT_FLOAT_EQ(cost(e.fact), e.cost);
    if (e.best != -1) EXPECT_FLOAT_EQ(Hvar.ri_time[e.fact], e.time);
    EXPECT_EQ(Hvar.init_ri[e.fact]->stop, 1);
  }
  EXPECT_FLOAT_EQ(Hvar.fact_earliest_time[2], 2.0f);
  EXPECT_EQ(are_goal_reachable_and_non_mutex(), 1);
  ggoal_state.facts[0] = 3;
  EXPECT_EQ(are_goal_reachable_and_non_mutex(), 0);
}

TEST_F(ReachWorld, WithoutPricingTheFirstLevelsDecideTheGoalTest) {
  for (int h : {0, -1}) {
    SCOPED_TRACE(h);
    SetUp();
    RvR.heuristic = h;
    build(4, chain(), {0}, {2});
    run();
    EXPECT_EQ(gft_conn[2].level, 2);
    EXPECT_EQ(best(0), BEST_ACT_INITIAL);  // offered also when the mutex did not
    EXPECT_EQ(best(2), -1);
    EXPECT_EQ(are_goal_reachable_and_non_mutex(), 1);
  }
}

TEST_F(ReachWorld, NoApplicableActionEndsAtLevelZero) {
  std::vector<Act> acts(1);
  acts[0] = {{1}, {2}, {}};
  build(3, acts, {0});
  run();
  EXPECT_EQ(RvR.fixpoint_plan_length, 0);
  EXPECT_EQ(best(0), BEST_ACT_INITIAL);
  EXPECT_EQ(count(0), 0);
  EXPECT_EQ(best(2), -1);
  EXPECT_EQ(gef_conn[0].level, -1);
}

// Equal achievers: words of the action set rising, bits from high to low
// inside a word; the one activated first stays.
TEST_F(ReachWorld, EqualAchieversTieByVisitOrder) {
  struct Case {
    int first, second, winner;
  } cases[] = {{1, 2, 2}, {1, 33, 1}, {30, 31, 31}, {31, 32, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    SetUp();
    std::vector<Act> acts(34);
    for (auto& a : acts) a = {{0}, {}, {}};
    acts[c.first] = {{0}, {1}, {}};
    acts[c.second] = {{0}, {1}, {}};
    build(2, acts, {0});
    run();
    EXPECT_EQ(best(1), c.winner);
  }
}

TEST_F(ReachWorld, AddAtStartDeletedAtEndLosesToAnyOtherAchiever) {
  RvR.durative_actions = RvR.temporal_problem = RvR.pddl2_constructs = 1;
  Act flash{{0}, {}, {1}, 1.0f, true, 2.0f};
  flash.add_start = {1};
  Act slow{{0}, {1}, {}, 5.0f, true, 3.0f};
  build(2, {flash}, {0});
  run();
  EXPECT_EQ(best(1), 0);
  EXPECT_EQ(count(1), MAXCOST);
  EXPECT_FLOAT_EQ(cost(1), 1e7f);
  EXPECT_EQ(gft_conn[1].level, 0);  // an at-start effect arrives at the action's level
  EXPECT_FLOAT_EQ(Hvar.fact_earliest_time[1], 0.0f);

  SetUp();
  RvR.durative_actions = RvR.temporal_problem = RvR.pddl2_constructs = 1;
  build(2, {flash, slow}, {0});
  run();
  EXPECT_EQ(best(1), 1);
  EXPECT_EQ(count(1), 1);
  EXPECT_FLOAT_EQ(cost(1), 5.0f);
  EXPECT_FLOAT_EQ(Hvar.ri_time[1], 3.0f);  // at end of a 3-long action
}

TEST_F(ReachWorld, AtEndConditionShiftsTheStartBack) {
  RvR.durative_actions = RvR.temporal_problem = RvR.pddl2_constructs = 1;
  // Fact 1 arrives at time 10; action 1 needs it only at end and lasts 4.
  Act make{{0}, {1}, {}, 1.0f, true, 10.0f};
  Act use{{}, {2}, {}, 1.0f, true, 4.0f};
  use.end = {1};
  build(3, {make, use}, {0});
  run();
  float start = -5;
  EXPECT_FLOAT_EQ(cri_predict_duration(1, &start), 6.0f);
  EXPECT_FLOAT_EQ(Hvar.ri_time[2], 10.0f);
}

// Goal 3 needs facts 1 and 2. With separate achievers (costs 1 and 2) the
// rules agree but for max, which takes the first of the equal counts; with
// one shared achiever the relaxed plan counts it once, the sum twice.
TEST_F(ReachWorld, PreconditionRulesOfThePrediction) {
  struct Case {
    int rule;
    bool shared;
    int count;
    float cost;
  } cases[] = {
      {6, false, 3, 4}, {4, false, 3, 4}, {1, false, 2, 2},
      {6, true, 2, 2},  {4, true, 3, 3},  {1, true, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule * 10 + c.shared);
    SetUp();
    RvR.criprecond = c.rule;
    std::vector<Act> acts(3);
    if (c.shared) {
      acts[0] = {{0}, {1, 2}, {}};
      acts[1] = {{0}, {}, {}};
    } else {
      acts[0] = {{0}, {1}, {}};
      acts[1] = {{0}, {2}, {}, 2.0f};
    }
    acts[2] = {{1, 2}, {3}, {}};
    build(4, acts, {0});
    run();
    EXPECT_EQ(count(3), c.count);
    EXPECT_FLOAT_EQ(cost(3), c.cost);
  }
}

// Fact 3 is reached first through two parallel actions of cost 5 (count 3,
// cost 15), one pass later through a chain of three actions of cost 1
// (count 3, cost 3). Its user, action 6, is priced before the cheaper
// achiever in that pass; with -improve_reachability it loses its activation
// and is priced again.
TEST_F(ReachWorld, ImprovedAchieversRepriceTheirActivatedUsers) {
  std::vector<Act> acts(7);
  acts[0] = {{0}, {1}, {}, 5.0f};
  acts[1] = {{0}, {2}, {}, 5.0f};
  acts[2] = {{1, 2}, {3}, {}, 5.0f};
  acts[3] = {{0}, {4}, {}};
  acts[4] = {{4}, {5}, {}};
  acts[5] = {{5}, {3}, {}};
  acts[6] = {{3}, {6}, {}};
  for (bool improve : {false, true}) {
    SCOPED_TRACE(improve);
    SetUp();
    RvR.improve_reachability = improve;
    build(7, acts, {0});
    run();
    EXPECT_EQ(best(3), 5);
    EXPECT_FLOAT_EQ(cost(3), 3.0f);
    EXPECT_EQ(count(6), 4);
    EXPECT_FLOAT_EQ(cost(6), improve ? 4.0f : 16.0f);
  }
}

// Fact 1 is a timed fact true from the start until time 5; action 0 needs it
// over all and adds fact 2 at end. It fits the window when it lasts 3, not
// when it lasts 10: then it is never activated and fact 2 stays unreached.
TEST_F(ReachWorld, ActionsWhoseTimedWindowsCannotBeMetStayUnreachable) {
  for (float duration : {3.0f, 10.0f}) {
    SCOPED_TRACE(duration);
    SetUp();
    RvR.durative_actions = RvR.temporal_problem = RvR.pddl2_constructs = 1;
    RvR.timed_facts = 1;
    Act go{{0}, {2}, {}, 1.0f, true, duration};
    build(3, {go}, {0});
    gft_conn[1].fact_type = FT_TIMED;
    static TimedInterval window;
    static TimedInterval* rows[1];
    static int32_t windows_per_row[1], row_of_fact[3];
    static int32_t overall[1];
    window = TimedInterval{1, -1.0f, -1.0f, 5.0f, nullptr, 0, 0.0f, -1.0, 5.0};
    rows[0] = &window;
    windows_per_row[0] = 1;
    row_of_fact[0] = row_of_fact[2] = -1;
    row_of_fact[1] = 0;
    overall[0] = 1;
    gnum_timed_facts = 1;
    gtimed_fct_vect = rows;
    gnum_tmd_interval = windows_per_row;
    ginterval_idx = row_of_fact;
    gef_conn[0].timed_preconds = static_cast<TimedPreconds*>(calloc(1, sizeof(TimedPreconds)));
    gef_conn[0].timed_preconds->PC_overall = overall;
    gef_conn[0].timed_preconds->num_PC_overall = 1;
    RvR.bit_vect_timed_prec_actions = alloc_vect(1);
    set_bit(RvR.bit_vect_timed_prec_actions, 0);
    run();
    if (duration < 5.0f) {
      EXPECT_EQ(gef_conn[0].level, 0);
      EXPECT_EQ(best(2), 0);
      EXPECT_FLOAT_EQ(Hvar.ri_time[2], 3.0f);
      EXPECT_EQ(gft_conn[2].timed_deps != nullptr && gft_conn[2].num_timed_deps == 1, true);
      EXPECT_EQ(gft_conn[2].timed_deps[0], 1);  // the fact depends on the window of fact 1
    } else {
      EXPECT_EQ(gef_conn[0].level, -1);
      EXPECT_EQ(best(2), -1);
      EXPECT_EQ(gft_conn[2].level, -1);
    }
    gnum_timed_facts = 0;
    RvR.timed_facts = 0;
  }
}

// Nodes: 0 x, 1 the constant 10, 2 (< x 10), 3 the constant 3. Effect 1
// decreases x by 3. Action 0 decreases, action 1 needs x < 10 and adds g.
TEST_F(ReachWorld, NumericLessThanIsReachedThroughRepeatedDecrease) {
  one_comparison(LESS_THAN_OP, 20, 10, DECREASE_OP, 3);
  run();
  // The lower bound of x falls 20, 17, 14, 11, 8: the comparison holds in
  // pass 3, the user is activated in pass 4 and the last pass is 5.
  EXPECT_EQ(gef_conn[1].level, 4);
  EXPECT_EQ(gft_conn[0].level, 5);
  EXPECT_EQ(RvR.fixpoint_plan_length, 5);
  EXPECT_EQ(Hvar.ri_best_decrease_act[2], 0);
  EXPECT_EQ(Hvar.ri_cvar_num_actions[2], 4);  // ceil((20 - 10) / 3)
  EXPECT_FLOAT_EQ(Hvar.ri_best_decrease_amount[0], 3.0f);
  // The relaxed plan of the user repeats the decrease ceil(10.05 / 3) = 4 times.
  EXPECT_EQ(count(0), 5);
  EXPECT_FLOAT_EQ(cost(0), 5.0f);
  EXPECT_NE(Hvar.init_num_ri[2], nullptr);
  EXPECT_EQ(Hvar.init_num_ri[2]->best_decrease_act, 0);
}

// (> (* x -1) 5) with an action that increases x: every pass moves x and
// the comparison keeps an increasing support, but it never holds. The
// passes kept alive by that alone are capped and do not count as levels.
TEST_F(ReachWorld, NumericPassesWithoutEffectAreCapped) {
  numeric({{VARIABLE_OP, 0, -1, 0},
           {FIX_NUMBER, -1, -1, -1},
           {MUL_OP, 0, 1},
           {FIX_NUMBER, -1, -1, 5},
           {GREATER_THAN_OP, 2, 3},
           {FIX_NUMBER, -1, -1, 1}},
          {{INCREASE_OP, 0, 5}});
  std::vector<Act> acts(2);
  acts[0].numeric_effects = {1};
  acts[1] = {{-4}, {0}, {}};
  build(1, acts, {}, {});
  auto t0 = std::chrono::steady_clock::now();
  run();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
  EXPECT_EQ(gef_conn[1].level, -1);
  EXPECT_EQ(gft_conn[0].level, -1);
  EXPECT_EQ(best(0), -1);
  EXPECT_EQ(RvR.fixpoint_plan_length, 1);
}

// (>= x 5000) with x = 0 and an increase by 1: more repetitions than the
// passes follow. The bounds that hold whatever the increase repeats reach
// it; the passes the cap ended do not count as levels.
TEST_F(ReachWorld, ComparisonBeyondTheNumericPassesIsReachedByRepetition) {
  one_comparison(GREATER_OR_EQUAL_OP, 0, 5000, INCREASE_OP, 1);
  run();
  EXPECT_GE(gef_conn[1].level, 1);
  EXPECT_EQ(gft_conn[0].level, gef_conn[1].level + 1);
  EXPECT_LT(RvR.fixpoint_plan_length, 10);
  EXPECT_EQ(best(0), 1);
  EXPECT_EQ(Hvar.ri_best_increase_act[2], 0);
}

// (= x 6) with x = 0 and an increase by 2: the interval rule satisfies it
// once the upper value reaches 6; the relaxed plan repeats the increase.
TEST_F(ReachWorld, EqualityPreconditionIsSupportedLikeTheComparisons) {
  one_comparison(EQUAL_OP, 0, 6, INCREASE_OP, 2);
  run();
  EXPECT_EQ(best(0), 1);
  EXPECT_EQ(count(0), 4);  // 3 increases and the user
  EXPECT_EQ(Hvar.ri_best_increase_act[2], 0);
  // The search's count of the same equality from x = 0.
  EXPECT_EQ(number_of_actions_for_unsup_numeric_precondition(2, 6.0f, 0.0f), 3);
  EXPECT_EQ(number_of_actions_for_unsup_numeric_precondition(2, 6.0f, 6.0f), 0);
}

TEST_F(ReachWorld, ActionCountOfAnUnsatisfiedComparison) {
  // 0 x, 1 c, 2..5 the comparisons x < c, x <= c, x > c, x >= c.
  numeric({{VARIABLE_OP, 0},
           {FIX_NUMBER},
           {LESS_THAN_OP, 0, 1},
           {LESS_THAN_OR_EQUAL_OP, 0, 1},
           {GREATER_THAN_OP, 0, 1},
           {GREATER_OR_EQUAL_OP, 0, 1},
           {PLUS_OP, 0, 1}},
          {});
  build(1, {}, {});
  allocate_reachability_information_data();
  allocate_reachability_compvar_information_data();
  struct Case {
    int cvar;
    float right, left, decrement, increment, assign_min, assign_max;
    int expected;
  } cases[] = {
      {2, 5, 5, 1, 0, -1e8f, -1e8f, 1},   // ceil((0 + 0.01) / 1)
      {3, 5, 7, 1, 0, -1e8f, -1e8f, 2},   // ceil(2 / 1)
      {2, 5, 4, 1, 0, -1e8f, -1e8f, 0},   // holds
      {4, 10, 0, 0, 3, -1e8f, 8, 2},      // 1 + ceil((10 - 8 + 0.01) / 3)
      {4, 10, 0, 0, 0, -1e8f, -1e8f, MAXCOST},
      {4, 10, 0, 0, 3, -1e8f, 12, 1},     // one assignment suffices
      {5, 10, 4, 0, 3, -1e8f, -1e8f, 2},  // ceil(6 / 3)
      {3, 0, 9, 2, 0, -1, -1e8f, 1},      // assignment to -1 <= 0
      {2, 0, 1e30f, 1e-30f, 0, -1e8f, -1e8f, MAXCOST},  // saturates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cvar);
    Hvar.ri_best_decrease_amount[0] = c.decrement;
    Hvar.ri_best_increase_amount[0] = c.increment;
    Hvar.ri_best_assign_min[0] = c.assign_min;
    Hvar.ri_best_assign_max[0] = c.assign_max;
    EXPECT_EQ(number_of_actions_for_unsup_numeric_precondition(c.cvar, c.right, c.left), c.expected);
  }
  EXPECT_FATAL(number_of_actions_for_unsup_numeric_precondition(6, 1, 0), 1, "ERROR in file H_relaxed:1419 ; ");
}

// A set of effects widens the relaxed bounds as if every effect read the
// bounds from before the set (an assignment takes the lower bound its
// source has by then); a second set starts from the widened bounds.
TEST_F(ReachWorld, EffectSetReadsTheBoundsFromBeforeTheSet) {
  // 0 x, 1 y, 2 c = 2. Effects: 1 x += y, 2 y += c, 3 x -= y, 4 y := x.
  numeric({{VARIABLE_OP, 0, -1, 1}, {VARIABLE_OP, 1, -1, 3}, {FIX_NUMBER, -1, -1, 2}},
          {{INCREASE_OP, 0, 1}, {INCREASE_OP, 1, 2}, {DECREASE_OP, 0, 1}, {ASSIGN_OP, 1, 0}});
  build(1, {}, {});
  allocate_reachability_information_data();
  allocate_reachability_compvar_information_data();
  const float* U = Hvar.common_level_max_values;
  const float* L = Hvar.common_level_min_values;
  ASSERT_EQ(U[1], 3.0f);
  const int32_t set[] = {-2, -1, 5, -3, -4};  // 5: a fact, skipped
  apply_numeric_effects_set_in_common_level(0, 2, set, 5);
  EXPECT_EQ(U[1], 7.0f) << "y + 2 * c";
  EXPECT_EQ(U[0], 7.0f) << "x + 2 * y with y before the set";
  EXPECT_EQ(L[0], -5.0f) << "x - 2 * y with y before the set";
  EXPECT_EQ(L[1], -5.0f) << "y := x takes the lower bound x has by then";
  EXPECT_EQ(U[2], 2.0f);
  const int32_t again[] = {-1};
  apply_numeric_effects_set_in_common_level(0, 2, again, 1);
  EXPECT_EQ(U[0], 21.0f) << "the second set reads y = 7";
}

// Failures of the fixpoint's estimates end the run with status 1 (a
// failure never looks like a finished run).
TEST_F(ReachWorld, FailuresEndWithStatusOne) {
  numeric({{VARIABLE_OP, 0, -1, 20}, {FIX_NUMBER, -1, -1, 10}, {LESS_THAN_OP, 0, 1}, {FIX_NUMBER, -1, -1, 3}},
          {{DECREASE_OP, 0, 3}, {SCALE_UP_OP, 0, 3}});
  std::vector<Act> acts(3);
  acts[0].numeric_effects = {1};
  acts[1] = {{-2}, {0}, {}};
  acts[2].numeric_effects = {2};
  build(1, acts, {}, {0});
  EXPECT_FATAL(run(), 1, "doesn't support SCALE_UP and SCALE_DOWN effects");
  acts.pop_back();
  SetUp();
  numeric({{VARIABLE_OP, 0, -1, 20}, {FIX_NUMBER, -1, -1, 10}, {LESS_THAN_OP, 0, 1}, {FIX_NUMBER, -1, -1, 3}},
          {{DECREASE_OP, 0, 3}});
  build(1, acts, {}, {0});
  run();
  // More actions than the relaxed-plan list holds.
  Hvar.ri_num_list_actions = MAX_LENGTH_H;
  clear_bit(Hvar.ri_supp_bit_vect_actions, 0);
  EXPECT_FATAL(cri_compute_action_cost(0, 1), 1, "parameter MAX_LENGTH_H");
  // A false comparison without any moving support.
  Hvar.ri_num_list_actions = 0;
  Hvar.ri_best_decrease_act[2] = Hvar.ri_best_decrease_act[0] = -1;
  EXPECT_FATAL(cri_insert_best_for_comp_var(2), 1, "ERROR in file ComputeReachInf:[0-9]+ ; \nREACHABILITY ANALISYS ERROR");
}

TEST(RepetitionCount, CeilingAtLeastOneAndSafeForAnyQuotient) {
  EXPECT_EQ(repetitions_for(10.0f, 3.0f), 4);
  EXPECT_EQ(repetitions_for(-5.0f, 2.0f), 1);
  EXPECT_EQ(repetitions_for(1.0f, 0.0f), 1);   // infinite quotient
  EXPECT_EQ(repetitions_for(0.0f, 0.0f), 1);   // not a number
  EXPECT_EQ(repetitions_for(1e30f, 1e-10f), 1);  // beyond an int
}

}  // namespace
