// Numeric state of the action graph on a small hand-built numeric model:
// after every scripted insertion and removal of an action, each level's
// values equal a replay of the numeric effects from level 0 (0.01
// tolerance), and the list of unsatisfied numeric conditions follows the
// truth of the comparisons used at each level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/numeric.h"
#include "graph/time.h"
#include "grounding/connectivity.h"
#include "grounding/records.h"
#include "base/bits.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "pddl/memory.h"
#include "support/expect_fatal.h"

namespace {

// Effect of a test action: op on `var` by expression `amount`.
struct Eff {
  // op is the effect operator, var the node it changes and amount the node it reads. at_start
  // effects are replayed before end effects in expect_replay.
  int op, var, amount;
  bool at_start = false;
};

// Model: x starts at 1, y at 0, and the constants are 2 and 5. sum is x + y, x_ge_5 is x ≥ c5,
// sum_lt_3 is sum < c2 and y_eq_5 is y = c5. The model has one fact and room for 16 actions.
class NumericLevels : public testing::Test {
 protected:
  // Nodes.
  int x, y, c2, c5, sum, x_ge_5, sum_lt_3, y_eq_5;

  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    RvR.verbose = 0;
    reset_symbol_tables();
    add_internal_functions();
    allocate_after_parser();
    gnum_comp_var = 0;
    gnum_comp_var_effects = 1;
    x = node(VARIABLE_OP, -1, -1, 1);
    y = node(VARIABLE_OP, -1, -1, 0);
    c2 = node(FIX_NUMBER, -1, -1, 2);
    c5 = node(FIX_NUMBER, -1, -1, 5);
    sum = node(PLUS_OP, x, y);
    x_ge_5 = node(GREATER_OR_EQUAL_OP, x, c5);
    sum_lt_3 = node(LESS_THAN_OP, sum, c2);
    y_eq_5 = node(EQUAL_OP, y, c5);
    // The single fact fits in one bit-vector word.
    gnum_ft_conn = RvR.num_ft_conn = 1;
    gnum_ft_block = 1;
    gft_conn = static_cast<FtConn*>(calloc(1, sizeof(FtConn)));
    gnum_ef_conn = 0;
    // Zeroed room for 16 actions. action() writes gef_conn[gnum_ef_conn++] with no bound check, so
    // a test may create at most 16 actions.
    gef_conn = static_cast<EfConn*>(calloc(16, sizeof(EfConn)));
    RvR.num_unsup_num_fact = 0;
    insert_values_unsup_num_fact(0, -1, -1);
  }

  // Besides storing the node, this adds it at the head of each operand's affects list, so a change
  // to an operand reaches the nodes built on it. Leaves and constants are linked to nothing, and
  // UMINUS_OP links only its first operand.
  int node(int op, int first, int second, float initial = 0) {
    int m = gnum_comp_var++;
    gcomp_var[m] = CompositeNumVar{};
    gcomp_var[m].op = op;
    gcomp_var[m].first_op = first;
    gcomp_var[m].second_op = second;
    gcomp_var[m].position = m;
    gcomp_var_value[m] = initial;
    for (int operand : {first, second}) {
      if (op == VARIABLE_OP || op == FIX_NUMBER || operand < 0) continue;
      auto* cell = static_cast<IntList*>(calloc(1, sizeof(IntList)));
      cell->item = m;
      cell->next = gcomp_var[operand].affects;
      gcomp_var[operand].affects = cell;
      if (op == UMINUS_OP) break;
    }
    gnum_block_compvar = (int)bit_words((size_t)gnum_comp_var);
    return m;
  }

  // Builds a numeric action of duration 1 with one new effect record per Eff. The zeroed
  // numeric_effects array holds one entry more than the count, and num_rvals starts at 0 from
  // calloc.
  int action(const std::vector<Eff>& effects) {
    int a = gnum_ef_conn++;
    EfConn& e = gef_conn[a];
    e.position = a;
    e.is_numeric = 1;
    e.split_mark = SPLIT_MARK_NONE;
    e.duration = 1;
    e.num_numeric_effects = (int)effects.size();
    e.numeric_effects = static_cast<DescNumEff*>(calloc(effects.size() + 1, sizeof(DescNumEff)));
    for (size_t i = 0; i < effects.size(); i++) {
      int k = gnum_comp_var_effects++;
      gcomp_var_effects[k] = CompositeNumVar{};
      gcomp_var_effects[k].op = effects[i].op;
      gcomp_var_effects[k].first_op = effects[i].var;
      gcomp_var_effects[k].second_op = effects[i].amount;
      DescNumEff& d = e.numeric_effects[i];
      d.effect = k;
      d.lval = effects[i].var;
      d.is_at_start = effects[i].at_start;
      // Only an amount that is a variable is listed as a read value; a constant amount is not.
      if (gcomp_var[effects[i].amount].op == VARIABLE_OP) d.rvals[d.num_rvals++] = effects[i].amount;
    }
    return a;
  }

  // Levels 0 .. goal, all holding the initial values.
  void levels(int goal) {
    // After the levels are created, each level's values and values_after_start hold x = 1, y = 0,
    // sum = 1, x_ge_5 = 0, sum_lt_3 = 1 (since 1 < 2) and y_eq_5 = 0.
    create_first_levels(goal + 1);
    std::vector<float> v = exact_values(std::vector<float>(gcomp_var_value, gcomp_var_value + gnum_comp_var));
    for (int l = 0; l <= goal; l++) {
      std::copy(v.begin(), v.end(), vectlevel[l]->numeric.values);
      std::copy(v.begin(), v.end(), vectlevel[l]->numeric.values_after_start);
    }
  }

  // Independent evaluation of every node in index order.
  static std::vector<float> exact_values(std::vector<float> v) {
    for (int i = 0; i < gnum_comp_var; i++) {
      const CompositeNumVar& n = gcomp_var[i];
      float a = n.first_op >= 0 ? v[(size_t)n.first_op] : 0;
      float b = n.second_op >= 0 ? v[(size_t)n.second_op] : 0;
      switch (n.op) {
        case PLUS_OP: v[(size_t)i] = a + b; break;
        case MINUS_OP: v[(size_t)i] = a - b; break;
        case MUL_OP: v[(size_t)i] = a * b; break;
        case GREATER_OR_EQUAL_OP: v[(size_t)i] = a >= b; break;
        case LESS_THAN_OP: v[(size_t)i] = a < b; break;
        case EQUAL_OP: v[(size_t)i] = std::fabs(a - b) <= 0.01f; break;
        default: break;
      }
    }
    return v;
  }

  // Reads the target and the amount from the same vector. Only increase, decrease and assign are
  // replayed; any other operator leaves v unchanged.
  static void apply(std::vector<float>& v, const DescNumEff& d) {
    const CompositeNumVar& e = gcomp_var_effects[d.effect];
    float& t = v[(size_t)e.first_op];
    float k = v[(size_t)e.second_op];
    switch (e.op) {
      case INCREASE_OP: t += k; break;
      case DECREASE_OP: t -= k; break;
      case ASSIGN_OP: t = k; break;
      default: break;
    }
  }

  // Each level's values equal a replay of the actions' effects from level 0.
  void expect_replay(const std::string& step) {
    // Starts from level 0's values, applies the action of each level l (if there is one), and
    // compares the result with level l + 1. Dependants are recomputed after each pass, so end
    // effects read the values after the start effects.
    std::vector<float> v(vectlevel[0]->numeric.values, vectlevel[0]->numeric.values + gnum_comp_var);
    for (int l = 0; l < RvR.curr_plan_length; l++) {
      int a = vectlevel[l]->action.position;
      if (a >= 0) {
        const EfConn& e = gef_conn[a];
        for (int pass = 1; pass >= 0; pass--) {  // at-start effects first
          for (int i = 0; i < e.num_numeric_effects; i++)
            if (e.numeric_effects[i].is_at_start == pass) apply(v, e.numeric_effects[i]);
          v = exact_values(v);
        }
      }
      const float* got = vectlevel[l + 1]->numeric.values;
      for (int i = 0; i < gnum_comp_var; i++)
        EXPECT_NEAR(got[i], v[(size_t)i], 0.01) << step << ": level " << l + 1 << " node " << i;
    }
  }

  // position and w_is_used are set before the effects are applied, so the propagation sees the
  // action at this level.
  void insert(int a, int level) {
    vectlevel[level]->action.position = a;
    vectlevel[level]->action.w_is_used = 1;
    apply_numeric_effects_of_action(a, level);
  }
  // The action index is read before the level is cleared, because the removal still needs it.
  void remove(int level) {
    int a = vectlevel[level]->action.position;
    vectlevel[level]->action.position = -1;
    vectlevel[level]->action.w_is_used = 0;
    remove_numeric_effects_of_action(a, level);
  }

  // Lists comparison c as used at `level` (a goal there) and enters it in
  // the unsatisfied list when it does not hold.
  void use(int c, int level) {
    set_comparison_used(vectlevel[level]->numeric, c, 1);
    if (!is_num_prec_satisfied(c, level)) insert_unsup_numeric_fact(c, level);
  }
  // A comparison is in the unsatisfied list exactly when its false_position is 0 or more.
  int listed_at(int c, int level) { return vectlevel[level]->numeric.false_position[c] >= 0; }
};

using NumericLevelsDeathTest = NumericLevels;

// Trace: x += y at level 3 with y = 0 leaves x at 1. Then y := 5 at level 0 gives x = 6 from level
// 4 upward, and the goal holds. Adding x += 2 at level 4 gives 8. Removing y := 5 leaves x = 1 + 0
// + 2 = 3.
TEST_F(NumericLevels, ValuesFollowInsertionsAndRemovals) {
  int inc_x_by_y = action({{INCREASE_OP, x, y}});
  int assign_y = action({{ASSIGN_OP, y, c5}});
  int inc_x_by_2 = action({{INCREASE_OP, x, c2}});
  int plain = action({});
  levels(5);
  use(x_ge_5, 5);
  ASSERT_EQ(RvR.num_unsup_num_fact, 1);

  insert(inc_x_by_y, 3);
  expect_replay("x += y with y = 0");
  insert(plain, 1);
  expect_replay("action without numeric effects");
  EXPECT_EQ(RvR.num_unsup_num_fact, 1);
  // The action without numeric effects leaves level 1 before y := 5 goes in at level 0.
  remove(1);
  insert(assign_y, 0);
  expect_replay("y := 5 below x += y");
  EXPECT_EQ(vectlevel[5]->numeric.values[x], 6.0f) << "the effect above re-reads the propagated y";
  EXPECT_EQ(RvR.num_unsup_num_fact, 0) << "the goal x >= 5 now holds";
  EXPECT_FALSE(listed_at(x_ge_5, 5));
  insert(inc_x_by_2, 4);
  expect_replay("x += 2 at level 4");
  remove(0);
  expect_replay("y := 5 removed");
  EXPECT_EQ(vectlevel[5]->numeric.values[x], 3.0f);
  EXPECT_EQ(RvR.num_unsup_num_fact, 1) << "the goal is false again";
  EXPECT_TRUE(listed_at(x_ge_5, 5));
  remove(3);
  remove(4);
  expect_replay("all removed");
}

// The start effect puts 1 + 2 = 3 into level 1's after-start values, while level 1's values keep x
// = 1. The end effect then gives 3 − 5 = −2 at level 2.
TEST_F(NumericLevels, DurativeStartEffectsGoToTheAfterStartValues) {
  RvR.durative_actions = 1;
  int start_inc = action({{INCREASE_OP, x, c2, true}, {DECREASE_OP, x, c5}});
  levels(3);
  insert(start_inc, 1);
  EXPECT_EQ(vectlevel[1]->numeric.values[x], 1.0f);
  EXPECT_EQ(vectlevel[1]->numeric.values_after_start[x], 3.0f);
  EXPECT_EQ(vectlevel[1]->numeric.values_after_start[sum], 3.0f) << "dependants of the start effect";
  EXPECT_EQ(vectlevel[2]->numeric.values[x], -2.0f) << "the end effect reads the after-start value";
  expect_replay("durative");
}

// The action at level 2 is marked as being updated, so y = 5 reaches level 2's values but goes no
// further up.
TEST_F(NumericLevels, PropagationStopsBelowALevelBeingUpdated) {
  int assign_y = action({{ASSIGN_OP, y, c5}});
  int inc_x_by_y = action({{INCREASE_OP, x, y}});
  levels(4);
  vectlevel[2]->action.position = inc_x_by_y;
  vectlevel[2]->action.being_updated = 1;
  insert(assign_y, 0);
  EXPECT_EQ(vectlevel[2]->numeric.values[y], 5.0f);
  EXPECT_EQ(vectlevel[3]->numeric.values[y], 0.0f) << "nothing crosses the level being updated";
}

TEST_F(NumericLevels, EmptyLevelPassesValuesAndMarksTheDifferences) {
  levels(3);
  vectlevel[1]->numeric.values[y] = 5;
  vectlevel[1]->numeric.values[y_eq_5] = 1;
  // The first word of level 1's end marks is cleared, so y is the only node marked as changed.
  vectlevel[1]->numeric.modified_end[0] = 0;
  set_bit(vectlevel[1]->numeric.modified_end, (size_t)y);
  // Level 2 holds no action, so the values pass straight through it to level 3. Level 2's marks
  // cover y and its dependant y_eq_5, but not x.
  propagate_cvars(1, 3);
  EXPECT_EQ(vectlevel[3]->numeric.values[y], 5.0f);
  EXPECT_TRUE(test_bit(vectlevel[2]->numeric.modified_end, (size_t)y));
  EXPECT_TRUE(test_bit(vectlevel[2]->numeric.modified_end, (size_t)y_eq_5)) << "marks take the dependants";
  EXPECT_FALSE(test_bit(vectlevel[2]->numeric.modified_end, (size_t)x));
  EXPECT_EQ(vectlevel[3]->numeric.values_after_start[y], 5.0f);
}

TEST_F(NumericLevels, SameLevelPropagationCopiesOnlyMarkedEntries) {
  levels(2);
  LevelNumericState& ns = vectlevel[1]->numeric;
  ns.values[x] = 7;
  ns.values[y] = 8;
  set_bit(ns.modified_start, (size_t)x);
  // Propagating from a level to itself copies values into values_after_start only for the entries
  // marked in modified_start, so x becomes 7 and y stays 0.
  propagate_cvars(1, 1);
  EXPECT_EQ(ns.values_after_start[x], 7.0f);
  EXPECT_EQ(ns.values_after_start[y], 0.0f);
}

// Both comparisons are listed at level 3, and the values written below make both of them true. The
// count can only reach 0 if the entry moved into the slot freed by the first removal is examined
// as well.
TEST_F(NumericLevels, CleanPassExaminesTheEntryMovedIntoAFreedSlot) {
  levels(3);
  use(x_ge_5, 3);
  use(y_eq_5, 3);
  ASSERT_EQ(RvR.num_unsup_num_fact, 2);
  for (int c : {x, y}) vectlevel[3]->numeric.values[c] = 5;
  // y_eq_5 is set to 1 by hand because its truth is read only from the stored value.
  vectlevel[3]->numeric.values[y_eq_5] = 1;  // equality is known only from the level evaluation
  clean_unsup_num_fact();
  EXPECT_EQ(RvR.num_unsup_num_fact, 0);
}

// A stored truth of 0.999 is accepted as it is. A stored 0.98 is re-evaluated from the operands (x
// = 0), and the result, 0, is written back. Equality is not re-evaluated from its operands.
TEST_F(NumericLevels, StoredTruthWithinTheTolerance) {
  levels(1);
  float* v = vectlevel[1]->numeric.values;
  v[x] = 0;  // x >= 5 is false on the operands
  v[x_ge_5] = 0.999f;
  EXPECT_TRUE(is_num_prec_satisfied(-x_ge_5, 1)) << "0.999 counts as true, negated index accepted";
  v[x_ge_5] = 0.98f;
  EXPECT_FALSE(is_num_prec_satisfied(x_ge_5, 1)) << "0.98 is re-evaluated";
  EXPECT_EQ(v[x_ge_5], 0.0f) << "and the re-evaluated value is stored";
  v[y] = 5;
  v[y_eq_5] = 0;
  EXPECT_FALSE(is_num_prec_satisfied(y_eq_5, 1)) << "equality comes only from the stored value";
}

// Propagating the need from level 4 with amount 1 puts w_is_goal = 1 on levels 0 to 4. The
// assignment at level 2 withdraws it from levels 0 to 2 when the flag is 1 and gives it back when
// the flag is 0.
TEST_F(NumericLevels, NeedsStopAtAnAssigningAction) {
  int assign_x = action({{ASSIGN_OP, x, c5}});
  levels(4);
  backward_numeric_precond_propagation(x_ge_5, 4, 1);
  for (int l = 0; l <= 4; l++) EXPECT_EQ(vectlevel[l]->numeric.w_is_goal[x_ge_5], 1) << l;
  insert(assign_x, 2);
  update_numeric_wisgoal_from(2, 1);
  EXPECT_EQ(vectlevel[3]->numeric.w_is_goal[x_ge_5], 1);
  for (int l = 0; l <= 2; l++) EXPECT_EQ(vectlevel[l]->numeric.w_is_goal[x_ge_5], 0) << "moved off level " << l;
  update_numeric_wisgoal_from(2, 0);
  for (int l = 0; l <= 4; l++) EXPECT_EQ(vectlevel[l]->numeric.w_is_goal[x_ge_5], 1) << "back at " << l;
  // Withdrawing from level 4 clears levels 4 and 3, but level 1 keeps its need because the
  // withdrawal stops at the assigning level.
  backward_numeric_precond_remotion(x_ge_5, 4, 3);
  EXPECT_EQ(vectlevel[4]->numeric.w_is_goal[x_ge_5], 0) << "floor 0";
  EXPECT_EQ(vectlevel[3]->numeric.w_is_goal[x_ge_5], 0);
  EXPECT_EQ(vectlevel[1]->numeric.w_is_goal[x_ge_5], 1) << "the assigning level stops the withdrawal";
}

// Every level's set of needed nodes is {c : w_is_goal[c] > 0}, with the
// summary word set exactly for the non-empty words; the needs go through
// propagation, withdrawal down to an assigning action, a new level opened
// inside the graph and a reset.
TEST_F(NumericLevels, NeededSetsFollowTheNeeds) {
  // Checks the invariant for every level from 0 to the current plan length, both bit by bit and
  // through the summary words.
  auto expect_sets = [](const char* step) {
    for (int l = 0; l <= RvR.curr_plan_length; l++) {
      const LevelNumericState& ns = vectlevel[l]->numeric;
      for (int c = 0; c < gnum_comp_var; c++)
        EXPECT_EQ(test_bit(ns.needed_cvars, (size_t)c), ns.w_is_goal[c] > 0) << step << ": level " << l << " node " << c;
      for (int w = 0; w < gnum_block_compvar; w++)
        EXPECT_EQ(test_bit(ns.needed_words, (size_t)w), ns.needed_cvars[w] != 0) << step << ": level " << l;
    }
  };
  int assign_x = action({{ASSIGN_OP, x, c5}});
  levels(4);
  backward_numeric_precond_propagation(x_ge_5, 4, 1);
  backward_numeric_precond_propagation(y_eq_5, 2, 2);
  expect_sets("propagated");
  ASSERT_TRUE(test_bit(vectlevel[0]->numeric.needed_cvars, (size_t)x_ge_5));
  insert(assign_x, 2);
  update_numeric_wisgoal_from(2, 1);
  expect_sets("withdrawn below the assignment");
  EXPECT_FALSE(test_bit(vectlevel[1]->numeric.needed_cvars, (size_t)x_ge_5));
  update_numeric_wisgoal_from(2, 0);
  expect_sets("given back");
  // Opening a level at 1 shifts the levels above it, and the test expects the new level to carry
  // y_eq_5's need.
  up_vectlevel(1);
  expect_sets("level opened at 1");
  EXPECT_TRUE(test_bit(vectlevel[1]->numeric.needed_cvars, (size_t)y_eq_5)) << "the new level carries the needs";
  backward_numeric_precond_remotion(y_eq_5, 3, 2);
  backward_numeric_precond_remotion(x_ge_5, 5, 1);
  expect_sets("withdrawn");
  reset_level(3);
  expect_sets("level 3 reset");
}

// Both actions can start at level 0. With x += 2 at level 2, x is 1 up to level 2 and 3 above it,
// so one more x += 2 from level 3 gives 5, which satisfies x ≥ 5. Assigning x := 2 there does not.
TEST_F(NumericLevels, DownLevelSupportTests) {
  int inc_x_by_2 = action({{INCREASE_OP, x, c2}});
  int assign_x = action({{ASSIGN_OP, x, c2}});
  for (int a : {inc_x_by_2, assign_x}) gef_conn[a].level = 0;
  levels(4);
  insert(inc_x_by_2, 2);  // x: 1 up to level 2, 3 above
  link_inserted_level(2);
  // Linking the inserted level makes level 2 the nearest action below level 4.
  ASSERT_EQ(get_prev(4), 2);
  EXPECT_TRUE(does_action_support_numeric_precond_in_down_level(x_ge_5, inc_x_by_2, 4, 3))
      << "one more increase from level 3 reaches 5";
  EXPECT_FALSE(does_action_support_numeric_precond_in_down_level(x_ge_5, assign_x, 4, 3));
  gef_conn[inc_x_by_2].level = 4;
  EXPECT_FALSE(does_action_support_numeric_precond_in_down_level(x_ge_5, inc_x_by_2, 4, 3))
      << "below the action's first level";
  gef_conn[inc_x_by_2].level = 0;
  EXPECT_TRUE(does_action_support_numeric_precond_in_down_level(x_ge_5, assign_x, 4, 1))
      << "an empty level below the nearest action answers true";
  // With x := 2 at level 0, x is 2 from level 1 upward, and every candidate check from level 0 is
  // expected to fail.
  insert(assign_x, 0);
  link_inserted_level(0);
  EXPECT_FALSE(does_action_support_numeric_precond_in_down_level(x_ge_5, inc_x_by_2, 4, 0))
      << "the action now at the level assigns the first operand, whatever the candidate does";
  EXPECT_FALSE(does_action_remotion_support_numeric_precond_in_down_level(x_ge_5, 4, 2))
      << "at the nearest action below the target: the level's own value (x = 2)";
  EXPECT_FALSE(does_action_remotion_support_numeric_precond_in_down_level(x_ge_5, 4, 0));
  EXPECT_TRUE(does_action_remotion_support_numeric_precond_in_down_level(x_ge_5, 4, 3))
      << "above the nearest action below the target";
}

// An action whose duration reads a propagated variable is queued for
// re-timing when its duration changes by more than 0.01; a problem not
// treated as temporal only warns.
TEST_F(NumericLevels, DurationChangesQueueTheActionForRetiming) {
  // timed_by_x's duration reads x: its single zeroed dur_rvals entry names node 0, which is x.
  RvR.durative_actions = 1;
  RvR.variable_durations = 1;
  RvR.temporal_problem = 1;
  RvR.advanced_time = 0;
  int inc_x_by_2 = action({{INCREASE_OP, x, c2}});
  int assign_y = action({{ASSIGN_OP, y, c5}});
  int timed_by_x = action({});
  gef_conn[timed_by_x].dur_var = x;
  gef_conn[timed_by_x].dur_rvals = static_cast<int32_t*>(calloc(1, sizeof(int32_t)));
  gef_conn[timed_by_x].num_dur_rvals = 1;
  levels(4);
  // These positions are set without applying their effects, so only the insertion at level 0
  // changes values.
  vectlevel[1]->action.position = assign_y;
  vectlevel[2]->action.position = timed_by_x;
  // The re-timing queue is cleared before each insertion. A prop_level_index entry of 2 means
  // level 2 was queued, and −1 means nothing was queued.
  reset_propagation_vect();
  insert(inc_x_by_2, 0);
  // x at level 2 becomes 1 + 2 = 3, so the duration goes from 1 to 3.
  EXPECT_EQ(gef_conn[timed_by_x].duration, 3.0f);
  EXPECT_EQ(prop_level_index[2], 2) << "duration 1 -> 3";

  remove(0);
  EXPECT_EQ(gef_conn[timed_by_x].duration, 1.0f);
  // With c2 = 0.005 on every level, x becomes 1.005, a change of only 0.005.
  for (int l = 0; l <= 4; l++)
    vectlevel[l]->numeric.values[c2] = vectlevel[l]->numeric.values_after_start[c2] = 0.005f;
  reset_propagation_vect();
  insert(inc_x_by_2, 0);
  EXPECT_NEAR(gef_conn[timed_by_x].duration, 1.005f, 1e-4);
  EXPECT_EQ(prop_level_index[2], -1) << "a change of 0.01 or less queues nothing";

  // With the problem not treated as temporal, c2 is set back to 2, the action is removed and
  // reinserted, and the change only prints the warning below.
  RvR.temporal_problem = 0;
  for (int l = 0; l <= 4; l++) vectlevel[l]->numeric.values[c2] = vectlevel[l]->numeric.values_after_start[c2] = 2;
  remove(0);
  testing::internal::CaptureStdout();
  insert(inc_x_by_2, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nWarning! This problem should be restarted with -temporal 1 option\n");
}

}  // namespace
