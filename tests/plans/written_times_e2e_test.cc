// Written temporal plans keep interfering happenings one separation apart,
// also where the action graph does not relate them: a start that adds a
// fact which another action's end reads, both at the same instant because
// each follows the same earlier action by the same amount. Every plan is
// checked by the independent plan checker.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// FIRST (1) enables PREP-A (2) and PREP-B (1); GO follows PREP-A, COME
// follows PREP-B, so GO's start and COME's end both come 3 after FIRST's
// end, each two separations later. GO adds (clear) at its start and COME
// reads it at its end: two happenings that may not share an instant. (clear)
// holds initially and nothing deletes it, so the ground model keeps no fact
// for it at all.
const char kCoincideDomain[] = R"(
(define (domain coincide)
 (:requirements :durative-actions)
 (:predicates (clear) (a) (b) (pa) (pb) (went) (came))
 (:durative-action first :parameters () :duration (= ?duration 1)
  :condition (at start (clear)) :effect (and (at end (a)) (at end (b))))
 (:durative-action prep-a :parameters () :duration (= ?duration 2)
  :condition (at start (a)) :effect (at end (pa)))
 (:durative-action prep-b :parameters () :duration (= ?duration 1)
  :condition (at start (b)) :effect (at end (pb)))
 (:durative-action go :parameters () :duration (= ?duration 1)
  :condition (at start (pa)) :effect (and (at start (clear)) (at end (went))))
 (:durative-action come :parameters () :duration (= ?duration 1)
  :condition (and (at start (pb)) (at end (clear))) :effect (at end (came))))
)";
const char kCoincideProblem[] = R"(
(define (problem coincide-1) (:domain coincide)
 (:init (clear))
 (:goal (and (went) (came))))
)";

// The start of the line naming `action` in a plan file; -1 when absent.
double line_start(const std::string& plan, const std::string& action) {
  const size_t at = plan.find("(" + action + ")");
  if (at == std::string::npos) return -1;
  const size_t begin = plan.rfind('\n', at) + 1;
  return std::stod(plan.substr(begin, at - begin));
}

TEST(WrittenTimes, UnrelatedHappeningsThatInterfereAreSeparated) {
  for (const char* seed : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    TempDir dir;
    dir.write("domain.pddl", kCoincideDomain);
    dir.write("problem.pddl", kCoincideProblem);
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
    const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
    const double go = line_start(plan, "GO"), come = line_start(plan, "COME");
    ASSERT_GE(go, 0) << plan;
    ASSERT_GE(come, 0) << plan;
    EXPECT_GE(go - (come + 1.0), 0.0002 - 1e-9) << "GO's start and COME's end, as written:\n" << plan;
  }
}

// The "-quality" plan file moves the k-th line's start k separations later.
// COME's chain (three steps of 2/3) is laid out at lower levels than GO's
// (one step of 3), so COME's end and GO's start, apart in the action graph,
// move onto one instant: COME by fewer separations than GO, whose chain
// holds two separations fewer.
const char kShiftedDomain[] = R"(
(define (domain coincide)
 (:requirements :durative-actions)
 (:predicates (clear) (a0) (b0) (a1) (b1) (b2) (b3) (went) (came))
 (:durative-action first :parameters () :duration (= ?duration 1)
  :condition (at start (clear)) :effect (and (at end (a0)) (at end (b0))))
 (:durative-action pb1 :parameters () :duration (= ?duration 0.6666666666666666)
  :condition (at start (b0)) :effect (at end (b1)))
 (:durative-action pb2 :parameters () :duration (= ?duration 0.6666666666666666)
  :condition (at start (b1)) :effect (at end (b2)))
 (:durative-action pb3 :parameters () :duration (= ?duration 0.6666666666666666)
  :condition (at start (b2)) :effect (at end (b3)))
 (:durative-action pa1 :parameters () :duration (= ?duration 3)
  :condition (at start (a0)) :effect (at end (a1)))
 (:durative-action go :parameters () :duration (= ?duration 1)
  :condition (at start (a1)) :effect (and (at start (clear)) (at end (went))))
 (:durative-action come :parameters () :duration (= ?duration 1)
  :condition (and (at start (b3)) (at end (clear))) :effect (at end (came))))
)";

TEST(WrittenTimes, QualityModeShiftsKeepInterferingLinesApart) {
  for (const char* seed : {"1", "2"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    TempDir dir;
    dir.write("domain.pddl", kShiftedDomain);
    dir.write("problem.pddl", kCoincideProblem);
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-quality", "-seed", seed}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
  }
}

// A competition problem with computed durations (distance / speed) on which
// these seeds wrote plans with a start adding (clear J) at the instant
// another action's end reads it: at seeds 7 and 9 the end relied on that
// start, timed from the start the adding action had before it was moved
// later; at seed 8 the fact is never false and the two happenings met by
// chance.
TEST(WrittenTimes, ComputedDurationsKeepStartEffectsApartFromEndConditions) {
  const std::string fixture = source_dir() + "/../shared/fixtures/map-analyzer-temporal-satisficing-20";
  if (!file_exists(fixture + "/problem.pddl")) GTEST_SKIP() << "fault fixtures absent";
  for (const char* seed : {"7", "8", "9"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    TempDir dir;
    dir.copy_in(fixture + "/domain.pddl", "domain.pddl");
    dir.copy_in(fixture + "/problem.pddl", "problem.pddl");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  }
}

}  // namespace
