// Levels of the action graph on a small STRIPS fixture, through the graph
// harness: opening levels, resets and the pool, compression, links, and the
// fatal ends of level allocation.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/levels.h"
#include "grounding/connectivity.h"
#include "support/expect_fatal.h"
#include "support/run_tav.h"

namespace {

// The courier problem, goal level 6. First levels of the
// facts used below: (hand-free), (at box hall), (robot-at hall) 0;
// (at letter office) 4.
GraphRun courier(const std::string& script) { return run_courier_script(script); }

TEST(GraphLevels, OpeningLevelZeroShiftsEveryLevelAndMovesSupportsDown) {
  EXPECT_SCRIPT_OUT(courier(R"(
true (robot-at hall) 0          # a second support at level 0
carry (robot-at hall) 0
need (at box hall) 0
put (move hall kitchen) 0
up 0
print fact (robot-at hall) 0
print fact (robot-at hall) 1
print fact (at box hall) 0
print fact (at box hall) 1
print actions
print links
print levels
)"),
                    "= fact goal 0 used 0 true 2 time -2.0000 noop goal 0 used 1\n"
                    "= fact goal 0 used 0 true 1 time -2.0000 noop goal 0 used 1\n"
                    "= fact goal 1 used 0 true 1 time -2.0000 noop goal 1 used 1\n"
                    "= fact goal 1 used 1 true 1 time -2.0000 noop goal 0 used 0\n"
                    "= actions -1 14 -1 -1 -1 -1 -1 -1\n"
                    "= links 0:-1/1 1:0/7 2:1/7 3:1/7 4:1/7 5:1/7 6:1/7 7:1/8\n"
                    "= levels 8 goal 7 pool 0\n");
}

TEST(GraphLevels, NeedsReachTheNewLevelOnlyFromTheFactsFirstLevelOn) {
  // Level 3 opens below a level whose action needs a fact first reached at
  // 4 and a fact reached at 0: only the second need is carried, and the new
  // level's need set agrees with its nodes.
  EXPECT_SCRIPT_OUT(courier(R"(
need (at letter office) 3
need (hand-free) 3
put (move hall office) 3
up 3
print fact (at letter office) 3
print fact (hand-free) 3
up 4                            # the new level 4 lies at the fact's first level
print fact (at letter office) 4
)"),
                    "= fact goal 0 used 0 true 0 time -2.0000 noop goal 0 used 0\n"
                    "= fact goal 1 used 0 true 0 time -2.0000 noop goal 1 used 0\n"
                    "= fact goal 1 used 0 true 0 time -2.0000 noop goal 1 used 0\n");
}

TEST(GraphLevels, PrevAndNextAtTheBorders) {
  struct Case {
    const char* query;
    int want;
  };
  // Actions at 2 and 4 of levels 0..6; levels 7 and up have no record.
  const Case cases[] = {
      {"get_prev 0", -1}, {"get_prev -3", -1}, {"get_prev 1", 0},  {"get_prev 2", 0},  {"get_prev 3", 2},
      {"get_prev 6", 4},  {"get_prev 20", 6},  {"get_next -1", 7}, {"get_next 0", 2},  {"get_next 2", 4},
      {"get_next 5", 6},  {"get_next 6", 7},   {"get_next 20", 7},
  };
  std::string script = "put (move hall kitchen) 2\nput (move kitchen hall) 4\n";
  std::string want;
  for (const Case& c : cases) {
    script += std::string(c.query) + "\n";
    want += "= " + std::to_string(c.want) + "\n";
  }
  EXPECT_SCRIPT_OUT(courier(script), want);
}

TEST(GraphLevels, LinksFollowInsertionsAndRemovals) {
  // The link check runs after every line.
  EXPECT_SCRIPT_OUT(courier(R"(
put (move hall kitchen) 3
put (move kitchen hall) 1
put (move hall office) 5
print links
take 3
print links
take 1
take 5
put (move hall office) 0
print links
)"),
                    "= links 0:-1/1 1:0/3 2:1/3 3:1/5 4:3/5 5:3/6 6:5/7\n"
                    "= links 0:-1/1 1:0/5 2:1/5 3:1/5 4:1/5 5:1/6 6:5/7\n"
                    "= links 0:-1/6 1:0/6 2:0/6 3:0/6 4:0/6 5:0/6 6:0/7\n");
}

TEST(GraphLevels, CompressionParksEmptyLevelsAboveTheFixpoint) {
  GraphRun r = courier(R"(
fixpoint 2
put (drop box hall) 1           # two supports on the parked level below 3:
carry (hand-free) 1             # the no-op below and the drop's add
true (hand-free) 2
carry (hand-free) 2
put (move hall kitchen) 3
put (move kitchen hall) 5
compress
print actions
print levels
print links
print fact (hand-free) 2
up 1                            # takes a parked record
print levels
)");
  EXPECT_EQ(r.status, 0) << r.out;
  // The compaction lists the actions and checks the graph first; a
  // consistent graph gives only the check's heading.
  EXPECT_NE(r.out.find("\n Start compress: RvR.curr_plan_length 6  Action 3\n"
                       "\n>>> ACTIONS in subgraph\nLevel 5: (MOVE KITCHEN HALL)  pos 4\nLevel 3: (MOVE HALL KITCHEN)  pos 14\n"
                       "Level 1: (DROP BOX HALL)  pos 8\n"
                       "\nCheck Plan... check:622, max 6\n -> Compress...\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("= actions -1 8 14 4 -1\n"
                       "= levels 5 goal 4 pool 2\n"
                       "= links 0:-1/1 1:0/2 2:1/3 3:2/4 4:3/5\n"
                       "= fact goal 0 used 0 true 2 time -2.0000 noop goal 0 used 0\n"
                       "= levels 6 goal 5 pool 1\n"),
            std::string::npos)
      << r.out;
}

TEST(GraphLevels, ResetGivesTheChainCellsBackPrecChainFirst) {
  EXPECT_SCRIPT_OUT(courier(R"(
chain treated (hand-free) 2
chain add (at box hall) 2
chain prec (robot-at hall) 2
chain prec (holding box) 2
reset 2
print free_list
)"),
                    "= free 3 11 9 8\n");
}

TEST(GraphLevels, OpeningWithoutSpareTakesThePoolOrCreates) {
  EXPECT_SCRIPT_OUT(courier(R"(
create                          # a spare above the goal level
print levels
up 2
print levels
reset 7                         # resetting a level without record does nothing
reset 6
print levels
)"),
                    "= levels 8 goal 6 pool 0\n"
                    "= levels 8 goal 7 pool 0\n"
                    "= levels 8 goal 7 pool 0\n");
}

TEST(GraphLevels, ANewLevelWithRecordsParkedGoesRightAboveTheHeldLevels) {
  // The level check finds any record written above the held levels.
  EXPECT_SCRIPT_OUT(courier(R"(
fixpoint 2
put (move hall kitchen) 3
compress
print levels
create
print levels
up 1
up 1
up 1
print levels
)"),
                    "\n Start compress: RvR.curr_plan_length 6  Action 1\n"
                    "\n>>> ACTIONS in subgraph\nLevel 3: (MOVE HALL KITCHEN)  pos 14\n"
                    "\nCheck Plan... check:622, max 6\n -> Compress...\n"
                    "= levels 4 goal 3 pool 3\n"
                    "= levels 5 goal 3 pool 3\n"
                    "= levels 7 goal 6 pool 1\n");
}

TEST(GraphLevels, MultipliersCoverEverySplitPart) {
  // work is split: its parts are actions 2 and 3, above the operators.
  const char* domain = R"(
(define (domain plant) (:requirements :durative-actions)
  (:predicates (busy) (free) (done))
  (:durative-action work :parameters () :duration (= ?duration 2)
    :condition (at start (free))
    :effect (and (at start (busy)) (at end (not (busy))) (at start (not (free))) (at end (free))))
  (:durative-action check :parameters () :duration (= ?duration 1)
    :condition (at start (busy)) :effect (at end (done))))
)";
  const char* problem = "(define (problem p) (:domain plant) (:init (free)) (:goal (done)))";
  GraphRun r = run_graph_script(domain, problem, "multipliers 0\nup 0\nmultipliers 0\n", {"-lm_multilevel"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= 4 actions 8.0\n= 4 actions 8.0\n");
}

TEST(GraphLevels, TheThreeThousandthLevelEndsTheRun) {
  GraphRun r = courier("start 2998\nprint levels\ncreate\n");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out,
            "= levels 2999 goal 2998 pool 0\n"
            "\n\nWarning:  Problem size too large. \n   Size of the array for the levels exceeded.\n"
            "   TAV should be recompiled with a higher value for the parameter MAX_PLAN_LENGTH.\n"
            "   If the source code is not available, please contact the authors of TAV.\n");
}

class GraphLevelAllocation : public testing::Test {
 protected:
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
  }
};

// A problem whose actions change numbers alone has no fact: its levels
// hold no fact nodes. A negative count is a fault of the caller.
TEST_F(GraphLevelAllocation, NoFactsGiveALevelWithoutFactNodes) {
  RvR.num_ft_conn = 0;
  EXPECT_NE(allocate_level(), nullptr);
  RvR.num_ft_conn = -1;
  EXPECT_FATAL(allocate_level(), 1, "ERROR in file ActionSubgraph:[0-9]+ ;  No facts");
}

TEST_F(GraphLevelAllocation, ExhaustedMemoryEndsWithStatusOne) {
  RvR.num_ft_conn = INT_MAX - 1;
  EXPECT_FATAL(allocate_level(), 1, "ERROR in file ActionSubgraph:[0-9]+ ; \nTAV:  sorry, I ran out of memory!");
}

}  // namespace

namespace {

TEST_F(GraphLevelAllocation, InputPlanCountsCoverEveryAction) {
  // Split parts have indices at or above the operators: the copy runs over
  // every action.
  int saved = gnum_ef_conn;
  gnum_ef_conn = 13;
  std::vector<int32_t> count(13);
  for (int i = 0; i < 13; i++) count[(size_t)i] = 2 * i + 1;
  RvR.input_plan_act_count = count.data();
  RvR.input_plan_act_left = nullptr;
  reset_input_plan_act_left();
  ASSERT_NE(RvR.input_plan_act_left, nullptr);
  for (int i = 0; i < 13; i++) EXPECT_EQ(RvR.input_plan_act_left[i], 2 * i + 1);
  RvR.input_plan_act_left[12] = 0;
  reset_input_plan_act_left();
  EXPECT_EQ(RvR.input_plan_act_left[12], 25);
  gnum_ef_conn = saved;
}

}  // namespace
