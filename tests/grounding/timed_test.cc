#include "grounding/timed.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_pre.h"
#include "base/bits.h"

namespace {

using V = std::vector<int>;

struct Group {
  float time;
  V pos, neg;
};

struct Window {
  float start, end, duration;
  bool operator==(const Window& o) const {
    return start == o.start && end == o.end && duration == o.duration;
  }
};

std::ostream& operator<<(std::ostream& os, const Window& w) {
  return os << "[" << w.start << ", " << w.end << " | " << w.duration << "]";
}

int32_t* ints(const V& v) {
  int32_t* a = tav_alloc<int32_t>(v.size(), "test", 0);
  for (size_t i = 0; i < v.size(); i++) a[i] = v[i];
  return a;
}

// A graph of `facts` facts and `groups` effect groups without lists.
void empty_graph(int facts, int groups) {
  RvR = {};
  initialize_preset_values();
  RvR.verbose = 0;
  gnum_ft_conn = facts;
  gnum_ft_block = facts / 32 + 1;
  gft_conn = tav_alloc<FtConn>(facts, "test", 0);
  for (int f = 0; f < facts; f++) gft_conn[f].fact_type = FT_ORDINARY;
  gnum_ef_conn = groups;
  gnum_ef_block = groups / 32 + 1;
  gef_conn = tav_alloc<EfConn>(groups, "test", 0);
  for (int e = 0; e < groups; e++) {
    gef_conn[e].split_mark = SPLIT_MARK_NONE;
    gef_conn[e].start_part = gef_conn[e].end_part = -1;
  }
}

// Groups already sorted by time, as make_timed_fct_vector leaves them.
void set_groups(const std::vector<Group>& groups) {
  gnum_timed_initial = static_cast<int>(groups.size());
  ginitial_timed = tav_alloc<TimedLiteralGroup>(groups.size(), "test", 0);
  for (size_t k = 0; k < groups.size(); k++) {
    TimedLiteralGroup& g = ginitial_timed[k];
    g.time = groups[k].time;
    g.exact_time = groups[k].time;
    g.pos_facts = ints(groups[k].pos);
    g.num_pos_facts = static_cast<int>(groups[k].pos.size());
    g.neg_facts = ints(groups[k].neg);
    g.num_neg_facts = static_cast<int>(groups[k].neg.size());
  }
}

std::vector<Window> windows_of(int fact) {
  std::vector<Window> out;
  const int r = ginterval_idx[fact];
  if (r < 0) return out;
  for (int k = 0; k < gnum_tmd_interval[r]; k++) {
    const TimedInterval& w = gtimed_fct_vect[r][k];
    EXPECT_EQ(w.fact, fact);
    out.push_back({w.start, w.end, w.duration});
  }
  return out;
}

struct WindowCase {
  const char* name;
  bool initially;  // fact 0 holds in the initial state
  std::vector<Group> groups;
  std::vector<Window> expected;  // windows of fact 0
};

// A window covers a stretch of time over which fact 0 holds: it opens before
// the first literal only when the fact holds initially, and every literal on
// a fact that holds ends the window at its time.
TEST(TimedWindows, TableOfLiteralSequences) {
  const std::vector<WindowCase> cases = {
      {"true then false", false, {{5, {0}, {}}, {9, {}, {0}}}, {{5, 9, 4}}},
      {"only false, initially true", true, {{9, {}, {0}}}, {{-1, 9, -1}}},
      {"only false, initially false", false, {{9, {}, {0}}}, {}},
      {"only true", false, {{5, {0}, {}}}, {{5, -1, -1}}},
      {"true false true", false, {{2, {0}, {}}, {4, {}, {0}}, {6, {0}, {}}}, {{2, 4, 2}, {6, -1, -1}}},
      {"false before true, initially false", false, {{3, {}, {0}}, {6, {0}, {}}}, {{6, -1, -1}}},
      {"false before true, initially true", true, {{3, {}, {0}}, {6, {0}, {}}}, {{-1, 3, -1}, {6, -1, -1}}},
      {"false twice", true, {{4, {}, {0}}, {8, {}, {0}}}, {{-1, 4, -1}}},
      // Two adds close the first window at the second: a happening there
      // would read the fact at the time of a literal on it.
      {"true twice then false", false, {{2, {0}, {}}, {5, {0}, {}}, {9, {}, {0}}}, {{2, 5, 3}, {5, 9, 4}}},
      // An add and a delete at one time: the add wins, after that time.
      {"true and false at once, initially false", false, {{3, {0}, {0}}}, {{3, -1, -1}}},
      {"true and false at once, initially true", true, {{3, {0}, {0}}}, {{-1, 3, -1}, {3, -1, -1}}},
      {"true and false at once in two groups", false, {{3, {}, {0}}, {3, {0}, {}}}, {{3, -1, -1}}},
      // Atoms without a fact index (-1) are skipped.
      {"entries without index", false, {{1, {-1, 0}, {-1}}, {7, {}, {-1, 0}}}, {{1, 7, 6}}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    empty_graph(3, 1);
    int32_t initial_facts[] = {0};
    ginitial_state.facts = initial_facts;
    ginitial_state.num_facts = c.initially ? 1 : 0;
    set_groups(c.groups);
    testing::internal::CaptureStdout();
    build_timed_windows();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ginitial_state = {};
    EXPECT_EQ(windows_of(0), c.expected);
    EXPECT_EQ(gnum_timed_facts, 1);
    EXPECT_EQ(ginterval_idx[0], 0);  // a row also when no window
    EXPECT_EQ(gft_conn[0].fact_type, FT_TIMED);
    EXPECT_EQ(gft_conn[1].fact_type, FT_ORDINARY);
    EXPECT_EQ(ginterval_idx[1], -1);
    EXPECT_EQ(gnum_tmd_interval_block[0], 1);
    if (!c.expected.empty()) {
      EXPECT_EQ(gtimed_fct_vect[0]->slack, FLT_MAX);
      EXPECT_EQ(gtimed_fct_vect[0]->num_act_PC, 0);
    }
  }
}

TEST(TimedWindows, RowsInFactOrderWithBitSets) {
  empty_graph(40, 40);
  // Fact 35 is needed by groups 2 and 33, fact 4 by group 0.
  gft_conn[35].PC = ints({2, 33});
  gft_conn[35].num_PC = 2;
  gft_conn[4].PC = ints({0});
  gft_conn[4].num_PC = 1;
  std::vector<Group> groups;
  for (int k = 0; k < 32; k++) groups.push_back({static_cast<float>(k), {35}, {}});
  groups.push_back({40, {4}, {35}});
  set_groups(groups);
  testing::internal::CaptureStdout();
  build_timed_windows();
  testing::internal::GetCapturedStdout();

  EXPECT_EQ(gnum_timed_facts, 2);
  EXPECT_EQ(ginterval_idx[4], 0);
  EXPECT_EQ(ginterval_idx[35], 1);
  EXPECT_EQ(gnum_tmd_interval[1], 32);
  EXPECT_EQ(gnum_tmd_interval_block[1], 2);
  // Each add ends the window before it; the delete ends the last one.
  EXPECT_EQ(gtimed_fct_vect[1][0].start, 0);
  EXPECT_EQ(gtimed_fct_vect[1][0].end, 1);
  EXPECT_EQ(gtimed_fct_vect[1][31].start, 31);
  EXPECT_EQ(gtimed_fct_vect[1][31].end, 40);
  EXPECT_EQ(gtimed_fct_bitarray[1][0], 0u);
  EXPECT_EQ(gtimed_fct_bitarray[1][1], 0u);
  EXPECT_TRUE(test_bit(RvR.bit_vect_timed_prec_actions, 0));
  EXPECT_TRUE(test_bit(RvR.bit_vect_timed_prec_actions, 2));
  EXPECT_TRUE(test_bit(RvR.bit_vect_timed_prec_actions, 33));
  EXPECT_FALSE(test_bit(RvR.bit_vect_timed_prec_actions, 1));
}

// The windows keep the literals' times as the problem gives them, beside
// the float times: a plan file's times are judged against those.
TEST(TimedWindows, WindowsKeepTheLiteralsExactTimes) {
  empty_graph(2, 1);
  set_groups({{1.00004f, {0}, {}}, {9.00012f, {}, {0}}});
  ginitial_timed[0].exact_time = 1.00004;
  ginitial_timed[1].exact_time = 9.00012;
  testing::internal::CaptureStdout();
  build_timed_windows();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(gnum_tmd_interval[0], 1);
  EXPECT_EQ(gtimed_fct_vect[0][0].exact_start, 1.00004);
  EXPECT_EQ(gtimed_fct_vect[0][0].exact_end, 9.00012);
  EXPECT_EQ(gtimed_fct_vect[0][0].start, 1.00004f);
}

TEST(TimedWindows, GroupOrder) {
  TimedLiteralGroup a{}, b{};
  a.time = 1;
  b.time = 2;
  EXPECT_EQ(compare_time(&a, &b), -1);
  EXPECT_EQ(compare_time(&b, &a), 1);
  EXPECT_EQ(compare_time(&a, &a), 0);
  TimedInterval x{}, y{};
  x.fact = 1;
  y.fact = 1;
  x.start = -1;
  y.start = 3;
  EXPECT_EQ(compare_time_and_position(&x, &y), -1);
  y.fact = 0;
  EXPECT_EQ(compare_time_and_position(&x, &y), 1);
}

// --- Taking timed facts out of the condition lists ---------------------------

V list_of(const int32_t* a, int n) { return a == nullptr ? V{} : V(a, a + n); }

TEST(TimedPreconditions, MovedOutOfEveryConditionList) {
  // Facts 0 and 1 timed. Group 0 plain; group 1 durative and split into
  // START part 2 and END part 3; group 4 needs no timed fact.
  empty_graph(4, 5);
  gft_conn[0].fact_type = gft_conn[1].fact_type = FT_TIMED;
  RvR.bit_vect_timed_prec_actions = alloc_vect(1);
  EfConn* e = gef_conn;
  e[0].PC = ints({2, 0, -3, 3});
  e[0].num_PC = 4;
  e[1].PC = ints({1, 2});
  e[1].num_PC = 2;
  e[1].sf = tav_alloc<SpecialFacts>(1, "test", 0);
  e[1].sf->PC_overall = ints({0, 1, 3});
  e[1].sf->num_PC_overall = 3;
  e[1].sf->PC_end = ints({-2});
  e[1].sf->num_PC_end = 1;
  e[1].split_mark = SPLIT_MARK_ORIGINAL;
  e[1].start_part = 2;
  e[1].end_part = 3;
  e[2].split_mark = SPLIT_MARK_START;
  e[3].split_mark = SPLIT_MARK_END;
  e[3].sf = tav_alloc<SpecialFacts>(1, "test", 0);
  e[4].PC = ints({2, 3, -1});
  e[4].num_PC = 3;

  extract_timed_preconditions();

  EXPECT_EQ(RvR.timed_initial_literals, 1);
  // Swap-with-last removal; numeric entries stay.
  EXPECT_EQ(list_of(e[0].PC, e[0].num_PC), V({2, 3, -3}));
  ASSERT_NE(e[0].timed_preconds, nullptr);
  EXPECT_EQ(list_of(e[0].timed_preconds->PC_start, e[0].timed_preconds->num_PC_start), V({0}));
  EXPECT_EQ(e[0].timed_preconds->num_PC_overall, 0);

  EXPECT_EQ(list_of(e[1].PC, e[1].num_PC), V({2}));
  EXPECT_EQ(list_of(e[1].sf->PC_overall, e[1].sf->num_PC_overall), V({3}));
  EXPECT_EQ(list_of(e[1].sf->PC_end, e[1].sf->num_PC_end), V({-2}));
  const TimedPreconds* tp = e[1].timed_preconds;
  EXPECT_EQ(list_of(tp->PC_start, tp->num_PC_start), V({1}));
  EXPECT_EQ(list_of(tp->PC_overall, tp->num_PC_overall), V({1, 0}));  // last taken first
  EXPECT_EQ(tp->num_PC_end, 0);

  // The parts share the original's arrays.
  ASSERT_NE(e[2].timed_preconds, nullptr);
  EXPECT_EQ(e[2].timed_preconds->PC_start, tp->PC_start);
  EXPECT_EQ(e[2].timed_preconds->num_PC_start, 1);
  ASSERT_NE(e[3].timed_preconds, nullptr);
  EXPECT_EQ(e[3].timed_preconds->PC_overall, tp->PC_overall);
  EXPECT_EQ(e[3].timed_preconds->num_PC_overall, 2);
  EXPECT_TRUE(test_bit(RvR.bit_vect_timed_prec_actions, 2));
  EXPECT_TRUE(test_bit(RvR.bit_vect_timed_prec_actions, 3));

  EXPECT_EQ(list_of(e[4].PC, e[4].num_PC), V({2, 3, -1}));
  EXPECT_EQ(e[4].timed_preconds, nullptr);
}

TEST(TimedPreconditions, NoneNeededClearsTheFlag) {
  empty_graph(2, 1);
  gft_conn[0].fact_type = FT_TIMED;
  gef_conn[0].PC = ints({1});
  gef_conn[0].num_PC = 1;
  RvR.timed_initial_literals = 1;
  extract_timed_preconditions();
  EXPECT_EQ(RvR.timed_initial_literals, 0);
  EXPECT_EQ(gef_conn[0].num_PC, 1);
}

}  // namespace
