// Numeric variables changed only by suspected actions (actions whose
// parameters bind two arguments of an add and a delete of one predicate to
// the same object) run end to end: the suspected actions join the model
// during the mutex computation, and conditions on the variables they change
// must still be checked against the changing values, not taken as constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// A one-cell queue: every write is followed by an advance of the tail from
// c0 to c0, so both advances are suspected; the first one needs the queue
// empty, every later one needs it non-empty. `report-empty` is an ordinary
// action that reads the same size.
const char kDomain[] = R"(
(define (domain counter-queue)
  (:requirements :typing :fluents :adl)
  (:types writer cell)
  (:predicates (can-write ?w - writer) (written ?w - writer) (free) (advance) (reported)
               (tail ?c - cell) (next ?a ?b - cell))
  (:functions (size))
  (:action write
    :parameters (?w - writer)
    :precondition (and (can-write ?w) (free))
    :effect (and (not (can-write ?w)) (written ?w) (advance) (not (free))))
  (:action report-empty
    :parameters ()
    :precondition (and (free) (= (size) 0))
    :effect (reported))
  (:action advance-empty
    :parameters (?a ?b - cell)
    :precondition (and (advance) (tail ?a) (next ?a ?b) (= (size) 0))
    :effect (and (not (advance)) (free) (not (tail ?a)) (tail ?b) (increase (size) 1)))
  (:action advance-non-empty
    :parameters (?a ?b - cell)
    :precondition (and (advance) (tail ?a) (next ?a ?b) (> (size) 0))
    :effect (and (not (advance)) (free) (not (tail ?a)) (tail ?b) (increase (size) 1)))
)
)";

std::string problem(const std::string& goal) {
  return "(define (problem writes) (:domain counter-queue) (:objects w1 w2 w3 - writer c0 - cell)"
         " (:init (can-write w1) (can-write w2) (can-write w3) (free) (tail c0) (next c0 c0) (= (size) 0))"
         " (:goal " + goal + "))";
}

TEST(SuspectedNumeric, ConditionsOnVariablesOfSuspectedActionsHold) {
  struct Case {
    std::string goal;
    std::vector<std::string> mode;
  } cases[] = {
      {"(and (written w1) (written w2) (free))", {"-speed"}},
      {"(and (written w1) (written w2) (written w3) (free))", {"-speed"}},
      {"(and (written w1) (written w2) (free) (reported))", {"-speed"}},
      // The second plan is never better than the first: the time limit ends
      // the run.
      {"(and (written w1) (written w2) (free))", {"-n", "2", "-cputime", "1"}},
  };
  for (const Case& c : cases) {
    for (const char* seed : {"1", "2", "3"}) {
      SCOPED_TRACE(c.goal + " " + c.mode[0] + " seed " + seed);
      TempDir dir;
      dir.write("domain.pddl", kDomain);
      dir.write("problem.pddl", problem(c.goal));
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", seed};
      args.insert(args.end(), c.mode.begin(), c.mode.end());
      TavRun r = run_tav(args, dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const std::string plan = "plan_problem.pddl_1.SOL";
      ASSERT_TRUE(file_exists(dir.path + "/" + plan)) << r.out;
      expect_valid_plan(dir.path, plan);
    }
  }
}

}  // namespace
