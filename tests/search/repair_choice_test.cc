// Choice of the numeric and timed inconsistency to repair, on hand-made
// inconsistency lists; the move of an action to a later window of a timed
// fact, its critical path and the repair step of a timed entry, on a
// hand-made window table.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/ordering.h"
#include "graph/plan_change.h"
#include "graph/time.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "grounding/records.h"
#include "grounding/timed.h"
#include "heuristic/eval_cost.h"
#include "model/mutex.h"
#include "search/neighborhood.h"
#include "search/repair_choice.h"
#include "search/repair_moves.h"
#include "search/search_params.h"
#include "search/search_step.h"
#include "support/model_lists.h"

namespace {

// Lists `levels` as numeric (or timed) inconsistencies; the list slots are
// emptied again at the end (the list would reuse the records).
struct Entries {
  std::vector<int32_t> levels;
  std::vector<Inconsistence> recs;
  Inconsistence** list;
  Entries(std::vector<int32_t> ls, bool timed)
      : levels(std::move(ls)), recs(levels.size()), list(timed ? unsup_tmd_facts : unsup_num_fact) {
    for (size_t i = 0; i < levels.size(); i++) {
      recs[i].level = &levels[i];
      recs[i].fact = 0;
      list[i] = &recs[i];
    }
    (timed ? RvR.num_unsup_tmd_facts : RvR.num_unsup_num_fact) = (int)levels.size();
  }
  ~Entries() {
    for (size_t i = 0; i < levels.size(); i++) list[i] = nullptr;
  }
};

std::set<int> choices(int (*choose)(), int draws = 64) {
  std::set<int> seen;
  for (int i = 0; i < draws; i++) seen.insert(choose());
  return seen;
}

TEST(RepairChoice, NumericEntryByLevel) {
  RvR = {};
  srandom(7);
  struct Case {
    int strategy;
    std::vector<int32_t> levels;
    std::set<int> expected;
  };
  const Case cases[] = {
      {3, {2, 7, 7}, {2}},  // highest level, highest index among equals
      {5, {2, 7, 7}, {2}},
      {3, {0, 0}, {0}},     // all at level 0: the first entry
      {0, {4, 2}, {1}},     // lowest level
      {0, {4, 4}, {0, 1}},  // equal levels: either
  };
  for (const Case& c : cases) {
    RvR.i_choice = c.strategy;
    Entries e(c.levels, false);
    EXPECT_EQ(choices(choose_min_cost_unsup_num_fact), c.expected) << "strategy " << c.strategy;
    EXPECT_EQ(RvR.num_fact_chosen, 1);
  }
}

// The mixed chooser of a step hands numeric entries to their own chooser
// under every strategy but the random one: the lowest-level entry wins, and
// the choice steers the strategy rotation (1 goes on to 2, not back to 25).
TEST(RepairChoice, MixedChooserTakesTheLowestNumericEntryAndSteersTheRotation) {
  RvR = {};
  RvR.heuristic = 6;
  for (unsigned seed = 1; seed <= 20; seed++) {
    srandom(seed);
    RvR.i_choice = 25;
    RvR.num_fact_chosen = 0;
    Entries e({6, 2, 9}, false);
    ASSERT_EQ(RvR.num_unsup_fact + RvR.num_treated_c_l + RvR.num_unsup_tmd_facts, 0);
    EXPECT_EQ(choose_inconsistence(), &e.recs[1]) << "seed " << seed;
    EXPECT_EQ(RvR.num_fact_chosen, 1);
  }
  RvR.i_choice = 1;
  set_heuristic_parameters(6);
  EXPECT_EQ(RvR.i_choice, 2);
  // The random strategy takes any entry and leaves the flag alone.
  RvR.num_fact_chosen = 0;
  std::set<long> seen;
  for (unsigned seed = 1; seed <= 40; seed++) {
    srandom(seed);
    RvR.i_choice = 1;
    Entries e({6, 2, 9}, false);
    seen.insert(choose_inconsistence() - e.recs.data());
  }
  EXPECT_GT(seen.size(), 1u);
  EXPECT_EQ(RvR.num_fact_chosen, 0);
  set_heuristic_parameters(6);
  EXPECT_EQ(RvR.i_choice, 25);
}

TEST(RepairChoice, TimedEntryByLevelAndEmptyList) {
  RvR = {};
  srandom(11);
  RvR.i_choice = 3;
  {
    Entries e({3, 9, 9, 1}, true);
    EXPECT_EQ(choices(choose_min_cost_unsup_tmd_fact), std::set<int>{2});
  }
  RvR.i_choice = 2;
  {
    Entries e({3, 1, 4}, true);
    EXPECT_EQ(choices(choose_min_cost_unsup_tmd_fact), std::set<int>{1});
  }
  // An empty list gives no entry (and draws nothing modulo 0).
  RvR.num_unsup_tmd_facts = 0;
  EXPECT_EQ(choose_min_cost_unsup_tmd_fact(), -1);
}

constexpr int kFacts = 3;
constexpr int kTimed = 2;  // windows [0, 3], [5, 10]

class TimedShift : public testing::Test {
 protected:
  void SetUp() override {
    begin_durative_model(kFacts, {kTimed});
    RvR.mutex_mode = 0;
    gnum_ef_conn = 0;
    gef_conn = static_cast<EfConn*>(calloc(8, sizeof(EfConn)));
    EF_EF_mutex = alloc_tri_matrix(8);
    for (int f = 0; f < kFacts; f++) gft_conn[f].ft_mutex = alloc_vect((size_t)gnum_ft_block);
    RvR.bit_vect_timed_prec_actions = alloc_vect(1);
    gnum_timed_facts = 1;
    ginterval_idx = static_cast<int32_t*>(calloc(kFacts, sizeof(int32_t)));
    for (int f = 0; f < kFacts; f++) ginterval_idx[f] = f == kTimed ? 0 : -1;
    gtimed_fct_vect = static_cast<TimedInterval**>(calloc(1, sizeof(TimedInterval*)));
    gtimed_fct_vect[0] = static_cast<TimedInterval*>(calloc(2, sizeof(TimedInterval)));
    const float bounds[2][2] = {{0, 3}, {5, 10}};
    for (int w = 0; w < 2; w++) {
      gtimed_fct_vect[0][w].fact = kTimed;
      gtimed_fct_vect[0][w].start = bounds[w][0];
      gtimed_fct_vect[0][w].end = bounds[w][1];
      gtimed_fct_vect[0][w].exact_start = bounds[w][0];
      gtimed_fct_vect[0][w].exact_end = bounds[w][1];
      gtimed_fct_vect[0][w].slack = FLT_MAX;
    }
    gnum_tmd_interval = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    gnum_tmd_interval[0] = 2;
    gnum_tmd_interval_block = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    gnum_tmd_interval_block[0] = 1;
    gtimed_fct_bitarray = static_cast<uint32_t**>(calloc(1, sizeof(uint32_t*)));
    gtimed_fct_bitarray[0] = alloc_vect(1);
    reset_constraint_matrix();
    reset_propagation_vect();
  }

  int action(float duration, std::vector<int32_t> at_start) {
    const int a = gnum_ef_conn++;
    EfConn& e = gef_conn[a];
    e.position = a;
    e.split_mark = SPLIT_MARK_NONE;
    e.duration = duration;
    e.PC = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    e.A = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    e.D = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    auto* tp = static_cast<TimedPreconds*>(calloc(1, sizeof(TimedPreconds)));
    tp->PC_start = static_cast<int32_t*>(calloc(at_start.size() + 1, sizeof(int32_t)));
    for (size_t i = 0; i < at_start.size(); i++) tp->PC_start[i] = at_start[i];
    tp->num_PC_start = (int)at_start.size();
    tp->PC_overall = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    tp->PC_end = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
    e.timed_preconds = tp;
    set_bit(RvR.bit_vect_timed_prec_actions, (size_t)a);
    return a;
  }
};

// Two actions; the second needs the timed fact and sits in its first
// window: its wanted start is that of the second window. In the last
// window it gets no move, and its critical path is both actions with their
// accumulated durations.
TEST_F(TimedShift, LaterWindowThenCriticalPath) {
  const int a = action(2, {});
  const int b = action(1, {kTimed});
  create_first_levels(3);
  RvR.curr_plan_length = 2;
  ActionNode* na = &vectlevel[0]->action;
  na->position = a;
  na->w_is_used = 1;
  na->time_f = 2;
  ActionNode* nb = &vectlevel[1]->action;
  nb->position = b;
  nb->w_is_used = 1;
  ASSERT_EQ(find_temporal_interval(nb, nullptr, 2), 2.0f);
  nb->time_f = 3;
  nb->action_f = na;
  ASSERT_EQ(nb->PC_interval[0], 0);

  FactNode* fact = &vectlevel[1]->fact[kTimed];
  float shift = -1;
  int levels[8];
  ASSERT_GE(timed_shift_and_critical_path(fact, &shift, levels, 8), 1);
  EXPECT_EQ(shift, 5.0f) << "start of the next window";
  EXPECT_EQ(levels[0], 1);

  // Now in the last window: no move in time, the path only (the action
  // first, then its critical predecessors).
  nb->PC_interval[0] = 1;
  nb->action_f = na;
  shift = -1;
  ASSERT_EQ(timed_shift_and_critical_path(fact, &shift, levels, 8), 2);
  EXPECT_EQ(shift, -1.0f);
  EXPECT_EQ(levels[0], 1);
  EXPECT_EQ(levels[1], 0);
  EXPECT_EQ(slack_vect[1], 1.0f);
  EXPECT_EQ(slack_vect[0], 3.0f);
  EXPECT_EQ(timed_shift_and_critical_path(fact, &shift, levels, 1), 1) << "the path stops at the capacity";
  // A level above the plan has nothing to repair.
  RvR.curr_plan_length = 0;
  EXPECT_EQ(timed_shift_and_critical_path(fact, &shift, levels, 8), 0);
}

// A critical predecessor whose level has been emptied ends the path, and
// the neighbourhood takes no move without an action: no removal of level
// 0's empty node, none of an action its level does not hold, no insertion
// of no action.
TEST_F(TimedShift, NoMoveWithoutAnAction) {
  const int a = action(2, {});
  const int b = action(1, {kTimed});
  create_first_levels(3);
  RvR.curr_plan_length = 2;
  ActionNode* emptied = &vectlevel[0]->action;
  emptied->position = -1;
  ActionNode* nb = &vectlevel[1]->action;
  nb->position = b;
  nb->w_is_used = 1;
  ASSERT_EQ(find_temporal_interval(nb, nullptr, 2), 2.0f);
  nb->time_f = 3;
  nb->PC_interval[0] = 1;  // last window: no move in time
  nb->action_f = emptied;

  float shift = -1;
  ASSERT_EQ(define_neighborhood_for_timed_fact(&vectlevel[1]->fact[kTimed], &shift, 1), 1);
  EXPECT_EQ(neighb_vect[0]->act_pos, b);
  EXPECT_EQ(neighb_vect[0]->act_level, 1);

  struct Case {
    int action, level, kind;
  };
  const Case refused[] = {{-1, 0, C_T_REMOVE_ACTION}, {a, 1, C_T_REMOVE_ACTION}, {a, 0, C_T_REMOVE_ACTION},
                          {-1, 1, C_T_INSERT_ACTION}};
  for (const Case& c : refused) {
    Neighbor e{};
    e.act_pos = c.action;
    e.act_level = c.level;
    e.constraint_type = (int16_t)c.kind;
    insert_element_in_neighb(&e);
    EXPECT_EQ(num_neighborhood, 1) << "action " << c.action << " level " << c.level << " kind " << c.kind;
  }
  Neighbor ok{};
  ok.act_pos = a;
  ok.act_level = 1;
  ok.constraint_type = C_T_INSERT_ACTION;
  insert_element_in_neighb(&ok);
  EXPECT_EQ(num_neighborhood, 2);
}

// The window lists name exactly the actions given, per window.
void expect_listed(const std::vector<std::vector<ActionNode*>>& lists) {
  for (size_t w = 0; w < lists.size(); w++) {
    SCOPED_TRACE("window " + std::to_string(w));
    const TimedInterval& win = gtimed_fct_vect[0][w];
    ASSERT_EQ(win.num_act_PC, (int)lists[w].size());
    for (size_t i = 0; i < lists[w].size(); i++) EXPECT_EQ(win.act_PC[i], lists[w][i]);
  }
}

// The move to the later window survives the re-timing that follows it, and
// the action is listed in the window it uses only. Re-timing it from its
// conditions alone brings it back to the first window, again listed once.
TEST_F(TimedShift, LaterWindowHoldsAndListsFollowTheAction) {
  const int a = action(2, {});
  const int b = action(1, {kTimed});
  create_first_levels(3);
  RvR.curr_plan_length = 2;
  ActionNode* na = &vectlevel[0]->action;
  na->position = a;
  na->w_is_used = 1;
  na->time_f = 2;
  ActionNode* nb = &vectlevel[1]->action;
  nb->position = b;
  nb->w_is_used = 1;
  ASSERT_EQ(find_temporal_interval(nb, nullptr, 2), 2.0f);
  nb->time_f = 3;
  expect_listed({{nb}, {}});

  float shift = -1;
  int levels[8];
  ASSERT_GE(timed_shift_and_critical_path(&vectlevel[1]->fact[kTimed], &shift, levels, 8), 1);
  ASSERT_EQ(shift, 5.0f);
  EXPECT_EQ(nb->time_f, 6.0f) << "starts where the later window opens";
  EXPECT_EQ(nb->PC_interval[0], 1);
  expect_listed({{}, {nb}});

  insert_time(nb);
  EXPECT_EQ(nb->time_f, 1.0f);
  EXPECT_EQ(nb->PC_interval[0], 0);
  expect_listed({{nb}, {}});
}

// A timed entry whose level holds no action has an empty neighbourhood: the
// step drops it and leaves the plan as it is.
TEST_F(TimedShift, EmptyNeighbourhoodDropsTheEntry) {
  const int a = action(1, {kTimed});
  create_first_levels(3);
  RvR.curr_plan_length = 2;
  ActionNode* na = &vectlevel[0]->action;
  na->position = a;
  na->w_is_used = 1;
  ASSERT_EQ(find_temporal_interval(na, nullptr, 0), 0.0f);
  na->time_f = 1;
  RvR.num_plan_actions = 1;
  insert_unsup_timed_fact(kTimed, 1);
  ASSERT_EQ(RvR.num_unsup_tmd_facts, 1);
  Inconsistence* entry = unsup_tmd_facts[0];

  float shift = -1;
  const int n = define_neighborhood_for_timed_fact(&vectlevel[1]->fact[kTimed], &shift, 1);
  ASSERT_EQ(n, 0);
  EXPECT_EQ(fix_unsup_timed_fact(entry, n, shift), 0);
  EXPECT_EQ(RvR.num_unsup_tmd_facts, 0);
  EXPECT_EQ(vectlevel[1]->fact[kTimed].false_position, -1);
  EXPECT_EQ(na->position, a) << "the plan is unchanged";
  EXPECT_EQ(na->w_is_used, 1);
  EXPECT_EQ(na->time_f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Timed entries of equal level and equal constraint count are ranked by the
// time their supporting relaxed plan gives the fact: (q) comes after a 1 s
// action, (p) after a 10 s one, both at the same cost.

namespace {

const char* kTimingDomain = R"(
(define (domain timing)
  (:requirements :durative-actions)
  (:predicates (base) (p) (q) (done))
  (:durative-action slow-p :parameters () :duration (= ?duration 10)
    :condition (at start (base)) :effect (at end (p)))
  (:durative-action fast-q :parameters () :duration (= ?duration 1)
    :condition (at start (base)) :effect (at end (q)))
  (:durative-action finish :parameters () :duration (= ?duration 1)
    :condition (and (at start (p)) (at start (q))) :effect (at end (done))))
)";

const char* kTimingProblem = R"(
(define (problem timing-1) (:domain timing)
  (:init (base))
  (:goal (done)))
)";

const bool timed_choice_registered =
    register_graph_command("as_timed",
                           [](const GraphArgs& a) {
                             // as_timed FACT: listed as a timed fact (one that
                             // actions also add).
                             gft_conn[a.fact(1)].fact_type = FT_TIMED;
                           }) &&
    register_graph_command("tmd_choice", [](const GraphArgs& a) {
  // tmd_choice STRATEGY: the facts chosen over twenty seeds.
  std::set<std::string> seen;
  char name[NAME_BUF_SIZE];
  for (unsigned seed = 1; seed <= 20; seed++) {
    srandom(seed);
    RvR.i_choice = a.integer(1);
    const int i = choose_min_cost_unsup_tmd_fact();
    seen.insert(print_ft_name_string(unsup_tmd_facts[i]->fact, name));
  }
  printf("=");
  for (const std::string& s : seen) printf(" %s", s.c_str());
  printf("\n");
});

TEST(RepairChoice, TimedEntriesOfOneLevelRankByTheTimeOfTheirSupport) {
  (void)timed_choice_registered;
  GraphRun r = run_graph_script(kTimingDomain, kTimingProblem, R"(
start 2
init
as_timed (p)
as_timed (q)
unsup_tmd (p) 1
unsup_tmd (q) 1
tmd_choice 22
tmd_choice 23
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= (q )\n= (q )\n");
}

}  // namespace
