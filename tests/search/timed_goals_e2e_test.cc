// Goals that timed literals touch: the last literal on such a goal decides
// whether it holds at the end of a plan, unless an action of the plan adds
// or deletes it after that literal. The search repairs a goal that does not
// hold, and never reports a plan that leaves it false.
#include <gtest/gtest.h>

#include <string>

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

// (f) holds in a window [3, 6] only; MAKE adds it, but a plan holds (f) at
// its end only when MAKE ends after 6, which neither search arranges: no
// plan is written, and none that leaves (f) false. The same goal given by
// the initial state and made false at 6 is no different.
TEST(TimedGoals, AGoalWhoseWindowClosesIsNotTakenAsGiven) {
  const char* domain = R"((define (domain til9b)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:predicates (f))
  (:durative-action make :parameters () :duration (= ?duration 1) :effect (at end (f))))
)";
  for (const char* init : {"(at 3 (f)) (at 6 (not (f)))", "(f) (at 6 (not (f)))"}) {
    SCOPED_TRACE(init);
    TempDir dir;
    dir.write("domain.pddl", domain);
    dir.write("problem.pddl", std::string("(define (problem p9b) (:domain til9b) (:init ") + init +
                                  ") (:goal (and (f))))");
    const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "1"},
                             dir.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Solution found"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n\nThe plan of the best-first search leaves a goal false that a timed literal touches: it "
                         "is not stored.\n"),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl.SOL")) << read_file(dir.path + "/plan_problem.pddl.SOL");
  }
}

}  // namespace
