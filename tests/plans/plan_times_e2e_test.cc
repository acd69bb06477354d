// The times of written plans: every mode writes the plan it found with the
// same times, every action starts and ends inside the windows of the timed
// conditions it reads, and an action exactly as long as the separation of
// happenings is a plan step like any other. Every plan is checked by the
// independent plan checker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// The plan file a run with `mode` ("-speed", "-n", "-quality") writes first.
std::string plan_name(const std::string& mode) {
  return mode == "-speed" ? "plan_problem.pddl.SOL" : "plan_problem.pddl_1.SOL";
}

struct PlanRun {
  TavRun run;
  std::string plan;  // the plan file's text, empty when there is none
};

PlanRun run_in(const TempDir& dir, const std::vector<std::string>& options) {
  std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
  args.insert(args.end(), options.begin(), options.end());
  PlanRun r{run_tav(args, dir.path), ""};
  const std::string file = dir.path + "/" + plan_name(options[0]);
  if (file_exists(file)) r.plan = read_file(file);
  return r;
}

// Plans of the fault fixtures, in the modes and at the seeds that broke
// them: a duration read from a fluent that another action raises at its
// start (the "-quality" file started MOVE before BOOST); a window that
// WORK B fits exactly (the "-quality" file moved it past the window's end);
// conditions at start and at end on one timed fact (the start's window was
// lost in every mode).
TEST(PlanTimes, FixturePlansAreValidInEveryMode) {
  struct Case {
    const char* fixture;
    std::vector<std::string> options;
    std::vector<const char*> seeds;
    const char* line;  // a line the plan must hold, or nullptr
  } cases[] = {
      {"quality-duration-reads-start-effect", {"-quality", "-max_num_flips", "1000", "-cputime", "20"}, {"1", "2", "3"}, nullptr},
      {"quality-til-window-exact-fit", {"-quality"}, {"1", "2", "3"}, "5.0000:   (WORK B) [5.0000]"},
      {"til-start-and-end-condition", {"-speed"}, {"1", "2"}, nullptr},
      {"til-start-and-end-condition", {"-n", "1"}, {"1"}, nullptr},
      {"til-start-and-end-condition", {"-quality"}, {"1", "2"}, nullptr},
  };
  for (const Case& c : cases) {
    for (const char* seed : c.seeds) {
      SCOPED_TRACE(std::string(c.fixture) + " " + c.options[0] + " seed " + seed);
      TempDir dir;
      if (!copy_fixture(dir, c.fixture)) GTEST_SKIP() << "fixtures absent";
      std::vector<std::string> options = c.options;
      options.insert(options.end(), {"-seed", seed});
      const PlanRun r = run_in(dir, options);
      ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
      expect_valid_plan(dir.path, plan_name(c.options[0]));
      if (c.line != nullptr) EXPECT_NE(r.plan.find(c.line), std::string::npos) << r.plan;
    }
  }
}

// A refuel and the flight that needs its fuel, after a wait that puts them
// where a float step is close to or above the separation. "-quality" writes
// the file "-speed" writes, and both keep the flight one separation after
// the refuel.
TEST(PlanTimes, QualityFileIsTheSpeedFileAtLargeTimes) {
  for (const char* wait : {"1062.0283", "2168.0258", "5062.0291"}) {
    SCOPED_TRACE(std::string("wait ") + wait);
    TempDir dir;
    dir.write("domain.pddl",
              std::string("(define (domain far) (:requirements :durative-actions)\n"
                          " (:predicates (idle) (ready) (fuelled) (arrived))\n"
                          " (:durative-action wait :parameters () :duration (= ?duration ") +
                  wait +
                  ")\n  :condition (at start (idle)) :effect (at end (ready)))\n"
                  " (:durative-action refuel :parameters () :duration (= ?duration 73)\n"
                  "  :condition (at start (ready)) :effect (at end (fuelled)))\n"
                  " (:durative-action fly :parameters () :duration (= ?duration 180)\n"
                  "  :condition (at start (fuelled)) :effect (at end (arrived))))\n");
    dir.write("problem.pddl", "(define (problem far-1) (:domain far) (:init (idle)) (:goal (arrived)))\n");
    const PlanRun speed = run_in(dir, {"-speed", "-seed", "1"});
    const PlanRun quality = run_in(dir, {"-quality", "-seed", "1"});
    ASSERT_EQ(speed.run.status, 0) << speed.run.out << speed.run.err;
    ASSERT_EQ(quality.run.status, 0) << quality.run.out << quality.run.err;
    expect_valid_plan(dir.path, plan_name("-speed"));
    expect_valid_plan(dir.path, plan_name("-quality"));
    EXPECT_EQ(plan_body_lines(quality.plan), plan_body_lines(speed.plan));
  }
}

// WORK lasts 1 and reads (open), which timed literals make true and false,
// at its start and at its end, also over all; (open) may come and go three
// times. Every mode keeps WORK's start and end inside one window, one
// separation away from the literals.
TEST(PlanTimes, ConditionsAtStartAndAtEndOnATimedFactKeepBothInTheWindow) {
  const char* domain_head =
      "(define (domain d) (:requirements :strips :durative-actions :timed-initial-literals)\n"
      " (:predicates (open) (done))\n"
      " (:durative-action work :parameters () :duration (= ?duration 1)\n";
  struct Case {
    const char* name;
    const char* condition;
    const char* literals;
  } cases[] = {
      {"at start and at end", "(and (at start (open)) (at end (open)))", "(at 2 (open)) (at 4 (not (open)))"},
      {"at start, over all and at end", "(and (at start (open)) (over all (open)) (at end (open)))",
       "(at 2 (open)) (at 4 (not (open)))"},
      {"three windows", "(and (at start (open)) (at end (open)))",
       "(at 2 (open)) (at 2.5 (not (open))) (at 3 (open)) (at 3.5 (not (open))) (at 5 (open)) (at 7 (not (open)))"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"-speed", "-quality"}) {
      SCOPED_TRACE(std::string(c.name) + " " + mode);
      TempDir dir;
      dir.write("domain.pddl", std::string(domain_head) + " :condition " + c.condition +
                                   "\n :effect (at end (done))))\n");
      dir.write("problem.pddl",
                std::string("(define (problem x) (:domain d) (:init ") + c.literals + ") (:goal (and (done))))\n");
      const PlanRun r = run_in(dir, {mode, "-seed", "1", "-cputime", "2"});
      ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
      expect_valid_plan(dir.path, plan_name(mode));
    }
  }
}

// A change of a fluent by an action above a reader of it in the action
// graph waits for the read: DRAIN's start takes the energy WORK needs over
// all (it started with WORK); TUNE's start sets the speed MOVE L2 L3's
// duration was computed from (it started before that MOVE).
TEST(PlanTimes, ANumericChangeAboveAReaderWaitsForTheRead) {
  struct Case {
    const char* name;
    std::string domain, problem;
    std::vector<const char*> seeds;
  } cases[] = {
      {"over-all test",
       "(define (domain drain) (:requirements :durative-actions :fluents)\n"
       " (:predicates (h) (worked) (drained)) (:functions (energy))\n"
       " (:durative-action work :parameters () :duration (= ?duration 5)\n"
       "  :condition (and (at start (h)) (over all (>= (energy) 5))) :effect (at end (worked)))\n"
       " (:durative-action drain :parameters () :duration (= ?duration 1)\n"
       "  :condition (and (at start (h)) (at start (>= (energy) 10)))\n"
       "  :effect (and (at start (decrease (energy) 10)) (at end (drained)))))\n",
       "(define (problem d1) (:domain drain) (:init (h) (= (energy) 10)) (:goal (and (worked) (drained))))\n",
       {"1", "2"}},
      {"duration",
       "(define (domain tune) (:requirements :typing :durative-actions :fluents) (:types loc)\n"
       " (:predicates (at ?l - loc) (link ?a ?b - loc) (ready) (tuned)) (:functions (dist ?a ?b - loc) (speed))\n"
       " (:durative-action tune :parameters () :duration (= ?duration 1) :condition (at start (ready))\n"
       "  :effect (and (at start (assign (speed) 3)) (at end (tuned)) (at start (not (ready)))))\n"
       " (:durative-action move :parameters (?a ?b - loc) :duration (= ?duration (/ (dist ?a ?b) (speed)))\n"
       "  :condition (and (at start (at ?a)) (at start (link ?a ?b)))\n"
       "  :effect (and (at start (not (at ?a))) (at end (at ?b)))))\n",
       "(define (problem t1) (:domain tune) (:objects l1 l2 l3 - loc)\n"
       " (:init (at l1) (ready) (= (speed) 1) (link l1 l2) (= (dist l1 l2) 6) (link l2 l3) (= (dist l2 l3) 6))\n"
       " (:goal (and (at l3) (tuned))) (:metric minimize (total-time)))\n",
       {"4", "5"}},
  };
  for (const Case& c : cases) {
    for (const char* seed : c.seeds) {
      SCOPED_TRACE(std::string(c.name) + " seed " + seed);
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
      const PlanRun r = run_in(dir, {"-speed", "-seed", seed, "-cputime", "2"});
      ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
      expect_valid_plan(dir.path, plan_name("-speed"));
    }
  }
}

// SEND lasts 0.0001, the separation given with "-t": its start deletes
// (avail) and its end adds it back, which is no interference within the
// separation. The plan is written and holds at that separation.
TEST(PlanTimes, AnActionAsLongAsTheSeparationIsAPlanStep) {
  for (const char* search : {"-restarts", "-onlybestfirst"}) {
    SCOPED_TRACE(search);
    TempDir dir;
    if (!copy_fixture(dir, "short-action-at-min-separation")) GTEST_SKIP() << "fixtures absent";
    std::vector<std::string> options = {"-speed", "-t", "0.0001", "-seed", "1", "-cputime", "2", search};
    if (std::string(search) == "-restarts") options.push_back("5");
    const PlanRun r = run_in(dir, options);
    ASSERT_EQ(r.run.status, 0) << r.run.out << r.run.err;
    EXPECT_EQ(r.run.out.find("interfere within the time tolerance"), std::string::npos) << r.run.out;
    ASSERT_NE(r.plan.find("(SEND) [0.0001]"), std::string::npos) << r.run.out;
    const TavRun check = run_plancheck({"-t", "0.0001", "domain.pddl", "problem.pddl", plan_name("-speed")}, dir.path);
    EXPECT_EQ(check.status, 0) << check.out << check.err << r.plan;
  }
}

}  // namespace
