// Fact, action and numeric mutex on small hand-built connectivity graphs,
// checked against hand computations; the suspected-action bookkeeping
// around splitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "heuristic/reach.h"
#include "base/bits.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "pddl/memory.h"
#include "support/model_lists.h"

namespace {

using List = std::vector<int32_t>;

struct Act {
  List pc, add, del;
  List overall, end, add_start, del_start;
  bool durative = false;
};

class MutexWorld : public testing::Test {
 protected:
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    RvR.heuristic = -1;
    RvR.verbose = 0;
    FT_FT_mutex = FT_EF_mutex = EF_FT_mutex = EF_EF_mutex = nullptr;
    F = nullptr;
    Numeric = {};
    Hvar.init_ri = nullptr;
    gnum_comp_var = 0;
    gnum_comp_var_effects = 0;
    ggoal_state.num_facts = 0;
  }

  // Builds the graph: fact lists as the graph builder makes them (at-start,
  // over-all and at-end users in PC, at-start and at-end deleters in D; a
  // propositional action that needs what it adds is no achiever of it).
  void build(int num_facts, const std::vector<Act>& acts, const List& init) {
    gnum_ft_conn = gextended_ft_conn = max_num_ftconn = num_facts;
    gnum_ft_block = (int)bit_words((size_t)num_facts);
    gnum_ef_conn = gextended_ef_conn = max_num_efconn = (int)acts.size();
    gnum_ef_block = (int)bit_words(acts.size());
    gfirst_suspected_ef_conn = gnum_ef_conn;
    gft_conn = static_cast<FtConn*>(calloc((size_t)num_facts, sizeof(FtConn)));
    gef_conn = static_cast<EfConn*>(calloc(acts.size() + 1, sizeof(EfConn)));
    std::vector<std::vector<std::set<int>>> lists((size_t)num_facts, std::vector<std::set<int>>(3));
    for (size_t a = 0; a < acts.size(); a++) {
      const Act& x = acts[a];
      EfConn& e = gef_conn[a];
      set_action_lists(e, x.pc, x.add, x.del);
      e.position = (int)a;
      e.split_mark = SPLIT_MARK_NONE;
      if (x.durative) {
        e.sf = special_facts(x.overall, x.end, x.add_start, x.del_start);
      }
      for (int f : x.pc) lists[(size_t)f][0].insert((int)a);
      for (int f : x.overall) lists[(size_t)f][0].insert((int)a);
      for (int f : x.end) lists[(size_t)f][0].insert((int)a);
      for (int f : x.add) {
        bool own_pc = std::find(x.pc.begin(), x.pc.end(), f) != x.pc.end();
        if (!own_pc || RvR.pddl2_constructs) lists[(size_t)f][1].insert((int)a);
      }
      for (int f : x.add_start) lists[(size_t)f][1].insert((int)a);
      for (int f : x.del) lists[(size_t)f][2].insert((int)a);
      for (int f : x.del_start) lists[(size_t)f][2].insert((int)a);
    }
    fill_fact_lists(lists);
    static int32_t init_facts[64];
    for (size_t i = 0; i < init.size(); i++) init_facts[i] = init[i];
    ginitial_state.facts = init_facts;
    ginitial_state.num_facts = (int)init.size();
  }

  static std::set<std::pair<int, int>> fact_pairs() {
    std::set<std::pair<int, int>> s;
    for (int i = 0; i < gnum_ft_conn; i++)
      for (int j = i + 1; j < gnum_ft_conn; j++) {
        EXPECT_EQ(test_bit(FT_FT_mutex[i], j), test_bit(FT_FT_mutex[j], i)) << i << "," << j;
        if (test_bit(FT_FT_mutex[i], j)) s.insert({i, j});
      }
    return s;
  }
  static std::set<std::pair<int, int>> action_pairs() {
    std::set<std::pair<int, int>> s;
    for (int a = 0; a < gnum_ef_conn; a++)
      for (int b = 0; b <= a; b++)
        if (ef_ef_mutex_bit(a, b)) s.insert({a, b});
    return s;
  }
  static std::set<int> ft_ef_row(int f) {
    std::set<int> s;
    for (int a = 0; a < gnum_ef_conn; a++) {
      EXPECT_EQ(test_bit(FT_EF_mutex[f], a), test_bit(EF_FT_mutex[a], f)) << f << "," << a;
      if (test_bit(FT_EF_mutex[f], a)) s.insert(a);
    }
    return s;
  }
};

// One-handed gripper with two balls, plus an unrelated polishing action and
// a mark/unmark pair.
// Facts: 0 handempty, 1 holding-a, 2 holding-b, 3 table-a, 4 table-b,
// 5 dirty, 6 clean, 7 marked.
std::vector<Act> gripper() {
  std::vector<Act> acts(7);
  acts[0] = {{0, 3}, {1}, {0, 3}};  // pick-a
  acts[1] = {{0, 4}, {2}, {0, 4}};  // pick-b
  acts[2] = {{1}, {0, 3}, {1}};     // put-a
  acts[3] = {{2}, {0, 4}, {2}};     // put-b
  acts[4] = {{5}, {6}, {5}};        // polish
  acts[5] = {{}, {7}, {}};          // mark
  acts[6] = {{}, {}, {7}};          // unmark
  return acts;
}

TEST_F(MutexWorld, GripperFactAndActionMutexMatchHandComputation) {
  build(8, gripper(), {0, 3, 4, 5});
  calc_mutex(&ginitial_state);
  using P = std::set<std::pair<int, int>>;
  EXPECT_EQ(fact_pairs(), (P{{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 4}, {5, 6}}));
  EXPECT_EQ(gnum_mutex, 6);
  EXPECT_EQ(total_ft_ft_mutex, 12);
  // Levels of facts and actions.
  int fact_levels[] = {0, 1, 1, 0, 0, 0, 1, 1};
  for (int f = 0; f < 8; f++) EXPECT_EQ(gft_conn[f].level, fact_levels[f]) << f;
  int act_levels[] = {0, 0, 1, 1, 0, 0, 0};
  for (int a = 0; a < 7; a++) EXPECT_EQ(gef_conn[a].level, act_levels[a]) << a;
  EXPECT_EQ(Numeric.unsat_preconds[2], 1);
  EXPECT_EQ(Numeric.unsat_preconds[0], 0);

  calc_mutex_ops();
  EXPECT_EQ(ft_ef_row(0), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(ft_ef_row(3), (std::set<int>{0, 2}));
  EXPECT_EQ(ft_ef_row(4), (std::set<int>{1, 3}));
  EXPECT_EQ(ft_ef_row(5), (std::set<int>{4}));
  EXPECT_EQ(ft_ef_row(6), (std::set<int>{4}));
  EXPECT_EQ(ft_ef_row(7), (std::set<int>{6}));
  // Every gripper action against every other and itself; polish only with
  // itself (it deletes its own condition); unmark deletes what mark adds.
  P expected{{4, 4}, {6, 5}};
  for (int a = 0; a < 4; a++)
    for (int b = 0; b <= a; b++) expected.insert({a, b});
  EXPECT_EQ(action_pairs(), expected);

  // Symmetry and the on-demand answers: they agree with the matrix, also
  // for an action deleting what the other adds (mark/unmark), which two
  // actions of one time may not do.
  for (int a = 0; a < 7; a++)
    for (int b = 0; b < 7; b++) {
      RvR.mutex_mode = 0;
      int m = are_mutex_ops(a, b);
      EXPECT_EQ(m, are_mutex_ops(b, a));
      RvR.mutex_mode = 1;
      int d = are_mutex_ops(a, b);
      EXPECT_EQ(d, are_mutex_ops(b, a));
      EXPECT_EQ(m, d) << a << "," << b;
    }
}

// Durative: go (needs a, deletes a at start, adds b at end), back (needs b,
// deletes b at start, adds a at end), work (needs a at start and over all,
// adds c at end).
TEST_F(MutexWorld, DurativeMutexMatchesHandComputation) {
  RvR.durative_actions = 1;
  RvR.temporal_problem = 1;
  RvR.pddl2_constructs = 1;
  std::vector<Act> acts(3);
  acts[0] = {{0}, {1}, {}, {}, {}, {}, {0}, true};
  acts[1] = {{1}, {0}, {}, {}, {}, {}, {1}, true};
  acts[2] = {{0}, {2}, {}, {0}, {}, {}, {}, true};
  build(3, acts, {0});
  calc_mutex(&ginitial_state);
  // b and c became mutex when work added c, and lost it on review: go adds
  // b without touching c.
  EXPECT_EQ(fact_pairs(), (std::set<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(gft_conn[2].level, 1);
  EXPECT_EQ(gef_conn[1].level, 1);
  calc_mutex_ops();
  EXPECT_EQ(ft_ef_row(0), (std::set<int>{0, 1}));
  EXPECT_EQ(ft_ef_row(1), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(ft_ef_row(2), (std::set<int>{}));
  EXPECT_EQ(action_pairs(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
}

TEST_F(MutexWorld, ConditionsMutexOnlyWithinOneList) {
  RvR.durative_actions = 1;
  RvR.pddl2_constructs = 1;
  std::vector<Act> acts(3);
  acts[0] = {{}, {1}, {0}};                             // makes 1, deletes 0
  acts[1] = {{0, 1}, {2}, {}};                          // needs 0 and 1 at start
  acts[2] = {{0}, {3}, {}, {}, {1}, {}, {}, true};      // 0 at start, 1 at end
  build(4, acts, {0});
  calc_mutex(&ginitial_state);
  EXPECT_TRUE(test_bit(FT_FT_mutex[0], 1));
  EXPECT_EQ(is_action_prec_mutex(1, FT_FT_mutex), 1);
  EXPECT_EQ(is_action_prec_mutex(2, FT_FT_mutex), 0);
  EXPECT_EQ(gft_conn[2].level, -1);
  EXPECT_EQ(gft_conn[3].level, 2);  // its at-end condition arrives at level 1
  EXPECT_EQ(gef_conn[2].level, 1);
}

TEST_F(MutexWorld, OwnAddsAreNeverMutexAndRemovalPropagates) {
  // 0 p, 1 q, 2 r, 3 s. a0: p -> q, del p. a1: p -> r, del p (q, r mutex via
  // p). a2: p -> q r (removes q-r). a3 needs q, adds s: s was mutex with r
  // (r is mutex with q) until the removal propagated.
  std::vector<Act> acts(4);
  acts[0] = {{0}, {1}, {0}};
  acts[1] = {{0}, {2}, {0}};
  acts[2] = {{0}, {1, 2}, {0}};
  acts[3] = {{1}, {3}, {}};
  build(4, acts, {0});
  calc_mutex(&ginitial_state);
  EXPECT_FALSE(test_bit(FT_FT_mutex[1], 2));
  EXPECT_FALSE(test_bit(FT_FT_mutex[2], 3));
  EXPECT_TRUE(test_bit(FT_FT_mutex[0], 3));
}

TEST_F(MutexWorld, CutSuspectedActionsClearsTheirBits) {
  std::vector<Act> acts(3);
  acts[0] = {{0}, {1}, {}};
  acts[1] = {{0}, {2}, {}};
  acts[2] = {{1}, {2}, {}};
  build(3, acts, {0});
  gfirst_suspected_ef_conn = 1;
  RvR.bit_vect_numeric_actions = alloc_vect(1);
  RvR.bit_vect_numeric_actions[0] = 0x7;
  cut_suspected_ef_conns();
  EXPECT_EQ(gnum_ef_conn, 1);
  EXPECT_EQ(RvR.bit_vect_numeric_actions[0], 0x1u);
}

// Splitting appends its parts where the suspected tail stood; the tail goes
// behind them with positions that name its new slots, and no part reads as
// a suspected action.
TEST_F(MutexWorld, SuspectedRecordsMovedBehindSplitPartsKeepTheirPositions) {
  std::vector<Act> acts(4);
  for (auto& a : acts) a = {{0}, {1}, {}};
  build(2, acts, {0});
  gfirst_suspected_ef_conn = 2;
  gef_conn[2].suspected = gef_conn[3].suspected = 1;
  gef_conn[3].position = -1;  // a useless suspected action keeps its mark
  ASSERT_EQ(set_aside_suspected_ef_conns(), 2);
  EXPECT_EQ(gnum_ef_conn, 2);
  // A splitter that writes only its own fields into the next two slots.
  for (int i = 2; i < 4; i++) {
    gef_conn[i].position = i;
    gef_conn[i].split_mark = SPLIT_MARK_START;
    gef_conn[i].op = 0;
  }
  gnum_ef_conn = 4;
  restore_suspected_ef_conns();
  EXPECT_EQ(gnum_ef_conn, 6);
  EXPECT_EQ(gfirst_suspected_ef_conn, 4);
  EXPECT_EQ(gnum_ef_block, 1);
  EXPECT_EQ(gef_conn[2].suspected, 0);
  EXPECT_EQ(gef_conn[3].suspected, 0);
  EXPECT_EQ(gef_conn[4].position, 4);
  EXPECT_EQ(gef_conn[4].suspected, 1);
  EXPECT_EQ(gef_conn[5].position, -1);
}

// Nodes added while the suspected actions are modelled get their initial
// values and their rows of the dependency matrix.
TEST_F(MutexWorld, SuspectedNumericNodesGetInitialValuesAndAffectRows) {
  build(1, {}, {});
  int old_capacity = max_num_value;
  allocate_after_parser();
  gnum_comp_var = 3;
  float* init = static_cast<float*>(calloc(3, sizeof(float)));
  init[2] = 7.0f;
  ginitial_state.values = init;
  // Two new nodes, the second over node 2.
  gnum_comp_var = 5;
  gcomp_var[3].op = FIX_NUMBER;
  gcomp_var_value[3] = 4.0f;
  gcomp_var_value[4] = 1.0f;
  IntList cell{4, nullptr};
  gcomp_var[2].affects = &cell;
  complete_suspected_numeric_model(3);
  EXPECT_EQ(ginitial_state.values[2], 7.0f);
  EXPECT_EQ(ginitial_state.values[3], 4.0f);
  EXPECT_EQ(ginitial_state.values[4], 1.0f);
  ASSERT_NE(Numeric.affects, nullptr);
  EXPECT_TRUE(test_bit(Numeric.affects[2], 4));
  EXPECT_TRUE(test_bit(Numeric.affects[4], 4));
  gcomp_var[2].affects = nullptr;
  (void)old_capacity;
}

}  // namespace
