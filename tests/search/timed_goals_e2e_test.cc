// Goals that timed literals touch: the last literal on such a goal decides
// whether it holds at the end of a plan, unless an action of the plan adds
// or deletes it after that literal. The search repairs a goal that does not
// hold, and never reports a plan that leaves it false.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// A literal makes (f) true at 2; SPOIL can start only from 5, when (late)
// becomes true, and deletes (f) at its end while giving (g): the plan needs
// RESTORE after it.
const char* kSpoilDomain = R"((define (domain til9a)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:predicates (f) (g) (late))
  (:durative-action spoil :parameters () :duration (= ?duration 1)
    :condition (at start (late)) :effect (and (at end (g)) (at end (not (f)))))
  (:durative-action restore :parameters () :duration (= ?duration 1)
    :condition (at start (g)) :effect (at end (f))))
)";
const char* kSpoilProblem =
    "(define (problem p9a) (:domain til9a) (:init (at 2 (f)) (at 5 (late))) (:goal (and (f) (g))))";

TEST(TimedGoals, AGoalDeletedAfterItsLiteralIsRepaired) {
  for (const char* mode : {"-speed", "-quality"}) {
    for (const char* seed : {"1", "2", "3"}) {
      SCOPED_TRACE(std::string(mode) + ", seed " + seed);
      TempDir dir;
      dir.write("domain.pddl", kSpoilDomain);
      dir.write("problem.pddl", kSpoilProblem);
      const TavRun r =
          run_tav({"-o", "domain.pddl", "-f", "problem.pddl", mode, "-seed", seed, "-cputime", "1"}, dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::string plan = file_exists(dir.path + "/plan_problem.pddl_1.SOL") ? "plan_problem.pddl_1.SOL"
                                                                                  : "plan_problem.pddl.SOL";
      expect_valid_plan(dir.path, plan);
      EXPECT_NE(read_file(dir.path + "/" + plan).find("(RESTORE)"), std::string::npos);
    }
  }
}

// A goal that a literal makes false last and an action adds again: the
// plan holds that action, ending after the literal, in every mode. The
// fault fixture til-goal-deleted-readded (given initially, a literal
// deletes it, RESTOCK adds it) and the times-goal-* probes: a second
// action, an extra goal, instant actions, a negated goal that a literal
// makes false, a condition that reads the goal, a goal true only in a
// window.
const std::vector<std::vector<std::string>> kReaddModes = {
    {"-speed"}, {"-n", "3"}, {"-quality"}, {"-speed", "-onlybestfirst"}, {"-speed", "-restarts", "0"},
};

class GoalReadded : public testing::TestWithParam<std::string> {};

// Copies a "fixtures/NAME" or "probes/NAME" problem with its valid plan into
// `dir`; false when the fixtures are absent.
bool copy_problem(const TempDir& dir, const std::string& folder) {
  const std::vector<std::string> files = {"domain.pddl", "problem.pddl", "valid-plan.txt"};
  if (folder.rfind("fixtures/", 0) == 0) return copy_fixture(dir, folder.substr(9), files);
  for (const std::string& f : files) dir.copy_in(source_dir() + "/bench/" + folder + "/" + f, f);
  return true;
}

TEST_P(GoalReadded, PlannedAfterTheLiteralInEveryMode) {
  const std::string& folder = GetParam();
  for (const std::vector<std::string>& mode : kReaddModes) {
    for (const char* seed : {"1", "2", "3"}) {
      std::string name;
      for (const std::string& m : mode) name += m + " ";
      SCOPED_TRACE(name + "seed " + seed);
      TempDir dir;
      if (!copy_problem(dir, folder)) GTEST_SKIP() << "fixtures absent";
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", seed, "-cputime", "1"};
      args.insert(args.end(), mode.begin(), mode.end());
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::vector<std::string> plans = plan_files(dir.path);
      ASSERT_FALSE(plans.empty()) << r.out;
      for (const std::string& plan : plans) {
        EXPECT_FALSE(plan_body_lines(read_file(dir.path + "/" + plan)).empty()) << plan;
        expect_valid_plan(dir.path, plan);
      }
    }
  }
}

// The planner's own schedule of the valid plan keeps the re-adding action
// after the literal too.
TEST_P(GoalReadded, RescheduledInputPlanStaysValid) {
  const std::string& folder = GetParam();
  TempDir dir;
  if (!copy_problem(dir, folder)) GTEST_SKIP() << "fixtures absent";
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", "valid-plan.txt",
                            "-reschedule_input_plan"},
                           dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> plans = plan_files(dir.path);
  ASSERT_EQ(plans.size(), 1u) << r.out;
  expect_valid_plan(dir.path, plans[0]);
}

INSTANTIATE_TEST_SUITE_P(Problems, GoalReadded,
                         testing::Values("fixtures/til-goal-deleted-readded",
                                         "probes/times-goal-deleted-readded-other-action",
                                         "probes/times-goal-deleted-readded-extra-goal",
                                         "probes/times-goal-deleted-readded-instant",
                                         "probes/times-goal-negated-added-by-literal",
                                         "probes/times-goal-deleted-readded-condition-reads",
                                         "probes/times-goal-window-closes-readded"));

}  // namespace
