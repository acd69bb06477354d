// A disjunct of the goal holds at the end of the plan, not only somewhere
// along it: on goals where one disjunct joins two comparisons (the search
// reaches the disjunct, and more actions can come after), every plan that
// any mode writes at any seed is accepted by the plan checker, and the
// local search finds one.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

struct Mode {
  std::vector<std::string> args;
  bool local_search;  // the best-first search models no comparisons
};

const std::vector<Mode> kModes = {
    {{"-speed", "-seed", "1", "-cputime", "2"}, true},
    {{"-speed", "-seed", "3", "-cputime", "2"}, true},
    {{"-speed", "-seed", "4", "-cputime", "2"}, true},
    {{"-speed", "-seed", "1", "-lowmemory", "-cputime", "2"}, true},
    {{"-speed", "-seed", "3", "-nomutex", "-cputime", "2"}, true},
    {{"-n", "2", "-seed", "1", "-cputime", "1"}, true},
    {{"-n", "3", "-seed", "3", "-cputime", "1"}, true},
    {{"-quality", "-seed", "1", "-cputime", "1"}, true},
    {{"-speed", "-onlybestfirst", "-cputime", "1"}, false},
    {{"-speed", "-restarts", "0", "-cputime", "1"}, false},
};

struct Problem {
  const char* name;
  bool fixture;  // ../shared/fixtures, else bench/probes
};

void PrintTo(const Problem& p, std::ostream* os) { *os << p.name; }

class GoalDisjunctsAtEnd : public testing::TestWithParam<Problem> {};

TEST_P(GoalDisjunctsAtEnd, EveryWrittenPlanReachesTheGoal) {
  const Problem& problem = GetParam();
  for (const Mode& mode : kModes) {
    std::string name;
    for (const std::string& m : mode.args) name += m + " ";
    SCOPED_TRACE(std::string(problem.name) + " " + name);
    TempDir dir;
    if (problem.fixture) {
      if (!copy_fixture(dir, problem.name)) GTEST_SKIP() << "fixture " << problem.name << " absent";
    } else {
      const std::string probe = source_dir() + "/bench/probes/" + problem.name + "/";
      dir.copy_in(probe + "domain.pddl", "domain.pddl");
      dir.copy_in(probe + "problem.pddl", "problem.pddl");
    }
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
    args.insert(args.end(), mode.args.begin(), mode.args.end());
    TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
    const std::vector<std::string> plans = plan_files(dir.path);
    if (mode.local_search) EXPECT_FALSE(plans.empty()) << r.out;
    for (const std::string& plan : plans) expect_valid_plan(dir.path, plan);
  }
}

INSTANTIATE_TEST_SUITE_P(Goals, GoalDisjunctsAtEnd,
                         testing::Values(Problem{"goal-disjunct-two-comparisons", true},
                                         Problem{"goal-disjunct-two-comparisons-locked", false},
                                         Problem{"goal-disjunct-two-comparisons-or-third", false}));

}  // namespace
