// Actions that no valid plan can hold are never applied: a durative action
// of duration 0 whose start and end interfere (both happen at one instant),
// and an action whose duration, condition or effect reads a function that
// never gets a value. Run end to end; plans are checked by the plan checker.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// One action; `duration`, `condition` and `effect` fill its parts.
std::string one_action_domain(const std::string& duration, const std::string& condition, const std::string& effect) {
  return "(define (domain u) (:requirements :durative-actions :fluents)\n"
         " (:predicates (avail) (done))\n"
         " (:functions (t) (n))\n"
         " (:durative-action send :parameters () :duration (= ?duration " +
         duration + ")\n  :condition " + condition + "\n  :effect " + effect + "))\n";
}

const char kProblem[] = "(define (problem u1) (:domain u) (:init (avail) (= (n) 1)) (:goal (done)))\n";

TEST(UnusableActions, NoPlanHoldsThem) {
  struct Case {
    const char* name;
    std::string domain;
    bool warned;  // the run says why the action is never applied
  } cases[] = {
      {"zero duration, start deletes what the end adds",
       one_action_domain("0", "(at start (avail))", "(and (at start (not (avail))) (at end (avail)) (at end (done)))"),
       true},
      {"zero duration, the end reads what the start adds",
       one_action_domain("0", "(at end (avail))", "(and (at start (avail)) (at end (done)))"), true},
      {"zero duration, the end reads a function the start changes",
       one_action_domain("0", "(and (at start (avail)) (at end (>= (n) 0)))",
                         "(and (at start (decrease (n) 1)) (at end (done)))"),
       true},
      {"duration of a function without value", one_action_domain("(t)", "(at start (avail))", "(at end (done))"),
       false},
      {"effect on a function without value",
       one_action_domain("1", "(at start (avail))", "(and (at end (increase (t) 1)) (at end (done)))"), false},
      {"condition on a function without value", one_action_domain("1", "(at start (>= (t) 0))", "(at end (done))"),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("domain.pddl", c.domain);
    dir.write("problem.pddl", kProblem);
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const size_t warning =
        r.out.find("\nWarning: action (SEND) is never applied: its duration is 0 and its start and end interfere.");
    EXPECT_EQ(warning != std::string::npos, c.warned) << r.out;
    EXPECT_EQ(r.out.find("Solution found"), std::string::npos) << r.out;
    const std::string plan = read_file(dir.path + "/plan_problem.pddl.SOL");
    EXPECT_NE(plan.find("\nno solution"), std::string::npos) << plan;
  }
}

TEST(UnusableActions, OthersKeepTheirPlans) {
  struct Case {
    const char* name;
    std::string domain;
  } cases[] = {
      {"zero duration, start and end apart",
       one_action_domain("0", "(at start (avail))", "(and (at start (not (avail))) (at end (done)))")},
      {"zero duration, start and end both add to a function",
       one_action_domain("0", "(at start (avail))",
                         "(and (at start (increase (n) 1)) (at end (increase (n) 2)) (at end (done)))")},
      {"duration of a function with value", one_action_domain("(* 2 (n))", "(at start (avail))", "(at end (done))")},
      // (t) has no value initially, but the action gives it one at its start.
      {"function assigned before it is read",
       one_action_domain("1", "(at start (avail))", "(and (at start (assign (t) 3)) (at end (increase (t) 1)) "
                                                     "(at end (done)))")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("domain.pddl", c.domain);
    dir.write("problem.pddl", kProblem);
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("never applied"), std::string::npos) << r.out;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  }
}

// Of two objects, only the one whose function has a value can pass the
// comparison; the other's action is never applied.
TEST(UnusableActions, AComparisonOnAFunctionWithoutValueIsFalse) {
  TempDir dir;
  dir.write("domain.pddl", R"(
(define (domain u) (:requirements :durative-actions :fluents :typing)
 (:types o)
 (:predicates (ready) (done))
 (:functions (t ?x - o))
 (:durative-action go :parameters (?x - o) :duration (= ?duration 2)
  :condition (and (at start (ready)) (at start (>= (t ?x) 0))) :effect (at end (done))))
)");
  dir.write("problem.pddl", "(define (problem u1) (:domain u) (:objects a b - o) (:init (ready) (= (t a) 1)) "
                            "(:goal (done)))\n");
  for (const char* seed : {"1", "2", "3"}) {
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
    EXPECT_NE(read_file(dir.path + "/plan_problem.pddl.SOL").find("(GO A)"), std::string::npos);
  }
}

}  // namespace
