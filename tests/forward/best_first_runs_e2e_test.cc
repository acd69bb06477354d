// The planner run end to end into the best-first search: by each of its
// ways in, on problems whose ground model the forward search reads only in
// part (timed initial literals take conditions out of the actions' lists,
// derived facts come from rules); and the figures it reports of its plan.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// A truck carries a package from l2 to l1, where it can be delivered until
// a timed literal ends that; the literal's time is filled in.
const char kDeliveryDomain[] = R"(
(define (domain tilseg)
(:requirements :typing :durative-actions :timed-initial-literals)
(:types location locatable - object package truck - locatable)
(:predicates (at ?x - locatable ?l - location) (in ?p - package ?t - truck)
             (delivered ?p - package ?l - location) (deliverable ?p - package ?l - location))
(:durative-action load
 :parameters (?p - package ?t - truck ?l - location)
 :duration (= ?duration 1)
 :condition (and (at start (at ?p ?l)) (over all (at ?t ?l)))
 :effect (and (at start (not (at ?p ?l))) (at end (in ?p ?t))))
(:durative-action unload
 :parameters (?p - package ?t - truck ?l - location)
 :duration (= ?duration 1)
 :condition (and (at start (in ?p ?t)) (over all (at ?t ?l)))
 :effect (and (at start (not (in ?p ?t))) (at end (at ?p ?l))))
(:durative-action drive
 :parameters (?t - truck ?from ?to - location)
 :duration (= ?duration 10)
 :condition (and (at start (at ?t ?from)))
 :effect (and (at start (not (at ?t ?from))) (at end (at ?t ?to))))
(:durative-action deliver
 :parameters (?p - package ?l - location)
 :duration (= ?duration 1)
 :condition (and (over all (at ?p ?l)) (at end (deliverable ?p ?l)))
 :effect (and (at end (not (at ?p ?l))) (at end (delivered ?p ?l)))))
)";

std::string delivery_problem(const std::string& closing_time) {
  return "(define (problem tilseg1) (:domain tilseg)\n"
         "(:objects p1 - package t1 - truck l1 l2 - location)\n"
         "(:init (at t1 l2) (at p1 l2) (deliverable p1 l1) (at " +
         closing_time +
         " (not (deliverable p1 l1))))\n"
         "(:goal (delivered p1 l1)))\n";
}

// Plain actions: a switch lights the hall, a derived fact, while a timed
// literal keeps the building open; reading needs both.
const char kLightsDomain[] = R"(
(define (domain lights)
  (:requirements :strips :derived-predicates :timed-initial-literals)
  (:predicates (on) (lit) (open) (read) (ready))
  (:derived (lit) (on))
  (:action press :parameters () :precondition (ready) :effect (on))
  (:action read :parameters () :precondition (and (lit) (open)) :effect (read)))
)";
const char kLightsProblem[] = R"(
(define (problem lights-1) (:domain lights)
  (:init (ready) (open) (at 50 (not (open))))
  (:goal (read)))
)";

// The ways into the best-first search: at once, with no restart of the
// local search, and after a local search that has no step to take. (With
// timed literals or derived facts the local search's repeats never run
// out, so "-repeats 0" does not lead there.)
const std::vector<std::vector<std::string>> kEntries = {
    {"-onlybestfirst"},
    {"-restarts", "0"},
    {"-search_steps", "0"},
};

// Every way into the search ends the run without a signal, with a valid
// plan where the search's plan fits the timed literals, and without a plan
// file where it does not.
TEST(BestFirstRuns, EveryWayInOnTimedLiteralsAndDerivedFacts) {
  struct Case {
    std::string name, domain, problem;
    bool planned;         // a valid plan is expected from each entry
    std::string message;  // expected on standard output when not planned
  } cases[] = {
      {"window open long enough", kDeliveryDomain, delivery_problem("100"), true, ""},
      // The fastest delivery ends at 13: the reachability analysis, which
      // lets the actions overlap, finds the goal in time.
      {"window closes before delivery", kDeliveryDomain, delivery_problem("12.5"), false,
       "\n\nThe plan of the best-first search does not fit the time windows of the timed literals: it is not "
       "stored.\n"},
      {"derived fact and timed literal", kLightsDomain, kLightsProblem, true, ""},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& entry : kEntries) {
      SCOPED_TRACE(c.name + " with " + entry[0]);
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1",
                                       "-cputime", "5"};
      args.insert(args.end(), entry.begin(), entry.end());
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0) << r.err;
      if (r.status != 0) continue;
      EXPECT_NE(r.out.find("Switching to Best-first Search"), std::string::npos) << r.out;
      // Durative plans go to the temporal writer's file, plain ones to the
      // STRIPS writer's.
      std::string plan = "plan_problem.pddl.SOL";
      if (!file_exists(dir.path + "/" + plan)) plan = "plan_problem.pddl_1.SOL";
      const bool written = file_exists(dir.path + "/" + plan);
      EXPECT_EQ(written, c.planned) << r.out;
      EXPECT_EQ(r.out.find("Solution found") != std::string::npos, written) << r.out;
      if (written) expect_valid_plan(dir.path, plan);
      if (!c.message.empty()) EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
  }
}

// Paying is free, the toll road costs 2: the plan's metric value is 2,
// while the search gives an action of no cost a small cost of its own.
const char kTollDomain[] = R"(
(define (domain toll)
  (:requirements :strips :action-costs)
  (:predicates (at-a) (at-b) (at-c) (paid))
  (:functions (total-cost))
  (:action pay :parameters () :precondition (at-a) :effect (paid))
  (:action go-ab :parameters () :precondition (and (at-a) (paid))
    :effect (and (at-b) (not (at-a)) (increase (total-cost) 2)))
  (:action go-bc :parameters () :precondition (at-b) :effect (and (at-c) (not (at-b)))))
)";
const char kTollProblem[] = R"(
(define (problem toll-1) (:domain toll)
  (:init (at-a) (= (total-cost) 0))
  (:goal (at-c))
  (:metric minimize (total-cost)))
)";

// The same with durations, and a metric that weighs the makespan (6) twice
// besides the cost: 14.
const char kTimedTollDomain[] = R"(
(define (domain dtoll)
  (:requirements :durative-actions :fluents)
  (:predicates (at-a) (at-b) (at-c) (paid))
  (:functions (total-cost))
  (:durative-action pay :parameters () :duration (= ?duration 1)
    :condition (at start (at-a)) :effect (at end (paid)))
  (:durative-action go-ab :parameters () :duration (= ?duration 3)
    :condition (and (at start (at-a)) (at start (paid)))
    :effect (and (at start (not (at-a))) (at end (at-b)) (at end (increase (total-cost) 2))))
  (:durative-action go-bc :parameters () :duration (= ?duration 2)
    :condition (at start (at-b)) :effect (and (at start (not (at-b))) (at end (at-c)))))
)";
const char kTimedTollProblem[] = R"(
(define (problem dtoll-1) (:domain dtoll)
  (:init (at-a) (= (total-cost) 0))
  (:goal (at-c))
  (:metric minimize (+ (* 2 (total-time)) (total-cost))))
)";

double figure(const std::string& text, const std::string& label) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(label + " *([-0-9.]+)"))) return -1;
  return std::stod(m[1]);
}

// The execution cost and the quality that the run reports of a best-first
// plan are the written plan's: its metric value, as the plan file's header
// gives it and the plan checker computes it, in every mode.
TEST(BestFirstRuns, ReportedFiguresAreTheWrittenPlans) {
  struct Case {
    std::string name, domain, problem;
    double metric;
  } cases[] = {
      {"free and paid actions", kTollDomain, kTollProblem, 2},
      {"time and cost in the metric", kTimedTollDomain, kTimedTollProblem, 14},
  };
  const std::vector<std::vector<std::string>> modes = {{"-speed"}, {"-n", "1"}, {"-quality"}};
  for (const Case& c : cases) {
    for (const std::vector<std::string>& mode : modes) {
      SCOPED_TRACE(c.name + " with " + mode[0]);
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-onlybestfirst", "-seed", "1"};
      args.insert(args.end(), mode.begin(), mode.end());
      const TavRun r = run_tav(args, dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      std::string plan = "plan_problem.pddl.SOL";
      if (!file_exists(dir.path + "/" + plan)) plan = "plan_problem.pddl_1.SOL";
      const std::string file = read_file(dir.path + "/" + plan);
      const TavRun check = check_plan(dir.path, plan);
      ASSERT_EQ(check.status, 0) << check.out << file;
      // The written plan separates its dependent happenings: with the
      // makespan in the metric, its value lies a little above the
      // schedule's. Each figure is the checker's to the decimals printed.
      const double metric = figure(check.out, "metric");
      EXPECT_NEAR(metric, c.metric, 0.01) << check.out;
      EXPECT_NEAR(figure(file, "; MetricValue"), metric, 0.0051) << file;
      EXPECT_NEAR(figure(r.out, "\nExecution cost:"), metric, 0.0051) << r.out;
      EXPECT_NEAR(figure(r.out, "\nPlan quality:"), metric, 0.00051) << r.out;
    }
  }
}

}  // namespace
