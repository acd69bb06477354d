// A run claims that a problem has no solution (the "no solution" plan file)
// only where that is proven. The reachability and mutex models of grounding
// and of the ground model take a durative action in whole: all its
// conditions before any of its effects. Where a plan needs actions running
// together, a goal they miss may still be reached; such runs end without a
// plan file and say that the goals are not reached in the planner's model.
// Run end to end; the plans that show the problems solvable are checked by
// the plan checker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

const char kNotReachedInModel[] = "\nGoals of the planning problem are not reached in the planner's model: no plan found";

TavRun run(const TempDir& dir) {
  return run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-cputime", "5", "-seed", "1"}, dir.path);
}

// W needs at its end the fact P that MK gives, and MK needs R, which W gives
// at its start: only W running around MK reaches DONE. K gives Q2 of what
// is OK; nothing gives Q3.
const char kSelfEnabling[] = R"(
(define (domain d) (:requirements :durative-actions)
 (:predicates (r) (p) (q) (done) (ok ?o) (q2 ?o) (q3))
 (:durative-action w :parameters () :duration (= ?duration 3)
  :condition (at end (p)) :effect (and (at start (r)) (at end (done))))
 (:durative-action mk :parameters () :duration (= ?duration 1)
  :condition (at start (r)) :effect (at end (p)))
 (:durative-action k :parameters (?o) :duration (= ?duration 1)
  :condition (at start (ok ?o)) :effect (at end (q2 ?o))))
)";

std::string problem(const std::string& init, const std::string& goal) {
  return "(define (problem p1) (:domain d) (:objects a b) (:init " + init + ") (:goal " + goal + "))\n";
}

TEST(UnsolvableClaims, NoClaimWhereTheModelMissesActionsRunningTogether) {
  struct Case {
    const char* name;
    std::string domain;
    std::string init;
    std::string goal;
    std::string plan;  // a valid plan
    int status;        // the status of the path that finds the goals out of reach
    const char* why;   // what the model does not follow
  } cases[] = {
      {"grounding: an action's start effects lead to its own end condition", kSelfEnabling, "(q)", "(done)",
       "0.0000: (W) [3.0000]\n0.5000: (MK) [1.0000]\n", 1,
       "(this model does not follow a durative action whose at-start effects help to reach its own over-all or "
       "at-end conditions)"},
      // Z, the other way to DONE, can never be applied (its start and end
      // interfere at one instant); grounding left out W and MK.
      {"heuristic: the goal's achiever in the model is never applied, the others were left out", R"(
(define (domain d) (:requirements :durative-actions)
 (:predicates (r) (p) (q) (done))
 (:durative-action w :parameters () :duration (= ?duration 3)
  :condition (at end (p)) :effect (and (at start (r)) (at end (done))))
 (:durative-action mk :parameters () :duration (= ?duration 1)
  :condition (at start (r)) :effect (at end (p)))
 (:durative-action z :parameters () :duration (= ?duration 0)
  :condition (at start (q)) :effect (and (at start (not (q))) (at end (q)) (at end (done)))))
)",
       "(q)", "(done)", "0.0000: (W) [3.0000]\n0.5000: (MK) [1.0000]\n", 0,
       "(this model does not follow a durative action whose at-start effects help to reach its own over-all or "
       "at-end conditions)"},
      {"fact mutex: a start effect holds together with what the end deletes", R"(
(define (domain d) (:requirements :durative-actions)
 (:predicates (g) (f) (d) (done))
 (:durative-action a :parameters () :duration (= ?duration 2)
  :condition (at start (g)) :effect (and (at start (f)) (at end (not (d)))))
 (:durative-action c :parameters () :duration (= ?duration 1)
  :condition (and (at end (f)) (at end (d))) :effect (at end (done))))
)",
       "(g) (d)", "(done)", "0.0000: (A) [2.0000]\n0.5000: (C) [1.0000]\n", 0,
       "(this model does not follow durative actions running together)"},
      {"fact mutex: a start condition that is gone at the end", R"(
(define (domain d) (:requirements :durative-actions)
 (:predicates (s) (e) (n))
 (:durative-action a :parameters () :duration (= ?duration 2)
  :condition (and (at start (s)) (at end (e))) :effect (at end (n)))
 (:durative-action b :parameters () :duration (= ?duration 1)
  :condition (at start (s)) :effect (and (at start (not (s))) (at start (e)))))
)",
       "(s)", "(and (n) (e))", "0.0000: (A) [2.0000]\n0.5000: (B) [1.0000]\n", 0,
       "(this model does not follow durative actions running together)"},
      {"heuristic: a numeric start effect leads to the action's own end condition", R"(
(define (domain d) (:requirements :durative-actions :fluents)
 (:predicates (done) (q) (r))
 (:functions (x) (y))
 (:durative-action w :parameters () :duration (= ?duration 3)
  :condition (at end (>= (y) 1)) :effect (and (at start (increase (x) 1)) (at end (done))))
 (:durative-action mk :parameters () :duration (= ?duration 1)
  :condition (at start (>= (x) 1)) :effect (at end (increase (y) 1))))
)",
       "(= (x) 0) (= (y) 0)", "(done)", "0.0000: (W) [3.0000]\n0.5000: (MK) [1.0000]\n", 0,
       "(this model does not follow durative actions running together)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("domain.pddl", c.domain);
    dir.write("problem.pddl", problem(c.init, c.goal));
    // The problem has a plan.
    dir.write("plan.txt", c.plan);
    TavRun check = check_plan(dir.path, "plan.txt");
    ASSERT_EQ(check.status, 0) << check.out << check.err;

    TavRun r = run(dir);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(std::string(kNotReachedInModel) + " " + c.why + ".\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("can not be reached"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
    EXPECT_TRUE(plan_files(dir.path).empty()) << r.out;
  }
}

// Small problems with plans (valid-plan.txt, checked), in both instantiation
// modes: no claim that none exists. A run either writes a valid plan or says
// that its model does not reach the goals, and why.
TEST(UnsolvableClaims, NoClaimForProblemsWithPlans) {
  if (!file_exists(fixtures_dir() + "assign-self-reference/problem.pddl")) GTEST_SKIP() << "fixtures absent";
  struct Case {
    const char* fixture;
    const char* tolerance;  // for the plan checker on valid-plan.txt
    const char* why;        // what the model does not follow; nullptr: a valid plan is written
  } cases[] = {
      // A and B each need over all what the other deletes at its end: both
      // end at one instant, where over-all conditions are not read.
      {"concurrent-overall-end-deletes", kPlanTolerance,
       "(this model does not follow durative actions running together)"},
      // PREP lasts 0.00004: its start and end are closer than the checker's
      // separation, and the plan file writes its duration as 0.
      {"duration-rounds-to-zero", "0.00001",
       "(this model does not follow a durative action whose duration rounds to 0 in the plan file)"},
      // (assign (x) (+ (x) 1)) three times from 1 reaches (>= (x) 4).
      {"assign-self-reference", kPlanTolerance, nullptr},
  };
  for (const Case& c : cases) {
    for (const bool same_objects : {false, true}) {
      SCOPED_TRACE(std::string(c.fixture) + (same_objects ? " -inst_with_contraddicting_objects" : ""));
      TempDir dir;
      ASSERT_TRUE(copy_fixture(dir, c.fixture, {"domain.pddl", "problem.pddl", "valid-plan.txt"}));
      TavRun check = run_plancheck({"-t", c.tolerance, "domain.pddl", "problem.pddl", "valid-plan.txt"}, dir.path);
      ASSERT_EQ(check.status, 0) << check.out << check.err;

      std::vector<std::string> args = {"-o",     "domain.pddl", "-f", "problem.pddl", "-speed",
                                       "-cputime", "5",         "-seed", "1"};
      if (same_objects) args.push_back("-inst_with_contraddicting_objects");
      TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      for (const char* claim : {"unsolvable", "can not be reached", "simplified to FALSE"})
        EXPECT_EQ(r.out.find(claim), std::string::npos) << r.out;
      const std::vector<std::string> files = plan_files(dir.path);
      if (c.why != nullptr) {
        EXPECT_NE(r.out.find(std::string(kNotReachedInModel) + " " + c.why + ".\n"), std::string::npos) << r.out;
        EXPECT_TRUE(files.empty()) << r.out;
        continue;
      }
      ASSERT_EQ(files.size(), 1u) << r.out;
      expect_valid_plan(dir.path, files[0]);
    }
  }
}

TEST(UnsolvableClaims, ProvenClaimsStay) {
  struct Case {
    const char* name;
    std::string domain;
    std::string init;
    std::string goal;
    int status;
    const char* message;
    bool no_solution_file = true;
  } cases[] = {
      // Whatever runs together, nothing gives Q2 B, and nothing at all Q3.
      {"grounding: a goal atom that no action adds", kSelfEnabling, "(q) (ok a)", "(and (done) (q2 b))", 1,
       "\nGoals of the planning problem can not be reached.\nPlease try to run with "
       "'-inst_with_contraddicting_objects'\n"},
      {"grounding: a goal on a predicate that no action adds", kSelfEnabling, "(q)", "(and (done) (q3))", 1,
       "\nwq: goal can be simplified to FALSE. No plan will solve it\n", false},
      // Each action needs over all the fact it deletes at its end, gives the
      // other at its end and has no start effect: A and B never hold together.
      {"fact mutex: actions whose conditions hold throughout and whose effects come at their end", R"(
(define (domain d) (:requirements :durative-actions)
 (:predicates (a) (b) (q))
 (:durative-action make-a :parameters () :duration (= ?duration 1)
  :condition (and (at start (b)) (over all (b))) :effect (and (at end (a)) (at end (not (b)))))
 (:durative-action make-b :parameters () :duration (= ?duration 1)
  :condition (and (at start (a)) (over all (a))) :effect (and (at end (b)) (at end (not (a))))))
)",
       "(a)", "(and (a) (b))", 0,
       "\n Mutex goals: B() and A()\n"
       "The problem is unsolvable since at the fixpoint level the goals are mutex or not reachable\n"},
      // SEND, the only way to DONE, can never be applied; that BUSY holds
      // only while X runs changes nothing about it.
      {"heuristic: the only achiever can never be applied", R"(
(define (domain d) (:requirements :durative-actions)
 (:predicates (q) (busy) (done))
 (:durative-action send :parameters () :duration (= ?duration 0)
  :condition (at start (q)) :effect (and (at start (not (q))) (at end (q)) (at end (done))))
 (:durative-action x :parameters () :duration (= ?duration 2)
  :condition (at start (q)) :effect (and (at start (busy)) (at end (not (busy))))))
)",
       "(q)", "(done)", 0,
       "\nGoals of the planning problem can not be reached.\nPlease try to run with "
       "'-inst_with_contraddicting_objects'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("domain.pddl", c.domain);
    dir.write("problem.pddl", problem(c.init, c.goal));
    TavRun r = run(dir);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(kNotReachedInModel), std::string::npos) << r.out;
    const std::vector<std::string> files = plan_files(dir.path);
    if (!c.no_solution_file) {
      EXPECT_TRUE(files.empty()) << r.out;
      continue;
    }
    ASSERT_EQ(files.size(), 1u) << r.out;
    EXPECT_NE(read_file(dir.path + "/" + files[0]).find("\nno solution"), std::string::npos);
  }
}

}  // namespace
