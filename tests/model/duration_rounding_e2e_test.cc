// A duration computed while planning is rounded to four decimals as a
// written constant is: half a unit of the fourth decimal rounds up, also
// when the single-precision value lies just below the half. The rounding
// belongs to the duration (and to effects that read ?duration) only: an
// equal expression elsewhere keeps its exact value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Runs `options` on domain.pddl and problem.pddl in `dir`.
TavRun run_in(const TempDir& dir, std::vector<std::string> options) {
  std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
  args.insert(args.end(), options.begin(), options.end());
  return run_tav(args, dir.path);
}

TEST(DurationRounding, AnEqualExpressionElsewhereIsNotRounded) {
  // USE adds 10 * z / 3 = 3.33333 three times: the goal acc <= 9.9992 cannot
  // be met. TIMER, which no plan needs, lasts z / 3, written 0.3333; taking
  // its rounding for USE's effect would make a plan of 3 USE look valid.
  const std::string fixture = source_dir() + "/../shared/fixtures/shared-subexpression-rounding/";
  if (!file_exists(fixture + "problem.pddl")) GTEST_SKIP() << "fixtures absent";
  for (const char* seed : {"1", "2", "3"}) {
    SCOPED_TRACE(seed);
    TempDir dir;
    dir.copy_in(fixture + "domain.pddl", "domain.pddl");
    dir.copy_in(fixture + "problem.pddl", "problem.pddl");
    const TavRun r = run_in(dir, {"-speed", "-seed", seed, "-cputime", "5"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl.SOL")) << r.out;
    EXPECT_NE(r.out.find("no plan found"), std::string::npos) << r.out;
  }
}

TEST(DurationRounding, EffectsReadTheRoundedDurationOthersTheExactValue) {
  // TICK lasts z / 3 (written 0.3333) and adds ?duration * 3 to b: 0.9999
  // in the written plan. USE adds 3 * (z / 3) to a: exactly 1, so one USE
  // reaches 1 <= a <= 1.5. Both goals hold only when the first effect reads
  // the rounded duration and the second the exact quotient.
  TempDir dir;
  dir.write("domain.pddl", R"(
(define (domain thirds)
  (:requirements :durative-actions :fluents)
  (:predicates (h))
  (:functions (z) (a) (b))
  (:durative-action tick
    :parameters ()
    :duration (= ?duration (/ (z) 3))
    :condition (at start (h))
    :effect (at end (increase (b) (* ?duration 3))))
  (:durative-action use
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (h))
    :effect (at end (increase (a) (* 3 (/ (z) 3))))))
)");
  dir.write("problem.pddl", R"(
(define (problem thirds-1) (:domain thirds)
  (:init (h) (= (z) 1) (= (a) 0) (= (b) 0))
  (:goal (and (>= (a) 1) (<= (a) 1.5) (>= (b) 0.9) (<= (b) 0.99995))))
)");
  const TavRun r = run_in(dir, {"-speed", "-seed", "1", "-cputime", "5"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(file_exists(dir.path + "/plan_problem.pddl.SOL")) << r.out;
  const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
  EXPECT_NE(plan.find("(TICK) [0.3333]"), std::string::npos) << plan;
  expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
}

TEST(DurationRounding, EffectsReadTheWrittenDurationOfAVariableOrAConstant) {
  // TICK adds ?duration * 3 to b and lasts either the variable t, which
  // PREPARE sets to z / 3, or the constant 0.33333: written 0.3333 both
  // times, so b becomes 0.9999, within the goal; 0.99999 would not be.
  struct Case {
    const char* what;
    const char* duration;
  };
  for (const Case& c : {Case{"variable", "(t)"}, Case{"constant", "0.33333"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("domain.pddl", std::string(R"(
(define (domain vard)
  (:requirements :durative-actions :fluents)
  (:predicates (h) (set))
  (:functions (z) (t) (b))
  (:durative-action prepare
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (h))
    :effect (and (at end (assign (t) (/ (z) 3))) (at end (set))))
  (:durative-action tick
    :parameters ()
    :duration (= ?duration )") + c.duration + R"()
    :condition (at start (set))
    :effect (at end (increase (b) (* ?duration 3)))))
)");
    dir.write("problem.pddl", R"(
(define (problem vard-1) (:domain vard)
  (:init (h) (= (z) 1) (= (t) 0) (= (b) 0))
  (:goal (and (>= (b) 0.9) (<= (b) 0.99995))))
)");
    const TavRun r = run_in(dir, {"-speed", "-seed", "1", "-cputime", "5"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(file_exists(dir.path + "/plan_problem.pddl.SOL")) << r.out;
    const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
    EXPECT_NE(plan.find("(TICK) [0.3333]"), std::string::npos) << plan;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  }
}

TEST(DurationRounding, WrittenDurationDoesNotDependOnOtherDurations) {
  // LONG lasts 1 + z / 20000 = 1.00005, just below the half in single
  // precision: written 1.0000. TIMER, which lasts z / 20000 (written
  // 0.0001), must not change it.
  const std::string long_action = R"(
  (:durative-action long
    :parameters ()
    :duration (= ?duration (+ 1 (/ (z) 20000)))
    :condition (at start (h))
    :effect (at end (g))))";
  const std::string timer_action = R"(
  (:durative-action timer
    :parameters ()
    :duration (= ?duration (/ (z) 20000))
    :condition (at start (h))
    :effect (at end (t))))";
  for (const bool with_timer : {false, true}) {
    SCOPED_TRACE(with_timer ? "with TIMER" : "alone");
    TempDir dir;
    dir.write("domain.pddl", "(define (domain twin)\n  (:requirements :durative-actions :fluents)\n"
                             "  (:predicates (h) (g) (t))\n  (:functions (z))" +
                                 long_action + (with_timer ? timer_action : std::string()) + ")\n");
    dir.write("problem.pddl", "(define (problem twin-1) (:domain twin) (:init (h) (= (z) 1)) (:goal (g)))\n");
    const TavRun r = run_in(dir, {"-speed", "-seed", "1", "-cputime", "5"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
    EXPECT_NE(plan.find("(LONG) [1.0000]"), std::string::npos) << plan;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  }
}

}  // namespace
