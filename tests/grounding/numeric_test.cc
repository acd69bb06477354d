/*
 * Unit tests of the numeric expression model. Composite nodes live in the global gcomp_var array
 * with a parallel value vector gcomp_var_value, equal nodes are found through a hash and shared,
 * and eval_comp_var computes a node's value from its operands' slots. The fixture resets the
 * symbol and hash tables and the variable count before each test, and its helpers append
 * constants, variables and operator nodes. Effect nodes go to a second table with its own hash.
 * Tests cover operator results, float behaviour, sharing, array growth and the fatal paths.
 */
#include "grounding/numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/bits.h"
#include "support/expect_fatal.h"

namespace {

class NumericModel : public testing::Test {
 protected:
  void SetUp() override {
    reset_symbol_tables();
    add_internal_functions();
    allocate_after_parser();
    reset_cvar_hash_table();
    reset_cvar_hash_table_effects();
    reset_numvar_hash_table();
    // Restarting the variable count makes the first variable of each test index 0, which
    // InternalVariablesComeFirst relies on.
    gnum_fullnum_initial = 0;
  }

  // Appends a node the way the conversion does: hash-consed, value computed.
  int node(int op, int first, int second, float value = 0.0f) {
    CompositeNumVar probe{};
    probe.op = op;
    probe.first_op = first;
    probe.second_op = second;
    // The value takes part in the search, so two constants match only when their numbers are
    // equal.
    int found = search_cvar_in_cvars(&probe, value);
    if (found != -1) return found;
    // A new node takes the next free index, which is also its position and its slot in the value
    // vector.
    int m = gnum_comp_var;
    gcomp_var[m] = probe;
    gcomp_var[m].position = m;
    gcomp_var_value[m] = value;
    insert_cvar_in_hash(&gcomp_var[m]);
    gnum_comp_var++;
    // Called after each append, so the arrays grow before they fill.
    resize_num_var_vects();
    return m;
  }
  int constant(float v) { return node(FIX_NUMBER, -1, -1, v); }
  int variable(int function, std::vector<int> args, float value) {
    NumVar* v = new_NumVar();
    v->function = function;
    for (size_t i = 0; i < args.size(); i++) v->args[i] = args[i];
    v->value = value;
    // add_numvar_with_node returns the variable's index in gfullnum_initial; the node that reads
    // the variable is that entry's cvar.
    int k = add_numvar_with_node(v);
    return gfullnum_initial[k]->cvar;
  }
  // The node's own index is passed, so the result is also stored in its slot, which tests read
  // back.
  float eval(int k) { return eval_comp_var(&gcomp_var[k], k, gcomp_var_value); }
};

using NumericModelDeathTest = NumericModel;

TEST_F(NumericModel, OperatorsAndComparisons) {
  struct Case { int op; float a, b, expected; };
  std::vector<Case> cases = {
      {MUL_OP, 3, 4, 12},   {DIV_OP, 1, 4, 0.25f},  {MINUS_OP, 3, 5, -2},
      {PLUS_OP, 0.5f, 0.25f, 0.75f},
      {LESS_THAN_OP, 1, 2, 1},           {LESS_THAN_OP, 2, 2, 0},
      {LESS_THAN_OR_EQUAL_OP, 2, 2, 1},  {LESS_THAN_OR_EQUAL_OP, 3, 2, 0},
      {EQUAL_OP, 2, 2, 1},               {EQUAL_OP, 2, 2.0000002f, 0},
      {GREATER_THAN_OP, 3, 2, 1},        {GREATER_THAN_OP, 2, 2, 0},
      {GREATER_OR_EQUAL_OP, 2, 2, 1},    {GREATER_OR_EQUAL_OP, 1, 2, 0},
  };
  for (const Case& c : cases) {
    int k = node(c.op, constant(c.a), constant(c.b));
    // Comparisons give 1 or 0 as a float. EQUAL is exact, and 2.0000002f rounds to a float above
    // 2, so that case gives 0.
    EXPECT_EQ(eval(k), c.expected) << goperator_table[c.op] << " " << c.a << " " << c.b;
    EXPECT_EQ(gcomp_var_value[k], c.expected) << "value stored in the node's slot";
  }
  // Unary minus has no second operand, marked -1.
  int u = node(UMINUS_OP, constant(7), -1);
  EXPECT_EQ(eval(u), -7.0f);
  // TIME_VAR_OP gives 0 here.
  EXPECT_EQ(eval_comp_var(&gcomp_var[node(TIME_VAR_OP, -1, -1)], 0, gcomp_var_value), 0.0f);
}

TEST_F(NumericModel, ArithmeticIsSinglePrecision) {
  int k = node(PLUS_OP, constant(16777216.0f), constant(1.0f));
  EXPECT_EQ(eval(k), 16777216.0f);  // 2^24 + 1 is not a float
}

TEST_F(NumericModel, LeavesAreReadFromTheGivenVector) {
  int x = variable(0, {}, 5);
  int k = node(MUL_OP, x, constant(2));
  // The copy stands for another state: x is 10 there but still 5 in the global vector.
  std::vector<float> before(gcomp_var_value, gcomp_var_value + max_num_value);
  before[x] = 10;
  EXPECT_EQ(eval_comp_var(&gcomp_var[k], k, before.data()), 20.0f);
  EXPECT_EQ(gcomp_var_value[k], 20.0f);  // computed values go to the current vector
  EXPECT_EQ(gcomp_var_value[x], 5.0f);
}

TEST_F(NumericModel, DivisionByZeroWarnsAndGoesOn) {
  struct Case { float a; bool is_nan; float inf_sign; };
  for (Case c : std::vector<Case>{{1, false, 1}, {-2, false, -1}, {0, true, 0}}) {
    int k = node(DIV_OP, constant(c.a), constant(0));
    testing::internal::CaptureStdout();
    // Each case prints the warning and returns the IEEE quotient: 1/0 is +inf, -2/0 is -inf, and
    // 0/0 is NaN.
    float r = eval(k);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\nWARNING: Division by zero in eval_comp_var\n");
    if (c.is_nan) {
      EXPECT_TRUE(std::isnan(r));
    } else {
      EXPECT_TRUE(std::isinf(r));
      EXPECT_EQ(std::signbit(r), c.inf_sign < 0);
    }
  }
  // Scaling down by zero gives the IEEE result without the warning.
  int x = variable(0, {}, 3);
  // e is built outside the node table and passed straight to eval_comp_var.
  CompositeNumVar e{};
  e.op = SCALE_DOWN_OP;
  e.first_op = x;
  e.second_op = constant(0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(std::isinf(eval_comp_var(&e, 1, gcomp_var_value)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(NumericModel, EffectsStoreIntoTheChangedVariable) {
  struct Case { int op; float expected; };
  // With x at 5 and operand 3 the results are: increase 8, decrease 2, scale up 15, scale down 5/3
  // and assign 3. Each is both returned and written to x's slot.
  for (Case c : std::vector<Case>{{INCREASE_OP, 8}, {DECREASE_OP, 2}, {SCALE_UP_OP, 15},
                                  {SCALE_DOWN_OP, 5.0f / 3.0f}, {ASSIGN_OP, 3}}) {
    int x = variable(0, {}, 5);
    CompositeNumVar e{};
    e.op = c.op;
    e.first_op = x;
    e.second_op = constant(3);
    EXPECT_EQ(eval_comp_var(&e, 1, gcomp_var_value), c.expected) << goperator_table[c.op];
    EXPECT_EQ(gcomp_var_value[x], c.expected);
  }
}

TEST_F(NumericModel, MetricMaximizeIsNegatedAndLeavesTheVariable) {
  int f = variable(0, {}, 4);
  int m = node(MAXIMIZE_OP, f, -1);
  // Maximize is negated, so 4 becomes -4 in the metric node's slot, while f's slot keeps 4.
  EXPECT_EQ(eval(m), -4.0f);
  EXPECT_EQ(gcomp_var_value[m], -4.0f);
  EXPECT_EQ(gcomp_var_value[f], 4.0f);
  int n = node(MINIMIZE_OP, f, -1);
  EXPECT_EQ(eval(n), 4.0f);
  // A provisional metric node (no index) stores nothing.
  CompositeNumVar probe = gcomp_var[m];
  gcomp_var_value[m] = 99;
  // Index -1 marks a node with no slot of its own: the value is returned, but slot m keeps the 99
  // set above.
  EXPECT_EQ(eval_comp_var(&probe, -1, gcomp_var_value), -4.0f);
  EXPECT_EQ(gcomp_var_value[m], 99.0f);
}

TEST_F(NumericModelDeathTest, UnknownOperatorEndsTheRun) {
  CompositeNumVar bad{};
  bad.op = 42;
  // An op outside the known set ends the run with status 1, and the message names the op.
  EXPECT_FATAL(eval_comp_var(&bad, -1, gcomp_var_value), 1,
               "Operator 42 not yet supported in expression evaluation");
}

TEST_F(NumericModel, EqualNodesAreShared) {
  int x = variable(0, {}, 1);
  int a = node(PLUS_OP, x, constant(2));
  EXPECT_EQ(node(PLUS_OP, x, constant(2)), a);
  EXPECT_NE(node(MINUS_OP, x, constant(2)), a);
  // Operand order counts, so PLUS(2, x) is another node.
  EXPECT_NE(node(PLUS_OP, constant(2), x), a);
  // Constants are equal only with equal values, all in one bucket.
  std::vector<int> consts;
  for (int i = 0; i < 300; i++) consts.push_back(constant(i * 0.5f));
  for (int i = 0; i < 300; i++) EXPECT_EQ(constant(i * 0.5f), consts[i]);
  // -0.0f == 0.0f holds in float comparison, so both map to one node.
  EXPECT_EQ(constant(-0.0f), constant(0.0f));  // exact float equality
  // The goal-or-metric mark moves to the shared node.
  CompositeNumVar probe{};
  probe.op = PLUS_OP;
  probe.first_op = x;
  probe.second_op = constant(2);
  probe.in_goal_or_metric = 1;
  // Finding the node with a marked probe sets in_goal_or_metric on the stored node.
  EXPECT_EQ(search_cvar_in_cvars(&probe, 0), a);
  EXPECT_EQ(gcomp_var[a].in_goal_or_metric, 1);
}

TEST_F(NumericModel, EffectNodesAreSharedSeparately) {
  int x = variable(0, {}, 1);
  int c = constant(1);
  int idx = 0;
  for (int op : {INCREASE_OP, DECREASE_OP, INCREASE_OP}) {
    CompositeNumVar probe{};
    probe.op = op;
    probe.first_op = x;
    probe.second_op = c;
    int found = search_cvar_in_cvars_effects(&probe);
    if (found == -1) {
      // The pre-increment leaves slot 0 unused: the first effect node gets index 1, which the
      // repeated increase finds again.
      idx = ++gnum_comp_var_effects;
      gcomp_var_effects[idx] = probe;
      gcomp_var_effects[idx].position = idx;
      insert_cvar_in_hash_effects(&gcomp_var_effects[idx]);
    } else {
      EXPECT_EQ(found, 1);  // the first increase
    }
  }
  // Increase and decrease made two nodes; the second increase was shared.
  EXPECT_EQ(gnum_comp_var_effects, 2);
  CompositeNumVar probe{};
  probe.op = INCREASE_OP;
  probe.first_op = x;
  probe.second_op = c;
  EXPECT_EQ(search_cvar_in_cvars(&probe, 0), -1);  // not among the expression nodes
}

TEST_F(NumericModel, InternalVariablesComeFirst) {
  variable(0, {}, 0);
  variable(2, {}, 0);
  variable(1, {}, 0);
  for (int i = 0; i < 3; i++) {
    // Each variable's node takes the index it was created with, whatever its function number.
    EXPECT_EQ(gfullnum_initial[i]->cvar, i);
    EXPECT_EQ(gcomp_var[i].op, VARIABLE_OP);
    EXPECT_EQ(gcomp_var[i].first_op, i);
    EXPECT_EQ(gcomp_var[i].second_op, -1);
    EXPECT_EQ(gcomp_var[i].position, i);
  }
  // The second variable created, with function 2, sits at index 1.
  EXPECT_EQ(gfullnum_initial[1]->function, 2);  // node 1 is TOTAL-TIME
  // The block count is gnum_fullnum_initial / 32 + 1, here 3 / 32 + 1 = 1.
  EXPECT_EQ(gnum_fullnum_blocks, 1);
}

TEST_F(NumericModel, DifferentTermsAreNeverMerged) {
  // 2000 constants and 16 arguments: the base-2000 key of (16, 0, ..., 0)
  // is a multiple of 2^64 and so equals the key of (0, ..., 0).
  for (int i = 0; i < 2000; i++) add_constant(("C" + std::to_string(i)).c_str());
  for (int i = 0; i < 2; i++) add_type(("T" + std::to_string(i)).c_str());
  int f = add_function("F");
  for (int i = 0; i < 16; i++) add_function_arg_type(f, "T0");
  std::vector<int> zero(16, 0), other(16, 0);
  other[0] = 16;
  // The two keys collide, yet the variables must stay distinct, so a lookup can't rely on the key
  // alone.
  EXPECT_EQ(numvar_key(f, zero.data()), numvar_key(f, other.data()));
  int a = variable(f, zero, 1);
  int b = variable(f, other, 2);
  EXPECT_NE(a, b);
  EXPECT_EQ(search_numvar_in_hash_table(f, zero.data()), gcomp_var[a].first_op);
  EXPECT_EQ(search_numvar_in_hash_table(f, other.data()), gcomp_var[b].first_op);
  // The 32-bit keys of arity 3 wrap too: 2000^3 * 537 > 2^32.
  int g = add_function("G");
  for (int i = 0; i < 3; i++) add_function_arg_type(g, "T0");
  std::vector<int> t1 = {1999, 1999, 1999}, t2 = {0, 0, 1};
  int v1 = variable(g, t1, 3);
  // (0, 0, 1) was never added, so the lookup must miss.
  EXPECT_EQ(search_numvar_in_hash_table(g, t2.data()), -1);
  EXPECT_EQ(search_numvar_in_hash_table(g, t1.data()), gcomp_var[v1].first_op);
  // Same arguments, another function: another variable.
  EXPECT_EQ(search_numvar_in_hash_table(0, zero.data()), -1);
}

TEST_F(NumericModel, GrowthKeepsNodesValuesAndInertia) {
  int x = variable(0, {}, 7);
  int k = node(PLUS_OP, x, constant(1));
  set_bit(gis_inertial, 500);
  set_bit(gis_inertial, 999);
  while (gnum_comp_var < 998) constant(static_cast<float>(gnum_comp_var));
  EXPECT_EQ(max_num_value, 1000);
  constant(-1);  // node 998: the count reaches 999
  EXPECT_EQ(gnum_comp_var, 999);
  // The append that brings the count to 999 of 1000 slots grows the arrays to 6000.
  EXPECT_EQ(max_num_value, 6000);
  EXPECT_EQ(gcomp_var[k].op, PLUS_OP);
  EXPECT_EQ(gcomp_var_value[x], 7.0f);
  EXPECT_EQ(eval(k), 8.0f);
  // Growth keeps the inertia bits set before it and leaves the new ones clear; new nodes start
  // zeroed, as slot 5999 shows.
  EXPECT_TRUE(test_bit(gis_inertial, 500));
  EXPECT_TRUE(test_bit(gis_inertial, 999));
  EXPECT_FALSE(test_bit(gis_inertial, 5999));
  EXPECT_EQ(gcomp_var[5999].op, 0);
  EXPECT_EQ(node(PLUS_OP, x, constant(1)), k);  // still hashed
  // Variables grow past their first table as well.
  for (int i = 0; i < 1500; i++) variable(0, {}, static_cast<float>(i));
  // x is variable 0, so the 1500 new ones are 1 to 1500 and the last holds 1499.
  EXPECT_EQ(gfullnum_initial[1500]->value, 1499.0f);
  // The block count follows the variable count: one 32-bit block per 32 variables, plus one.
  EXPECT_EQ(gnum_fullnum_blocks, static_cast<int>(gnum_fullnum_initial / 32 + 1));
}

TEST_F(NumericModelDeathTest, NodePastTheArraysEndsTheRun) {
  CompositeNumVar n{};
  n.op = PLUS_OP;
  // max_num_value is one past the last slot, so inserting this node ends the run.
  n.position = max_num_value;
  EXPECT_FATAL(insert_cvar_in_hash(&n), 1,
               "Numeric variables exceed num var array. Check allocation.");
}

TEST(OperatorTables, NamesAndSymbols) {
  // goperator_table holds each op's name and goperator_string its printed symbol; FIX_NUMBER
  // prints as empty.
  EXPECT_STREQ(goperator_table[MUL_OP], "MUL_OP");
  EXPECT_STREQ(goperator_table[LESS_THAN_OR_EQUAL_OP], "LESS_THAN_OR_EQUAL_OP");
  EXPECT_STREQ(goperator_table[MAXIMIZE_OP], "MAXIMIZE_OP");
  EXPECT_STREQ(goperator_string[UMINUS_OP], "-");
  EXPECT_STREQ(goperator_string[SCALE_DOWN_OP], "SCALE-DOWN");
  EXPECT_STREQ(goperator_string[GREATER_OR_EQUAL_OP], ">=");
  EXPECT_STREQ(goperator_string[FIX_NUMBER], "");
}

}  // namespace
