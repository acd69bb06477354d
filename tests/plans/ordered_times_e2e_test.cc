// Plans written with start times keep the actions of the plan in an order
// that makes every condition hold when it is read: also without a
// total-time metric, also where a condition is a derived fact (its rules
// read facts that other actions change), and also for a plan without
// durative actions written with times ("-xml_addition_info"). Every plan is
// checked by the independent plan checker.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// LIGHT (7) and PREP (5) both need (closed); OPEN, after PREP, deletes it at
// its start. WAIT needs (lit), so it starts at 7, and needs CONDITION at its
// start: OPEN must wait for it, although OPEN comes after WAIT in no chain
// of supports. No metric: the problem is not temporal by its metric.
std::string threat_domain(const std::string& derived, const std::string& condition) {
  return "(define (domain threat) (:requirements :strips :durative-actions :derived-predicates)"
         " (:predicates (closed) (ok) (lit) (ready) (opened) (waited))" +
         derived +
         " (:durative-action prep :parameters () :duration (= ?duration 5)"
         "  :condition (at start (closed)) :effect (at end (ready)))"
         " (:durative-action light :parameters () :duration (= ?duration 7)"
         "  :condition (at start (closed)) :effect (at end (lit)))"
         " (:durative-action open :parameters () :duration (= ?duration 1)"
         "  :condition (at start (ready)) :effect (and (at start (not (closed))) (at end (opened))))"
         " (:durative-action wait :parameters () :duration (= ?duration 1)"
         "  :condition (and (at start " +
         condition + ") (at start (lit))) :effect (at end (waited))))";
}
const char kThreatProblem[] =
    "(define (problem threat-1) (:domain threat) (:init (closed)) (:goal (and (opened) (waited))))";

// (ok) holds once CLOSE and LIGHT have ended: WAIT, which needs it, must
// start after both, although nothing WAIT needs is added by them directly.
const char kSupportDomain[] = R"(
(define (domain support)
  (:requirements :strips :durative-actions :derived-predicates)
  (:predicates (closed) (ok) (lit) (waited) (spare))
  (:derived (ok) (and (closed) (lit)))
  (:durative-action light :parameters () :duration (= ?duration 3)
    :condition (at start (closed)) :effect (at end (lit)))
  (:durative-action close :parameters () :duration (= ?duration 2)
    :condition (at start (not (closed))) :effect (at end (closed)))
  (:durative-action wait :parameters () :duration (= ?duration 1)
    :condition (at start (ok)) :effect (at end (waited))))
)";
const char kSupportProblem[] =
    "(define (problem support-1) (:domain support) (:init (spare)) (:goal (waited)))";

// Plain actions: WAIT needs the derived (ok), which OPEN ends. Written with
// times, OPEN may not share WAIT's instant.
const char kPlainDomain[] = R"(
(define (domain plain)
  (:requirements :strips :derived-predicates)
  (:predicates (closed) (ok) (waited) (opened))
  (:derived (ok) (closed))
  (:action wait :parameters () :precondition (ok) :effect (waited))
  (:action open :parameters () :precondition (closed) :effect (and (not (closed)) (opened))))
)";
const char kPlainProblem[] =
    "(define (problem plain-1) (:domain plain) (:init (closed)) (:goal (and (waited) (opened))))";

TEST(OrderedTimes, EveryConditionHoldsWhereItIsRead) {
  struct Case {
    const char* name;
    std::string domain, problem;
    std::vector<std::string> options;
    std::string plan;
  } cases[] = {
      {"delete before a plain condition, no metric", threat_domain("", "(closed)"), kThreatProblem, {},
       "plan_problem.pddl.SOL"},
      {"delete under a derived condition", threat_domain(" (:derived (ok) (closed))", "(ok)"), kThreatProblem, {},
       "plan_problem.pddl.SOL"},
      {"derived condition after its supports", kSupportDomain, kSupportProblem, {}, "plan_problem.pddl.SOL"},
      {"plain actions written with times", kPlainDomain, kPlainProblem, {"-xml_addition_info"},
       "plan_problem.pddl.SOL"},
  };
  for (const Case& c : cases) {
    for (const char* mode : {"-speed", "-quality"}) {
      SCOPED_TRACE(std::string(c.name) + " " + mode);
      TempDir dir;
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", mode, "-seed", "1", "-cputime", "2"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      const std::string plan =
          file_exists(dir.path + "/" + c.plan) ? c.plan : std::string("plan_problem.pddl_1.SOL");
      expect_valid_plan(dir.path, plan);
    }
  }
}

}  // namespace
