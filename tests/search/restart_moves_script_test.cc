// Restart moves on PDDL fixtures through the graph harness, where the
// action graph keeps the times of the plan: the critical-path roulette
// walks back from the latest goal along the chain of critical predecessors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/plan_world.h"
#include "grounding/names.h"
#include "search/restart_moves.h"
#include "support/run_tav.h"

namespace {

// rs_setup MIN: goals of the problem, plan size from the graph, minimum
// action time MIN. rs_times: level, start, end and critical predecessor of
// each plan action. rs_temporal " + std::to_string(seed) + ": the critical-path roulette.
const bool registered =
    register_graph_command("rs_setup",
                           [](const GraphArgs& a) {
                             RvR.goal_state = &ggoal_state;
                             RvR.num_plan_actions = (int)plan_world::plan().size();
                             RvR.min_action_time = (float)a.integer(1);
                           }) &&
    register_graph_command("rs_times",
                           [](const GraphArgs&) {
                             for (const auto& [l, act] : plan_world::plan()) {
                               const ActionNode& n = vectlevel[l]->action;
                               printf("= %d %.1f %.1f %d\n", l, (double)(n.time_f - get_action_time(act, l)),
                                      (double)n.time_f, n.action_f == nullptr ? -1 : *n.action_f->level);
                             }
                           }) &&
    register_graph_command("rs_temporal", [](const GraphArgs& a) {
      srandom((unsigned)a.integer(1));
      restart_MetricTemporalCost();
      printf("= min time %.1f\n", (double)RvR.min_action_time);
    });

// One rover does everything: drive to the ridge (0-5), sample (5-7), drive
// back (7-12), drive to the crater (12-17), sample (17-19). The latest goal
// holds at 19 and its supporter's chain of critical predecessors runs back
// through every action, so one draw theta = random() % 19 (minimum action
// time 0, used as 1) picks by the summed durations 2, 7, 12, 14, 19 from the
// top.
TEST(RestartMovesScript, CriticalPathRoulettePicksAlongTheChainOfPredecessors) {
  (void)registered;
  const std::string script = R"(
start 6
init
insert (drive r1 base ridge) 0
insert (sample r1 ridge) 1
insert (drive r1 ridge base) 2
insert (drive r1 base crater) 3
insert (sample r1 crater) 4
rs_times
rs_setup 0
rs_temporal )";
  const std::string times = "= 0 0.0 5.0 -1\n= 1 5.0 7.0 0\n= 2 7.0 12.0 1\n= 3 12.0 17.0 2\n= 4 17.0 19.0 3\n";
  // What stays after the pick of each level: the picked action goes with
  // the users of its adds above and the givers of its conditions below (and
  // the cascade takes the actions left without purpose).
  const std::string after[5] = {
      "= plan 3:(DRIVE R1 BASE CRATER) 4:(SAMPLE R1 CRATER)\n",
      "",  // not drawn by these seeds
      "= plan 1:(SAMPLE R1 RIDGE) 4:(SAMPLE R1 CRATER)\n",
      "= plan 0:(DRIVE R1 BASE RIDGE) 1:(SAMPLE R1 RIDGE)\n",
      "= plan\n",
  };
  for (int seed : {1, 2, 3, 4}) {
    srandom((unsigned)seed);
    const long theta = random() % 19;
    const int level = theta <= 2 ? 4 : theta <= 7 ? 3 : theta <= 12 ? 2 : theta <= 14 ? 1 : 0;
    ASSERT_NE(after[level], "") << "seed " << seed;
    GraphRun r = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
                                  script + std::to_string(seed) + "\nplan\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, times + "= min time 1.0\n" + after[level]) << "seed " << seed << " theta " << theta;
  }
}

}  // namespace
