#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "plans/output.h"
#include "support/run_tav.h"

namespace {

class NoSolutionFile : public testing::Test {
 protected:
  TempDir dir;
  std::string problem;

  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    problem = dir.write("p01.pddl", "");
    snprintf(gcmd_line.fct_file_name, sizeof gcmd_line.fct_file_name, "%s", problem.c_str());
    snprintf(gcomm_line, sizeof gcomm_line, "tav -o d.pddl -f p01.pddl -speed ");
    seed = 77;
    RvR.modality = 1;
  }
};

// The header names version, seed, command line and problem; the STRIPS
// writer (no durative actions) ends the file right after "no solution", the
// temporal writer adds two line feeds.
TEST_F(NoSolutionFile, HeaderAndVerdict) {
  store_plan(-1.0);
  const std::string plan = read_file(dir.path + "/plan_p01.pddl_1.SOL");
  const std::string head = "\n; Version TAV-qx-1.4\n; Seed 77\n; Command line: tav -o d.pddl -f p01.pddl -speed "
                           "\n; Problem " + problem + "\n; Actions having STRIPS duration\n; Time ";
  EXPECT_EQ(plan.substr(0, head.size()), head);
  EXPECT_NE(plan.find("\n; Search time 0.00\n; Parsing time 0.00\n; Mutex time 0.00\n; NrActions 0\n\n"
                      "\nno solution"),
            std::string::npos)
      << plan;
  EXPECT_EQ(plan.substr(plan.size() - 12), "\nno solution");

  RvR.durative_actions = 1;
  store_plan(-1.0);
  const std::string temporal = read_file(dir.path + "/plan_p01.pddl.SOL");
  EXPECT_EQ(temporal.find("STRIPS"), std::string::npos);
  EXPECT_EQ(temporal.substr(temporal.size() - 14), "\nno solution\n\n");
}

// File names by mode and "-out"; "-noout" writes nothing.
TEST_F(NoSolutionFile, FileNames) {
  // Each writer numbers its files from 1 in a run; earlier tests of this
  // process have raised the STRIPS writer's counter already.
  RvR.modality = 3;
  store_plan(-1.0);
  store_plan(-1.0);
  int first = 0;
  while (first < 100 && !file_exists(dir.path + "/plan_p01.pddl_" + std::to_string(first) + ".SOL")) first++;
  ASSERT_LT(first, 100);
  EXPECT_TRUE(file_exists(dir.path + "/plan_p01.pddl_" + std::to_string(first + 1) + ".SOL"));

  RvR.modality = 1;
  RvR.out_given = 1;
  snprintf(gcmd_line.out_file_name, sizeof gcmd_line.out_file_name, "%s/sol", dir.path.c_str());
  store_plan(-1.0);
  EXPECT_EQ(read_file(dir.path + "/sol.SOL"), read_file(dir.path + "/sol"));

  RvR.noout = 1;
  RvR.out_given = 0;
  RvR.modality = 2;
  snprintf(gcmd_line.fct_file_name, sizeof gcmd_line.fct_file_name, "%s/q.pddl", dir.path.c_str());
  store_plan(-1.0);
  EXPECT_FALSE(file_exists(dir.path + "/plan_q.pddl_1.SOL"));
  RvR.noout = 0;
  store_plan(-1.0);
  EXPECT_TRUE(file_exists(dir.path + "/plan_q.pddl_1.SOL"));
}

}  // namespace
