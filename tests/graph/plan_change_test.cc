// Insertion and removal of actions on a ground model built in code: needs
// and truths along the no-ops, threats, unsupported facts, the removal
// cascade of the plan-change entry, round trips and random runs under the
// graph checks.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "graph/graph_records.h"
#include "graph/plan_change.h"
#include "graph/propagation.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "base/bits.h"
#include "plan_world.h"
#include "support/expect_fatal.h"

namespace {

using plan_world::Act;
using plan_world::World;
using Plan = std::vector<std::pair<int, int>>;

using namespace plan_world::key;

void insert(int a, int l) { insert_remove_action(a, l, C_T_INSERT_ACTION, 1); }
void remove(int a, int l) { insert_remove_action(a, l, C_T_REMOVE_ACTION, 1); }

// One random move: a plan action removed (one time in three, and always
// once the goal level is past 14) or a random action inserted at a random
// level.
void random_move(std::mt19937& rng) {
  const Plan p = plan_world::plan();
  if (!p.empty() && (rng() % 3 == 0 || RvR.curr_plan_length > 14)) {
    const auto& [l, a] = p[rng() % p.size()];
    remove(a, l);
  } else {
    insert(static_cast<int>(rng() % gnum_ef_conn), static_cast<int>(rng() % (RvR.curr_plan_length + 1)));
  }
}

class PlanChange : public testing::Test {
 protected:
  void TearDown() override { RvR.remove_act_next_step = 0; }
};

TEST_F(PlanChange, KnownPlanReachesZeroInconsistenciesInAnyInsertionOrder) {
  const Plan solution = {{0, PICK_KEY}, {1, MOVE_AB}, {2, OPEN_DOOR}, {3, MOVE_BC}};
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const auto& order : orders) {
    plan_world::build(key_world(4));
    EXPECT_EQ(plan_world::check(), "");
    EXPECT_EQ(RvR.num_unsup_fact, 1);  // the goal
    for (int i : order) {
      insert(solution[i].second, solution[i].first);
      ASSERT_EQ(plan_world::check(), "") << "after inserting move " << i;
    }
    EXPECT_EQ(plan_world::plan(), solution);
    EXPECT_EQ(RvR.num_unsup_fact, 0);
    EXPECT_EQ(RvR.num_treated_c_l, 0);
    EXPECT_EQ(plan_world::truths(), plan_world::replay({AT_A}));
    // Every action supports a needed fact.
    for (const auto& [l, a] : solution) EXPECT_EQ(vectlevel[l]->action.w_is_goal, 1) << a;
    EXPECT_FLOAT_EQ(RvR.curr_plan_cost, 4.0f);
  }
}

TEST_F(PlanChange, ActionsLandOnTheirSlot) {
  struct Case {
    Plan before;
    int action, level;
    int landed;   // RvR.last_action_level
    int length;   // goal level afterwards
  };
  const std::vector<Case> cases = {
      {{}, MOVE_AB, 2, 2, 4},                   // empty level below the goal: used
      {{}, MOVE_AB, 4, 4, 5},                   // the goal level: a level is opened there
      {{}, MOVE_BC, 0, 2, 6},                   // below its first level: two levels opened
      {{{2, MOVE_AB}}, PICK_KEY, 2, 1, 4},      // taken, empty below, first level lower: below
      {{{2, MOVE_AB}}, OPEN_DOOR, 2, 2, 5},     // taken, first level is the one below: opened
      {{{0, PICK_KEY}}, MOVE_AB, 0, 0, 5},      // level 0 taken: opened at 0
  };
  for (const Case& c : cases) {
    plan_world::build(key_world(4));
    for (const auto& [l, a] : c.before) insert(a, l);
    insert(c.action, c.level);
    EXPECT_EQ(RvR.last_action_level, c.landed) << c.action << "@" << c.level;
    EXPECT_EQ(RvR.curr_plan_length, c.length) << c.action << "@" << c.level;
    EXPECT_EQ(vectlevel[c.landed]->action.position, c.action);
    EXPECT_EQ(plan_world::check(), "") << c.action << "@" << c.level;
  }
}

// Insertion followed by removal at every free level restores the graph,
// from the empty plan and from a solution with gaps. (An action that only
// had the purpose of its own insertion loses it when a need it met is
// withdrawn, so the plans hold needed actions only.)
TEST_F(PlanChange, RoundTripsRestoreTheGraph) {
  const std::vector<Plan> starts = {{}, {{0, PICK_KEY}, {2, MOVE_AB}, {4, OPEN_DOOR}, {6, MOVE_BC}}};
  for (const Plan& start : starts) {
    plan_world::build(key_world(8));
    for (const auto& [l, a] : start) insert(a, l);
    ASSERT_EQ(plan_world::check(), "");
    const std::string before = plan_world::snapshot();
    const float cost = RvR.curr_plan_cost;
    for (int a = 0; a < gnum_ef_conn; a++)
      for (int l = gef_conn[a].level; l < RvR.curr_plan_length; l++) {
        if (vectlevel[l]->action.position >= 0) continue;
        insert_action_in_vectlevel(a, l);
        ASSERT_EQ(RvR.last_action_level, l);
        ASSERT_EQ(plan_world::check(), "") << a << "@" << l;
        remove_action_from_vectlevel(a, l, 1);
        ind_remove_act_chain = 0;
        ASSERT_EQ(plan_world::check(), "") << a << "@" << l << " removed";
        ASSERT_EQ(plan_world::snapshot(), before) << a << "@" << l;
        ASSERT_EQ(RvR.curr_plan_cost, cost);
      }
  }
}

TEST_F(PlanChange, RemovalCascadeSameStepOrNextStep) {
  const Plan solution = {{0, PICK_KEY}, {1, MOVE_AB}, {2, OPEN_DOOR}, {3, MOVE_BC}};
  // Plans after removing MOVE_BC, then after each further change (an
  // unneeded PICK_KEY inserted at 5, then at 4).
  const std::vector<Plan> same_step = {{}, {{5, PICK_KEY}}, {{4, PICK_KEY}, {5, PICK_KEY}}};
  const std::vector<Plan> next_step = {
      {{0, PICK_KEY}, {1, MOVE_AB}, {2, OPEN_DOOR}},
      {{0, PICK_KEY}, {1, MOVE_AB}, {5, PICK_KEY}},
      {{4, PICK_KEY}, {5, PICK_KEY}},
  };
  for (int flag : {0, 1}) {
    plan_world::build(key_world(6));
    for (const auto& [l, a] : solution) insert(a, l);
    RvR.remove_act_next_step = flag;
    const auto& want = flag ? next_step : same_step;
    remove(MOVE_BC, 3);
    EXPECT_EQ(plan_world::plan(), want[0]) << "flag " << flag;
    EXPECT_EQ(plan_world::check(), "");
    insert(PICK_KEY, 5);
    EXPECT_EQ(plan_world::plan(), want[1]) << "flag " << flag;
    insert(PICK_KEY, 4);
    EXPECT_EQ(plan_world::plan(), want[2]) << "flag " << flag;
    EXPECT_EQ(plan_world::check(), "");
  }
}

TEST_F(PlanChange, RemovingASupporterKeepsTheActionsItSupported) {
  plan_world::build(key_world(4));
  for (const auto& [l, a] : Plan{{0, PICK_KEY}, {1, MOVE_AB}, {2, OPEN_DOOR}, {3, MOVE_BC}}) insert(a, l);
  remove(MOVE_AB, 1);
  EXPECT_EQ(plan_world::plan(), (Plan{{0, PICK_KEY}, {2, OPEN_DOOR}, {3, MOVE_BC}}));
  EXPECT_EQ(plan_world::check(), "");
  // AT_B is false where both actions need it.
  EXPECT_EQ(RvR.num_unsup_fact, 2);
  EXPECT_GE(vectlevel[2]->fact[AT_B].false_position, 0);
  EXPECT_GE(vectlevel[3]->fact[AT_B].false_position, 0);
  insert(MOVE_AB, 1);
  EXPECT_EQ(RvR.num_unsup_fact, 0);
  EXPECT_EQ(plan_world::check(), "");
}

TEST_F(PlanChange, ThreatOfANeedCrossingADeleteAndItsRemoval) {
  plan_world::build(key_world(6));
  for (const auto& [l, a] : Plan{{0, PICK_KEY}, {2, MOVE_AB}, {4, OPEN_DOOR}}) insert(a, l);
  const std::string before = plan_world::snapshot();
  // DROP_KEY needs the key it deletes: the crossing need moves onto its
  // precondition, the threat is listed, the key is lost above level 1.
  insert(DROP_KEY, 1);
  EXPECT_EQ(plan_world::check(), "");
  ASSERT_EQ(RvR.num_treated_c_l, 1);
  EXPECT_EQ(treated_c_l[0]->fact, HAS_KEY);
  EXPECT_EQ(*treated_c_l[0]->level, 1);
  EXPECT_EQ(treated_c_l[0]->action, DROP_KEY);
  EXPECT_EQ(vectlevel[1]->fact[HAS_KEY].w_is_goal, 1);
  EXPECT_EQ(vectlevel[1]->noop[HAS_KEY].w_is_goal, 0);
  EXPECT_FALSE(vectlevel[4]->fact[HAS_KEY].w_is_true);
  EXPECT_GE(vectlevel[4]->fact[HAS_KEY].false_position, 0);
  EXPECT_EQ(vectlevel[0]->action.w_is_goal, 1);  // PICK_KEY still needed
  remove(DROP_KEY, 1);
  EXPECT_EQ(RvR.num_treated_c_l, 0);
  EXPECT_EQ(plan_world::snapshot(), before);

  // LOSE_KEY has no use for the key: the need is withdrawn below it, so
  // PICK_KEY loses its purpose and goes in the same change.
  insert(LOSE_KEY, 1);
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(RvR.num_treated_c_l, 1);
  EXPECT_EQ(plan_world::plan(), (Plan{{1, LOSE_KEY}, {2, MOVE_AB}, {4, OPEN_DOOR}}));
}

// An action mutex with a carried fact that it does not delete releases the
// need its no-op carried, down to and including level 0.
TEST_F(PlanChange, ReleasedNeedLeavesNoNeedOnTheNoOpsBelow) {
  World w;
  w.num_facts = 2;
  w.acts = {{.add = {1}, .mutex = {0}}};
  w.initial = {0};
  w.goals = {0};
  w.length = 3;
  plan_world::build(w);
  ASSERT_EQ(vectlevel[0]->noop[0].w_is_goal, 1);
  insert(0, 1);
  EXPECT_EQ(plan_world::check(), "");
  for (int l = 0; l < 2; l++) {
    EXPECT_EQ(vectlevel[l]->noop[0].w_is_goal, 0) << l;
    EXPECT_EQ(vectlevel[l]->fact[0].w_is_goal, 0) << l;
  }
  EXPECT_EQ(RvR.num_treated_c_l, 1);  // the broken link is a threat
  EXPECT_GE(vectlevel[3]->fact[0].false_position, 0);
  remove(0, 1);
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(vectlevel[0]->noop[0].w_is_goal, 1);
  EXPECT_EQ(RvR.num_unsup_fact, 0);
}

// An action that lost its need and waits in the next-step queue gets it
// back when the need returns; its preconditions are not needed twice, and
// the graph is the one before the two changes.
TEST_F(PlanChange, NeedReturningToAQueuedActionCountsItsPreconditionsOnce) {
  plan_world::build(key_world(8));
  for (const auto& [l, a] : Plan{{0, PICK_KEY}, {2, MOVE_AB}, {4, OPEN_DOOR}, {6, MOVE_BC}}) insert(a, l);
  RvR.remove_act_next_step = 1;
  const std::string before = plan_world::snapshot();
  insert(LOSE_KEY, 1);
  EXPECT_EQ(vectlevel[0]->action.w_is_goal, 0);
  remove(LOSE_KEY, 1);
  EXPECT_EQ(vectlevel[0]->action.w_is_goal, 1);
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(plan_world::snapshot(), before);
}

// Durative actions touching facts in every way: at-start add kept at end
// (MARK), at-start add deleted at end (HOLD), at-start delete (TAKE),
// at-start delete added again at end (SWAP), end delete (DROP), and
// over-all and at-end conditions (USE). All facts hold initially and are
// goals, so needs cross every level.
enum { P, Q, R, G };
enum { HOLD, TAKE, SWAP, MARK, DROP, USE };
World durative_world(int length) {
  World w;
  w.num_facts = 4;
  w.acts = {
      {.del = {P}, .add_start = {P}},
      {.pre = {Q}, .del_start = {Q}},
      {.add = {R}, .del_start = {R}},
      {.add_start = {G}},
      {.del = {Q}, .durative = true},
      {.add = {G}, .pre_overall = {P}, .pre_end = {R}},
  };
  w.initial = {P, Q, R};
  w.goals = {P, Q, R, G};
  w.length = length;
  return w;
}

TEST_F(PlanChange, DurativeAddAtStartDeleteAtEndBreaksTheFactAndListsTheThreat) {
  plan_world::build(durative_world(3));
  insert(HOLD, 1);
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(vectlevel[1]->noop[P].w_is_overall, ADD_START_DEL_END);
  EXPECT_GT(vectlevel[1]->noop[P].w_is_used, 0);
  EXPECT_EQ(vectlevel[2]->fact[P].w_is_true, 0);
  ASSERT_EQ(RvR.num_treated_c_l, 1);
  EXPECT_EQ(treated_c_l[0]->fact, P);
  EXPECT_EQ(*treated_c_l[0]->level, 1);
  remove(HOLD, 1);
  EXPECT_EQ(RvR.num_treated_c_l, 0);
  EXPECT_EQ(vectlevel[3]->fact[P].w_is_true, 1);
  EXPECT_EQ(plan_world::check(), "");
}

TEST_F(PlanChange, DurativeRoundTripsAndRandomMoves) {
  plan_world::build(durative_world(6));
  insert(MARK, 1);
  insert(SWAP, 3);
  const std::string before = plan_world::snapshot();
  for (int a = 0; a < gnum_ef_conn; a++)
    for (int l : {0, 2, 4, 5}) {
      insert_action_in_vectlevel(a, l);
      ASSERT_EQ(plan_world::check(), "") << a << "@" << l;
      remove_action_from_vectlevel(a, l, 1);
      ind_remove_act_chain = 0;
      ASSERT_EQ(plan_world::check(), "") << a << "@" << l << " removed";
      ASSERT_EQ(plan_world::snapshot(), before) << a << "@" << l;
    }
  std::mt19937 rng(5);
  for (int move = 0; move < 300; move++) {
    random_move(rng);
    ASSERT_EQ(plan_world::check(), "") << "move " << move;
  }
}

// A truth carried up stops at an action that deletes the fact at start,
// also when the mutex rows do not list the pair.
TEST_F(PlanChange, TruthStopsAtAnAtStartDeleteMissingFromTheMutexRows) {
  World w;
  w.num_facts = 1;
  w.acts = {{.add = {0}}, {.del_start = {0}, .unlisted_start_deletes = true}};
  w.goals = {0};
  w.length = 4;
  plan_world::build(w);
  insert(1, 2);
  insert(0, 0);
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(plan_world::truths(), (std::vector<std::vector<int>>{{}, {0}, {0}, {}, {}}));
}

// A derived fact D with two rules, D :- A and D :- B, C; the goal is D.
enum { DA, DB, DC, DD };
enum { MAKE_A, MAKE_B, MAKE_C, KILL_A };
World derived_world() {
  World w;
  w.num_facts = 4;
  w.acts = {{.add = {DA}}, {.add = {DB}}, {.add = {DC}}, {.del = {DA}}};
  w.rules = {{.body = {DA}, .add = DD}, {.body = {DB, DC}, .add = DD}};
  w.derived = {DD};
  w.goals = {DD};
  w.length = 5;
  return w;
}

// D holds exactly where a rule fires, the rule counters count the missing
// preconditions, and D's rule count is the number of firing rules.
std::string derived_state() {
  std::ostringstream out;
  for (int l = 0; l <= RvR.curr_plan_length; l++) {
    const GraphLevel* lev = vectlevel[l];
    int firing = 0;
    for (int r = 0; r < gnum_dp_conn; r++) {
      int missing = 0;
      for (int k = 0; k < gdp_conn[r].num_PC; k++) missing += !test_bit(lev->fact_vect, gdp_conn[r].PC[k]);
      if (missing != lev->dp_num_prec[r]) out << "level " << l << " rule " << r << " counter\n";
      firing += missing == 0;
    }
    if (test_bit(lev->fact_vect, DD) != (firing > 0)) out << "level " << l << ": D truth\n";
    if (lev->fact[DD].w_is_dp_true != firing) out << "level " << l << ": D rule count\n";
  }
  return out.str();
}

TEST_F(PlanChange, DerivedFactWithTwoRules) {
  plan_world::build(derived_world());
  EXPECT_EQ(derived_state(), "");
  EXPECT_EQ(RvR.num_unsup_fact, 1);
  insert(MAKE_A, 1);
  EXPECT_EQ(derived_state(), "");
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(RvR.num_unsup_fact, 0);
  // The need of D at the goal level rests on A, and so on MAKE_A.
  EXPECT_EQ(vectlevel[5]->fact[DA].w_is_dp_goal, 1);
  EXPECT_EQ(vectlevel[1]->action.w_is_goal, 1);
  insert(MAKE_B, 0);
  insert(MAKE_C, 2);
  EXPECT_EQ(derived_state(), "");
  EXPECT_EQ(vectlevel[5]->fact[DD].w_is_dp_true, 2);
  // The second rule adds no needs of its own.
  EXPECT_EQ(vectlevel[5]->fact[DC].w_is_dp_goal, 0);
  // A lost above level 3: D is switched off there, reviewed, and derived
  // again by the other rule.
  insert(KILL_A, 3);
  EXPECT_EQ(derived_state(), "");
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_TRUE(test_bit(vectlevel[5]->fact_vect, DD));
  EXPECT_EQ(vectlevel[5]->fact[DD].w_is_dp_true, 1);
  EXPECT_EQ(RvR.num_unsup_fact, 0);
  remove(KILL_A, 3);
  EXPECT_EQ(derived_state(), "");
  remove(MAKE_C, 2);
  remove(MAKE_A, 1);
  EXPECT_EQ(derived_state(), "");
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(RvR.num_unsup_fact, 1);
  EXPECT_FALSE(test_bit(vectlevel[5]->fact_vect, DD));

  std::mt19937 rng(9);
  for (int move = 0; move < 300; move++) {
    random_move(rng);
    ASSERT_EQ(derived_state(), "") << "move " << move;
    ASSERT_EQ(plan_world::check(), "") << "move " << move;
  }
}

// A need stopped by an action goes back down when the action leaves, also
// when the node below the action still has a rule need of its own: the
// no-op's need is counted on the node. And a rule need withdrawn from a
// node that keeps another need leaves the need below in place (one no-op
// need serves all of them).
TEST_F(PlanChange, StoppedNeedGoesBackBesideARuleNeed) {
  enum { X, Y, Z };
  World w;
  w.num_facts = 3;
  w.acts = {{.add = {Z}, .mutex = {X}},  // breaks the no-op of X
            {.add = {X}}};
  w.rules = {{.body = {X}, .add = Y}};
  w.derived = {Y};
  w.goals = {X, Y};
  w.length = 3;
  plan_world::build(w);
  insert(1, 0);  // X from level 1 on, and Y with it: Y's need rests on X
  EXPECT_EQ(plan_world::check(), "");
  ASSERT_EQ(vectlevel[1]->fact[X].w_is_dp_goal, 1);
  const std::string before = plan_world::snapshot();
  insert(0, 1);
  EXPECT_EQ(plan_world::check(), "");
  remove(0, 1);
  EXPECT_EQ(plan_world::check(), "");
  EXPECT_EQ(plan_world::snapshot(), before);
}

// An insertion into a full graph needs a level beyond the capacity: the run
// ends with the level message and status 1.
TEST_F(PlanChange, InsertionBeyondTheLevelCapacityEndsWithStatus1) {
  World w;
  w.num_facts = 1;
  w.acts = {{}};
  w.length = MAX_PLAN_LENGTH - 2;
  plan_world::build(w);
  RvR.fixpoint_plan_length = RvR.curr_plan_length;
  for (int l = 0; l < RvR.curr_plan_length; l++) insert_action_in_vectlevel(0, l);
  EXPECT_EQ(RvR.num_plan_actions, MAX_PLAN_LENGTH - 2);
  EXPECT_FATAL(insert_action_in_vectlevel(0, 5), 1, "Size of the array for the levels exceeded");
}

// A few hundred random moves (insertions anywhere, removals of plan
// actions) with the checks after every move.
TEST_F(PlanChange, RandomMovesKeepTheGraphSound) {
  for (int flag : {0, 1}) {
    plan_world::build(key_world(4));
    RvR.remove_act_next_step = flag;
    std::mt19937 rng(17 + flag);
    for (int move = 0; move < 300; move++) {
      const Plan p = plan_world::plan();
      if (!p.empty() && (rng() % 3 == 0 || RvR.curr_plan_length > 12)) {
        const auto& [l, a] = p[rng() % p.size()];
        remove(a, l);
      } else {
        const int a = static_cast<int>(rng() % gnum_ef_conn);
        const int l = static_cast<int>(rng() % (RvR.curr_plan_length + 1));
        insert(a, l);
      }
      ASSERT_EQ(plan_world::check(), "") << "move " << move << " flag " << flag;
      ASSERT_EQ(plan_world::truths(), plan_world::replay({AT_A})) << "move " << move;
    }
  }
}

}  // namespace
