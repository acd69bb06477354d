// Ordering kinds between two durative actions on hand-made lists and fact
// mutex rows, and the numeric clash of their read and write sets.
#include "graph/ordering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "support/model_lists.h"

namespace {

using List = std::vector<int32_t>;

struct Act {
  List pc, add, del;                         // at-start conditions, end adds and deletes
  List overall, end, add_start, del_start;   // durative lists
};

constexpr int kFacts = 8;

class OrderingKinds : public testing::Test {
 protected:
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    RvR.verbose = 0;
    gnum_ft_conn = kFacts;
    gnum_ft_block = (int)bit_words(kFacts);
    gft_conn = static_cast<FtConn*>(calloc(kFacts, sizeof(FtConn)));
    for (int f = 0; f < kFacts; f++) {
      gft_conn[f].position = f;
      gft_conn[f].ft_mutex = alloc_vect((size_t)gnum_ft_block);
    }
    gnum_fullnum_blocks = 1;
  }

  void mutex(int f, int g) {
    set_bit(gft_conn[f].ft_mutex, (size_t)g);
    set_bit(gft_conn[g].ft_mutex, (size_t)f);
  }

  // Action 0 is the lower action a, action 1 the higher action b.
  void actions(const Act& a, const Act& b) {
    gnum_ef_conn = 2;
    gef_conn = static_cast<EfConn*>(calloc(2, sizeof(EfConn)));
    const Act* src[2] = {&a, &b};
    for (int i = 0; i < 2; i++) {
      EfConn& e = gef_conn[i];
      const Act& x = *src[i];
      e.position = i;
      e.split_mark = SPLIT_MARK_NONE;
      set_action_lists(e, x.pc, x.add, x.del);
      e.sf = special_facts(x.overall, x.end, x.add_start, x.del_start);
    }
  }
};

TEST_F(OrderingKinds, KindOfEachReason) {
  struct Case {
    std::string what;
    Act a, b;
    std::vector<std::pair<int, int>> mutexes;
    int expected;
  };
  std::vector<Case> cases = {
      {"nothing shared", {{0}, {1}, {}}, {{2}, {3}, {}}, {}, ORDER_NONE},
      {"end delete needed at start", {{}, {}, {0}}, {{0}, {}, {}}, {}, ORDER_END_START},
      {"end delete needed over all", {{}, {}, {0}}, {{}, {}, {}, {0}}, {}, ORDER_END_START},
      {"end delete needed at end only", {{}, {}, {0}}, {{}, {}, {}, {}, {0}}, {}, ORDER_END_END},
      {"end condition mutex with a start condition", {{}, {}, {}, {}, {0}}, {{1}, {}, {}}, {{0, 1}},
       ORDER_END_START},
      {"end add among start deletes", {{}, {0}, {}}, {{}, {}, {}, {}, {}, {}, {0}}, {}, ORDER_END_START},
      {"end add mutex with an end add", {{}, {0}, {}}, {{}, {1}, {}}, {{0, 1}}, ORDER_END_END},
      {"over-all condition among end deletes", {{}, {}, {}, {0}}, {{}, {}, {0}}, {}, ORDER_END_END},
      {"start condition deleted at start", {{0}, {}, {}}, {{}, {}, {}, {}, {}, {}, {0}}, {},
       ORDER_START_START},
      {"start condition deleted at end", {{0}, {}, {}}, {{}, {}, {0}}, {}, ORDER_START_END},
      {"start add mutex with an end condition", {{}, {}, {}, {}, {}, {0}}, {{}, {}, {}, {}, {1}}, {{0, 1}},
       ORDER_START_END},
      {"start delete needed at start", {{}, {}, {}, {}, {}, {}, {0}}, {{0}, {}, {}}, {}, ORDER_START_START},
      {"start delete needed at end", {{}, {}, {}, {}, {}, {}, {0}}, {{}, {}, {}, {}, {0}}, {},
       ORDER_START_END},
      // An add of a fact the other action reads at the same instant.
      {"end add needed at start", {{}, {0}, {}}, {{0}, {}, {}}, {}, ORDER_END_START},
      {"end add needed at end", {{}, {0}, {}}, {{}, {}, {}, {}, {0}}, {}, ORDER_END_END},
      {"end condition added at start", {{}, {}, {}, {}, {0}}, {{}, {}, {}, {}, {}, {0}}, {}, ORDER_END_START},
      {"end condition added at end", {{}, {}, {}, {}, {0}}, {{}, {0}, {}}, {}, ORDER_END_END},
      {"start condition added at start", {{0}, {}, {}}, {{}, {}, {}, {}, {}, {0}}, {}, ORDER_START_START},
      {"start condition added at end", {{0}, {}, {}}, {{}, {0}, {}}, {}, ORDER_START_END},
      {"start add needed at start", {{}, {}, {}, {}, {}, {0}}, {{0}, {}, {}}, {}, ORDER_START_START},
      {"start add needed at end", {{}, {}, {}, {}, {}, {0}}, {{}, {}, {}, {}, {0}}, {}, ORDER_START_END},
      {"both need at start what they add at start", {{0}, {}, {}, {}, {}, {0}}, {{0}, {}, {}, {}, {}, {0}}, {},
       ORDER_START_START},
      {"an over-all condition added is no instant's read", {{}, {}, {}, {0}}, {{}, {0}, {}}, {}, ORDER_NONE},
      // End-end from the end adds, then a start-start reason.
      {"start and end reasons", {{0}, {2}, {}}, {{}, {3}, {}, {}, {}, {}, {0}}, {{2, 3}}, ORDER_SS_AND_EE},
      // A second start-start reason keeps the end-end part found earlier.
      {"two start-start reasons after end-end", {{0, 1}, {2}, {}}, {{}, {3}, {}, {}, {}, {}, {0, 1}},
       {{2, 3}}, ORDER_SS_AND_EE},
      // The end-start return wins over kinds found before it.
      {"end-start after end-end", {{}, {2}, {0}}, {{0}, {3}, {}}, {{2, 3}}, ORDER_END_START},
  };
  for (const Case& c : cases) {
    SetUp();
    for (auto [f, g] : c.mutexes) mutex(f, g);
    actions(c.a, c.b);
    EXPECT_EQ(Econstraint_type(0, 0, 1, 1), c.expected) << c.what;
  }
}

TEST_F(OrderingKinds, NegativeEntriesAreSkippedInTheFactTests) {
  actions({{-3}, {-4}, {-5}}, {{-5}, {-3}, {-4}});
  EXPECT_EQ(Econstraint_type(0, 0, 1, 1), ORDER_NONE);
}

class NumericClash : public OrderingKinds {
 protected:
  void SetUp() override {
    OrderingKinds::SetUp();
    actions({}, {});
    gef_conn[0].is_numeric = gef_conn[1].is_numeric = 1;
    for (BitTable* t : {&l_vals, &lstar_vals, &r_vals, &tested_vars}) init_bit_table(t, 64, 2);
    gnum_fullnum_blocks = 2;
  }
  // Action `a` changes variable v (additively or not).
  void changes(int a, int v, bool additive) {
    insert_bit_in_bit_table(a, (uint64_t)v, l_vals);
    if (additive) insert_bit_in_bit_table(a, (uint64_t)v, lstar_vals);
  }
};

TEST_F(NumericClash, ReadWriteSets) {
  // Variable 40 lies in the second word.
  changes(0, 40, true);
  changes(1, 40, true);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 0) << "both only increase";
  EXPECT_EQ(Econstraint_type(0, 0, 1, 1), ORDER_NONE);

  SetUp();
  changes(0, 40, true);
  changes(1, 40, false);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 1) << "increase and assign";
  EXPECT_EQ(Econstraint_type(0, 0, 1, 1), ORDER_END_START);

  SetUp();
  changes(0, 3, true);
  insert_bit_in_bit_table(1, 3, r_vals);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 1) << "a writes what b reads";

  SetUp();
  changes(0, 3, true);
  insert_bit_in_bit_table(1, 3, tested_vars);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 1) << "a writes what b tests";

  // b may not change what a tests before a is over, also where a changes
  // nothing in that word (an over-all test of a was broken by b's start).
  SetUp();
  changes(0, 3, true);
  changes(1, 40, true);
  insert_bit_in_bit_table(0, 40, tested_vars);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 1) << "b's write in a word where a changes nothing";

  SetUp();
  changes(0, 40, true);
  changes(1, 40, true);
  insert_bit_in_bit_table(0, 40, tested_vars);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 1) << "b writes what a tests";
}

// The kinds of the numeric test used while split plans are compressed: a
// condition waits for every change below it that helps it and comes before
// every change above it that hurts it, whatever the values at the levels.
class NumericDirections : public NumericClash {
 protected:
  // Nodes: 0 the stock, 1 the capacity (both variables), 2 the constant 2,
  // 3 (>= stock 2), 4 the constant -3, 5 (* stock -3), 6 (>= (* stock -3) 2),
  // 7 (<= stock capacity), 8 (= stock 2).
  enum { STOCK_GE_2 = 3, FALLING_GE_2 = 6, STOCK_LE_CAPACITY = 7, STOCK_EQ_2 = 8 };
  // Effects on the stock: 1 increase by 2, 2 decrease by 2, 3 assign 2,
  // 4 increase by the capacity.
  enum { RAISE = 1, LOWER, ASSIGN, RAISE_BY_CAPACITY };

  void SetUp() override {
    NumericClash::SetUp();
    gnum_comp_var = 9;
    gcomp_var = static_cast<CompositeNumVar*>(calloc(9, sizeof(CompositeNumVar)));
    gcomp_var_value = static_cast<float*>(calloc(9, sizeof(float)));
    gis_inertial = alloc_vect(1);
    node(0, VARIABLE_OP, 0, -1);
    node(1, VARIABLE_OP, 1, -1);
    node(2, FIX_NUMBER, -1, -1, 2.0f);
    node(3, GREATER_OR_EQUAL_OP, 0, 2);
    node(4, FIX_NUMBER, -1, -1, -3.0f);
    node(5, MUL_OP, 0, 4);
    node(6, GREATER_OR_EQUAL_OP, 5, 2);
    node(7, LESS_THAN_OR_EQUAL_OP, 0, 1);
    node(8, EQUAL_OP, 0, 2);
    gnum_comp_var_effects = 4;
    gcomp_var_effects = static_cast<CompositeNumVar*>(calloc(5, sizeof(CompositeNumVar)));
    const int ops[] = {0, INCREASE_OP, DECREASE_OP, ASSIGN_OP, INCREASE_OP};
    for (int k = 1; k <= 4; k++) {
      gcomp_var_effects[k].op = ops[k];
      gcomp_var_effects[k].first_op = 0;
      gcomp_var_effects[k].second_op = k == RAISE_BY_CAPACITY ? 1 : 2;
    }
  }

  void node(int n, int op, int first, int second, float value = 0.0f) {
    gcomp_var[n].op = op;
    gcomp_var[n].first_op = first;
    gcomp_var[n].second_op = second;
    gcomp_var_value[n] = value;
    if (op == FIX_NUMBER) set_bit(gis_inertial, (size_t)n);
  }

  // Action `a` tests the comparisons `start` at its start and `end` at its
  // end and has the effects `effects` (effect, at start).
  void numeric_action(int a, const List& start, const List& end, const std::vector<std::pair<int, bool>>& effects) {
    EfConn& e = gef_conn[a];
    List pc;
    for (int c : start) pc.push_back(-c);
    List pc_end;
    for (int c : end) pc_end.push_back(-c);
    set_action_lists(e, pc, {}, {});
    e.sf = special_facts({}, pc_end, {}, {});
    e.num_numeric_effects = (int)effects.size();
    e.numeric_effects = static_cast<DescNumEff*>(calloc(effects.size() + 1, sizeof(DescNumEff)));
    for (size_t i = 0; i < effects.size(); i++) {
      e.numeric_effects[i].effect = effects[i].first;
      e.numeric_effects[i].lval = 0;
      e.numeric_effects[i].is_at_start = effects[i].second ? 1 : 0;
    }
  }
};

TEST_F(NumericDirections, KindFollowsWhatEachChangeDoesToTheOtherConditions) {
  struct Side {
    List start, end;
    std::vector<std::pair<int, bool>> effects;
  };
  struct Case {
    std::string what;
    Side a, b;  // a is the lower action
    int expected;
  };
  const bool START = true, END = false;
  std::vector<Case> cases = {
      {"producer below a consumer", {{}, {}, {{RAISE, END}}}, {{STOCK_GE_2}, {}, {{LOWER, START}}}, ORDER_END_START},
      {"start producer below a consumer", {{}, {}, {{RAISE, START}}}, {{STOCK_GE_2}, {}, {}}, ORDER_START_START},
      {"consumer below a producer", {{STOCK_GE_2}, {}, {{LOWER, START}}}, {{}, {}, {{RAISE, END}}}, ORDER_NONE},
      {"two consumers", {{STOCK_GE_2}, {}, {{LOWER, START}}}, {{STOCK_GE_2}, {}, {{LOWER, START}}},
       ORDER_START_START},
      {"consumer taking at its end above a consumer", {{STOCK_GE_2}, {}, {}}, {{}, {}, {{LOWER, END}}},
       ORDER_START_END},
      {"end and start takings above a consumer", {{STOCK_GE_2}, {}, {}},
       {{}, {}, {{LOWER, END}, {LOWER, START}}}, ORDER_START_START},
      {"rise above a condition that falls with the stock", {{FALLING_GE_2}, {}, {}}, {{}, {}, {{RAISE, END}}},
       ORDER_START_END},
      {"rise below a condition that falls with the stock", {{}, {}, {{RAISE, END}}}, {{FALLING_GE_2}, {}, {}},
       ORDER_NONE},
      {"rise above a bound by a variable", {{STOCK_LE_CAPACITY}, {}, {}}, {{}, {}, {{RAISE, START}}},
       ORDER_START_START},
      {"assignment below a consumer", {{}, {}, {{ASSIGN, END}}}, {{STOCK_GE_2}, {}, {}}, ORDER_END_START},
      {"amount read from a variable", {{}, {}, {{RAISE_BY_CAPACITY, START}}}, {{STOCK_GE_2}, {}, {}},
       ORDER_START_START},
      {"rise below an equality", {{}, {}, {{RAISE, END}}}, {{STOCK_EQ_2}, {}, {}}, ORDER_END_START},
      {"producer below an end condition", {{}, {}, {{RAISE, END}}}, {{}, {STOCK_GE_2}, {}}, ORDER_END_END},
      {"start producer below an end condition", {{}, {}, {{RAISE, START}}}, {{}, {STOCK_GE_2}, {}},
       ORDER_START_END},
      {"start taking above an end condition", {{}, {STOCK_GE_2}, {}}, {{}, {}, {{LOWER, START}}}, ORDER_END_START},
      {"end taking above an end condition", {{}, {STOCK_GE_2}, {}}, {{}, {}, {{LOWER, END}}}, ORDER_END_END},
  };
  for (const Case& c : cases) {
    SetUp();
    numeric_action(0, c.a.start, c.a.end, c.a.effects);
    numeric_action(1, c.b.start, c.b.end, c.b.effects);
    EXPECT_EQ(Accurate_Econstraint_type_numeric(0, 1, -1), c.expected) << c.what;
  }
}

// The plain numeric test: a change of b (above a) of what a reads keeps
// after the read. a's duration reads the stock when a starts, so b's change
// follows a's start; a value a's effect reads (the capacity) is read when
// the effect happens, and b's change waits for a's end.
TEST_F(NumericDirections, AChangeAboveAReaderKeepsAfterTheRead) {
  const bool START = true, END = false;
  struct Case {
    std::string what;
    std::vector<std::pair<int, bool>> a_effects, b_effects;
    int expected;
  } cases[] = {
      {"start change above a duration reader", {}, {{RAISE, START}}, ORDER_START_START},
      {"end change above a duration reader", {}, {{LOWER, END}}, ORDER_START_END},
      {"change above an effect that reads it", {{RAISE_BY_CAPACITY, END}}, {{RAISE, END}}, ORDER_END_START},
  };
  for (const Case& c : cases) {
    SetUp();
    numeric_action(0, {}, {}, c.a_effects);
    numeric_action(1, {}, {}, c.b_effects);
    gef_conn[0].has_duration = 1;
    gef_conn[0].dur_var = 0;  // the stock
    insert_bit_in_bit_table(0, 0, r_vals);
    if (!c.a_effects.empty()) {
      changes(0, 0, true);
      insert_bit_in_bit_table(0, 1, r_vals);  // the capacity
      changes(1, 1, false);
    }
    changes(1, 0, true);
    EXPECT_EQ(Econstraint_type_numeric(0, 1), c.expected) << c.what;
  }
}

}  // namespace

namespace {

// The matrices cover only the slots handed out and widen on demand: every
// kind written before a widening is still read, with its transpose, after
// it; a cleared slot and a reset leave no kind behind, and slots outside
// the stored square read ORDER_NONE.
TEST(OrderingMatrix, KindsSurviveWideningAndClears) {
  reset_constraint_matrix();
  const int first = mat_ord_stride;
  ASSERT_GT(first, 0);
  ASSERT_EQ(first % 8, 0);
  const std::vector<std::tuple<int, int, uint8_t>> kinds = {
      {0, 1, ORDER_END_START}, {1, 0, ORDER_END_END}, {2, first - 1, ORDER_START_START}, {first - 1, 3, ORDER_SS_AND_EE}};
  num_act_ord = first;
  for (const auto& [i, j, k] : kinds) set_ordering_kind(i, j, k);
  EXPECT_EQ(ordering_kind(5, 3 * first), ORDER_NONE) << "outside the stored square";
  set_ordering_kind(3 * first, 4, ORDER_START_END);
  num_act_ord = 3 * first + 1;
  ASSERT_GT(mat_ord_stride, 3 * first);
  ASSERT_EQ(mat_ord_stride % 8, 0);
  for (const auto& [i, j, k] : kinds) {
    EXPECT_EQ(ordering_kind(i, j), k) << i << "," << j;
    EXPECT_EQ(ordering_row(i)[j], k);
    EXPECT_EQ(ordering_column(j)[i], k);
  }
  EXPECT_EQ(ordering_column(4)[3 * first], ORDER_START_END);
  int nonzero = 0;
  for (int i = 0; i < mat_ord_stride; i++)
    for (int j = 0; j < mat_ord_stride; j++) nonzero += ordering_kind(i, j) != ORDER_NONE;
  EXPECT_EQ(nonzero, 5) << "a widening adds no kind";

  clear_ordering_slot(0);
  EXPECT_EQ(ordering_kind(0, 1), ORDER_NONE);
  EXPECT_EQ(ordering_kind(1, 0), ORDER_NONE);
  EXPECT_EQ(ordering_column(1)[0], ORDER_NONE);
  EXPECT_EQ(ordering_kind(2, first - 1), ORDER_START_START) << "other slots keep their kinds";

  reset_constraint_matrix();
  EXPECT_EQ(num_act_ord, 0);
  for (int i = 0; i <= 3 * first; i++)
    for (int j = 0; j <= 3 * first; j++) ASSERT_EQ(ordering_kind(i, j), ORDER_NONE) << i << "," << j;
  for (int i = 0; i <= 3 * first; i++) ASSERT_EQ(ordering_row(i)[4], ORDER_NONE);
}

}  // namespace
