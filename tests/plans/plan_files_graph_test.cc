// Plan files written from a real action graph: plans are inserted with the
// graph harness, saved into plan lists and written by the STRIPS and the
// temporal writer (times recomputed from the graph).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/utilities.h"
#include "graph/graph_harness.h"
#include "plans/output.h"
#include "plans/plan_lists.h"
#include "support/run_tav.h"

namespace {

// The written plans are named after the problem file that the environment
// variable TAV_TEST_PLAN_PROBLEM names (set by the test before a run).

// Prints the plan file's body (what follows the header) as "= " lines.
void print_body(const std::string& path) {
  const std::string text = read_file(path);
  size_t at = text.find("\n\n", text.find("; Mutex time"));
  std::istringstream body(at == std::string::npos ? "" : text.substr(at + 2));
  std::string line;
  while (std::getline(body, line))
    if (!line.empty()) printf("= %s\n", line.c_str());
}

const bool registered = register_graph_command("write_plan", [](const GraphArgs&) {
  const char* problem = getenv("TAV_TEST_PLAN_PROBLEM");
  if (problem == nullptr) return;
  const std::string plan_problem = problem;
  snprintf(gcmd_line.fct_file_name, sizeof gcmd_line.fct_file_name, "%s", plan_problem.c_str());
  RvR.store_this_plan = 1;
  RvR.noout = 0;
  RvR.out_given = 0;
  save_curr_plan(RvR.curr_plan_length, &subplan_actions);
  printf("= actions %d\n", RvR.num_plan_actions);
  store_plan(1.0);
  fflush(stdout);
  const std::string dir = plan_problem.substr(0, plan_problem.rfind('/'));
  print_body(dir + (RvR.durative_actions ? "/plan_p.pddl.SOL" : "/plan_p.pddl_1.SOL"));
});

// Plans are timed in the graph as the driver has them timed after
// best-first search.
const bool temporal_registered =
    register_graph_command("temporal_problem", [](const GraphArgs&) { RvR.temporal_problem = 1; });

std::string example(const std::string& name) { return read_file(source_dir() + "/examples/" + name); }

TEST(PlanFilesFromGraph, StripsAndTemporalBodies) {
  ASSERT_TRUE(registered && temporal_registered);
  TempDir dir;
  setenv("TAV_TEST_PLAN_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  GraphRun strips = run_graph_script(example("strips/domain.pddl"), example("strips/problem.pddl"),
                                     "temporal_problem\n"
                                     "plan_insert (pick box hall) 0\n"
                                     "plan_insert (move hall kitchen) 1\n"
                                     "plan_insert (drop box kitchen) 2\n"
                                     "write_plan\n");
  EXPECT_EQ(strips.status, 0) << strips.out << strips.err;
  EXPECT_EQ(strips.out,
            "= actions 3\n"
            "= 0:   (PICK BOX HALL) [1]\n"
            "= 1:   (MOVE HALL KITCHEN) [1]\n"
            "= 2:   (DROP BOX KITCHEN) [1]\n");

  // Each sample waits for its rover's drive; the two rovers work in
  // parallel.
  GraphRun temporal = run_graph_script(example("durative/domain.pddl"), example("durative/problem.pddl"),
                                       "plan_insert (drive r1 base ridge) 0\n"
                                       "plan_insert (sample r1 ridge) 1\n"
                                       "plan_insert (drive r2 base crater) 2\n"
                                       "plan_insert (sample r2 crater) 3\n"
                                       "write_plan\n");
  EXPECT_EQ(temporal.status, 0) << temporal.out << temporal.err;
  // Times come from the graph's propagation (which may separate dependent
  // happenings by a tolerance): check the lines and the order they imply.
  const std::string head = "= actions 4\n\n Recompute start times\n";
  ASSERT_EQ(temporal.out.substr(0, head.size()), head) << temporal.out;
  std::istringstream lines(temporal.out.substr(head.size()));
  const char* names[] = {"(DRIVE R1 BASE RIDGE) [5.0000]", "(SAMPLE R1 RIDGE) [2.0000]",
                         "(DRIVE R2 BASE CRATER) [5.0000]", "(SAMPLE R2 CRATER) [2.0000]"};
  double start[4] = {};
  std::string line;
  for (int i = 0; i < 4; i++) {
    ASSERT_TRUE(std::getline(lines, line)) << temporal.out;
    char name[128] = {};
    ASSERT_EQ(sscanf(line.c_str(), "= %lf:   %127[^\n]", &start[i], name), 2) << line;
    EXPECT_EQ(std::string(name), names[i]);
    EXPECT_NE(line.find(".", 2), std::string::npos);  // four decimals
  }
  EXPECT_FALSE(std::getline(lines, line)) << temporal.out;
  EXPECT_LT(start[0], 0.001);
  EXPECT_GE(start[1], start[0] + 5.0);  // each sample after its drive
  EXPECT_GE(start[3], start[2] + 5.0);
  EXPECT_LT(start[2], 0.001);           // the second rover does not wait
  unsetenv("TAV_TEST_PLAN_PROBLEM");
}

}  // namespace
