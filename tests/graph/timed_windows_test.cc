// Windows of timed facts on a hand-made window table: the choice of a
// window per timed precondition, the lists of plan actions per window, the
// unsupported timed preconditions, and the slack of the windows.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/levels.h"
#include "graph/ordering.h"
#include "graph/time.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/records.h"
#include "grounding/timed.h"
#include "base/bits.h"
#include "grounding/numeric.h"
#include "support/model_lists.h"

namespace {

using List = std::vector<int32_t>;

int32_t* copy_list(const List& l) {
  auto* p = static_cast<int32_t*>(calloc(l.size() + 1, sizeof(int32_t)));
  for (size_t i = 0; i < l.size(); i++) p[i] = l[i];
  return p;
}

constexpr int kFacts = 6;
constexpr int kWide = 4;    // windows [-1, 3], [5, 10], [12, never closes]
constexpr int kNarrow = 5;  // window [6, 8]

struct Window {
  float start, end;
};

class WindowChoice : public testing::Test {
 protected:
  void SetUp() override {
    begin_durative_model(kFacts, {kWide, kNarrow});
    RvR.time_tolerance = 0.00025;  // the default separation
    gnum_ef_conn = 0;
    gef_conn = static_cast<EfConn*>(calloc(32, sizeof(EfConn)));
    RvR.bit_vect_timed_prec_actions = alloc_vect(1);
    table({{kWide, {{-1, 3}, {5, 10}, {12, -1}}}, {kNarrow, {{6, 8}}}});
    reset_constraint_matrix();
    reset_propagation_vect();
  }

  void table(const std::vector<std::pair<int, std::vector<Window>>>& rows) {
    gnum_timed_facts = (int)rows.size();
    ginterval_idx = static_cast<int32_t*>(calloc(kFacts, sizeof(int32_t)));
    for (int f = 0; f < kFacts; f++) ginterval_idx[f] = -1;
    gtimed_fct_vect = static_cast<TimedInterval**>(calloc(rows.size(), sizeof(TimedInterval*)));
    gnum_tmd_interval = static_cast<int32_t*>(calloc(rows.size(), sizeof(int32_t)));
    gnum_tmd_interval_block = static_cast<int32_t*>(calloc(rows.size(), sizeof(int32_t)));
    gtimed_fct_bitarray = static_cast<uint32_t**>(calloc(rows.size(), sizeof(uint32_t*)));
    for (size_t r = 0; r < rows.size(); r++) {
      ginterval_idx[rows[r].first] = (int)r;
      const auto& ws = rows[r].second;
      gtimed_fct_vect[r] = static_cast<TimedInterval*>(calloc(ws.size(), sizeof(TimedInterval)));
      for (size_t w = 0; w < ws.size(); w++) {
        gtimed_fct_vect[r][w].fact = rows[r].first;
        gtimed_fct_vect[r][w].start = ws[w].start;
        gtimed_fct_vect[r][w].end = ws[w].end;
        gtimed_fct_vect[r][w].exact_start = ws[w].start;
        gtimed_fct_vect[r][w].exact_end = ws[w].end;
        gtimed_fct_vect[r][w].slack = FLT_MAX;
      }
      gnum_tmd_interval[r] = (int)ws.size();
      gnum_tmd_interval_block[r] = (int)bit_words(ws.size());
      gtimed_fct_bitarray[r] = alloc_vect((size_t)gnum_tmd_interval_block[r]);
    }
  }

  // An action with timed preconditions at start, over all and at end (and
  // ordinary at-start conditions `pc`).
  int action(float duration, const List& at_start, const List& over_all = {}, const List& at_end = {},
             const List& pc = {}) {
    int a = gnum_ef_conn++;
    EfConn& e = gef_conn[a];
    e.position = a;
    e.split_mark = SPLIT_MARK_NONE;
    e.duration = duration;
    e.PC = copy_list(pc);
    e.num_PC = (int)pc.size();
    e.A = copy_list({});
    e.D = copy_list({});
    auto* tp = static_cast<TimedPreconds*>(calloc(1, sizeof(TimedPreconds)));
    tp->PC_start = copy_list(at_start);
    tp->num_PC_start = (int)at_start.size();
    tp->PC_overall = copy_list(over_all);
    tp->num_PC_overall = (int)over_all.size();
    tp->PC_end = copy_list(at_end);
    tp->num_PC_end = (int)at_end.size();
    e.timed_preconds = tp;
    set_bit(RvR.bit_vect_timed_prec_actions, (size_t)a);
    return a;
  }

  // The slacks for the repair of fact f, unsupported at `level`.
  static void slack_of_unsupported_fact(int f, int level) {
    Inconsistence unsupported{};
    unsupported.fact = f;
    unsupported.level = &vectlevel[level]->level;
    unsupported.kind = UNSUP_FACT;
    slack_fact_from_act(&unsupported);
  }

  TimedInterval& window(int fact, int w) { return gtimed_fct_vect[ginterval_idx[fact]][w]; }
  bool listed(int fact, int w, const ActionNode* n) {
    const TimedInterval& win = window(fact, w);
    for (int i = 0; i < win.num_act_PC; i++)
      if (win.act_PC[i] == n) return true;
    return false;
  }
};

// The separation the planner keeps between dependent happenings.
constexpr float kSep = 0.00025f;

// A start that a literal at time `t` delays: at least one separation after
// it, and not much more.
bool just_after(float start, float t) { return start >= t + kSep && start < t + 2 * kSep; }

TEST_F(WindowChoice, ChoiceOfWindowsForACandidate) {
  struct Case {
    std::string what;
    float duration;
    List at_start, over_all, at_end;
    float wanted;
    float start;     // the start, or the literal time it follows by one separation
    bool separated;  // the start follows the literal at `start`
    int unsupported;
  };
  std::vector<Case> cases = {
      {"open start holds from 0", 1, {kWide}, {}, {}, 0, 0, false, 0},
      {"start moves to the next window", 1, {kWide}, {}, {}, 4, 5, true, 0},
      {"a window that never closes", 1, {kWide}, {}, {}, 11, 12, true, 0},
      {"a start after the window's literal stays", 1, {kWide}, {}, {}, 7, 7, false, 0},
      // Read at the very time of a closing literal: the next window.
      {"a start as the window closes", 1, {kWide}, {}, {}, 10, 12, true, 0},
      {"a start within a separation of the close", 1, {kWide}, {}, {}, 10 - kSep / 2, 12, true, 0},
      {"a start one separation before the close", 1, {kWide}, {}, {}, 9.999f, 9.999f, false, 0},
      // Over all: read strictly between the action's happenings.
      {"over all fits the whole execution", 4, {}, {kWide}, {}, 0, 5, false, 0},
      {"over all ends as the window closes", 5, {}, {kWide}, {}, 0, 5, false, 0},
      {"over all passes a short window", 6, {}, {kWide}, {}, 0, 12, false, 0},
      {"at end waits for the window's start minus the duration", 4, {}, {}, {kWide}, 0, 1, true, 0},
      {"at end as the window closes", 1, {}, {}, {kWide}, 9, 11, true, 0},
      {"a second pass moves the first precondition", 1, {kWide, kNarrow}, {}, {}, 0, 6, true, 0},
      // One fact at start and at end: each time takes a window of its own,
      // unless an over-all condition ties both to one.
      {"at start and at end in two windows", 4, {kWide}, {}, {kWide}, 2, 2, false, 0},
      {"at start and at end two windows apart", 10, {kWide}, {}, {kWide}, 2.5f, 2.5f, false, 0},
      {"at end waits for a window after the start's", 4, {kWide}, {}, {kWide}, 0, 1, true, 0},
      {"over all ties start and end to one window", 4, {kWide}, {kWide}, {kWide}, 2, 5, true, 0},
      {"no window left", 1, {kNarrow}, {}, {}, 9, -1, false, 1},
      {"no timed precondition keeps the wanted start", 1, {}, {}, {}, 3.5f, 3.5f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int a = action(c.duration, c.at_start, c.over_all, c.at_end);
    if (c.at_start.empty() && c.over_all.empty() && c.at_end.empty()) gef_conn[a].timed_preconds = nullptr;
    int unsupported = -5;
    const float start = search_for_pc_intervals(a, 0, &unsupported, c.wanted);
    if (c.separated) EXPECT_TRUE(just_after(start, c.start)) << start;
    else EXPECT_EQ(start, c.start);
    EXPECT_EQ(unsupported, c.unsupported);
  }
}

// The grid unit a plan file writes a time at (four decimals).
long long written(float t) { return std::llround((double)t * 10000.0); }

// Literals between the grid points of the plan file: (kWide) from 1.00004
// to 4.00016, (kNarrow) from 1.00003 on. A window opens at the first
// written time at or after its opening and closes at the last one at or
// before its closing; a condition a happening reads keeps the written
// separation from both. Where only a start between grid points or within
// the separation fits, the choice fails and says so.
TEST_F(WindowChoice, WindowsRoundInwardToTheWrittenGrid) {
  table({{kWide, {{1.00004f, 4.00016f}}}, {kNarrow, {{1.00003f, -1}}}});
  window(kWide, 0).exact_start = 1.00004;
  window(kWide, 0).exact_end = 4.00016;
  window(kNarrow, 0).exact_start = 1.00003;
  struct Case {
    std::string what;
    float duration;
    List at_start, over_all, at_end;
    float wanted;
    long long start;  // written start, -1 when no window holds it
    bool off_grid;    // a start between the literals would have fitted
  } cases[] = {
      {"over all opens at the next grid point", 3, {}, {kWide}, {}, 0, 10001, false},
      {"at start a separation later, rounded up", 1, {kWide}, {}, {}, 0, 10003, false},
      {"at end a separation later, rounded up", 1, {}, {}, {kWide}, 0, 3, false},
      {"at start closes a separation before, rounded down", 1, {kWide}, {}, {}, 3.9999f, 39999, false},
      // Before the closing literal, but within the separation of it.
      {"at start past the last grid point", 1, {kWide}, {}, {}, 4.00008f, -1, true},
      {"over all up to the last grid start", 3, {}, {kWide}, {}, 1.00012f, 10001, false},
      {"over all only between grid points", 3, {}, {kWide}, {}, 1.00016f, -1, true},
      // The check of a fit between grid points rounds outward: where it
      // cannot tell, it says a fit may exist (no claim is made on it).
      {"two windows one grid point apart", 3, {kNarrow}, {kWide}, {}, 0, -1, true},
      {"two windows further apart", 3.0005f, {kNarrow}, {kWide}, {}, 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gwindows_fit_off_grid_only = false;
    int a = action(c.duration, c.at_start, c.over_all, c.at_end);
    int unsupported = -5;
    const float start = search_for_pc_intervals(a, 0, &unsupported, c.wanted);
    EXPECT_EQ(unsupported, c.start < 0 ? 1 : 0);
    if (c.start >= 0) EXPECT_EQ(written(start), c.start) << start;
    EXPECT_EQ(gwindows_fit_off_grid_only, c.off_grid);
  }
  gwindows_fit_off_grid_only = false;
}

// A condition a happening reads keeps the separation from both literals of
// its window as written: the file rounds the planner's times to the nearest
// four-decimal point, so a written time keeps more than the separation less
// half a unit (0.0002). A window that holds no such time fails, and the
// choice says a fit may exist at the literals' exact times.
TEST_F(WindowChoice, NarrowWindowsKeepTheSeparationAsWritten) {
  struct Case {
    std::string what;
    double open, close;  // the window of kNarrow
    float duration;
    bool at_end;         // read at end, else at start
    float wanted;
    long long start;     // written start, -1 when no window holds it
  } cases[] = {
      {"opening and closing between grid points", 1.123456, 1.124, 2, false, 0, 11237},
      {"0.0002 before the closing", 1.123456, 1.124, 2, false, 1.1238f, -1},
      {"read at end, literals between grid points", 7.123456, 7.12399, 2.5f, true, 0, 46237},
      {"literals on the grid", 1, 2, 1, false, 0, 10003},
      {"three units before a closing on the grid", 1, 2, 1, false, 1.9997f, 19997},
      {"two units before a closing on the grid", 1, 2, 1, false, 1.9998f, -1},
      {"no grid point inside", 1.12341, 1.12349, 2, false, 0, -1},
      {"grid points inside, none clear of both literals", 1, 1.0003, 2, false, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table({{kWide, {{-1, -1}}}, {kNarrow, {{(float)c.open, (float)c.close}}}});
    window(kNarrow, 0).exact_start = c.open;
    window(kNarrow, 0).exact_end = c.close;
    gwindows_fit_off_grid_only = false;
    const int a = c.at_end ? action(c.duration, {}, {}, {kNarrow}) : action(c.duration, {kNarrow});
    int unsupported = -5;
    const float start = search_for_pc_intervals(a, 0, &unsupported, c.wanted);
    EXPECT_EQ(unsupported, c.start < 0 ? 1 : 0);
    if (c.start >= 0) EXPECT_EQ(written(start), c.start) << start;
    EXPECT_EQ(gwindows_fit_off_grid_only, c.start < 0);
  }
  gwindows_fit_off_grid_only = false;
}

// The starts the split-action writer writes are checked against the same
// bounds.
TEST_F(WindowChoice, WrittenStartsAreCheckedAgainstTheWindows) {
  table({{kWide, {{1.00004f, 4.00016f}, {6, -1}}}});
  window(kWide, 0).exact_start = 1.00004;
  window(kWide, 0).exact_end = 4.00016;
  const int a = action(3, {}, {kWide});
  create_first_levels(2);
  ActionNode* n = &vectlevel[0]->action;
  n->position = a;
  EXPECT_FALSE(written_start_fits_windows(n, 10000));
  EXPECT_TRUE(written_start_fits_windows(n, 10001));
  EXPECT_FALSE(written_start_fits_windows(n, 10002));
  EXPECT_TRUE(written_start_fits_windows(n, 60000)) << "the later window";
  n->position = action(1, {});
  gef_conn[n->position].timed_preconds = nullptr;
  EXPECT_TRUE(written_start_fits_windows(n, 10000)) << "no timed precondition";
}

TEST_F(WindowChoice, PlanActionsMoveBetweenWindowLists) {
  int a = action(1, {kWide});
  create_first_levels(3);
  ActionNode* n = &vectlevel[1]->action;
  n->position = a;
  n->w_is_used = 1;
  int delaying = 0;
  EXPECT_EQ(find_temporal_interval(n, &delaying, 0), 0.0f);
  EXPECT_EQ(delaying, -1) << "nothing delayed the start";
  EXPECT_TRUE(listed(kWide, 0, n));
  n->time_f = 1;  // started at 0
  const float later = check_time_interval(n, 4);
  EXPECT_TRUE(just_after(later, 5)) << later;
  EXPECT_FALSE(listed(kWide, 0, n)) << "a later window: the old window's list loses the action";
  EXPECT_TRUE(listed(kWide, 1, n));
  EXPECT_EQ(window(kWide, 0).num_act_PC, 0);
  EXPECT_EQ(window(kWide, 1).num_act_PC, 1);
  n->time_f = later + 1;
  EXPECT_EQ(check_time_interval(n, later), later) << "same start";
  EXPECT_EQ(window(kWide, 1).num_act_PC, 1) << "entered once";

  // Removing an action that is not in a window's list leaves the others.
  ActionNode* other = &vectlevel[2]->action;
  other->position = a;
  std::vector<int> windows((size_t)timed_window_slots(), -1);
  windows[0] = 1;
  remove_timed_vect_data(windows.data(), other->level);
  EXPECT_TRUE(listed(kWide, 1, n));
  EXPECT_EQ(window(kWide, 1).num_act_PC, 1);
  int delaying2 = 0;
  EXPECT_EQ(find_temporal_interval(n, &delaying2, 4), later);
  EXPECT_EQ(delaying2, kWide);
}

// An action that reads one fact at start in a window and at end in a later
// one is listed in both, each window's slack counted from the happening
// that reads it; moved into one window, it is listed there once.
TEST_F(WindowChoice, StartAndEndInTwoWindows) {
  int a = action(4, {kWide}, {}, {kWide}, {0});
  create_first_levels(3);
  ActionNode* n = &vectlevel[1]->action;
  n->position = a;
  n->w_is_used = 1;
  ASSERT_EQ(find_temporal_interval(n, nullptr, 2), 2.0f);
  n->time_f = 6;
  EXPECT_TRUE(listed(kWide, 0, n));
  EXPECT_TRUE(listed(kWide, 1, n));
  EXPECT_EQ(latest_window_of_row(n->PC_interval, ginterval_idx[kWide]), 1);

  slack_of_unsupported_fact(0, 1);
  EXPECT_EQ(slack_vect[1], 2.0f);
  EXPECT_EQ(window(kWide, 0).slack, 3.0f) << "read at the start: 2 + window end 3 - start 2";
  EXPECT_EQ(window(kWide, 1).slack, 6.0f) << "read at the end: 2 + window end 10 - end 6";

  const float later = check_time_interval(n, 4);
  EXPECT_TRUE(just_after(later, 5)) << later;
  EXPECT_EQ(window(kWide, 0).num_act_PC, 0);
  EXPECT_EQ(window(kWide, 1).num_act_PC, 1) << "listed once for both times";
  n->time_f = later + 4;
  ASSERT_EQ(check_time_interval(n, 2), 2.0f);
  EXPECT_EQ(window(kWide, 0).num_act_PC, 1);
  EXPECT_EQ(window(kWide, 1).num_act_PC, 1);
  remove_timed_vect_data(n->PC_interval, n->level);
  EXPECT_EQ(window(kWide, 0).num_act_PC, 0);
  EXPECT_EQ(window(kWide, 1).num_act_PC, 0);
}

TEST_F(WindowChoice, UnsupportedTimedPreconditionsOfAPlanAction) {
  int a = action(1, {kNarrow});
  create_first_levels(2);
  ActionNode* n = &vectlevel[0]->action;
  n->position = a;
  n->w_is_used = 1;
  EXPECT_EQ(find_temporal_interval(n, nullptr, 9), -1.0f);
  EXPECT_EQ(RvR.num_unsup_tmd_facts, 1);
  EXPECT_EQ(window(kNarrow, 0).num_act_PC, 0);
  n->time_f = 1;  // starts at 0: a later start keeps the entry
  EXPECT_TRUE(just_after(check_time_interval(n, 6), 6));
  EXPECT_EQ(RvR.num_unsup_tmd_facts, 1);
  n->time_f = 8;  // starts at 7: an earlier start drops it
  EXPECT_TRUE(just_after(check_time_interval(n, 6), 6));
  EXPECT_EQ(RvR.num_unsup_tmd_facts, 0);
}

TEST_F(WindowChoice, SlackOfTheWindowsUsedByPlanActions) {
  int b = action(1, {kWide}, {}, {}, {0});
  create_first_levels(3);
  ActionNode* n = &vectlevel[1]->action;
  n->position = b;
  n->w_is_used = 1;
  ASSERT_TRUE(just_after(find_temporal_interval(n, nullptr, 4), 5));
  n->time_f = 6;
  slack_of_unsupported_fact(0, 1);
  EXPECT_EQ(slack_vect[1], 5.0f) << "the fact is needed at the action's start";
  EXPECT_EQ(window(kWide, 1).slack, 10.0f) << "slack of the level plus the window's end minus the start";
  EXPECT_TRUE(test_bit(gtimed_fct_bitarray[ginterval_idx[kWide]], 1));
  EXPECT_EQ(window(kWide, 0).slack, FLT_MAX) << "a window used by no action";
  EXPECT_FALSE(test_bit(gtimed_fct_bitarray[ginterval_idx[kWide]], 0));
  EXPECT_EQ(window(kNarrow, 0).slack, FLT_MAX);

  slack_of_unsupported_fact(0, 0);  // a level without an action
  EXPECT_EQ(window(kWide, 1).slack, FLT_MAX);
}

// Slack travels to the actions ordered after the repaired one; a window
// takes the least slack of the actions that use it.
TEST_F(WindowChoice, SlackPropagatesAlongOrderings) {
  int b = action(1, {kWide}, {}, {}, {0});
  int c = action(1, {}, {kWide});
  create_first_levels(4);
  ActionNode* nb = &vectlevel[1]->action;
  ActionNode* nc = &vectlevel[2]->action;
  nb->position = b;
  nc->position = c;
  nb->w_is_used = nc->w_is_used = 1;
  ASSERT_TRUE(just_after(find_temporal_interval(nb, nullptr, 4), 5));
  ASSERT_EQ(find_temporal_interval(nc, nullptr, 8), 8.0f);
  nb->time_f = 6;
  nc->time_f = 9;
  act_ord_vect[0] = nb;
  act_ord_vect[1] = nc;
  nb->ord_pos = 0;
  nc->ord_pos = 1;
  num_act_ord = 2;
  set_ordering_kind(0, 1, ORDER_END_START);
  slack_of_unsupported_fact(0, 1);
  EXPECT_EQ(slack_vect[1], 5.0f);
  EXPECT_EQ(slack_vect[2], 7.0f) << "gap between b's end and c's start, plus b's slack";
  EXPECT_EQ(window(kWide, 1).slack, 8.0f) << "c over all: end 10 + slack 7 - c's end 9";
  EXPECT_EQ(prop_level_index[2], -1) << "the sweep consumes the levels it queues";
}

}  // namespace
