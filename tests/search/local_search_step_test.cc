// The pieces of one local-search step on small hand-built graphs: the
// neighbourhood of an unsupported fact, the fast evaluation, the choice of a
// move, the choice of the inconsistency and the adaptive parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/plan_change.h"
#include "graph/search_callbacks.h"
#include "grounding/connectivity.h"
#include "graph/plan_world.h"
#include "search/local_search.h"
#include "search/search_checks.h"
#include "search/move_choice.h"
#include "search/neighborhood.h"
#include "search/search_params.h"
#include "search/search_step.h"
#include "support/expect_fatal.h"

namespace {

using plan_world::World;
using Plan = std::vector<std::pair<int, int>>;

using namespace plan_world::key;

void insert(int a, int l) { insert_remove_action(a, l, C_T_INSERT_ACTION, 1); }

// The world's model lacks what the search reads beyond the graph: each
// fact's achievers, users and deleters and each action's compressed
// precondition and add sets.
int* copy(const std::vector<int>& v) {
  int* out = static_cast<int*>(calloc(v.size() + 1, sizeof(int)));
  std::copy(v.begin(), v.end(), out);
  return out;
}

FactBlock* blocks(const int* facts, int n, int16_t* count) {
  std::vector<FactBlock> out;
  for (int i = 0; i < n; i++) {
    const int16_t b = static_cast<int16_t>(facts[i] / 32);
    auto it = std::find_if(out.begin(), out.end(), [b](const FactBlock& x) { return x.block == b; });
    if (it == out.end()) out.push_back({b, 0}), it = out.end() - 1;
    it->bits = static_cast<int32_t>(static_cast<uint32_t>(it->bits) | (1u << (facts[i] % 32)));
  }
  *count = static_cast<int16_t>(out.size());
  FactBlock* p = static_cast<FactBlock*>(calloc(out.size() + 1, sizeof(FactBlock)));
  std::copy(out.begin(), out.end(), p);
  return p;
}

// The world has no reachability information: moves are rated by the fast
// evaluation.
void build_world(const World& w) {
  plan_world::build(w);
  RvR.heuristic = RvR.init_heuristic = 2;
  RvR.cri_intermediate_levels = 0;
  for (int f = 0; f < w.num_facts; f++) {
    std::vector<int> pc, add, del;
    for (int a = 0; a < gnum_ef_conn; a++) {
      const EfConn& ef = gef_conn[a];
      if (std::find(ef.PC, ef.PC + ef.num_PC, f) != ef.PC + ef.num_PC) pc.push_back(a);
      if (std::find(ef.A, ef.A + ef.num_A, f) != ef.A + ef.num_A) add.push_back(a);
      if (std::find(ef.D, ef.D + ef.num_D, f) != ef.D + ef.num_D) del.push_back(a);
    }
    FtConn& ft = gft_conn[f];
    ft.PC = copy(pc), ft.num_PC = static_cast<int>(pc.size());
    ft.A = copy(add), ft.num_A = static_cast<int>(add.size());
    ft.D = copy(del), ft.num_D = static_cast<int>(del.size());
  }
  for (int a = 0; a < gnum_ef_conn; a++) {
    EfConn& ef = gef_conn[a];
    ef.pc_blocks = blocks(ef.PC, ef.num_PC, &ef.num_pc_blocks);
    ef.add_blocks = blocks(ef.A, ef.num_A, &ef.num_add_blocks);
  }
}

int inconsistencies() {
  return RvR.num_unsup_fact + RvR.num_treated_c_l + RvR.num_unsup_num_fact + RvR.num_unsup_tmd_facts;
}

std::vector<std::pair<int, int>> moves() {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < num_neighborhood; i++)
    out.push_back({neighb_vect[i]->constraint_type == C_T_REMOVE_ACTION ? -100 - neighb_vect[i]->act_pos
                                                                         : neighb_vect[i]->act_pos,
                   neighb_vect[i]->act_level});
  return out;
}
// A removal of action a shows as -100 - a.
int removal(int a) { return -100 - a; }

class LocalSearchStep : public testing::Test {
 protected:
  void SetUp() override { reset_unsat_ring(); }
};

// ---------------------------------------------------------------------------
// Steps on the key world until no inconsistency is left: every step keeps the
// graph sound and the plan found reaches the goal from the initial state.

TEST_F(LocalSearchStep, StepsRepairTheKeyWorldIntoAPlanThatReachesTheGoal) {
  for (unsigned seed : {1u, 7u, 42u, 1234u}) {
    build_world(key_world(4));
    srandom(seed);
    RvR.goal_state = &ggoal_state;
    int steps = 0;
    for (; steps < 400 && inconsistencies() > 0; steps++) {
      RvR.num_inconsistences = inconsistencies();
      set_param(RvR.num_inconsistences);
      search_step(steps + 1, RvR.curr_plan_length, 0, nullptr, nullptr, nullptr);
      ASSERT_EQ(plan_world::check(), "") << "seed " << seed << " step " << steps;
      RvR.total_num_try++;
      num_try++;
    }
    ASSERT_EQ(inconsistencies(), 0) << "seed " << seed;
    const auto truths = plan_world::replay({AT_A});
    EXPECT_NE(std::find(truths.back().begin(), truths.back().end(), AT_C), truths.back().end()) << "seed " << seed;
  }
}

TEST_F(LocalSearchStep, OneSeedGivesTheSameStepsAndPlan) {
  auto run = [](unsigned seed) {
    build_world(key_world(4));
    srandom(seed);
    std::string trace;
    for (int s = 0; s < 200 && inconsistencies() > 0; s++) {
      RvR.num_inconsistences = inconsistencies();
      search_step(s + 1, RvR.curr_plan_length, 0, nullptr, nullptr, nullptr);
      trace += std::to_string(inconsistencies()) + ",";
      RvR.total_num_try++;
    }
    for (const auto& [l, a] : plan_world::plan()) trace += " " + std::to_string(l) + ":" + std::to_string(a);
    return trace;
  };
  EXPECT_EQ(run(5), run(5));
}

// ---------------------------------------------------------------------------
// Neighbourhoods.

TEST_F(LocalSearchStep, ClassicNeighbourhoodOfTheGoalOffersItsAchieverAtTheGoalLevel) {
  build_world(key_world(4));
  FactNode* goal = &vectlevel[4]->fact[AT_C];
  ASSERT_EQ(RvR.num_unsup_fact, 1);
  EXPECT_EQ(define_neighborhood(goal, 1), 1);
  EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{MOVE_BC, 4}}));
}

TEST_F(LocalSearchStep, ClassicNeighbourhoodRemovesTheNearestDeleterAndTheUsersAbove) {
  // The key picked at 0 is lost at 1 and needed by the door at 2.
  build_world(key_world(4));
  insert(PICK_KEY, 0);
  insert(LOSE_KEY, 1);
  insert(OPEN_DOOR, 2);
  FactNode* key = &vectlevel[2]->fact[HAS_KEY];
  ASSERT_GE(key->false_position, 0);
  define_neighborhood(key, 1);
  const auto m = moves();
  // The door (user at the level) and the loss (nearest deleter below while
  // the key holds there) are offered as removals; after a threat removal
  // insertions go only at the fact's own level, not below it.
  EXPECT_NE(std::find(m.begin(), m.end(), std::make_pair(removal(OPEN_DOOR), 2)), m.end());
  EXPECT_NE(std::find(m.begin(), m.end(), std::make_pair(removal(LOSE_KEY), 1)), m.end());
  for (const auto& mv : m)
    if (mv.first >= 0) EXPECT_EQ(mv.second, 2) << "insertion " << mv.first;
}

TEST_F(LocalSearchStep, WithoutActionTabuANeedNothingRemovesIsDropped) {
  // The goal's need carried down to level 3: no action uses it there, none
  // deletes it below. With action tabu it gets its achiever; without, the
  // need is dropped instead.
  for (int tabu : {1, 0}) {
    build_world(key_world(4));
    RvR.tabu_act = tabu;
    FactNode* carried = &vectlevel[3]->fact[AT_C];
    ASSERT_GT(carried->w_is_goal, 0);
    const int n = define_neighborhood(carried, 1);
    if (tabu) {
      EXPECT_EQ(moves(), (std::vector<std::pair<int, int>>{{MOVE_BC, 3}}));
    } else {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(carried->w_is_goal, 0);
      EXPECT_FALSE(test_bit(vectlevel[3]->prec_vect, AT_C));
    }
  }
  RvR.tabu_act = 1;
}

TEST_F(LocalSearchStep, FixedActionsAndFrozenLevelsAreFilteredOut) {
  build_world(key_world(4));
  insert(PICK_KEY, 0);
  reset_neighborhood();
  vectlevel[0]->action.fixed_action = 1;
  Neighbor n{};
  n.act_pos = PICK_KEY;
  n.act_level = 0;
  n.constraint_type = C_T_REMOVE_ACTION;
  insert_element_in_neighb(&n);
  EXPECT_EQ(num_neighborhood, 0);
  vectlevel[0]->action.fixed_action = 0;
  RvR.input_plan_time_limit = 1.0f;
  RvR.input_plan_level_limit = 1;
  n.constraint_type = C_T_INSERT_ACTION;
  n.act_level = 1;
  insert_element_in_neighb(&n);
  EXPECT_EQ(num_neighborhood, 0);
  n.act_level = 2;
  insert_element_in_neighb(&n);
  EXPECT_EQ(num_neighborhood, 1);
  RvR.input_plan_time_limit = 0;
}

TEST_F(LocalSearchStep, TheNeighbourhoodHolds32767ElementsAndEndsTheRunOnTheNext) {
  build_world(key_world(2));
  reset_neighborhood();
  Neighbor n{};
  n.act_pos = MOVE_AB;
  n.constraint_type = C_T_INSERT_ACTION;
  for (int i = 0; i < MAX_MAX_NODES - 1; i++) insert_element_in_neighb(&n);
  EXPECT_EQ(num_neighborhood, 32767);
  EXPECT_FATAL(insert_element_in_neighb(&n), 1, "parameter MAX_MAX_NODES");
}

// ---------------------------------------------------------------------------
// Evaluation and choice of a move.

// Neighbourhood of elements with given actions, levels and weights; weights
// are set directly since the evaluation reruns: the test uses a fake world
// where the fast evaluation gives the wanted counts.
struct Elem {
  int act;
  int level;
  int16_t kind;
};

void fill(const std::vector<Elem>& elems) {
  reset_neighborhood();
  for (const Elem& e : elems) {
    Neighbor n{};
    n.act_pos = e.act;
    n.act_level = e.level;
    n.constraint_type = e.kind;
    insert_element_in_neighb(&n);
  }
}

TEST_F(LocalSearchStep, FastEvaluationCountsFalsePreconditionsAndBrokenNeededNoOps) {
  build_world(key_world(4));
  insert(PICK_KEY, 0);
  insert(OPEN_DOOR, 2);  // the key's no-op at 1 now carries a need
  struct Case {
    Elem e;
    float weight;
  };
  const std::vector<Case> cases = {
      {{MOVE_BC, 4, C_T_INSERT_ACTION}, 1.0f},   // AT_B false at 4 (the door opened at 2)
      {{MOVE_BC, 2, C_T_INSERT_ACTION}, 2.0f},   // AT_B and OPEN false at 2
      {{MOVE_AB, 0, C_T_INSERT_ACTION}, 0.0f},   // AT_A holds at 0
      {{LOSE_KEY, 1, C_T_INSERT_ACTION}, 1.0f},  // deletes the needed key carried at 1
      {{PICK_KEY, 0, C_T_REMOVE_ACTION}, 1.0f},  // the key it adds is needed at 1
  };
  for (const Case& c : cases) {
    fill({c.e});
    EXPECT_FLOAT_EQ(fast_action_cost(neighb_vect[0]), c.weight) << c.e.act << "@" << c.e.level;
  }
}

TEST_F(LocalSearchStep, FindMinKeepsTiesOfDistinctActionsWithinHalfAUnit) {
  build_world(key_world(4));
  // Two insertions of the same action at different levels count once; the
  // other action with the same value ties.
  fill({{MOVE_AB, 0, C_T_INSERT_ACTION}, {MOVE_AB, 1, C_T_INSERT_ACTION}, {PICK_KEY, 0, C_T_INSERT_ACTION},
        {MOVE_BC, 4, C_T_INSERT_ACTION}});
  int t = 0, e = 0;
  const float best = find_min(nullptr, pos_temp_vect, num_neighborhood, &t, &e);
  // MOVE_AB at 0 and PICK_KEY at 0 have no false precondition: value 0.
  EXPECT_FLOAT_EQ(best, 0.0f);
  EXPECT_EQ(pos_temp_vect[0], 0);
  std::vector<int> ties(pos_temp_vect, pos_temp_vect + t);
  EXPECT_EQ(std::count(ties.begin(), ties.end(), 1), 0) << "same action at another level";
  EXPECT_NE(std::find(ties.begin(), ties.end(), 2), ties.end());
}

TEST_F(LocalSearchStep, NoiseDecidesBetweenARandomMoveAndTheBest) {
  // Two moves for the goal: MOVE_AB at 0 leaves nothing false, MOVE_BC at 4
  // leaves two preconditions false. With noise 0 the best is always applied;
  // with noise 100 every move is random, so the worse one shows up.
  for (int noise : {0, 100}) {
    int worse = 0;
    for (unsigned seed = 1; seed <= 30; seed++) {
      build_world(key_world(4));
      RvR.noise = noise;
      srandom(seed);
      fill({{MOVE_BC, 4, C_T_INSERT_ACTION}, {MOVE_AB, 0, C_T_INSERT_ACTION}});
      FactNode* goal = &vectlevel[4]->fact[AT_C];
      fix_unsup_fact(unsup_fact[goal->false_position], 2);
      if (vectlevel[4]->action.position == MOVE_BC) worse++;
    }
    if (noise == 0)
      EXPECT_EQ(worse, 0);
    else
      EXPECT_GT(worse, 0);
  }
}

TEST_F(LocalSearchStep, ASingleCandidateIsAppliedWithoutEvaluation) {
  build_world(key_world(4));
  RvR.noise = 0;
  FactNode* goal = &vectlevel[4]->fact[AT_C];
  ASSERT_EQ(define_neighborhood(goal, 1), 1);
  neighb_vect[0]->cost.weight = 99.0f;
  fix_unsup_fact(unsup_fact[goal->false_position], 1);
  EXPECT_EQ(neighb_vect[0]->cost.weight, 0.0f);
  EXPECT_EQ(vectlevel[4]->action.position, MOVE_BC);
}

TEST_F(LocalSearchStep, AnEmptyNeighbourhoodKeepsTheFalseNeededFactListedWithOrWithoutTabu) {
  // The goal is false and needed: taking it off the list would let the
  // graph count as solved.
  for (int tabu : {1, 0}) {
    build_world(key_world(4));
    RvR.tabu_act = tabu;
    FactNode* goal = &vectlevel[4]->fact[AT_C];
    const int listed = RvR.num_unsup_fact;
    EXPECT_EQ(fix_unsup_fact(unsup_fact[goal->false_position], 0), -1) << "tabu " << tabu;
    EXPECT_GE(goal->false_position, 0) << "tabu " << tabu;
    EXPECT_EQ(RvR.num_unsup_fact, listed);
    EXPECT_EQ(plan_world::plan(), (std::vector<std::pair<int, int>>{}));
  }
  RvR.tabu_act = 1;
}

// ---------------------------------------------------------------------------
// Choice of the inconsistency.

// Goal 0 holds from the start, goal 1 needs action 0, which is mutex with
// fact 0; action 1 adds fact 0 again. Action 0 at 1 threatens the carried
// fact 0, action 1 at 3 supports the goal again: only the threat is left.
World threat_world() {
  World w;
  w.num_facts = 2;
  w.acts = {{.add = {1}, .mutex = {0}}, {.add = {0}}};
  w.initial = {0};
  w.goals = {0, 1};
  w.length = 4;
  return w;
}

void make_threat_only() {
  insert(0, 1);
  insert(1, 3);
}

TEST_F(LocalSearchStep, AChosenThreatLeavesItsListWithoutAMove) {
  build_world(threat_world());
  make_threat_only();
  ASSERT_GT(RvR.num_treated_c_l, 0);
  ASSERT_EQ(RvR.num_unsup_fact, 0);
  const Plan before = plan_world::plan();
  const int threats = RvR.num_treated_c_l;
  search_step(1, RvR.curr_plan_length, 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(RvR.num_treated_c_l, threats - 1);
  EXPECT_EQ(plan_world::plan(), before);
}

TEST_F(LocalSearchStep, MixedChooserNeverDividesByZero) {
  // Only timed entries and threats while timed entries are not chosen, and
  // only timed entries: a listed entry comes back.
  build_world(threat_world());
  make_threat_only();
  ASSERT_EQ(RvR.num_unsup_fact, 0);
  insert_unsup_timed_fact(1, 2);
  RvR.neighb_with_timed_fa = 0;
  for (unsigned seed = 1; seed < 20; seed++) {
    srandom(seed);
    Inconsistence* inc = choose_inconsistence();
    EXPECT_TRUE(inc->kind == TREATED_FACT || inc->kind == UNSUP_TMD_FACT);
  }
  RvR.neighb_with_timed_fa = 1;
}

TEST_F(LocalSearchStep, NonUniformDrawStaysBelowTheCount) {
  RvR.nonuniform_random = 1;
  std::vector<int> seen(3, 0);
  for (unsigned seed = 1; seed < 400; seed++) {
    srandom(seed);
    const int k = draw_index(3);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, 3);
    seen[k]++;
  }
  EXPECT_GT(seen[0], seen[1]);
  EXPECT_GT(seen[1], 0);
  RvR.nonuniform_random = 0;
}

TEST_F(LocalSearchStep, StrategiesThatTakeNoEntryStillAnswerWithAListedOne) {
  build_world(key_world(4));
  insert(OPEN_DOOR, 2);
  ASSERT_GE(RvR.num_unsup_fact, 2);
  for (int strategy : {200, 4, 400}) {
    RvR.i_choice = strategy;
    srandom(3);
    if (strategy == 400) {
      Inconsistence* inc = choose_min_cost_inconsistence();
      EXPECT_EQ(inc->kind, UNSUP_FACT);
    } else {
      const int i = choose_min_cost_unsup_fact();
      EXPECT_GE(i, 0);
      EXPECT_LT(i, RvR.num_unsup_fact);
    }
  }
  RvR.i_choice = 25;
}

TEST_F(LocalSearchStep, FactTabuCountsChoicesAtMostTwoStepsApart) {
  build_world(key_world(4));
  RvR.i_choice = 25;
  const int f = unsup_fact[0]->fact;
  const int t = 10;
  for (int step : {t, t + 1, t + 3}) {
    RvR.total_num_try = step;
    choose_min_cost_unsup_fact();
  }
  EXPECT_EQ(gft_conn[f].tabu_count, 3);
  RvR.total_num_try = t + 5;
  EXPECT_TRUE(is_fact_in_tabu(f));
  RvR.total_num_try = t + 6;
  EXPECT_FALSE(is_fact_in_tabu(f));
  // A choice after a longer pause starts the count again.
  choose_min_cost_unsup_fact();
  EXPECT_EQ(gft_conn[f].tabu_count, 1);
}

TEST_F(LocalSearchStep, MaxLevelChooserTakesAnEntryAtLevelZero) {
  build_world(threat_world());
  make_threat_only();
  ASSERT_EQ(RvR.num_unsup_fact, 0);
  insert_unsup_fact(&vectlevel[0]->fact[1]);
  srandom(1);
  EXPECT_EQ(*choose_max_level_inconsistence()->level, 0);
}

// ---------------------------------------------------------------------------
// Adaptive parameters.

TEST_F(LocalSearchStep, NoiseGrowsByHalfWhileTheCountIsStuck) {
  initialize_preset_values();
  reset_unsat_ring();
  std::vector<int> seen;
  for (int step = 1; step <= 25 * 7; step++) {
    set_param(4);
    if (step % 25 == 0) seen.push_back(RvR.noise);
  }
  EXPECT_EQ(seen, (std::vector<int>{15, 22, 33, 49, 73, 73, 73}));
  EXPECT_EQ(RvR.tabu_length, 10);  // 5 -> 6 -> 7 -> 8 -> 9 -> 10, growing with the noise
}

TEST_F(LocalSearchStep, AMovingCountResetsNoiseAndTabuLength) {
  initialize_preset_values();
  reset_unsat_ring();
  RvR.noise = 40;
  RvR.restart_noise = 10;
  RvR.tabu_length = 9;
  for (int step = 0; step < 25; step++) set_param(step % 2 ? 10 : 0);
  EXPECT_EQ(RvR.noise, 10);
  EXPECT_EQ(RvR.tabu_length, RvR.init_tabu_length);
}

TEST_F(LocalSearchStep, StrategyRotatesFromTheSixthRestart) {
  initialize_preset_values();
  reset_heuristic_parameters();
  std::vector<int> seen;
  for (int r = 0; r <= 9; r++) {
    set_heuristic_parameters(r);
    seen.push_back(RvR.i_choice);
  }
  EXPECT_EQ(seen, (std::vector<int>{25, 25, 25, 25, 25, 25, 22, 2, 1, 25}));
}

TEST_F(LocalSearchStep, MultipliersStayWithinOneAndTen) {
  build_world(key_world(4));
  insert(PICK_KEY, 0);
  gef_conn[PICK_KEY].lambda_me = 10.0f;
  EXPECT_FLOAT_EQ(update_mutex(PICK_KEY), 10.0f);
  EXPECT_EQ(gef_conn[PICK_KEY].lambda_flags, 2);
  gef_conn[PICK_KEY].lambda_flags = 0;
  gef_conn[PICK_KEY].lambda_prec = 1.0f;
  update_decr_me_prec();
  EXPECT_FLOAT_EQ(gef_conn[PICK_KEY].lambda_prec, 1.0f);
  EXPECT_LT(gef_conn[PICK_KEY].lambda_me, 10.0f);
  // An unsupported precondition of a plan action raises its multiplier.
  insert(OPEN_DOOR, 2);
  const float before = gef_conn[OPEN_DOOR].lambda_prec;
  update_precond();
  EXPECT_GT(gef_conn[OPEN_DOOR].lambda_prec, before);
  EXPECT_EQ(gef_conn[OPEN_DOOR].lambda_flags, 1);
  // Goals: the goal level's unsupported fact raises the goal multiplier.
  EXPECT_EQ(RvR.lm_goals_raised, 1);
}

// ---------------------------------------------------------------------------
// Final re-check of a finished graph.

TEST_F(LocalSearchStep, CheckNumPrecListsAPreconditionThatDoesNotHold) {
  build_world(key_world(4));
  insert(OPEN_DOOR, 2);
  // Take the unsupported preconditions out of the list, as if it had lost
  // them.
  const int listed = RvR.num_unsup_fact;
  for (int i = RvR.num_unsup_fact - 1; i >= 0; i--) {
    FactNode* node = &vectlevel[*unsup_fact[i]->level]->fact[unsup_fact[i]->fact];
    if (*node->level != 2) continue;
    std::swap(unsup_fact[i], unsup_fact[RvR.num_unsup_fact - 1]);
    const int f = unsup_fact[i]->fact;
    vectlevel[*unsup_fact[i]->level]->fact[f].false_position = i;
    node->false_position = -1;
    RvR.num_unsup_fact--;
  }
  ASSERT_EQ(RvR.num_unsup_fact, listed - 2);
  check_num_prec();
  EXPECT_EQ(RvR.num_unsup_fact, listed);  // AT_B and HAS_KEY at level 2 again
}

}  // namespace

namespace {

// Stuck counts over many restarts keep growing the tabu length; it stops
// short of overflowing.
TEST_F(LocalSearchStep, TabuLengthGrowthSaturates) {
  initialize_preset_values();
  reset_unsat_ring();
  RvR.tabu_length = 900000000;
  RvR.noise = 10;
  for (int step = 0; step < 25 * 3; step++) {
    set_param(4);
    RvR.noise = 10;  // a restart sets the noise back, not the tabu length
  }
  EXPECT_EQ(RvR.tabu_length, 1000000000);
}

}  // namespace
