// Timed literals stay in use when a goal that they touch is changed by an
// action too, even where no action condition names it: a goal that a
// literal makes false last holds at the end only where an action adds it
// again after that literal, which only a schedule against the literals
// arranges. A goal whose value the literals alone decide leaves them out
// of use, as before.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

struct Problem {
  const char* folder;  // "fixtures/NAME" or "probes/NAME"
  const char* in_use;  // the analysis line's answer
};

void PrintTo(const Problem& p, std::ostream* os) { *os << p.folder; }

class TimedGoalLiterals : public testing::TestWithParam<Problem> {};

TEST_P(TimedGoalLiterals, InUseWhenAnActionChangesTheGoal) {
  const Problem& p = GetParam();
  const std::string folder = p.folder;
  TempDir dir;
  if (folder.rfind("fixtures/", 0) == 0) {
    if (!copy_fixture(dir, folder.substr(9))) GTEST_SKIP() << "fixtures absent";
  } else {
    for (const char* f : {"domain.pddl", "problem.pddl"})
      dir.copy_in(source_dir() + "/bench/" + folder + "/" + f, f);
  }
  const TavRun r =
      run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "1"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(std::string("\n\tProblem with Timed Initial Literals: ") + p.in_use + "\n"), std::string::npos)
      << r.out;
  const std::vector<std::string> plans = plan_files(dir.path);
  ASSERT_EQ(plans.size(), 1u) << r.out;
  expect_valid_plan(dir.path, plans[0]);
}

// Deleted by a literal and added by an action (alone, beside another
// action, as an instant action), a negated goal that a literal makes false
// and an action makes true again; a goal that a literal alone makes true.
INSTANTIATE_TEST_SUITE_P(Problems, TimedGoalLiterals,
                         testing::Values(Problem{"fixtures/til-goal-deleted-readded", "YES"},
                                         Problem{"probes/times-goal-deleted-readded-other-action", "YES"},
                                         Problem{"probes/times-goal-deleted-readded-instant", "YES"},
                                         Problem{"probes/times-goal-negated-added-by-literal", "YES"},
                                         Problem{"probes/times-goal-made-true-by-literal-only", "NO"}));

}  // namespace
