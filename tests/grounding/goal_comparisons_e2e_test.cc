// Numeric comparisons anywhere in a goal (under OR, an implication, NOT, a
// quantifier) are planned for as the same condition in a precondition:
// the goal actions of the goal's disjuncts test them. The problems are the
// fault fixtures goal-disjunction-numeric and goal-imply-numeric and the
// comparison-* probes of bench/probes (goals, preconditions and durative
// conditions of those shapes). Every plan is judged by the plan checker; a
// problem with a plan gets no claim that none exists.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// The local search's modes, each with a CPU limit (the best-first search
// does not follow numeric conditions), and the planner's own reading of a
// plan given to it.
const std::vector<std::vector<std::string>> kModes = {
    {"-speed", "-cputime", "2"},
    {"-n", "3", "-cputime", "0.5"},
    {"-quality", "-cputime", "0.5"},
    {"-speed", "-lowmemory", "-cputime", "2"},
    {"-speed", "-input_plan", "valid-plan.txt", "-reschedule_input_plan"},
};

struct Problem {
  const char* folder;  // "fixtures/NAME" or "probes/NAME"
  bool solvable;       // else the run proves that no plan exists
};

void PrintTo(const Problem& p, std::ostream* os) { *os << p.folder; }

// Copies the problem into `dir`; false when the fixtures are absent.
bool copy_problem(const TempDir& dir, const std::string& folder) {
  const std::vector<std::string> files = {"domain.pddl", "problem.pddl", "valid-plan.txt"};
  if (folder.rfind("fixtures/", 0) == 0) return copy_fixture(dir, folder.substr(9), files);
  const std::string from = source_dir() + "/bench/" + folder + "/";
  for (const std::string& f : files)
    if (file_exists(from + f)) dir.copy_in(from + f, f);
  return true;
}

class GoalComparisons : public testing::TestWithParam<Problem> {};

TEST_P(GoalComparisons, PlannedAsPreconditionsAre) {
  const Problem& p = GetParam();
  for (const std::vector<std::string>& mode : kModes) {
    const bool reschedule = mode.size() > 1 && mode[1] == "-input_plan";
    if (reschedule && !p.solvable) continue;
    std::string name;
    for (const std::string& m : mode) name += m + " ";
    SCOPED_TRACE(name);
    TempDir dir;
    if (!copy_problem(dir, p.folder)) GTEST_SKIP() << "fixtures absent";
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
    args.insert(args.end(), mode.begin(), mode.end());
    const TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> plans = plan_files(dir.path);
    ASSERT_FALSE(plans.empty()) << r.out;
    if (!p.solvable) {
      const TavRun check = check_plan(dir.path, plans[0]);
      EXPECT_EQ(check.status, 3) << "expected a \"no solution\" file: " << check.out;
      continue;
    }
    EXPECT_EQ(r.out.find("simplified to FALSE"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Mutex goals"), std::string::npos) << r.out;
    for (const std::string& plan : plans) expect_valid_plan(dir.path, plan);
  }
}

// Goals: a comparison beside an atom under OR, under an implication, two
// comparisons under OR, a negated comparison under OR, a negated equality,
// a comparison under a negated conjunction, under forall and exists; the
// same shapes in preconditions (OR, implication, negated equality, forall)
// and in durative conditions and goals; an OR whose atom and comparison are
// both out of reach; a number as the first operand of every operator, in
// conjuncts, under OR, NOT and an implication, and in a durative problem.
INSTANTIATE_TEST_SUITE_P(
    Problems, GoalComparisons,
    testing::Values(Problem{"fixtures/goal-disjunction-numeric", true}, Problem{"fixtures/goal-imply-numeric", true},
                    Problem{"probes/comparison-goal-imply-atom", true},
                    Problem{"probes/comparison-goal-or-two-comparisons", true},
                    Problem{"probes/comparison-goal-or-negated", true},
                    Problem{"probes/comparison-goal-not-equal", true},
                    Problem{"probes/comparison-goal-not-and", true}, Problem{"probes/comparison-goal-forall", true},
                    Problem{"probes/comparison-goal-exists", true},
                    Problem{"probes/comparison-precondition-forms", true},
                    Problem{"probes/comparison-precondition-forall", true},
                    Problem{"probes/comparison-durative-conditions", true},
                    Problem{"probes/comparison-durative-goal-or", true},
                    Problem{"probes/comparison-goal-or-unreachable-unsolvable", false},
                    Problem{"fixtures/goal-number-first-operand", true},
                    Problem{"probes/goal-number-first-every-operator", true},
                    Problem{"probes/goal-number-first-under-connectives", true},
                    Problem{"probes/goal-number-first-durative", true}));

}  // namespace
