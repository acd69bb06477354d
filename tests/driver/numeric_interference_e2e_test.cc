// Temporal plans whose actions meet through numeric variables, run end to
// end and checked by the independent plan checker: durations computed from
// changing values, effects that read ?duration, and actions that test and
// change the same variable at the same instant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// Runs the planner in `dir` on domain.pddl and problem.pddl and checks the
// plan file it writes.
void expect_valid_run(const std::string& dir, const std::vector<std::string>& options, const std::string& what) {
  std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
  args.insert(args.end(), options.begin(), options.end());
  TavRun r = run_tav(args, dir);
  ASSERT_EQ(r.status, 0) << what << "\n" << r.out << r.err;
  const std::string plan = "plan_problem.pddl.SOL";
  ASSERT_TRUE(file_exists(dir + "/" + plan)) << what;
  TavRun c = check_plan(dir, plan);
  EXPECT_EQ(c.status, 0) << what << ":\n" << c.out << c.err << "\n" << read_file(dir + "/" + plan);
}

// A rover on a line of places: every move takes 16 units of energy and needs
// at least 79, so every move but the last is followed by a recharge of
// 16 / 11 = 1.454545..., written as 1.4545. The recharge adds
// ?duration * rate, so the written plan gains 15.9995 per recharge: a
// planner that adds the exact 16 drifts 0.0005 from the written plan per
// cycle until a written duration breaks its formula.
const char kChargeDomain[] = R"(
(define (domain charge-line)
  (:requirements :typing :durative-actions :fluents)
  (:types place)
  (:predicates (at ?p - place) (link ?a ?b - place))
  (:functions (energy) (rate))
  (:durative-action move
    :parameters (?a ?b - place)
    :duration (= ?duration 1)
    :condition (and (at start (at ?a)) (at start (link ?a ?b)) (at start (>= (energy) 79)))
    :effect (and (at start (not (at ?a))) (at start (decrease (energy) 16)) (at end (at ?b))))
  (:durative-action recharge
    :parameters ()
    :duration (= ?duration (/ (- 80 (energy)) (rate)))
    :condition (and (at start (<= (energy) 80)))
    :effect (and (at end (increase (energy) (* ?duration (rate)))))))
)";
const char kChargeProblem[] = R"(
(define (problem line-of-eight)
  (:domain charge-line)
  (:objects p0 p1 p2 p3 p4 p5 p6 p7 - place)
  (:init (at p0) (= (energy) 80) (= (rate) 11)
         (link p0 p1) (link p1 p2) (link p2 p3) (link p3 p4) (link p4 p5) (link p5 p6) (link p6 p7))
  (:goal (at p7))
  (:metric minimize (total-time)))
)";

// Two runs test and raise a shared load when they start and lower it when
// they end (so they are split into start and end parts); both may start
// right after two zero-length preparations at time 168. The written starts
// must not meet: each run changes the load the other one's start tests.
const char kSharedLoadDomain[] = R"(
(define (domain shared-load)
  (:requirements :typing :durative-actions :fluents)
  (:types job)
  (:predicates (warm) (ready ?j - job) (prepared ?j - job) (done ?j - job))
  (:functions (load) (capacity))
  (:durative-action warm-up
    :parameters ()
    :duration (= ?duration 168)
    :condition (and (at start (not (warm))))
    :effect (and (at end (warm))))
  (:durative-action prepare
    :parameters (?j - job)
    :duration (= ?duration 0)
    :condition (and (at start (warm)) (at start (ready ?j)))
    :effect (and (at end (prepared ?j))))
  (:durative-action run
    :parameters (?j - job)
    :duration (= ?duration 5)
    :condition (and (at start (prepared ?j)) (at start (<= (load) (- (capacity) 10))))
    :effect (and (at start (increase (load) 10)) (at end (decrease (load) 10))
                 (at end (done ?j)))))
)";
const char kSharedLoadProblem[] = R"(
(define (problem two-runs)
  (:domain shared-load)
  (:objects a b - job)
  (:init (ready a) (ready b) (= (load) 0) (= (capacity) 30))
  (:goal (and (done a) (done b)))
  (:metric minimize (total-time)))
)";

// The weighing has no numeric condition or effect, but its duration reads
// the load that the runs change: it must start where the load it was
// computed from holds (its duration 1, 2 or 3 tells which).
const char kWeighDomain[] = R"(
(define (domain load-scale)
  (:requirements :typing :durative-actions :fluents)
  (:types job)
  (:predicates (ready ?j - job) (done ?j - job) (weighed))
  (:functions (load) (capacity))
  (:durative-action run
    :parameters (?j - job)
    :duration (= ?duration 5)
    :condition (and (at start (ready ?j)) (at start (<= (load) (- (capacity) 10))))
    :effect (and (at start (not (ready ?j))) (at start (increase (load) 10))
                 (at end (decrease (load) 10)) (at end (done ?j))))
  (:durative-action weigh
    :parameters ()
    :duration (= ?duration (+ 1 (/ (load) 10)))
    :condition (and (at start (not (weighed))))
    :effect (and (at end (weighed)))))
)";
const char kWeighProblem[] = R"(
(define (problem weigh-while-running)
  (:domain load-scale)
  (:objects a b - job)
  (:init (ready a) (ready b) (= (load) 0) (= (capacity) 30))
  (:goal (and (done a) (done b) (weighed)))
  (:metric minimize (total-time)))
)";

// Kettles brew tea in the background (each needs its water at start and
// gives it back at the end, so boiling is split into a start and an end
// part) and every cup takes two units of tea when it is poured. Several
// pours may follow several boils: each pour alone would hold without one of
// the boils below it, but not all of them together, so a pour must wait for
// every boil below it. Durations like 3.7 and 2.9 end a boil at a time
// whose float difference from its start part is not exact.
const char kBrewDomain[] = R"(
(define (domain brew)
  (:requirements :typing :fluents :durative-actions)
  (:types kettle cup)
  (:predicates (served ?c - cup))
  (:functions (water ?k - kettle) (tea) (brew-time ?k - kettle))
  (:durative-action boil
    :parameters (?k - kettle)
    :duration (= ?duration (brew-time ?k))
    :condition (at start (>= (water ?k) 1))
    :effect (and (at start (decrease (water ?k) 1)) (at end (increase (water ?k) 1))
                 (at end (increase (tea) 2))))
  (:durative-action pour
    :parameters (?c - cup)
    :duration (= ?duration 1)
    :condition (at start (>= (tea) 2))
    :effect (and (at start (decrease (tea) 2)) (at end (served ?c)))))
)";

// Eight cups and the kettles with the given brewing times.
std::string brew_problem(const std::vector<std::string>& brew_times) {
  std::string kettles, init;
  for (size_t i = 0; i < brew_times.size(); i++) {
    const std::string k = "k" + std::to_string(i + 1);
    kettles += " " + k;
    init += " (= (water " + k + ") 1) (= (brew-time " + k + ") " + brew_times[i] + ")";
  }
  return "(define (problem brew) (:domain brew)\n"
         "  (:objects" + kettles + " - kettle c1 c2 c3 c4 c5 c6 c7 c8 - cup)\n"
         "  (:init (= (tea) 0)" + init + ")\n"
         "  (:goal (and (served c1) (served c2) (served c3) (served c4)\n"
         "              (served c5) (served c6) (served c7) (served c8)))\n"
         "  (:metric minimize (total-time)))\n";
}

TEST(NumericInterference, ConsumersWaitForEveryProducerBelowThem) {
  struct Case {
    const char* name;
    std::vector<std::string> brew_times;
    std::vector<std::string> seeds;
  };
  const Case cases[] = {
      {"pours between boils", {"1", "3", "8"}, {"1", "2", "5"}},
      {"boils ending at inexact times", {"3.7", "2.9"}, {"2", "5", "6"}},
  };
  for (const Case& c : cases) {
    for (const std::string& seed : c.seeds) {
      TempDir dir;
      dir.write("domain.pddl", kBrewDomain);
      dir.write("problem.pddl", brew_problem(c.brew_times));
      expect_valid_run(dir.path, {"-speed", "-seed", seed, "-cputime", "30"},
                       std::string(c.name) + ", seed " + seed);
    }
  }
}

// A competition problem of the same kind (skipped without the shared fault
// fixtures): this seed started an association before the syntheses it
// needed had ended.
TEST(NumericInterference, PathwaysPlanStaysValid) {
  const std::string fixture = source_dir() + "/../shared/fixtures/pathways-metric-time-15";
  if (!file_exists(fixture + "/problem.pddl")) GTEST_SKIP() << "fault fixtures absent";
  TempDir dir;
  dir.copy_in(fixture + "/domain.pddl", "domain.pddl");
  dir.copy_in(fixture + "/problem.pddl", "problem.pddl");
  expect_valid_run(dir.path, {"-speed", "-seed", "8", "-cputime", "60"}, "pathways-metric-time-15, seed 8");
}

TEST(NumericInterference, WrittenPlansHoldForDurationsAndSharedVariables) {
  struct Case {
    const char* name;
    const char* domain;
    const char* problem;
    std::vector<std::string> seeds;
  };
  const Case cases[] = {
      {"effects read the written duration", kChargeDomain, kChargeProblem, {"1", "3"}},
      {"starts that change what the other tests", kSharedLoadDomain, kSharedLoadProblem, {"1", "4"}},
      {"duration read from a changed variable", kWeighDomain, kWeighProblem, {"3", "4", "5"}},
  };
  for (const Case& c : cases) {
    for (const std::string& seed : c.seeds) {
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
      expect_valid_run(dir.path, {"-speed", "-seed", seed, "-cputime", "30"},
                       std::string(c.name) + ", seed " + seed);
    }
  }
}

// A tank that any of two pumps fills by assigning its level at the end of
// the fill. Two fills that end at one instant both change the level, and
// only increases and decreases commute: the fills must not meet, whether
// they are copies of one action or two actions.
const char kRefillDomain[] = R"(
(define (domain refill)
  (:requirements :typing :durative-actions :fluents)
  (:types tank pump glass)
  (:predicates (empty ?g - glass) (filled ?g - glass) (feeds ?p - pump ?t - tank))
  (:functions (level ?t - tank) (cap ?t - tank))
  (:durative-action fill
    :parameters (?t - tank ?p - pump)
    :duration (= ?duration 10)
    :condition (and (at start (feeds ?p ?t)))
    :effect (and (at end (assign (level ?t) (cap ?t)))))
  (:durative-action pour
    :parameters (?t - tank ?g - glass)
    :duration (= ?duration 2)
    :condition (and (at start (>= (level ?t) 5)) (at start (empty ?g)))
    :effect (and (at start (decrease (level ?t) 5)) (at start (not (empty ?g))) (at end (filled ?g)))))
)";
const char kRefillProblem[] = R"(
(define (problem two-glasses)
  (:domain refill)
  (:objects t - tank p q - pump g1 g2 - glass)
  (:init (feeds p t) (feeds q t) (empty g1) (empty g2) (= (level t) 0) (= (cap t) 5))
  (:goal (and (filled g1) (filled g2)))
  (:metric minimize (total-time)))
)";

// Input plans with two fills side by side: the search starts from them, finds
// nothing to repair and writes them with the times of its action graph.
TEST(NumericInterference, AssignmentsOfOneVariableNeverMeet) {
  struct Case {
    const char* name;
    const char* second_fill;
  };
  const Case cases[] = {
      {"two copies of one fill", "(FILL T P)"},
      {"fills by two pumps", "(FILL T Q)"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"", "-lowmemory"}) {
      TempDir dir;
      dir.write("domain.pddl", kRefillDomain);
      dir.write("problem.pddl", kRefillProblem);
      dir.write("input.plan", std::string("0: (FILL T P) [10]\n0: ") + c.second_fill +
                                  " [10]\n10: (POUR T G1) [2]\n12: (FILL T P) [10]\n22: (POUR T G2) [2]\n");
      std::vector<std::string> options = {"-speed", "-seed", "1", "-input_plan", "input.plan"};
      if (*mode != '\0') options.push_back(mode);
      expect_valid_run(dir.path, options, std::string(c.name) + " " + mode);
    }
  }
}

// A transport problem whose trucks refuel by assignment: with this seed the
// search once placed two copies of one refuel side by side (skipped without
// the shared fixtures).
TEST(NumericInterference, TransportRefuelsStayApart) {
  const std::string fixture = source_dir() + "/../shared/fixtures/transport-temporal-satisficing-numeric-fluents-22";
  if (!file_exists(fixture + "/problem.pddl")) GTEST_SKIP() << "fixtures absent";
  TempDir dir;
  dir.copy_in(fixture + "/domain.pddl", "domain.pddl");
  dir.copy_in(fixture + "/problem.pddl", "problem.pddl");
  expect_valid_run(dir.path, {"-speed", "-seed", "3", "-cputime", "60"}, "transport-22, seed 3");
}

// The written durations follow the numeric state of the written plan: each
// recharge tops the energy up to 80 as the plan file gives it, so the
// durations alternate between 1.4545 and 1.4546 instead of repeating 1.4545.
TEST(NumericInterference, RechargeDurationsFollowTheWrittenEnergy) {
  TempDir dir;
  dir.write("domain.pddl", kChargeDomain);
  dir.write("problem.pddl", kChargeProblem);
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
  EXPECT_NE(plan.find("(RECHARGE) [1.4546]"), std::string::npos) << plan;
}

// Corpus pairs that gave plans the checker refused (skipped without the
// corpus): recharges whose written durations drifted from their formula or
// left too little energy for a move, and two starts at one instant that
// each change a storage level the other tests.
TEST(NumericInterference, CorpusPlansStayValid) {
  if (benchmarks_dir().empty()) GTEST_SKIP() << "benchmarks absent";
  struct Case {
    const char* family;
    const char* problem;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"rovers-time-automatic", "instance-20.pddl", {"-speed", "-seed", "3"}},
      {"rovers-time-automatic", "instance-8.pddl", {"-speed", "-h", "0", "-seed", "2"}},
      {"rovers-time-automatic", "instance-13.pddl", {"-speed", "-h", "0", "-seed", "2"}},
      {"rovers-time-automatic", "instance-13.pddl", {"-speed", "-h", "0", "-seed", "18"}},
      {"rovers-time-automatic", "instance-15.pddl", {"-speed", "-h", "0", "-seed", "1"}},
      {"rovers-time-automatic", "instance-15.pddl", {"-speed", "-h", "0", "-seed", "7"}},
      {"umts-temporal-time-windows-strips", "instance-50.pddl", {"-speed", "-seed", "3"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (!copy_corpus_pair(dir, c.family, c.problem)) continue;
    std::vector<std::string> options = c.options;
    options.insert(options.end(), {"-cputime", "60"});
    std::string what = std::string(c.family) + "/" + c.problem;
    for (const std::string& o : c.options) what += " " + o;
    expect_valid_run(dir.path, options, what);
  }
}

}  // namespace
