// The planner run end to end into the best-first search by each of its
// ways in, on problems whose ground model the forward search reads only in
// part: timed initial literals take conditions out of the actions' lists,
// derived facts come from rules, durative actions are split in two.
#include <gtest/gtest.h>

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
// local search, and after a local search that has no step to take.
const std::vector<std::vector<std::string>> kEntries = {
    {"-onlybestfirst"},
    {"-restarts", "0"},
    {"-search_steps", "0"},
};

// Every way into the search ends the run without a signal, with a valid
// plan where the search's plan fits the timed literals, and without a plan
// file where it does not.
TEST(BestFirstEntries, TimedLiteralsAndDerivedFacts) {
  struct Case {
    std::string name, domain, problem;
    bool planned;         // a valid plan is expected from each entry
    std::string message;  // expected on standard output when not planned
  } cases[] = {
      {"window open long enough", kDeliveryDomain, delivery_problem("100"), true, ""},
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

}  // namespace
