// Ordering kinds between two durative actions on hand-made lists and fact
// mutex rows, and the numeric clash of their read and write sets.
#include "graph/ordering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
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

  SetUp();
  changes(0, 3, true);
  changes(1, 40, true);
  insert_bit_in_bit_table(0, 40, tested_vars);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 0) << "b's write in a word where a changes nothing";

  SetUp();
  changes(0, 40, true);
  changes(1, 40, true);
  insert_bit_in_bit_table(0, 40, tested_vars);
  EXPECT_EQ(Econstraint_type_numeric(0, 1), 1) << "b writes what a tests";
}

}  // namespace
