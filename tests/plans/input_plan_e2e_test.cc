// The planner's own plan files read back as input plans: plan, read the plan
// back, plan again from it; the plan checker accepts both plans.
#include <gtest/gtest.h>

#include <unistd.h>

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

TEST(InputPlanRoundTrip, OwnPlanFilesAreReadBackAndPlannedFrom) {
  // The numeric example is left out until the search solves it.
  for (const char* example : {"strips", "durative"}) {
    TempDir dir;
    const std::string src = source_dir() + "/examples/" + example + "/";
    const std::string d = dir.copy_in(src + "domain.pddl", "d.pddl");
    const std::string p = dir.copy_in(src + "problem.pddl", "p.pddl");
    TavRun first = run_tav({"-o", d, "-f", p, "-speed"}, dir.path);
    ASSERT_EQ(first.status, 0) << example << first.out << first.err;
    const std::string strips_name = dir.path + "/plan_p.pddl_1.SOL", temporal_name = dir.path + "/plan_p.pddl.SOL";
    const std::string plan_name = file_exists(strips_name) ? strips_name : temporal_name;
    ASSERT_TRUE(file_exists(plan_name)) << example << first.out;
    // Twice: the second plan's lines carry the input-plan marker after the
    // duration.
    for (int round = 1; round <= 2; round++) {
      const std::string plan = read_file(plan_name);
      const std::vector<std::string> actions = plan_actions(plan);
      ASSERT_FALSE(actions.empty()) << example << plan;
      const std::string input = dir.write("input.SOL", plan);

      TavRun again = run_tav({"-o", d, "-f", p, "-speed", "-input_plan", input}, dir.path);
      ASSERT_EQ(again.status, 0) << example << again.out << again.err;
      // Every action of the plan read is listed by the reader.
      const size_t listing = again.out.find("\n Load input plan:\n");
      ASSERT_NE(listing, std::string::npos) << example << again.out;
      for (const std::string& a : actions)
        EXPECT_NE(again.out.find(": " + a + " [D:", listing), std::string::npos) << example << a << again.out;
      EXPECT_EQ(again.out.find("action not found"), std::string::npos) << example << again.out;
      const TavRun check = run_plancheck({d, p, plan_name});
      EXPECT_EQ(check.status, 0) << example << round << check.out << read_file(plan_name);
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
  };
  for (const Case& c : cases) {
    TavRun r = run_tav({"-o", d, "-f", p, "-speed", "-input_plan", c.input}, dir.path);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

}  // namespace
