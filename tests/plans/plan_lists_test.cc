// Plan lists: ordered insertion, saving the action graph, copies and the
// quality-mode list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "plans/plan_lists.h"

namespace {

struct Entry {
  int act;
  double start;
  float duration;
  bool operator==(const Entry&) const = default;
};

std::vector<Entry> entries(const PlanAction* head) {
  std::vector<Entry> v;
  const PlanAction* prev = nullptr;
  for (const PlanAction* p = head; p != nullptr; p = p->next) {
    EXPECT_EQ(p->previous, prev);
    EXPECT_EQ(p->placed_level, -1);
    v.push_back({p->act_pos, p->start_time, p->duration});
    prev = p;
  }
  return v;
}

class PlanLists : public testing::Test {
 protected:
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    RvR.durative_actions = 1;
    RvR.optimize = 1;
    RvR.time_tolerance = 0.001;
    RvR.input_plan_min_start = 1000.0f;
    RvR.plan_actions = RvR.temp_plan_actions = RvR.temporal_plan_actions = nullptr;
    subplan_actions = nullptr;
    gnum_comp_var = 0;
    gcomp_var = nullptr;
    for (GraphLevel*& l : vectlevel) l = nullptr;
  }
  void TearDown() override {
    for (GraphLevel*& l : vectlevel) l = nullptr;
  }

  // Actions 0 .. n-1 with the given durations and costs.
  static void actions(const std::vector<std::pair<float, float>>& duration_cost) {
    gnum_ef_conn = (int)duration_cost.size();
    gef_conn = static_cast<EfConn*>(calloc(duration_cost.size() + 1, sizeof(EfConn)));
    for (size_t i = 0; i < duration_cost.size(); i++) {
      gef_conn[i].duration = duration_cost[i].first;
      gef_conn[i].cost = duration_cost[i].second;
      gef_conn[i].dur_var = -1;
    }
  }

  // A level of the action graph holding action `a` ending at `end`.
  static void level(int l, int a, float end, bool used = true) {
    GraphLevel* g = static_cast<GraphLevel*>(calloc(1, sizeof(GraphLevel)));
    g->level = l;
    g->action.level = &g->level;
    g->action.position = a;
    g->action.w_is_used = used ? 1 : 0;
    g->action.time_f = end;
    vectlevel[l] = g;
  }
};

TEST_F(PlanLists, InsertionKeepsStartOrder) {
  actions({{1, 2.5f}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}});
  PlanAction* list = nullptr;
  store_action_vect(&list, 0, -1, 5.0f, 1.0f);
  EXPECT_EQ(RvR.input_plan_min_start, 1000.0f);  // the first node leaves it
  store_action_vect(&list, 1, -1, 5.0f, 1.0f);   // equal start: after
  store_action_vect(&list, 2, -1, 1.23456f, 2.0f);  // earlier than all: head
  EXPECT_FLOAT_EQ(RvR.input_plan_min_start, 1.23456f);
  store_action_vect(&list, 3, -1, 3.0f, 1.0f);      // between
  store_action_vect(&list, 4, -1, 7.0f, 1.0f);      // after all: appended
  store_action_vect(&list, 5, -1, 0.00004f, 1.0f);  // rounds to 0: new head
  EXPECT_EQ(entries(list), (std::vector<Entry>{
                               {5, 0.0f, 1}, {2, 1.2346f, 2}, {3, 3, 1}, {0, 5, 1}, {1, 5, 1}, {4, 7, 1}}));
  EXPECT_FLOAT_EQ(list->next->next->next->cost, 2.5f);  // the stored cost
  PlanAction* negative = nullptr;
  store_action_vect(&negative, -3, -1, 0.0f, 0.0f);
  EXPECT_EQ(negative->cost, 0.0f);
  free_gplan_actions(list);
  free_gplan_actions(negative);
  free_gplan_actions(nullptr);
}

TEST_F(PlanLists, SavingTheGraph) {
  actions({{2, 1}, {3, 1}, {1, 1}});
  level(0, 0, 2.0f);
  level(1, 2, 1.0f, /*used=*/false);
  level(2, 1, 5.0f);
  level(3, 2, 3.0f);
  PlanAction* list = nullptr;
  EXPECT_EQ(save_curr_plan(3, &list), 4);
  EXPECT_EQ(RvR.num_plan_actions, 3);
  EXPECT_EQ(RvR.plan_actions, list);
  EXPECT_EQ(entries(list), (std::vector<Entry>{{0, 0, 2}, {1, 2, 3}, {2, 2, 1}}));

  // Saving again rebuilds through the same handle: no handle keeps the old
  // nodes.
  EXPECT_EQ(save_curr_plan(0, &list), 1);
  EXPECT_EQ(entries(RvR.plan_actions), (std::vector<Entry>{{0, 0, 2}}));

  PlanAction* temp = nullptr;
  EXPECT_EQ(save_temp_plan(2, &temp), 3);
  EXPECT_EQ(RvR.temp_plan_actions, temp);
  EXPECT_EQ(RvR.plan_actions, list);
  EXPECT_EQ(RvR.num_plan_actions, 2);

  // A graph without used actions; a negative length empties the list.
  for (int l = 0; l < 4; l++) vectlevel[l]->action.w_is_used = 0;
  EXPECT_EQ(save_curr_plan(3, &list), 4);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(RvR.num_plan_actions, 0);
  EXPECT_EQ(save_temp_plan(-1, &temp), 0);
  EXPECT_EQ(temp, nullptr);
  EXPECT_EQ(RvR.temp_plan_actions, nullptr);

  testing::internal::CaptureStdout();
  EXPECT_EQ(save_curr_plan(3, nullptr), 0);
  EXPECT_EQ(restore_temp_plan(nullptr, nullptr), 0);
  save_curr_temporal_plan(3, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nplanact not initialized\n\nplanact not initialized\n\nplanact not initialized\n");
}

// Restoring copies the source into the list, also when the source is the
// list the handle holds (the driver restores RvR.plan_actions into itself).
TEST_F(PlanLists, RestoringCopies) {
  actions({{1, 1}, {1, 1}, {1, 1}});
  PlanAction* list = nullptr;
  store_action_vect(&list, 0, -1, 0.0f, 1.0f);
  store_action_vect(&list, 1, -1, 1.0f, 1.0f);
  store_action_vect(&list, 2, -1, 2.0f, 1.0f);
  RvR.plan_actions = list;
  EXPECT_EQ(restore_temp_plan(RvR.plan_actions, &RvR.plan_actions), 6);
  EXPECT_EQ(RvR.num_plan_actions, 6);
  EXPECT_EQ(entries(RvR.plan_actions), (std::vector<Entry>{{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}));

  PlanAction* copy = nullptr;
  EXPECT_EQ(restore_temp_plan(RvR.plan_actions, &copy), 6);
  EXPECT_NE(copy, RvR.plan_actions);
  EXPECT_EQ(entries(copy), entries(RvR.plan_actions));
}

// The numeric compression of the local search, solution after solution:
// the driver's list and RvR.plan_actions share the first solution's nodes,
// later solutions go through the temporary list and are restored into
// RvR.plan_actions. No list may keep nodes another one frees (run under
// the address sanitizer, a dangling handle fails here).
TEST_F(PlanLists, CompressionPathLeavesNoSharedNodes) {
  actions({{1, 1}, {2, 1}, {3, 1}});
  level(0, 0, 1.0f);
  level(1, 1, 3.0f);
  level(2, 2, 6.0f);
  save_curr_plan(2, &subplan_actions);  // first solution into the driver's list
  ASSERT_EQ(RvR.plan_actions, subplan_actions);
  for (int round = 0; round < 3; round++) {
    save_temp_plan(2 - round % 2, &RvR.temp_plan_actions);
    restore_temp_plan(RvR.temp_plan_actions, &RvR.plan_actions);
    // The freed nodes were the driver's too: its handle is cleared, not
    // left dangling.
    EXPECT_EQ(subplan_actions, nullptr);
    EXPECT_NE(RvR.plan_actions, RvR.temp_plan_actions);
    const auto restored = entries(RvR.plan_actions);
    save_temp_plan(0, &RvR.temp_plan_actions);  // the next candidate
    EXPECT_EQ(entries(RvR.plan_actions), restored) << "round " << round;
    // A later solution saved without compression into the driver's list.
    save_curr_plan(round, &subplan_actions);
    EXPECT_EQ(entries(subplan_actions).size(), (size_t)round + 1);
    EXPECT_EQ(entries(RvR.temp_plan_actions), (std::vector<Entry>{{0, 0, 1}}));
  }
}

TEST_F(PlanLists, QualityModeListHoldsTheLinesOfThePlanFile) {
  // Every action of the plan is listed, with the start the temporal writer
  // gives it (the graph's times, which the mode re-times for the file
  // before): action 1's duration is an expression that evaluates to 0,
  // action 2 has the constant duration 0.
  actions({{2, 1}, {0, 1}, {0, 1}, {1, 1}});
  gnum_comp_var = 2;
  gcomp_var = static_cast<CompositeNumVar*>(calloc(2, sizeof(CompositeNumVar)));
  gcomp_var[0].op = VARIABLE_OP;
  gcomp_var[1].op = FIX_NUMBER;
  gef_conn[1].has_duration = 1;
  gef_conn[1].dur_var = 0;
  gef_conn[2].has_duration = 1;
  gef_conn[2].dur_var = 1;
  level(0, 0, 2.00004f);
  level(1, 1, 2.0f);
  level(2, 2, 2.0f);
  level(3, -1, 0.0f);
  level(4, 3, 3.5f);
  level(5, 0, 9.0f);  // beyond n
  PlanAction* list = nullptr;
  save_curr_temporal_plan(5, &list);
  const std::vector<Entry> got = entries(list);
  ASSERT_EQ(got.size(), 4u);
  const std::vector<std::pair<int, double>> want = {{0, 2.00004f - 2.0f}, {1, 2.0}, {2, 2.0}, {3, 2.5}};
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(got[i].act, want[i].first) << i;
    EXPECT_DOUBLE_EQ(got[i].start, want[i].second) << i;
  }
  EXPECT_EQ(got[1].duration, 0.0f);
  EXPECT_EQ(got[3].duration, 1.0f);
  RvR.temporal_plan_actions = list;
  save_curr_temporal_plan(1, &RvR.temporal_plan_actions);
  EXPECT_EQ(entries(RvR.temporal_plan_actions).size(), 1u);
}

// The quality-mode list tells interfering lines apart by their times as the
// plan file writes them. Starts shifted by multiples of 0.00025 often fall
// on a tie of the fourth decimal, where rounding the product t * 10000
// gives one unit more than "%.4f": two lines written 0.0001 apart counted
// as 0.0002 apart, and a plan whose happenings interfere was written.
TEST(WrittenTimeUnits, CountAsThePlanFileWrites) {
  for (double t : {105.53524999999999, 105.53575, 105.4450 + 0.00025 * 400, 0.00025, 7000.1234, 2168.02605}) {
    SCOPED_TRACE(t);
    char text[64];
    snprintf(text, sizeof text, "%.4f", t);
    const std::string written = text;
    const long long units = written_time_units(t);
    EXPECT_EQ(written, std::to_string(units / 10000) + "." + std::to_string(10000 + units % 10000).substr(1));
  }
  EXPECT_EQ(written_time_units(105.53524999999999), 1055352);
}

}  // namespace
