// The temporal writer separates dependent happenings, which moves actions
// later than the search timed them. These tests pin down that the written
// times are checked against the timed windows: an action pushed out of its
// window moves to a later window, or the plan is refused as a solution, and
// no plan file ever breaks a window the search relied on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "plans/output.h"
#include "support/run_tav.h"

namespace {

// Four chained steps of duration 1, then SEND, which needs (open) over all.
// The search times SEND at [4, 5]; the writer's separations put it at about
// [4.0013, 5.0013].
const char* kDomain = R"((define (domain relay)
  (:requirements :strips :durative-actions :timed-initial-literals)
  (:predicates (p0) (p1) (p2) (p3) (p4) (open) (sent))
  (:durative-action step1 :parameters () :duration (= ?duration 1)
    :condition (at start (p0)) :effect (at end (p1)))
  (:durative-action step2 :parameters () :duration (= ?duration 1)
    :condition (at start (p1)) :effect (at end (p2)))
  (:durative-action step3 :parameters () :duration (= ?duration 1)
    :condition (at start (p2)) :effect (at end (p3)))
  (:durative-action step4 :parameters () :duration (= ?duration 1)
    :condition (at start (p3)) :effect (at end (p4)))
  (:durative-action send :parameters () :duration (= ?duration 1)
    :condition (and (at start (p4)) (over all (open)))
    :effect (at end (sent)))))";

// (open) closes 0.0011 after SEND's search end: inside the window on the
// search's times, outside it on the written ones (beyond the checker's
// tolerance too).
std::string problem(bool second_window) {
  return std::string("(define (problem relay-1) (:domain relay)\n  (:init (p0) (open) (at 5.0011 (not (open)))") +
         (second_window ? " (at 10 (open)) (at 20 (not (open)))" : "") + ")\n  (:goal (sent)))\n";
}

const bool registered = register_graph_command("written_times", [](const GraphArgs&) {
  const bool hold = written_plan_times_hold();
  const ActionNode& send = vectlevel[4]->action;
  printf("= hold %d unsupported timed %d send start %.4f\n", hold ? 1 : 0, RvR.num_unsup_tmd_facts,
         send.time_f - 1.0f);
});

const char* kChain =
    "plan_insert (step1) 0\n"
    "plan_insert (step2) 1\n"
    "plan_insert (step3) 2\n"
    "plan_insert (step4) 3\n"
    "plan_insert (send) 4\n"
    "written_times\n";

TEST(WrittenWindows, WrittenTimesAreCheckedAgainstTheWindows) {
  ASSERT_TRUE(registered);
  // One window: the written times leave it, the plan is no solution and the
  // broken window is an inconsistency for the search.
  GraphRun one = run_graph_script(kDomain, problem(false), kChain);
  EXPECT_EQ(one.status, 0) << one.out << one.err;
  EXPECT_NE(one.out.find("= hold 0 unsupported timed 1 "), std::string::npos) << one.out;
  // A later window: SEND moves into it and the plan stands.
  GraphRun two = run_graph_script(kDomain, problem(true), kChain);
  EXPECT_EQ(two.status, 0) << two.out << two.err;
  EXPECT_EQ(two.out, "= hold 1 unsupported timed 0 send start 10.0000\n");
}

TEST(WrittenWindows, PlanFilesKeepTheWindows) {
  // With a later window the plan file uses it; with none, no plan file
  // breaks the window (the run is cut by its time limit).
  for (const bool second_window : {true, false}) {
    SCOPED_TRACE(second_window ? "two windows" : "one window");
    TempDir dir;
    dir.write("domain.pddl", kDomain);
    dir.write("problem.pddl", problem(second_window));
    const TavRun run = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-cputime", "1"}, dir.path);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    if (second_window) {
      expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
      EXPECT_NE(read_file(dir.path + "/plan_problem.pddl.SOL").find("10.0000:   (SEND) [1.0000]"), std::string::npos);
    } else {
      EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl.SOL")) << read_file(dir.path + "/plan_problem.pddl.SOL");
    }
  }
}

TEST(WrittenWindows, CorpusSatelliteWindowCase) {
  TempDir dir;
  if (!copy_corpus_pair(dir, "satellite-time-time-windows-strips", "instance-8.pddl")) GTEST_SKIP() << "no corpus";
  const TavRun run = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "3"}, dir.path);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
}

// A condition read at the very time of a timed literal on its fact
// interferes with the literal: the action starts one separation after the
// literal that opens its window (FINISH, whose (open) a literal makes true
// at 10), and never before the first literal on a fact that does not hold
// initially (A1, whose (r) a literal makes false at 3 and true at 6).
TEST(WrittenWindows, ConditionsKeepTheSeparationFromTheLiterals) {
  struct Case {
    const char* name;
    const char* domain;
    const char* problem;
    const char* line;
  } cases[] = {
      {"condition made true at the start",
       R"((define (domain tilw)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:predicates (open) (done))
  (:durative-action finish :parameters () :duration (= ?duration 1)
    :condition (at start (open)) :effect (at end (done))))
)",
       "(define (problem tw) (:domain tilw) (:init (at 10 (open))) (:goal (and (done))))",
       "10.0003:   (FINISH) [1.0000]"},
      {"fact made false before it is made true",
       R"((define (domain til2) (:requirements :typing :durative-actions :timed-initial-literals)
 (:predicates (r) (done1))
 (:durative-action a1 :parameters () :duration (= ?duration 1)
   :condition (and (at start (r))) :effect (at end (done1))))
)",
       "(define (problem tp2) (:domain til2) (:init (at 3 (not (r))) (at 6 (r))) (:goal (and (done1))))",
       "6.0003:   (A1) [1.0000]"},
  };
  for (const Case& c : cases) {
    for (const char* seed : {"1", "2"}) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + seed);
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
      const TavRun run = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed}, dir.path);
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
      EXPECT_NE(read_file(dir.path + "/plan_problem.pddl.SOL").find(c.line), std::string::npos)
          << read_file(dir.path + "/plan_problem.pddl.SOL");
    }
  }
}

// The window trace at "-info_search 3": the window of (r) opens with the
// literal that makes it true; none opens before the first literal, which
// makes a fact that does not hold initially false. (s) holds initially: its
// window is open from the start until its literal.
TEST(WrittenWindows, NoWindowBeforeTheFirstLiteralOfAFactNotInitiallyTrue) {
  TempDir dir;
  dir.write("domain.pddl", R"((define (domain til2) (:requirements :typing :durative-actions :timed-initial-literals)
 (:predicates (r) (s) (done1))
 (:durative-action a1 :parameters () :duration (= ?duration 1)
   :condition (and (at start (r)) (at start (s))) :effect (at end (done1)))))");
  dir.write("problem.pddl",
            "(define (problem tp2) (:domain til2) (:init (s) (at 3 (not (r))) (at 6 (r)) (at 8 (not (s))))"
            " (:goal (and (done1))))");
  const TavRun run = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-info_search", "3", "-cputime", "5"}, dir.path);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("\n\nTimed fact : (r )\nTemporal intervals : [0] : 6.00 - -1.00\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n\nTimed fact : (s )\nTemporal intervals : [0] : -1.00 - 8.00\n"), std::string::npos)
      << run.out;
  expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
}

}  // namespace
