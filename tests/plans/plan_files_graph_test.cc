// Plan files written from a real action graph: plans are inserted with the
// graph harness, saved into plan lists and written by the STRIPS and the
// temporal writer (times recomputed from the graph).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "base/settings.h"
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
  const bool temporal = RvR.durative_actions || RvR.xml_addition_info;
  print_body(dir + (temporal ? "/plan_p.pddl.SOL" : "/plan_p.pddl_1.SOL"));
});

// Plans are timed in the graph as the driver has them timed after
// best-first search.
const bool temporal_registered =
    register_graph_command("temporal_problem", [](const GraphArgs&) { RvR.temporal_problem = 1; });

TEST(PlanFilesFromGraph, StripsAndTemporalBodies) {
  ASSERT_TRUE(registered && temporal_registered);
  TempDir dir;
  setenv("TAV_TEST_PLAN_PROBLEM", dir.write("p.pddl", "").c_str(), 1);
  GraphRun strips = run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"),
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
  GraphRun temporal = run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"),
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

  // "-xml_addition_info": the temporal writer with each action's metadata.
  GraphRun xml = run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"),
                                  "temporal_problem\n"
                                  "plan_insert (pick box hall) 0\n"
                                  "plan_insert (move hall kitchen) 1\n"
                                  "write_plan\n",
                                  {"-xml_addition_info"});
  EXPECT_EQ(xml.status, 0) << xml.out << xml.err;
  const size_t first = xml.out.find("\n= ");
  const size_t second = xml.out.find("\n= ", first + 1);
  ASSERT_NE(second, std::string::npos) << xml.out;
  const std::string line1 = xml.out.substr(first + 3, second - first - 3);
  const std::string line2 = xml.out.substr(second + 3, xml.out.find('\n', second + 1) - second - 3);
  for (const char* part : {"   (PICK BOX HALL) [1.0000];;(:metadata <Action><Name>", "<Duration>1.000</Duration><Cost>1.000</Cost><Id>1</Id>",
                           "<Parent>BOX</Parent><Student>BOX</Student><Predecessors /><Preconds><Prec>",
                           "<PositiveEffects><Eff>(holding box)</Eff></PositiveEffects><NegativeEffects><Eff>"})
    EXPECT_NE(line1.find(part), std::string::npos) << part << "\n" << line1;
  EXPECT_EQ(line1.substr(line1.size() - 28), "</NegativeEffects></Action>)");
  EXPECT_NE(line1.find("<When>" + line1.substr(0, 6) + "</When>"), std::string::npos) << line1;
  EXPECT_NE(line2.find("<Id>2</Id>"), std::string::npos) << line2;
  EXPECT_NE(line2.find("<Predecessors><Predecessor>1</Predecessor></Predecessors>"), std::string::npos) << line2;
  unsetenv("TAV_TEST_PLAN_PROBLEM");
}

}  // namespace
