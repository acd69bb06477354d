// "-reschedule_input_plan": the input plan is scheduled and written as the
// run's plan, only when it is a plan, and only with an input plan.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// LIGHT adds (lit) at its start and deletes it at its end while LOOK needs
// it: the planner splits LIGHT into a start and an end part. The plan file
// names LIGHT itself.
const char* kDomain = R"((define (domain lamp)
  (:requirements :durative-actions)
  (:predicates (ready) (lit) (done) (seen) (folded))
  (:durative-action light
    :parameters ()
    :duration (= ?duration 4)
    :condition (at start (ready))
    :effect (and (at start (lit)) (at end (not (lit))) (at end (done))))
  (:durative-action look
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (lit))
    :effect (at end (seen)))
  (:durative-action fold
    :parameters ()
    :duration (= ?duration 2)
    :condition (at start (done))
    :effect (at end (folded))))
)";

const char* kProblem = R"((define (problem lamp-1)
  (:domain lamp)
  (:init (ready))
  (:goal (folded)))
)";

const std::string kPlanFile = "plan_problem.pddl.SOL";

TEST(Reschedule, InputPlanOfSplitActionsIsWrittenWhole) {
  TempDir dir;
  dir.write("domain.pddl", kDomain);
  dir.write("problem.pddl", kProblem);
  const std::string input = dir.write("in.SOL", "0.0003:   (LIGHT) [4.0000]\n4.0005:   (FOLD) [2.0000]\n");
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                            "-reschedule_input_plan", "-cputime", "5"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("\n Reschedule plan\n"), std::string::npos) << r.out;
  ASSERT_TRUE(file_exists(dir.path + "/" + kPlanFile)) << r.out;
  const std::string plan = read_file(dir.path + "/" + kPlanFile);
  EXPECT_NE(plan.find("(LIGHT) [4.0000]"), std::string::npos) << plan;
  EXPECT_NE(plan.find("(FOLD) [2.0000]"), std::string::npos) << plan;
  expect_valid_plan(dir.path, kPlanFile);
}

// A STRIPS plan of the planner's own, lines in another order: the plan file
// of the rescheduled plan gives each action its step again.
TEST(Reschedule, StripsPlanGetsItsSteps) {
  TempDir dir;
  dir.write("domain.pddl", example_text("strips/domain.pddl"));
  dir.write("problem.pddl", example_text("strips/problem.pddl"));
  const TavRun first = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "3"}, dir.path);
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  const std::string plan_name = dir.path + "/plan_problem.pddl_1.SOL";
  std::string plan = read_file(plan_name);
  // The last action line first.
  const size_t last = plan.rfind("\n", plan.find_last_not_of("\n")) + 1;
  const std::string input = dir.write("in.SOL", plan.substr(last) + "\n" + plan.substr(0, last));
  ASSERT_EQ(unlink(plan_name.c_str()), 0);
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                            "-reschedule_input_plan"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
  EXPECT_EQ(read_file(plan_name).find("\n-"), std::string::npos) << read_file(plan_name);
}

// Rescheduling tests action pairs when needed (no matrix): REWIND deletes
// what RESET adds, so the two may not share a time, though neither needs
// what the other touches.
TEST(Reschedule, ActionsThatDeleteWhatOthersAddStayApart) {
  TempDir dir;
  dir.write("domain.pddl", R"((define (domain tape)
  (:requirements :strips)
  (:predicates (tape) (rewound) (at-zero))
  (:action rewind :parameters () :precondition (tape) :effect (and (rewound) (not (at-zero))))
  (:action reset :parameters () :precondition (tape) :effect (at-zero)))
)");
  dir.write("problem.pddl", "(define (problem tape-1) (:domain tape) (:init (tape)) (:goal (and (rewound) (at-zero))))");
  const std::string input = dir.write("in.SOL", "0: (REWIND) [1]\n1: (RESET) [1]\n");
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", input,
                            "-reschedule_input_plan"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
}

// A plan that leaves a goal or a precondition unsupported is no solution:
// nothing is written and the run ends with status 1; so does the option
// without an input plan.
TEST(Reschedule, WhatIsNoPlanIsRefused) {
  struct Case {
    const char* what;
    const char* input;  // nullptr: no "-input_plan"
    const char* message;
  } cases[] = {
      {"goal unreached", "0.0003:   (LIGHT) [4.0000]\n", "the rescheduled input plan is not a valid plan"},
      {"precondition unsupported", "0.0003:   (FOLD) [2.0000]\n", "the rescheduled input plan is not a valid plan"},
      {"empty plan", "; nothing\n", "the rescheduled input plan is not a valid plan"},
      {"no input plan", nullptr, "-reschedule_input_plan needs an input plan (-input_plan)"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("domain.pddl", kDomain);
    dir.write("problem.pddl", kProblem);
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-reschedule_input_plan",
                                     "-cputime", "5"};
    if (c.input != nullptr) {
      args.push_back("-input_plan");
      args.push_back(dir.write("in.SOL", c.input));
    }
    const TavRun r = run_tav(args, dir.path);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << "\n" << r.out << r.err;
    EXPECT_FALSE(file_exists(dir.path + "/" + kPlanFile)) << c.what;
    EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl_1.SOL")) << c.what;
  }
}

}  // namespace
