// The local search alone (no best-first fallback) repairs derived
// preconditions: a goal that only a recursive rule derives is reached by
// inserting the basic facts of one of its tuples.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

const char kDomain[] = R"(
(define (domain reach)
  (:requirements :strips :derived-predicates)
  (:types node)
  (:predicates (start ?x - node) (open ?x ?y - node) (r ?x - node) (on))
  (:derived (r ?x) (or (start ?x) (exists (?y - node) (and (r ?y) (open ?y ?x)))))
  (:action connect :parameters (?x ?y - node) :precondition (on) :effect (open ?x ?y)))
)";
const char kProblem[] = R"(
(define (problem reach-1) (:domain reach)
  (:objects n1 n2 n3 n4 - node)
  (:init (on) (start n1))
  (:goal (and (r n3) (r n4))))
)";

TEST(RepairEndToEnd, DerivedGoalsByLocalSearchAlone) {
  TempDir dir;
  dir.write("domain.pddl", kDomain);
  dir.write("problem.pddl", kProblem);
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-nobestfirst", "-seed", "3"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Solution found"), std::string::npos) << r.out;
  const std::string plan = read_file(dir.path + "/plan_problem.pddl_1.SOL");
  EXPECT_NE(plan.find("CONNECT"), std::string::npos) << plan;
}

}  // namespace
