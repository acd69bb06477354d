// End-to-end runs of small problems through grounding: fact and action
// counts, action names, the goal exits, disjunctive goals and the place of
// derived facts.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

const char kRooms[] = R"(
(define (domain rooms)
  (:requirements :strips :typing :disjunctive-preconditions)
  (:types room)
  (:predicates (at-robby ?r - room) (visited ?r - room) (connected ?x ?y - room))
  (:action move
    :parameters (?from ?to - room)
    :precondition (and (at-robby ?from) (connected ?from ?to))
    :effect (and (at-robby ?to) (visited ?to) (not (at-robby ?from)))))
)";

std::string rooms_problem(const std::string& goal) {
  return "(define (problem p) (:domain rooms) (:objects a b c d - room)\n"
         "  (:init (at-robby a) (visited a) (connected a b) (connected b c))\n"
         "  (:goal " + goal + "))\n";
}

struct Grounded {
  TempDir dir;
  TavRun result;
  Grounded(const std::string& domain, const std::string& problem, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-o", dir.write("domain.pddl", domain), "-f",
                                     dir.write("problem.pddl", problem), "-speed"};
    args.insert(args.end(), extra.begin(), extra.end());
    result = run_tav(args, dir.path);
  }
};

std::string counts(int actions, int facts) {
  char buf[200];
  snprintf(buf, sizeof buf,
           "Number of actions             : %7d\nNumber of conditional actions :       0\n"
           "Number of facts               : %7d",
           actions, facts);
  return buf;
}

TEST(GroundingEndToEnd, TypedStrips) {
  Grounded run(kRooms, rooms_problem("(at-robby c)"), {"-info", "120"});
  // (at-robby a) is deleted, so it is relevant; (visited a) is static.
  EXPECT_NE(run.result.out.find(counts(2, 5)), std::string::npos) << run.result.out;
  EXPECT_NE(run.result.out.find("\n\nAction MOVE A B\n"), std::string::npos);
  EXPECT_NE(run.result.out.find("\n\nAction MOVE B C\n"), std::string::npos);
  EXPECT_NE(run.result.out.find("final initial state is:\nAT-ROBBY(A)\n"), std::string::npos);
  EXPECT_NE(run.result.out.find("final goal state is:\nAT-ROBBY(C)\n"), std::string::npos);
}

// A goal atom true initially and never deleted: the empty plan solves it.
TEST(GroundingEndToEnd, TrueGoal) {
  Grounded run(kRooms, rooms_problem("(visited a)"));
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.out.find("\nTAV: goal can be simplified to TRUE. The empty plan solves it\n\n"),
            std::string::npos)
      << run.result.out;
  EXPECT_FALSE(file_exists(run.dir.path + "/plan_problem.pddl_1.SOL"));
}

// Goals that hold initially with numeric fluents declared: answered as
// without them, never by reaching a graph without facts. Numeric goals on
// values no action can change are decided on the initial values.
TEST(GroundingEndToEnd, GoalsHoldingInitiallyWithFluents) {
  const std::string domain = R"((define (domain d)
 (:predicates (p ?x) (q))
 (:functions (fuel))
 (:action x :parameters () :precondition (q) :effect (increase (fuel) 1))))";
  // The same with an action that can run: the numeric goal needs it.
  const std::string runnable = R"((define (domain d)
 (:predicates (p ?x) (q))
 (:functions (fuel))
 (:action x :parameters () :precondition (p a) :effect (increase (fuel) 1))))";
  // An action whose only add holds initially and is never deleted: no fact
  // is left, and an action that changes the fluent is; the levels of its
  // plans hold no fact.
  const std::string static_adds = R"((define (domain d)
 (:predicates (p ?x) (q))
 (:functions (fuel))
 (:action x :parameters () :precondition (p a) :effect (and (p a) (increase (fuel) 1)))))";
  const char* kTrue = "\nTAV: goal can be simplified to TRUE. The empty plan solves it\n\n";
  const char* kUnreachable = "\nGoals of the planning problem can not be reached.";
  struct Case {
    const std::string* domain;
    const char* goal;
    int status;
    const char* message;  // in standard output; nullptr: a plan
  } cases[] = {
      {&domain, "(p a)", 1, kTrue},
      {&domain, "(>= (fuel) 1)", 1, kTrue},
      {&domain, "(and (p a) (< (fuel) 2))", 1, kTrue},
      {&domain, "(and (p a) (>= (fuel) 3))", 0, kUnreachable},
      {&runnable, "(and (p a) (>= (fuel) 3))", 0, nullptr},
      {&static_adds, "(and (p a) (< (fuel) 2))", 1, kTrue},
      {&static_adds, "(and (p a) (>= (fuel) 3))", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goal);
    const std::string problem = std::string("(define (problem p) (:domain d) (:objects a b) (:init (p a) (= (fuel) 1)) "
                                            "(:goal ") + c.goal + "))";
    Grounded run(*c.domain, problem, {"-seed", "1", "-cputime", "5"});
    EXPECT_EQ(run.result.status, c.status) << run.result.out;
    EXPECT_EQ(run.result.out.find("ERROR"), std::string::npos) << run.result.out;
    if (c.message != nullptr) EXPECT_NE(run.result.out.find(c.message), std::string::npos) << run.result.out;
    if (c.message == kTrue) EXPECT_FALSE(file_exists(run.dir.path + "/plan_problem.pddl_1.SOL"));
    if (c.message == kUnreachable) {
      const std::string plan = read_file(run.dir.path + "/plan_problem.pddl_1.SOL");
      EXPECT_NE(plan.find("\nno solution"), std::string::npos) << plan;
    }
    if (c.message == nullptr) expect_valid_plan(run.dir.path, "plan_problem.pddl_1.SOL");
  }
}

// A goal atom that nothing can make true: no plan, a no-solution file.
TEST(GroundingEndToEnd, FalseGoal) {
  Grounded run(kRooms, rooms_problem("(and (at-robby b) (at-robby d))"));
  EXPECT_EQ(run.result.status, 1);
  EXPECT_NE(run.result.out.find("\nGoals of the planning problem can not be reached.\nPlease try to run with "
                                "'-inst_with_contraddicting_objects'\n\n"),
            std::string::npos)
      << run.result.out;
  const std::string plan = read_file(run.dir.path + "/plan_problem.pddl_1.SOL");
  EXPECT_EQ(plan.substr(plan.size() - 12), "\nno solution");
}

// One pseudo fact after the others and one REACH-GOAL action per disjunct.
TEST(GroundingEndToEnd, DisjunctiveGoal) {
  Grounded run(kRooms, rooms_problem("(or (at-robby c) (and (visited b) (at-robby b)))"), {"-info", "120"});
  EXPECT_NE(run.result.out.find(counts(4, 6)), std::string::npos) << run.result.out;
  const std::string& out = run.result.out;
  const size_t ops = out.find("GOAL REACHED ops");
  ASSERT_NE(ops, std::string::npos);
  // The encoding lists the children of a conjunction newest first.
  EXPECT_NE(out.find("\n\nAction REACH-GOAL\n\nPreconds:\nAT-ROBBY(B)\nVISITED(B)\n", ops), std::string::npos);
  EXPECT_NE(out.find("\n\nAction REACH-GOAL\n\nPreconds:\nAT-ROBBY(C)\n", ops), std::string::npos);
  EXPECT_NE(out.find("final goal state is:\nGOAL-REACHED\n"), std::string::npos);
}

const char kDerived[] = R"(
(define (domain lights)
  (:requirements :strips :derived-predicates)
  (:predicates (on ?x) (lit ?x) (near ?x ?y))
  (:derived (lit ?x) (on ?x))
  (:action switch :parameters (?x) :precondition (lit ?x) :effect (not (on ?x)))
  (:action turn :parameters (?x) :effect (on ?x)))
)";

// Derived facts get the highest indices.
TEST(GroundingEndToEnd, DerivedFactsLast) {
  Grounded run(kDerived,
          "(define (problem p) (:domain lights) (:objects l1 l2)\n"
          "  (:init (on l1)) (:goal (and (lit l2) (on l2))))\n",
          {"-info", "121"});
  const std::string& out = run.result.out;
  std::regex fact(R"( (\d+) FT: ([A-Z-]+)\()");
  int last_plain = -1, first_derived = 1 << 30, derived = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), fact), end; it != end; ++it) {
    const int index = std::stoi((*it)[1]);
    if ((*it)[2] == "LIT") {
      first_derived = std::min(first_derived, index);
      derived++;
    } else {
      last_plain = std::max(last_plain, index);
    }
  }
  EXPECT_EQ(derived, 2) << out;
  EXPECT_LT(last_plain, first_derived);
}

}  // namespace
