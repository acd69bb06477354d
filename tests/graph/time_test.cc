// Times of durative actions in the action graph: chains through conditions,
// pushes along no-ops, the ordering bounds of each kind, re-timing and
// removal, and the ordering slots. A time check verifies after each step
// that every start respects its conditions' times and the ordering bounds.
#include <gtest/gtest.h>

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
#include "base/bits.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "support/expect_fatal.h"
#include "support/model_lists.h"

namespace {

using List = std::vector<int32_t>;

int32_t* copy_list(const List& l) {
  auto* p = static_cast<int32_t*>(calloc(l.size() + 1, sizeof(int32_t)));
  for (size_t i = 0; i < l.size(); i++) p[i] = l[i];
  return p;
}

constexpr int kFacts = 6;

class DurativeTimes : public testing::Test {
 protected:
  void SetUp() override {
    begin_durative_model(kFacts);
    RvR.mutex_mode = 0;
    for (int f = 0; f < kFacts; f++) gft_conn[f].ft_mutex = alloc_vect((size_t)gnum_ft_block);
    gnum_ef_conn = 0;
    gef_conn = static_cast<EfConn*>(calloc(16, sizeof(EfConn)));
    EF_EF_mutex = alloc_tri_matrix(16);
    reset_constraint_matrix();
    reset_propagation_vect();
  }

  // A durative action: at-start conditions, end adds, duration.
  int action(const List& pc, const List& add, float duration, const List& add_start = {}) {
    int a = gnum_ef_conn++;
    EfConn& e = gef_conn[a];
    e.position = a;
    e.split_mark = SPLIT_MARK_NONE;
    e.PC = copy_list(pc);
    e.num_PC = (int)pc.size();
    e.A = copy_list(add);
    e.num_A = (int)add.size();
    e.D = copy_list({});
    e.duration = duration;
    e.sf = static_cast<SpecialFacts*>(calloc(1, sizeof(SpecialFacts)));
    e.sf->A_start = copy_list(add_start);
    e.sf->num_A_start = (int)add_start.size();
    e.sf->PC_overall = copy_list({});
    e.sf->PC_end = copy_list({});
    e.sf->D_start = copy_list({});
    return a;
  }

  void mutex_actions(int a, int b) {
    int hi = a > b ? a : b, lo = a > b ? b : a;
    set_bit(EF_EF_mutex[hi], (size_t)lo);
  }

  void levels(int goal) { create_first_levels(goal + 1); }

  // Fact f true at `level` with `supports` supports, from `time`.
  void truth(int f, int level, int supports = 1, float time = 0) {
    FactNode& n = vectlevel[level]->fact[f];
    n.w_is_true = (int16_t)supports;
    n.time_f = time;
    set_bit(vectlevel[level]->fact_vect, (size_t)f);
  }
  // The no-op of f carries it from `level` to the next.
  void carry(int f, int level) {
    vectlevel[level]->noop[f].w_is_used = 1;
    set_bit(vectlevel[level]->noop_act_vect, (size_t)f);
  }

  ActionNode* place(int a, int level) {
    ActionNode* n = &vectlevel[level]->action;
    n->position = a;
    n->w_is_used = 1;
    insert_time(n);
    return n;
  }

  static float start(const ActionNode* n) { return n->time_f - gef_conn[n->position].duration; }

  // Every plan action starts no earlier than its true at-start conditions
  // hold, and respects the ordering bound of every ordered pair.
  void check_times(const std::string& step) {
    for (int l = 0; l < RvR.curr_plan_length; l++) {
      const ActionNode& n = vectlevel[l]->action;
      if (n.position < 0) continue;
      const EfConn& e = gef_conn[n.position];
      for (int i = 0; i < e.num_PC; i++) {
        const FactNode& f = vectlevel[l]->fact[e.PC[i]];
        if (f.w_is_true > 0) EXPECT_GE(start(&n) + 1e-4, f.time_f) << step << ": level " << l;
      }
      EXPECT_GE(start(&n), -1e-4) << step;
      if (!holds_ordering_slot(&n)) continue;
      for (int j = 0; j < num_act_ord; j++) {
        const ActionNode* o = act_ord_vect[j];
        int k = ordering_kind(j, n.ord_pos);
        if (o == nullptr || k == ORDER_NONE) continue;
        if (RvR.advanced_time == 0 && k != ORDER_END_START) continue;  // only end-start binds then
        float d = gef_conn[n.position].duration, d_o = gef_conn[o->position].duration;
        float bound = k == ORDER_END_START ? o->time_f
                      : k == ORDER_END_END ? o->time_f - d
                      : k == ORDER_START_START ? start(o)
                      : k == ORDER_START_END ? start(o) - d
                      : (d < d_o ? o->time_f - d : start(o));
        EXPECT_GE(start(&n) + 1e-4, bound) << step << ": kind " << k << " at level " << l;
      }
    }
  }
};

using DurativeTimesDeathTest = DurativeTimes;

TEST_F(DurativeTimes, ChainThroughConditionsRetimingAndRemoval) {
  int a = action({0}, {1}, 5);
  int b = action({1}, {2}, 3);
  int c = action({}, {3}, 2);
  levels(4);
  truth(0, 0);
  truth(1, 1, 1, TIME_UNSET);  // made true by the action placed below
  ActionNode* na = place(a, 0);
  EXPECT_EQ(na->time_f, 5.0f);
  EXPECT_EQ(na->action_f, nullptr) << "nothing fixes its start after 0";
  EXPECT_EQ(vectlevel[1]->fact[1].time_f, 5.0f);
  EXPECT_EQ(vectlevel[1]->fact[1].action_f, na);
  ActionNode* nb = place(b, 1);
  EXPECT_EQ(nb->time_f, 8.0f);
  EXPECT_EQ(nb->action_f, na) << "critical predecessor is the supporter of its latest condition";
  ActionNode* nc = place(c, 2);
  EXPECT_EQ(nc->time_f, 2.0f) << "no conditions, no ordering: starts at 0";
  check_times("chain");
  EXPECT_EQ(num_act_ord, 3);

  gef_conn[a].duration = 6;
  insert_time(na);
  EXPECT_EQ(num_act_ord, 3) << "a node keeps its ordering slot when it is timed again";
  EXPECT_EQ(nb->time_f, 9.0f) << "the dependent action is re-timed";
  EXPECT_EQ(propagation_time(nb, 0), 0) << "same end time: propagation stops";
  check_times("longer first action");

  update_time(na);
  na->position = -1;
  EXPECT_EQ(vectlevel[1]->fact[1].time_f, TIME_UNSET) << "no other support";
  EXPECT_EQ(nb->time_f, 3.0f);
  EXPECT_FALSE(holds_ordering_slot(na));
  check_times("first action removed");
}

TEST_F(DurativeTimes, TimesTravelAlongNoopsAndKeepTheEarlierSupport) {
  int a = action({}, {1}, 5);
  int late = action({}, {1}, 7);
  int b = action({1}, {2}, 1);
  levels(4);
  for (int l = 1; l <= 3; l++) truth(1, l);
  carry(1, 1);
  carry(1, 2);
  ActionNode* nb = place(b, 3);
  EXPECT_EQ(nb->time_f, 1.0f);
  place(a, 0);
  EXPECT_EQ(vectlevel[3]->fact[1].time_f, 5.0f) << "pushed through two no-ops";
  EXPECT_EQ(nb->time_f, 6.0f) << "the action needing the fact is re-timed";
  vectlevel[2]->fact[1].w_is_true = 2;  // carried and added by the action below
  place(late, 1);
  EXPECT_EQ(vectlevel[2]->fact[1].time_f, 5.0f) << "the no-op's earlier time stays";
  check_times("no-ops");
}

TEST_F(DurativeTimes, OrderingBoundsOfEachKind) {
  int first = action({}, {}, 5);
  int second = action({}, {}, 3);
  levels(3);
  ActionNode* n1 = place(first, 0);
  ActionNode* n2 = place(second, 1);
  struct Case {
    int kind;
    float d2;
    int advanced;
    float start;
  };
  std::vector<Case> cases = {
      {ORDER_END_START, 3, 1, 5},   {ORDER_END_END, 3, 1, 2},       {ORDER_START_START, 3, 1, 0},
      {ORDER_START_END, 3, 1, 0},   {ORDER_SS_AND_EE, 3, 1, 2},     {ORDER_SS_AND_EE, 8, 1, 0},
      {ORDER_END_END, 3, 0, 0},     {ORDER_END_START, 3, 0, 5},
  };
  for (const Case& t : cases) {
    RvR.advanced_time = t.advanced;
    gef_conn[second].duration = t.d2;
    set_ordering_kind(n1->ord_pos, n2->ord_pos, (uint8_t)t.kind);
    n2->time_f = -1;
    propagation_time(n2, 0);
    EXPECT_EQ(start(n2), t.start) << "kind " << t.kind << ", duration " << t.d2 << ", advanced " << t.advanced;
    check_times("kind " + std::to_string(t.kind));
  }
  // A start-start-and-end-end successor that starts later than its
  // predecessor ends later too.
  RvR.advanced_time = 1;
  n1->time_f = 10;
  gef_conn[second].duration = 3;
  set_ordering_kind(n1->ord_pos, n2->ord_pos, ORDER_SS_AND_EE);
  propagation_time(n2, 0);
  EXPECT_EQ(n2->time_f, 10.0f);
  EXPECT_EQ(n2->action_f, n1);
}

// With the separation of a written plan, an action follows the happening
// that bounds its start by one separation: the ordering bound of each kind
// holds it, and a condition made true by the ordered happening adds none
// beyond it.
TEST_F(DurativeTimes, OneSeparationAfterTheHappeningAnActionFollows) {
  constexpr float kDelay = 0.25f;
  int first = action({}, {1}, 5);
  int second = action({1}, {}, 3);
  levels(3);
  ActionNode* n1 = place(first, 0);
  truth(1, 1);
  ActionNode* n2 = place(second, 1);
  struct Case {
    int kind;
    float d2;
    int advanced;
    float condition;  // when fact 1 holds for n2
    float start;      // without the separation
  };
  const Case cases[] = {
      {ORDER_END_START, 3, 1, 0, 5},   {ORDER_END_END, 3, 1, 0, 2}, {ORDER_START_START, 3, 1, 0, 0},
      {ORDER_SS_AND_EE, 3, 1, 0, 2},   {ORDER_END_START, 3, 0, 0, 5}, {ORDER_END_END, 3, 0, 0, 0},
      {ORDER_END_START, 3, 1, 5, 5},   {ORDER_NONE, 3, 1, 5, 5},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE("kind " + std::to_string(t.kind) + ", advanced " + std::to_string(t.advanced) + ", condition " +
                 std::to_string(t.condition));
    RvR.advanced_time = t.advanced;
    gef_conn[second].duration = t.d2;
    vectlevel[1]->fact[1].time_f = t.condition;
    set_ordering_kind(n1->ord_pos, n2->ord_pos, (uint8_t)t.kind);
    n2->time_f = -1;
    propagation_time(n2, kDelay);
    EXPECT_GE(start(n2), t.start + kDelay);
    EXPECT_LT(start(n2), t.start + kDelay + 1e-5f);
  }
  RvR.advanced_time = 1;
}

// An action that adds a fact at start which an earlier action already
// provides at its level: while it starts first, the fact above takes its
// start; when a re-timing moves its start past the earlier support, the
// fact above holds from that support again, not from the action's old
// start, which no longer happens then.
TEST_F(DurativeTimes, AStartAddRetimedLaterGivesTheFactBackToTheEarlierSupport) {
  const int kF = 1, kCond = 2;
  int early = action({}, {kF}, 5);
  int adder = action({kCond}, {}, 1, {kF});
  levels(3);
  truth(kCond, 0);
  truth(kCond, 1);
  carry(kCond, 0);
  truth(kF, 1, 1, TIME_UNSET);
  truth(kF, 2);
  carry(kF, 1);
  ActionNode* ne = place(early, 0);
  ActionNode* na = place(adder, 1);
  ASSERT_EQ(start(na), 0.0f);
  EXPECT_EQ(vectlevel[2]->fact[kF].time_f, 0.0f) << "the action's own start is the earliest support";
  EXPECT_EQ(vectlevel[2]->fact[kF].action_f, na);

  vectlevel[1]->fact[kCond].time_f = 7;  // its condition now holds only from 7
  propagation_time(na, 0);
  ASSERT_EQ(start(na), 7.0f);
  EXPECT_EQ(vectlevel[2]->fact[kF].time_f, 5.0f) << "the earlier action's end supports the fact from 5";
  EXPECT_EQ(vectlevel[2]->fact[kF].action_f, ne);
  check_times("start add moved past the earlier support");
}

TEST_F(DurativeTimes, MutexActionsAreOrderedWhenInserted) {
  int a = action({}, {1}, 5);
  int b = action({}, {}, 3);
  // b deletes at end what a adds at end: b must end after a.
  gef_conn[b].D = copy_list({1});
  gef_conn[b].num_D = 1;
  mutex_actions(a, b);
  levels(3);
  ActionNode* na = place(a, 0);
  ActionNode* nb = place(b, 1);
  EXPECT_EQ(ordering_kind(na->ord_pos, nb->ord_pos), ORDER_END_END);
  EXPECT_EQ(nb->time_f, 5.0f) << "ends no earlier than a ends";
  check_times("mutex pair");
  RvR.advanced_time = 0;
  insert_time(nb);
  EXPECT_EQ(ordering_kind(na->ord_pos, nb->ord_pos), ORDER_END_START) << "without advanced time";
  EXPECT_EQ(start(nb), 5.0f);
}

// Earliest start of a candidate after the mutex plan actions below it.
TEST_F(DurativeTimes, StartBoundFromMutexActionsBelow) {
  int a = action({}, {1}, 5);
  int cand = action({}, {}, 3);
  int unrelated = action({}, {2}, 9);
  gef_conn[cand].D = copy_list({1});  // deletes at end what a adds at end: end-end
  gef_conn[cand].num_D = 1;
  mutex_actions(a, cand);
  levels(3);
  place(a, 0);
  place(unrelated, 1);
  EXPECT_EQ(start_time_respect_to_mutex_constraint(cand, 0), 0.0f) << "nothing below level 0";
  EXPECT_EQ(start_time_respect_to_mutex_constraint(cand, 2), 5.0f) << "advanced time 1: after the end";
  RvR.advanced_time = 2;
  EXPECT_EQ(start_time_respect_to_mutex_constraint(cand, 2), 2.0f) << "end-end: end no earlier than 5";
}

TEST_F(DurativeTimesDeathTest, OrderingSlotsEndAtTheirCapacity) {
  int a = action({}, {}, 1);
  levels(2);
  static ActionNode others[MAX_NUM_ACTIONS];
  for (int i = 0; i < MAX_NUM_ACTIONS - 2; i++) act_ord_vect[i] = &others[i];
  num_act_ord = MAX_NUM_ACTIONS - 2;
  ActionNode* n = &vectlevel[0]->action;
  n->position = a;
  temporal_constraints(n);
  EXPECT_EQ(n->ord_pos, MAX_NUM_ACTIONS - 2) << "the 4999th slot is usable";
  ActionNode* m = &vectlevel[1]->action;
  m->position = a;
  EXPECT_FATAL(temporal_constraints(m), 1,
               "Size of the array for the temporal actions exceeded.*MAX_NUM_ACTIONS");
}

TEST_F(DurativeTimes, QueueingANodeWithoutActionOnlyWarns) {
  levels(1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(insert_propagation_list(&vectlevel[0]->action), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nWarning : action position is -1 (insert_propagation_list).");
}

}  // namespace
