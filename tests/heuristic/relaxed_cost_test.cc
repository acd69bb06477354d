// Relaxed-plan costing of facts on small action graphs built in code: the
// cases of the costing, the caches of one search step, the recomputed
// information of a level, the ranking of unsupported facts and the capacity
// of the relaxed plan.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "../graph/plan_world.h"
#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/heuristic_callbacks.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "heuristic/achievers.h"
#include "heuristic/cri_levels.h"
#include "heuristic/dg_inform.h"
#include "heuristic/eval_cost.h"
#include "heuristic/hvar.h"
#include "heuristic/incons_plans.h"
#include "heuristic/reach.h"
#include "heuristic/relaxed_cost.h"

namespace {

using plan_world::Act;
using plan_world::World;

// 0 -a0-> 1 -a1|a2-> 2 -a3-> 3; a4 adds 4 from 0 and is mutex with 5.
// Initial {0}; goals {3, 5} at level 4.
World chain_world() {
  World w;
  w.num_facts = 6;
  w.acts = {Act{{0}, {1}, {}}, Act{{1}, {2}, {}}, Act{{1}, {2}, {}}, Act{{2}, {3}, {}}, Act{{0}, {4}, {}}};
  w.acts[2].cost = 5.0f;
  w.acts[3].mutex = {5};
  w.initial = {0};
  w.goals = {3, 5};
  w.length = 4;
  return w;
}

// Level -1 records of the chain: count n and best achiever per fact.
void level_minus_one(const std::vector<std::pair<int, int>>& recs) {
  for (int f = 0; f < static_cast<int>(recs.size()); f++)
    update_dg_fact_list(f, &dg_level_minus_one, recs[f].first, recs[f].second, -1, 0.0f, (float)recs[f].first);
}

class RelaxedCost : public testing::Test {
 protected:
  void SetUp() override { start(chain_world()); }

  void start(const World& w) {
    plan_world::build(w);
    // The fact-side lists: achievers and users of each fact.
    adders.assign(w.num_facts, {});
    users.assign(w.num_facts, {});
    for (int a = 0; a < static_cast<int>(w.acts.size()); a++) {
      for (int f : w.acts[a].add) adders[f].push_back(a);
      for (int f : w.acts[a].pre) users[f].push_back(a);
    }
    for (int f = 0; f < w.num_facts; f++) {
      gft_conn[f].A = adders[f].data();
      gft_conn[f].num_A = static_cast<int>(adders[f].size());
      gft_conn[f].PC = users[f].data();
      gft_conn[f].num_PC = static_cast<int>(users[f].size());
    }
    gnum_comp_var = 0;
    allocate_reachability_information_data();
    allocate_reachability_compvar_information_data();
    level_minus_one({{0, BEST_ACT_INITIAL}, {1, 0}, {2, 1}, {3, 3}, {1, 4}, {MAXCOST, -1}});
    new_evaluation(RvR.curr_plan_length);
  }

  // A fresh relaxed plan on the state of level l, bounded by nothing.
  void new_evaluation(int l) {
    reset_relaxed_plan_state();
    Hvar.constr = nullptr;
    Hvar.action = nullptr;
    Hvar.removed_act = -1;
    local_search = {};
    local_search.continue_eval = 1;
    local_search.bounded_eval = 1;
    local_search.max_act_incons = FLT_MAX;
    local_search.max_act_cost = local_search.max_act_time = FLT_MAX;
    memcpy(Hvar.true_bit_vect_facts, vectlevel[l]->fact_vect, sizeof(uint32_t) * gnum_ft_block);
    memcpy(Hvar.needed_bit_vect_facts, vectlevel[l]->prec_vect, sizeof(uint32_t) * gnum_ft_block);
  }

  std::vector<std::vector<int>> adders, users;

  static EvalCost fresh() {
    EvalCost c{};
    c.parent_action = -1;
    return c;
  }
};

TEST_F(RelaxedCost, CasesOfSupportingAFact) {
  const int top = RvR.curr_plan_length;
  {
    SCOPED_TRACE("a fact needed at level 0 costs nothing");
    EvalCost c = fresh();
    EXPECT_EQ(compute_relaxed_fact_cost(3, 0, &c, 0, FLT_MAX), 0.0f);
    EXPECT_EQ(Hvar.num_actions_define_cost, 0);
  }
  {
    SCOPED_TRACE("a single achiever is taken unrated, even when never reached");
    gef_conn[3].level = -1;
    EvalCost c = fresh();

    EXPECT_EQ(compute_relaxed_fact_cost(3, top, &c, top, FLT_MAX), 1.0f);
    EXPECT_EQ(c.best_action, 3);
    // a3, then the cheaper achiever of 2 (a1, not a2) and a0 for 1.
    ASSERT_EQ(Hvar.num_list_actions, 3);
    EXPECT_EQ(std::vector<int>(Hvar.list_actions, Hvar.list_actions + 3), (std::vector<int>{3, 1, 0}));
    EXPECT_EQ(Hvar.num_actions_define_cost, 3);
    EXPECT_TRUE(test_bit(Hvar.bit_vect_facts, 3));
  }
  {
    SCOPED_TRACE("an achiever already in the plan adds 1 and nothing else");
    const int before = Hvar.num_actions_define_cost;
    const float w = Hvar.weight_facts_define_cost;
    EvalCost c = fresh();
    EXPECT_EQ(compute_relaxed_fact_cost(3, top, &c, top, FLT_MAX), 1.0f);
    EXPECT_EQ(Hvar.num_actions_define_cost, before);
    EXPECT_EQ(Hvar.weight_facts_define_cost, w + 1.0f);
  }
  {
    SCOPED_TRACE("the fact under repair is a stop fact");
    new_evaluation(top);
    RvR.penalize_inconsistence = 1;
    Hvar.constr = unsup_fact[0];
    const int target = Hvar.constr->fact;
    EvalCost c = fresh();
    EXPECT_EQ(compute_relaxed_fact_cost(target, top, &c, top, FLT_MAX), 1e7f);
    EXPECT_EQ(local_search.continue_eval, 0);
    EXPECT_EQ(Hvar.weight_facts_define_cost, 1e7f);
    // Once stopped, nothing more is costed.
    EvalCost d = fresh();
    EXPECT_EQ(compute_relaxed_fact_cost(4, top, &d, top, FLT_MAX), 0.0f);
    EXPECT_EQ(d.best_action, -1);
  }
  {
    SCOPED_TRACE("the comparison under repair is a stop fact that lets the evaluation go on");
    new_evaluation(top);
    RvR.penalize_inconsistence = 1;
    int32_t level_number = top;
    Inconsistence repair{-1, 3, &level_number, UNSUP_NUM_FACT, nullptr, nullptr};
    Hvar.constr = &repair;
    EvalCost c = fresh();
    EXPECT_EQ(compute_relaxed_fact_cost(-3, top, &c, top, FLT_MAX), 1e7f);
    EXPECT_EQ(c.act_cost, 1e7f);
    EXPECT_EQ(local_search.continue_eval, 1);
    Hvar.constr = nullptr;
    RvR.penalize_inconsistence = 0;
  }
  {
    SCOPED_TRACE("a fact without any achiever: unsupportable, or a fixed price when unbounded");
    new_evaluation(top);
    EvalCost c = fresh();
    EXPECT_EQ(compute_relaxed_fact_cost(5, top, &c, top, FLT_MAX), 1e7f);
    EXPECT_EQ(c.weight, 1e7f);
    new_evaluation(top);
    local_search.bounded_eval = 0;
    EvalCost d = fresh();
    EXPECT_EQ(compute_relaxed_fact_cost(5, top, &d, top, FLT_MAX), 1.0f);
    EXPECT_EQ(d.act_cost, 10.0f);
    EXPECT_EQ(Hvar.weight_facts_define_cost, 1.0f);
  }
}

TEST_F(RelaxedCost, CutOffStopsAnEvaluationOverBudget) {
  const int top = RvR.curr_plan_length;
  local_search.max_act_incons = 1.0f;
  local_search.max_act_cost = local_search.max_act_time = 0.0f;
  EvalCost c = fresh();
  compute_relaxed_fact_cost(3, top, &c, top, FLT_MAX);
  // After two actions the plan is over the bound: the support stops there.
  EXPECT_EQ(local_search.continue_eval, 0);
  EXPECT_EQ(Hvar.num_actions_define_cost, 2);
  // Within budget on cost, the same plan goes on.
  new_evaluation(top);
  local_search.max_act_incons = 1.0f;
  local_search.max_act_cost = 100.0f;
  RvR.eval_weight_cost = 1.0f;
  EvalCost d = fresh();
  compute_relaxed_fact_cost(3, top, &d, top, FLT_MAX);
  EXPECT_EQ(local_search.continue_eval, 1);
  EXPECT_EQ(Hvar.num_actions_define_cost, 3);
}

TEST_F(RelaxedCost, RepeatedAchieversUnderCycleAvoidance) {
  struct Case {
    int mode;
    int fact_second;
    std::vector<int> results;  // of 5 insertions of action 1
  };
  const std::vector<Case> cases = {
      {0, 2, {1, 0, 0, 0, 0}},
      {1, 2, {1, 1, 1, 1, 0}},    // four times in all
      {2, 2, {1, -1, -1, -1, -1}},  // refused for the same fact
      {2, 7, {1, 1, 1, 1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    new_evaluation(RvR.curr_plan_length);
    RvR.avoid_best_action_cycles = k.mode;
    std::vector<int> got;
    for (int i = 0; i < 5; i++) got.push_back(insert_action_inlist(1, i == 0 ? 2 : k.fact_second));
    EXPECT_EQ(got, k.results);
    // Repeats are counted but written once.
    EXPECT_EQ(Hvar.num_list_actions, 1);
  }
}

TEST_F(RelaxedCost, RelaxedPlanCapacityEndsWithStatus1) {
  EXPECT_EXIT(
      {
        for (int i = 0; i <= MAX_LENGTH_H; i++) {
          clear_bit(Hvar.bit_vect_actions, 0);
          insert_action_inlist(0, 1);
        }
      },
      testing::ExitedWithCode(1), "");
  // The count alone does not fill the list.
  RvR.avoid_best_action_cycles = 1;
  for (int i = 0; i < 3; i++) insert_action_inlist(0, 1);
  EXPECT_EQ(Hvar.num_list_actions, 1);
}

TEST_F(RelaxedCost, AchieverCacheLivesForOneStepAndLevel) {
  RvR.fast_best_action_evaluation = 1;
  EvalCost best{};
  best.weight = FLT_MAX;
  EvalCost r{};
  const float first = evaluate_action_cost_from_list(1, 2, &r, &best, FLT_MAX);
  EXPECT_EQ(last_best_act_cost[1].num_precs, 1);
  EXPECT_EQ(last_best_act_cost[1].prec_facts[0], 1);
  // The record of the precondition changes: within the step the cache
  // answers with the old count, the next step sees the new one.
  Hvar.init_ri[1]->num_actions = 7;
  EXPECT_EQ(evaluate_action_cost_from_list(1, 2, &r, &best, FLT_MAX), first);
  RvR.total_num_try++;
  EXPECT_EQ(evaluate_action_cost_from_list(1, 2, &r, &best, FLT_MAX), 8.0f);
  // A change of the graph within the step drops the entry as well.
  Hvar.init_ri[1]->num_actions = 4;
  EXPECT_EQ(evaluate_action_cost_from_list(1, 2, &r, &best, FLT_MAX), 8.0f);
  insert_action_in_vectlevel(4, 0);
  EXPECT_EQ(evaluate_action_cost_from_list(1, 2, &r, &best, FLT_MAX), 5.0f);
  // Another level empties the entry.
  Hvar.init_ri[1]->num_actions = 2;
  EXPECT_EQ(evaluate_action_cost_from_list(1, 3, &r, &best, FLT_MAX), 3.0f);
  // A reached precondition is skipped in the cache, and a full rating runs.
  set_bit(Hvar.bit_vect_facts, 1);
  Hvar.init_ri[1]->num_actions = 9;
  EXPECT_EQ(evaluate_action_cost_from_list(1, 3, &r, &best, FLT_MAX), 1.0f);
}

TEST_F(RelaxedCost, RatingOfACandidate) {
  int32_t level_number = 2;
  Inconsistence repair{-1, 1, &level_number, UNSUP_FACT, nullptr, nullptr};
  struct Case {
    const char* what;
    int action;
    void (*setup)(Inconsistence*);
    float result;
  };
  const Case cases[] = {
      {"the largest precondition count plus one", 3, [](Inconsistence*) {}, 3.0f},
      {"preconditions ignored without their weight", 3, [](Inconsistence*) { RvR.ins_weight_prec = 0.0f; }, 1.0f},
      {"the fact under repair as precondition", 1,
       [](Inconsistence* i) {
         RvR.penalize_inconsistence = 1;
         Hvar.constr = i;
       },
       1e7f},
      {"a precondition holding initially counts one action", 0,
       [](Inconsistence*) { clear_bit(Hvar.true_bit_vect_facts, 0); }, 2.0f},
      {"a reached precondition is free", 3, [](Inconsistence*) { set_bit(Hvar.bit_vect_facts, 2); }, 1.0f},
      {"a precondition without record", 3, [](Inconsistence*) { Hvar.init_ri[2] = nullptr; }, 1e7f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    start(chain_world());
    RvR.ins_weight_mutex = 0.0f;
    k.setup(&repair);
    EvalCost best{};
    best.weight = FLT_MAX;
    EvalCost r{};
    EXPECT_EQ(best_action_evaluation(k.action, 2, &r, &best, FLT_MAX), k.result);
  }
  // A candidate already worse than the best one stops at its partial weight.
  start(chain_world());
  EvalCost best{};
  best.weight = 1.0f;
  EvalCost r{};
  EXPECT_EQ(best_action_evaluation(3, 2, &r, &best, FLT_MAX), 2.0f);
}

TEST_F(RelaxedCost, ThreeSlotListKeepsTheLargestFirst) {
  last_best_act_cost[0].num_precs = 0;
  for (auto [f, v] : std::vector<std::pair<int, float>>{{1, 2.0f}, {2, 5.0f}, {3, 1.0f}, {4, 3.0f}, {5, 0.5f}})
    update_fact_in_action_cost_list(0, 1, f, v);
  const ActionCostCache& c = last_best_act_cost[0];
  ASSERT_EQ(c.num_precs, 3);
  EXPECT_EQ(std::vector<int>(c.prec_facts, c.prec_facts + 3), (std::vector<int>{2, 4, 1}));
}

TEST_F(RelaxedCost, RepetitionsOfANumericAchieverAreFiniteAndCapped) {
  struct Case {
    float gap, amount;
    int n;
  };
  for (const Case& k : std::vector<Case>{{5.0f, 2.0f, 3}, {0.5f, 1.0f, 1}, {-3.0f, 1.0f, 1}, {4.0f, 0.0f, MAXCOST},
                                         {1e30f, 1e-30f, MAXCOST}, {HUGE_VALF, 1.0f, MAXCOST}, {std::nanf(""), 1.0f, MAXCOST}})
    EXPECT_EQ(achiever_repetitions(k.gap, k.amount), k.n) << k.gap << " / " << k.amount;
}

// The dates of reached facts belong to one relaxed plan. Between two
// evaluations other users clear the fact set (here the recomputation of a
// level's information); the next evaluation must still date its facts
// afresh, so it gives the result it gives from a clean state.
TEST_F(RelaxedCost, FactTimesOfAnEarlierEvaluationDoNotLeakIntoTheNext) {
  const int top = RvR.curr_plan_length;
  auto evaluate = [&](float* end_of_3) {
    new_evaluation(top);
    EvalCost c1 = fresh();
    compute_relaxed_fact_cost(1, top, &c1, top, FLT_MAX);
    EvalCost c3 = fresh();
    compute_relaxed_fact_cost(3, top, &c3, top, FLT_MAX);
    *end_of_3 = c3.act_time;
    return Hvar.total_time;
  };
  float ref_end = 0.0f;
  const float ref_total = evaluate(&ref_end);
  const float ref_time_1 = Hvar.time_facts[1];
  ASSERT_GT(ref_time_1, 0.0f);

  // An evaluation in which fact 0 must be bought at the fixed price dates
  // fact 1 ten time units later.
  new_evaluation(top);
  clear_bit(Hvar.true_bit_vect_facts, 0);
  local_search.bounded_eval = 0;
  EvalCost c = fresh();
  compute_relaxed_fact_cost(1, top, &c, top, FLT_MAX);
  ASSERT_GT(Hvar.time_facts[1], ref_time_1);

  cri_heuristic_for_action(4, 1);
  float end = 0.0f;
  EXPECT_FLOAT_EQ(evaluate(&end), ref_total);
  EXPECT_FLOAT_EQ(end, ref_end);
  EXPECT_FLOAT_EQ(Hvar.time_facts[1], ref_time_1);
  // A reset leaves no date behind.
  reset_relaxed_plan_state();
  for (int f = 0; f < gnum_ft_conn; f++) EXPECT_EQ(Hvar.time_facts[f], 0.0f) << f;
}

// The extractions of a recomputation start from the level's state and put
// back what they marked. Every recomputation predicts a2 through a1, whose
// add 33 lies in a word empty in that state: the list of written words of
// the set must not grow with the number of recomputations.
TEST_F(RelaxedCost, WrittenWordsOfTheSupportedSetStayBoundedOverRecomputations) {
  World w;
  w.num_facts = 40;
  w.acts = {Act{{0}, {1}, {}}, Act{{1}, {33}, {}}, Act{{33}, {34}, {}}};
  w.initial = {0};
  w.goals = {34};
  w.length = 4;
  start(w);
  insert_action_in_vectlevel(0, 0);
  for (int i = 0; i < 50; i++) cri_heuristic_for_action(0, 0);
  EXPECT_EQ(Hvar.ri_best_act[34], 2);
  EXPECT_EQ(Hvar.ri_num_actions[34], 2);
  EXPECT_LE(cri_listed_fact_words(), (size_t)gnum_ft_block);
}

TEST_F(RelaxedCost, LevelInformationIsRecomputedAndDroppedOnChange) {
  insert_action_in_vectlevel(0, 0);
  ASSERT_EQ(vectlevel[0]->action.position, 0);
  verify_cri_until_level(RvR.curr_plan_length);
  ASSERT_EQ(vectlevel[0]->dg_computed, 1);
  // From level 0 with a0 applied, 2 takes one action: a1 (cheaper than a2).
  dg_inform* d = nullptr;
  EXPECT_EQ(get_dg_fact_cost(2, 1, &d), 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->num_actions, 1);
  EXPECT_EQ(d->best_act, 1);
  get_dg_fact_cost(3, 1, &d);
  EXPECT_EQ(d->num_actions, 2);
  EXPECT_EQ(d->best_act, 3);
  // The next recomputation starts from clean arrays: a4 at level 1 reaches
  // only its own add, nothing of the previous level's expansion is left.
  EXPECT_EQ(Hvar.ri_best_act[2], 1);
  cri_heuristic_for_action(4, 1);
  EXPECT_EQ(Hvar.ri_best_act[2], -1);
  EXPECT_EQ(Hvar.ri_num_actions[3], 0);
  EXPECT_EQ(Hvar.ri_cost[2], 0.0f);
  // Removing the action drops the level's information: back to level -1.
  remove_action_from_vectlevel(0, 0, 0);
  EXPECT_EQ(vectlevel[0]->dg_computed, 0);
  get_dg_fact_cost(2, 1, &d);
  EXPECT_EQ(d, Hvar.init_ri[2]);
}

// Fact 5 holds at level 0 and a0 there deletes it: a0 is mutex with it and
// its add 1 is too. The recomputation drops 5 from the state; whether level
// 0 keeps 5 as unreachable is up to "-cri_insertion_add_mutex", otherwise
// the lookup falls through to the level -1 record.
TEST_F(RelaxedCost, FactMutexWithTheLevelActionBecomesUnreachableThereUnderTheOption) {
  for (int add_mutex : {0, 1}) {
    SCOPED_TRACE(add_mutex);
    World w = chain_world();
    w.acts[0].mutex = {5};
    w.initial = {0, 5};
    start(w);
    set_bit(gft_conn[1].ft_mutex, 5);
    set_bit(gft_conn[5].ft_mutex, 1);
    update_dg_fact_list(5, &dg_level_minus_one, 0, BEST_ACT_INITIAL, -1, 0.0f, 0.0f);
    RvR.cri_insertion_add_mutex = add_mutex;
    insert_action_in_vectlevel(0, 0);
    ASSERT_TRUE(test_bit(vectlevel[0]->fact_vect, 5));
    verify_cri_until_level(RvR.curr_plan_length);
    dg_inform* d = nullptr;
    EXPECT_EQ(get_dg_fact_cost(5, 1, &d), 0);
    ASSERT_NE(d, nullptr);
    if (add_mutex) {
      EXPECT_EQ(d, vectlevel[0]->dg_facts[5]);
      EXPECT_EQ(d->num_actions, MAXCOST);
    } else {
      EXPECT_EQ(vectlevel[0]->dg_facts[5], nullptr);
      EXPECT_EQ(d, Hvar.init_ri[5]);
    }
    // What was reached from level 0 is stored either way.
    get_dg_fact_cost(2, 1, &d);
    EXPECT_EQ(d->best_act, 1);
    remove_action_from_vectlevel(0, 0, 0);
  }
}

TEST_F(RelaxedCost, UpdatePassAddsRecordsConditionalOnTheCarriedFact) {
  // a5: 4 -> 2; a6: 1 and 2 -> 5. a4 at level 0 makes 4 true, so from
  // level 0 fact 2 takes one action; carrying 1 there makes 5 reachable
  // with two, as long as 1 holds.
  World w = chain_world();
  w.acts.push_back(Act{{4}, {2}, {}});
  w.acts.push_back(Act{{1, 2}, {5}, {}});
  for (int iterations : {0, 2}) {
    SCOPED_TRACE(iterations);
    start(w);
    insert_action_in_vectlevel(4, 0);
    verify_cri_until_level(RvR.curr_plan_length);
    ASSERT_EQ(vectlevel[0]->dg_computed, 1);
    ASSERT_NE(vectlevel[0]->dg_facts[2], nullptr);
    EXPECT_EQ(vectlevel[0]->dg_facts[2]->best_act, 5);
    RvR.cri_update_iterations = iterations;
    cri_update_for_fact(1, 0);
    const dg_inform* r = vectlevel[0]->dg_facts[5];
    if (iterations == 0) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->num_actions, 2);
    EXPECT_EQ(r->best_act, 6);
    EXPECT_EQ(r->related_fact, 1);
    EXPECT_EQ(RvR.ri_mode, 1);
    // A fact the level action needs brings no update.
    cri_update_for_fact(0, 0);
    EXPECT_EQ(vectlevel[0]->dg_facts[5], r);
  }
}

TEST_F(RelaxedCost, NextGoalsCacheIsKeptForOneStep) {
  build_relaxed_plan_for_next_goals(1);
  GraphLevel* gl = vectlevel[1];
  EXPECT_EQ(gl->next_goals_step, RvR.total_num_try);
  // Goal 3 needs a0, a1, a3 from level 1 on (0 is true there); 5 has no achiever.
  EXPECT_EQ(gl->next_goals_num_actions, 3);
  EXPECT_EQ(gl->next_goals_search_cost, 4.0f);
  Hvar.num_actions_define_cost = 77;
  build_relaxed_plan_for_next_goals(1);
  EXPECT_EQ(Hvar.num_actions_define_cost, 77);
  RvR.total_num_try++;
  build_relaxed_plan_for_next_goals(1);
  EXPECT_EQ(Hvar.num_actions_define_cost, 3);
  // A change of the graph within the step: a0 at level 0 makes 1 true at
  // level 1, and the plan is rebuilt without it.
  insert_action_in_vectlevel(0, 0);
  build_relaxed_plan_for_next_goals(1);
  EXPECT_EQ(gl->next_goals_num_actions, 2);
}

TEST_F(RelaxedCost, LookaheadOfAMove) {
  // The lookahead of a removal at level 0 costs the needs from level 1.
  Neighbor n{};
  n.act_level = 0;
  n.constraint_type = C_T_REMOVE_ACTION;
  EvalCost res{};
  build_relaxed_plan_from_action_for_next_goals(&n, &res);
  EXPECT_EQ(res.num_actions, 3);
  EXPECT_EQ(res.weight, 4.0f);  // and the unsupportable goal 5
  // After inserting a0 at level 0 its add is true: a1 and a3 remain.
  n.constraint_type = C_T_INSERT_ACTION;
  n.act_pos = 0;
  build_relaxed_plan_from_action_for_next_goals(&n, &res);
  EXPECT_EQ(res.num_actions, 2);
  EXPECT_EQ(res.act_cost, 2.0f);
}

TEST_F(RelaxedCost, UnsupportedFactsRankedByWhatTheirPlanThreatens) {
  float cost = -1.0f, time = -1.0f;
  const int top = RvR.curr_plan_length;
  // a3 (mutex with goal 5) is in the plan of 3: one other open fact threatened.
  EXPECT_EQ(compute_constr_fact(3, 3, top, 1, top, &cost, &time), 1.0f);
  EXPECT_EQ(cost, 3.0f);  // a3 + a1 + a0, the cheap achiever of 2
  EXPECT_GT(time, 0.0f);
  // A fact without achiever: no plan, cost and time start from 0.
  EXPECT_EQ(compute_constr_fact(5, 5, top, 1, top, &cost, &time), 0.0f);
  EXPECT_EQ(cost, 0.0f);
  EXPECT_EQ(time, 0.0f);
}

TEST_F(RelaxedCost, RelaxedSetsOfAnInconsistencyFollowItsFacts) {
  RvR.consider_relaxed_plan_for_inconsistences = 1;
  Inconsistence* goal3 = nullptr;
  for (int i = 0; i < RvR.num_unsup_fact; i++)
    if (unsup_fact[i]->fact == 3) goal3 = unsup_fact[i];
  ASSERT_NE(goal3, nullptr);
  define_supported_fact_for_relaxed_plan_of_inconsistences(goal3, 1);
  ASSERT_NE(goal3->relaxed_facts, nullptr);
  // Its plan relies on fact 0, true at the goal level, and uses a0, a1, a3.
  EXPECT_TRUE(test_bit(goal3->relaxed_facts, 0));
  for (int a : {0, 1, 3}) EXPECT_TRUE(test_bit(goal3->relaxed_actions, a)) << a;
  EXPECT_FALSE(test_bit(goal3->relaxed_actions, 2));
  build_total_supported_facts_relaxed_plan_bit_vector(-1, 0);
  EXPECT_TRUE(test_bit(Hvar.incons_bit_vect_facts, 0));
  build_total_supported_facts_relaxed_plan_bit_vector(1, 0);
  EXPECT_FALSE(test_bit(Hvar.incons_bit_vect_facts, 0));
  // While 0 stays true the sets are kept across steps.
  set_bit(goal3->relaxed_actions, 4);
  search_step_check_supported_fact_in_relaxed_plan_for_inconsistences();
  EXPECT_TRUE(test_bit(goal3->relaxed_actions, 4));
}

}  // namespace
