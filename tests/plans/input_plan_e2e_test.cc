// The planner's own plan files read back as input plans: plan, read the plan
// back, plan again from it; the plan checker accepts both plans.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// The action lines of a plan file ("START: (NAME ...) [D]"), without their
// start times.
std::vector<std::string> plan_actions(const std::string& text) {
  std::vector<std::string> actions;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t open = line.find('('), close = line.find(')');
    if (line.empty() || line[0] == ';' || open == std::string::npos || close == std::string::npos) continue;
    actions.push_back(line.substr(open, close - open + 1));
  }
  return actions;
}

// Seeded runs, so the plans do not change from run to run. On the durative
// example seed 59384188 has one rover drive and sample alone (five actions,
// each start separated by 0.00025 from the end it depends on), seed 112340433
// has both rovers work side by side (four actions).
TEST(InputPlanRoundTrip, OwnPlanFilesAreReadBackAndPlannedFrom) {
  // The numeric example is left out until the search solves it.
  struct Case {
    const char* example;
    const char* seed;
    size_t actions;
  } cases[] = {
      {"strips", "59384188", 0},
      {"durative", "59384188", 5},
      {"durative", "112340433", 4},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.example) + " -seed " + c.seed + ": ";
    TempDir dir;
    const std::string src = source_dir() + "/examples/" + c.example + "/";
    const std::string d = dir.copy_in(src + "domain.pddl", "d.pddl");
    const std::string p = dir.copy_in(src + "problem.pddl", "p.pddl");
    TavRun first = run_tav({"-o", d, "-f", p, "-speed", "-seed", c.seed}, dir.path);
    ASSERT_EQ(first.status, 0) << where << first.out << first.err;
    const std::string strips_name = dir.path + "/plan_p.pddl_1.SOL", temporal_name = dir.path + "/plan_p.pddl.SOL";
    const std::string plan_name = file_exists(strips_name) ? strips_name : temporal_name;
    ASSERT_TRUE(file_exists(plan_name)) << where << first.out;
    // The checker gets the tolerance below the planner's separation of
    // dependent happenings; with its own default (0.001) it reads the five
    // action plan's separated happenings as simultaneous.
    const TavRun check_first = check_plan(dir.path, plan_name, d, p);
    EXPECT_EQ(check_first.status, 0) << where << check_first.out << read_file(plan_name);
    if (c.actions > 0) EXPECT_EQ(plan_actions(read_file(plan_name)).size(), c.actions) << where << read_file(plan_name);
    // Twice: the second temporal plan's lines carry the input-plan marker
    // after the duration.
    for (int round = 1; round <= 2; round++) {
      const std::string plan = read_file(plan_name);
      const std::vector<std::string> actions = plan_actions(plan);
      ASSERT_FALSE(actions.empty()) << where << plan;
      const std::string input = dir.write("input.SOL", plan);

      TavRun again = run_tav({"-o", d, "-f", p, "-speed", "-seed", c.seed, "-input_plan", input}, dir.path);
      ASSERT_EQ(again.status, 0) << where << again.out << again.err;
      // Every action of the plan read is listed by the reader.
      const size_t listing = again.out.find("\n Load input plan:\n");
      ASSERT_NE(listing, std::string::npos) << where << again.out;
      for (const std::string& a : actions)
        EXPECT_NE(again.out.find(": " + a + " [D:", listing), std::string::npos) << where << a << again.out;
      EXPECT_EQ(again.out.find("action not found"), std::string::npos) << where << again.out;
      if (round == 2 && plan_name == temporal_name)
        EXPECT_NE(plan.find(";; InputAct"), std::string::npos) << where << plan;
      const TavRun check = check_plan(dir.path, plan_name, d, p);
      EXPECT_EQ(check.status, 0) << where << "round " << round << ": " << check.out << read_file(plan_name);
      // The same actions again (the levels may list them in another order).
      std::vector<std::string> planned = plan_actions(read_file(plan_name)), read = actions;
      std::sort(planned.begin(), planned.end());
      std::sort(read.begin(), read.end());
      EXPECT_EQ(planned, read) << where << "round " << round;
    }
  }
}

TEST(InputPlanRoundTrip, BadInputPlansEndTheRun) {
  TempDir dir;
  const std::string src = source_dir() + "/examples/strips/";
  const std::string d = dir.copy_in(src + "domain.pddl", "d.pddl");
  const std::string p = dir.copy_in(src + "problem.pddl", "p.pddl");
  struct Case {
    std::string input;
    int status;
    std::string message;
  } cases[] = {
      {dir.path + "/missing.SOL", 2, "\nRVR: can't find plan file " + dir.path + "/missing.SOL ! \n\n"},
      {dir.write("cellar.SOL", "0: (MOVE HALL CELLAR) [1]\n"), 1,
       "\n\nget_index_of_constant: constant name CELLAR not found in params\n\n"},
      // A directory opens for reading but is no plan file.
      {dir.path, 2, "\nRVR: can't read plan file " + dir.path + ": Is a directory ! \n\n"},
  };
  for (const Case& c : cases) {
    TavRun r = run_tav({"-o", d, "-f", p, "-speed", "-input_plan", c.input}, dir.path);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

}  // namespace
