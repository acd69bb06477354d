// Evaluation of numeric expression nodes on bound pairs and one step at a
// time, with the change record of comparisons whose truth value changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/numeric.h"
#include "grounding/records.h"
#include "base/bits.h"
#include "grounding/numeric.h"
#include "heuristic/reach.h"
#include "support/expect_fatal.h"

namespace {

// Each test rebuilds the global numeric tables from scratch, so the nodes it creates get indices
// 0, 1, 2, … in the order it builds them, and its effect records get indices 1, 2, … in
// gcomp_var_effects.
class NodeWorld : public testing::Test {
 protected:
  // Settings and the command line are cleared before the presets are loaded, and the node counters
  // are reset only after the tables are allocated, so no node from an earlier test stays visible.
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    RvR.verbose = 0;
    reset_symbol_tables();
    add_internal_functions();
    allocate_after_parser();
    reset_cvar_hash_table();
    reset_cvar_hash_table_effects();
    gnum_comp_var = 0;
    gnum_comp_var_effects = 1;  // effects are numbered from 1
    insert_values_unsup_num_fact(0, -1, -1);
  }

  // Appends a composite node with the given operator and operand indices and with position equal
  // to its own index. It then recomputes gnum_block_compvar from the new node count, so bit
  // vectors sized from it also cover this node.
  int node(int op, int first, int second) {
    int m = gnum_comp_var++;
    gcomp_var[m] = CompositeNumVar{};
    gcomp_var[m].op = op;
    gcomp_var[m].first_op = first;
    gcomp_var[m].second_op = second;
    gcomp_var[m].position = m;
    gnum_block_compvar = (int)bit_words((size_t)gnum_comp_var);
    return m;
  }
  // A VARIABLE_OP node with no operands: its value comes only from the arrays passed to the
  // evaluators.
  int leaf() { return node(VARIABLE_OP, -1, -1); }
  // Appends an effect record whose first_op is the variable it changes and whose second_op is the
  // node giving the amount, and returns its index, which starts at 1.
  int effect(int op, int var, int amount) {
    int m = gnum_comp_var_effects++;
    gcomp_var_effects[m] = CompositeNumVar{};
    gcomp_var_effects[m].op = op;
    gcomp_var_effects[m].first_op = var;
    gcomp_var_effects[m].second_op = amount;
    return m;
  }
};

using NodeWorldDeathTest = NodeWorld;

// x in [2, 5]: a comparison is true on the bounds when some value within
// them satisfies it.
TEST_F(NodeWorld, ComparisonsOnBounds) {
  int x = leaf();
  int c = leaf();
  // The size 8 is only initial room, because each case below appends a comparison node.
  std::vector<float> upper(8), lower(8);
  upper[x] = 5;
  lower[x] = 2;
  struct Case {
    int op;
    float k;
    float expected;
  };
  std::vector<Case> cases = {
      {LESS_THAN_OP, 3, 1},          {LESS_THAN_OP, 2, 0},           {LESS_THAN_OR_EQUAL_OP, 2, 1},
      {GREATER_THAN_OP, 4, 1},       {GREATER_THAN_OP, 5, 0},        {GREATER_OR_EQUAL_OP, 5, 1},
      {EQUAL_OP, 3, 1},              {EQUAL_OP, 5, 0},               {EQUAL_OP, 1, 0},
  };
  // The constant leaf c takes k on both bounds. With x in [2, 5], a less-than 3 holds on the lower
  // bound (2 < 3 gives 1), but a less-than 2 does not (2 < 2 gives 0).
  for (const Case& t : cases) {
    upper[c] = lower[c] = t.k;
    int cmp = node(t.op, x, c);
    // The arrays grow to one past the node count, so the slot of the comparison just built exists
    // before it is evaluated.
    upper.resize((size_t)gnum_comp_var + 1);
    lower.resize((size_t)gnum_comp_var + 1);
    EXPECT_EQ(ri_eval_comp_var(cmp, upper.data(), lower.data(), true), t.expected)
        << goperator_table[t.op] << " x " << t.k;
  }
}

// Minus, division and unary minus read the operand they invert at the other
// bound; plus and times keep the bound.
TEST_F(NodeWorld, InvertingOperatorsSwapTheBounds) {
  int x = leaf();  // [2, 5]
  int y = leaf();  // [1, 4]
  int minus = node(MINUS_OP, x, y);
  int div = node(DIV_OP, x, y);
  int neg = node(UMINUS_OP, x, -1);
  int plus = node(PLUS_OP, x, y);
  int mul = node(MUL_OP, x, y);
  int nested = node(MINUS_OP, x, neg);  // x - (-x)
  // Only the leaf slots are filled, and every expected result below follows from the leaf bounds
  // alone.
  std::vector<float> upper((size_t)gnum_comp_var), lower((size_t)gnum_comp_var);
  upper[x] = 5; lower[x] = 2;
  upper[y] = 4; lower[y] = 1;
  struct Case { int node; float hi, lo; };
  // For example, minus gives an upper of 5 − 1 = 4 and a lower of 2 − 4 = −2. For nested, the
  // upper reads neg at its lower bound, −5, so 5 − (−5) = 10, and the lower is 2 − (−2) = 4.
  std::vector<Case> cases = {
      {minus, 5 - 1, 2 - 4}, {div, 5.0f / 1, 2.0f / 4}, {neg, -2, -5},
      {plus, 9, 3},          {mul, 20, 2},              {nested, 10, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ri_eval_comp_var(c.node, upper.data(), lower.data(), true), c.hi) << goperator_table[gcomp_var[c.node].op];
    EXPECT_EQ(ri_eval_comp_var(c.node, upper.data(), lower.data(), false), c.lo) << goperator_table[gcomp_var[c.node].op];
  }
}

TEST_F(NodeWorld, ExactEvaluationWithOneArrayAndZeroDivisor) {
  int x = leaf();
  int y = leaf();
  int eq = node(EQUAL_OP, x, y);
  int div = node(DIV_OP, x, y);
  // Passing the same array as both the upper and the lower bound makes the evaluation exact.
  std::vector<float> v((size_t)gnum_comp_var);
  v[x] = 3;
  v[y] = 3;
  EXPECT_EQ(ri_eval_comp_var(eq, v.data(), v.data(), true), 0.0f) << "equality is never strict";
  v[y] = 0;
  // The warning goes to stdout, so it is captured there, and the division still returns an
  // infinite value instead of stopping the run.
  testing::internal::CaptureStdout();
  float q = ri_eval_comp_var(div, v.data(), v.data(), true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nWARNING: Division by zero in ri_eval_comp_var\n\n");
  EXPECT_TRUE(std::isinf(q));
}

TEST_F(NodeWorld, OneStepEvaluationRecordsTruthChangesOnly) {
  int x = leaf();
  int y = leaf();
  int sum = node(PLUS_OP, x, y);
  int lt = node(LESS_THAN_OP, x, y);
  int eq = node(EQUAL_OP, x, y);
  std::vector<float> v((size_t)gnum_comp_var);
  v[x] = 1;
  v[y] = 2;
  eval_comp_var_non_recursive(sum, v.data(), v.data(), 4);
  EXPECT_EQ(v[sum], 3.0f);
  // The stored truth is preset to 1, which matches 1 < 2, so this evaluation changes nothing and
  // records nothing.
  v[lt] = 1.0f;
  eval_comp_var_non_recursive(lt, v.data(), v.data(), 4);
  EXPECT_EQ(num_changed_comparisons(), 0) << "operands changed, truth did not";
  v[x] = 5;
  // With x = 5 the comparison turns false at level 7. The evaluation at level 3 sees no change,
  // and x = 1 turns it true again at level 2, yet only one entry is expected for the comparison.
  eval_comp_var_non_recursive(lt, v.data(), v.data(), 7);
  eval_comp_var_non_recursive(lt, v.data(), v.data(), 3);  // unchanged now: not recorded again
  v[x] = 1;
  eval_comp_var_non_recursive(lt, v.data(), v.data(), 2);
  ASSERT_EQ(num_changed_comparisons(), 1);
  int c, level;
  changed_comparison(0, &c, &level);
  EXPECT_EQ(c, lt);
  EXPECT_EQ(level, 2) << "the lowest level of the change is kept";
  eval_comp_var_non_recursive(lt, v.data(), v.data(), -1);
  EXPECT_EQ(num_changed_comparisons(), 1) << "a negative level records nothing";

  struct Case { float a, b, expected; };
  // Equality tolerance: 3.009 and 3.0 are equal in either order, while 3.0 and 3.02 are not.
  for (Case t : std::vector<Case>{{3.0f, 3.009f, 1}, {3.0f, 3.02f, 0}, {3.009f, 3.0f, 1}}) {
    v[x] = t.a;
    v[y] = t.b;
    eval_comp_var_non_recursive(eq, v.data(), v.data(), 1);
    EXPECT_EQ(v[eq], t.expected) << t.a << " = " << t.b;
  }
}

TEST_F(NodeWorld, NumericEffectsWriteOnlyTheChangedVariable) {
  int x = leaf();
  int k = leaf();
  int sum = node(PLUS_OP, x, k);
  // With x = 6 and k = 2 the cases give 6 + 2 = 8, 6 − 2 = 4, 6 × 2 = 12, 6 / 2 = 3, and 2 for the
  // assignment.
  std::vector<float> src((size_t)gnum_comp_var), dst((size_t)gnum_comp_var);
  src[x] = 6;
  src[k] = 2;
  struct Case { int op; float expected; };
  for (Case t : std::vector<Case>{{INCREASE_OP, 8}, {DECREASE_OP, 4}, {SCALE_UP_OP, 12},
                                  {SCALE_DOWN_OP, 3}, {ASSIGN_OP, 2}}) {
    // dst is refilled with −1 before each case, so any slot the effect writes can be told apart
    // from the rest.
    dst.assign(dst.size(), -1.0f);
    EXPECT_EQ(eval_comp_var_non_recursive_effects(effect(t.op, x, k), src.data(), dst.data()), t.expected)
        << goperator_table[t.op];
    EXPECT_EQ(dst[x], t.expected);
    EXPECT_EQ(dst[sum], -1.0f) << "dependants are refreshed later";
  }
}

TEST_F(NodeWorld, CommonLevelBoundsWithTheirCache) {
  int x = leaf();
  int three = node(FIX_NUMBER, -1, -1);
  int lt = node(LESS_THAN_OP, x, three);
  int gt = node(GREATER_THAN_OP, x, three);
  // The Hvar pointers are aimed at these local vectors and set back to null at the end, because
  // the vectors are freed when the test returns.
  std::vector<float> hi((size_t)max_num_value), lo((size_t)max_num_value);
  std::vector<uint32_t> cache(bit_words((size_t)max_num_value));
  Hvar.common_level_max_values = hi.data();
  Hvar.common_level_min_values = lo.data();
  Hvar.common_level_bit_vect_cvars = cache.data();
  hi[x] = 5;
  lo[x] = 2;
  hi[three] = lo[three] = 3;
  // A negated index is accepted. x in [2, 5] against 3 holds at the lower bound, 2 < 3.
  EXPECT_TRUE(is_num_prec_satisfied_in_common_level(-lt));
  EXPECT_TRUE(test_bit(cache.data(), (size_t)lt)) << "a true answer is cached";
  hi[x] = lo[x] = 3;
  // Now x = 3 makes 3 < 3 false on the values, so the true answer can only come from the cached
  // bit.
  EXPECT_TRUE(is_num_prec_satisfied_in_common_level(lt)) << "answered from the cache";
  EXPECT_FALSE(is_num_prec_satisfied_in_common_level(gt));
  // With x = 3, x > 3 is false until 1 is stored in the comparison's own upper slot.
  hi[gt] = 1;
  EXPECT_TRUE(is_num_prec_satisfied_in_common_level(gt)) << "a stored upper value above 0.5";
  EXPECT_FALSE(is_num_prec_satisfied_in_common_level(max_num_value)) << "outside the numeric tables";
  Hvar.common_level_max_values = Hvar.common_level_min_values = nullptr;
  Hvar.common_level_bit_vect_cvars = nullptr;
}

// EXPECT_FATAL checks the exit status 1 and matches the printed message as a regular expression.
TEST_F(NodeWorldDeathTest, WrongOperatorsAreInternalErrors) {
  int x = leaf();
  // INCREASE_OP and ASSIGN_OP used as expression nodes and PLUS_OP used as an effect are each
  // rejected, with the three different messages below.
  int bad = node(INCREASE_OP, x, x);
  int assign = node(ASSIGN_OP, x, x);
  int not_effect = effect(PLUS_OP, x, x);
  std::vector<float> v((size_t)gnum_comp_var);
  EXPECT_FATAL(eval_comp_var_non_recursive(bad, v.data(), v.data(), 1), 1,
               "ERROR in file numeric:[0-9]+ ; OPERATORE ERRATO");
  EXPECT_FATAL(eval_comp_var_non_recursive(assign, v.data(), v.data(), 1), 1,
               "ERROR in file numeric:[0-9]+ ; OPEREATORE ERRATO");
  EXPECT_FATAL(eval_comp_var_non_recursive_effects(not_effect, v.data(), v.data()), 1,
               "ERROR in file numeric:[0-9]+ ; Parte numerica errata: OPERATORE");
  // refresh_cvars rejects a level of 0 or less, and propagate_cvars rejects a start level above
  // the end level.
  EXPECT_FATAL(refresh_cvars(0), 1, "ERR: refresh_cvars\\(\\): level can't be <= 0$");
  EXPECT_FATAL(propagate_cvars(3, 2), 1, "Incorrect parameters\nlevel_from=3; level_to=2");
}

}  // namespace
