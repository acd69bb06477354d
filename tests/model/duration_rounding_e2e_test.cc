// A duration computed while planning is rounded to four decimals as a
// written constant is: half a unit of the fourth decimal rounds up, also
// when the single-precision value lies just below the half.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

TEST(DurationRounding, ComputedDurationRoundsLikeAConstant) {
  TempDir dir;
  // QUICK lasts rate / 20000 with a rate that TUNE changes, so its duration
  // is evaluated during the search; FIXED has the same duration written.
  dir.write("domain.pddl", R"(
(define (domain ticks)
  (:requirements :durative-actions :fluents)
  (:predicates (ready) (done-a) (done-b))
  (:functions (rate))
  (:durative-action quick
    :parameters ()
    :duration (= ?duration (/ (rate) 20000))
    :condition (at start (ready))
    :effect (at end (done-a)))
  (:durative-action fixed
    :parameters ()
    :duration (= ?duration 0.00105)
    :condition (at start (ready))
    :effect (at end (done-b)))
  (:durative-action tune
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (ready))
    :effect (at end (increase (rate) 1))))
)");
  dir.write("problem.pddl", R"(
(define (problem ticks-1) (:domain ticks)
  (:init (ready) (= (rate) 21))
  (:goal (and (done-a) (done-b))))
)");
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "10"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
  EXPECT_NE(plan.find("(FIXED) [0.0011]"), std::string::npos) << plan;
  EXPECT_NE(plan.find("(QUICK) [0.0011]"), std::string::npos) << plan;
}

}  // namespace
