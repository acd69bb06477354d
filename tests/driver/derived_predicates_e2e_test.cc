// Problems whose plans rest on derived facts: negations of derived facts,
// derived atoms whose arguments repeat an object, and derived facts whose
// basis timed literals change. Each has a plan; the run must find a valid
// one, and must never claim that none exists. Run end to end on the
// fixtures of ../shared/fixtures (skipped when absent).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

void expect_no_claim(const TavRun& r) {
  EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("can not be reached"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("simplified to FALSE"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Unreacheble Goal"), std::string::npos) << r.out;
}

TEST(DerivedPredicates, FixturesWithPlansGetValidPlans) {
  if (!file_exists(fixtures_dir() + "negated-derived-goal/problem.pddl")) GTEST_SKIP() << "fixtures absent";
  const char* const names[] = {
      "derived-negation-chain",      // (free) from (not (h)), (h) from (held)
      "derived-repeated-arguments",  // (conn s s) from (edge s s)
      "negated-derived-goal",        // goal (not (anyd)), (anyd) from (exists (?r) (dirty ?r))
      "derived-from-timed-literal",  // (lit) from (sun), which timed literals change
  };
  const std::vector<std::vector<std::string>> option_sets = {{}, {"-inst_with_contraddicting_objects"}};
  for (const char* name : names) {
    for (const auto& extra : option_sets) {
      SCOPED_TRACE(std::string(name) + (extra.empty() ? "" : " " + extra[0]));
      TempDir dir;
      ASSERT_TRUE(copy_fixture(dir, name));
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1",
                                       "-cputime", "5"};
      args.insert(args.end(), extra.begin(), extra.end());
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      expect_no_claim(r);
      const std::vector<std::string> files = plan_files(dir.path);
      ASSERT_EQ(files.size(), 1u) << r.out;
      EXPECT_EQ(read_file(dir.path + "/" + files[0]).find("no solution"), std::string::npos);
      expect_valid_plan(dir.path, files[0]);
    }
  }
}

// Where the model's rules hold in fewer states than the domain's, a goal
// found out of reach proves nothing: the run says that the goals are not
// reached in the planner's model, names why, and writes no plan file.
TEST(DerivedPredicates, NoClaimWhereTheModelMissesDerivedFacts) {
  struct Case {
    const char* name;
    std::string domain, problem, plan;
    int status;
    const char* why;
  } cases[] = {
      // A and B lead to each other, and neither to D: no rule derives
      // (not (conn a d)) from the (not (conn b d)) it rests on, and back.
      {"the negation of a recursive derived predicate", R"(
(define (domain cy) (:requirements :strips :typing :derived-predicates :negative-preconditions)
 (:types node)
 (:predicates (edge ?a ?b - node) (conn ?a ?b - node) (done))
 (:derived (conn ?a ?b - node) (or (edge ?a ?b) (exists (?c - node) (and (edge ?a ?c) (conn ?c ?b)))))
 (:action finish :parameters () :precondition (not (conn a d)) :effect (done)))
)",
       "(define (problem p) (:domain cy) (:objects a b c d - node) (:init (edge a b) (edge b a) (edge c d)) "
       "(:goal (done)))\n",
       "0: (finish)\n", 1, "the negation of a recursive derived predicate"},
      // OK holds while the timed literals keep OPEN and PREP has given READY.
      {"derived facts of timed literals and actions together", R"(
(define (domain tm) (:requirements :strips :durative-actions :timed-initial-literals :derived-predicates)
 (:predicates (here) (open) (ready) (ok) (done))
 (:derived (ok) (and (open) (ready)))
 (:durative-action prep :parameters () :duration (= ?duration 1) :condition (at start (here)) :effect (at end (ready)))
 (:durative-action work :parameters () :duration (= ?duration 1) :condition (over all (ok)) :effect (at end (done))))
)",
       "(define (problem p) (:domain tm) (:init (here) (at 2 (open)) (at 6 (not (open)))) (:goal (done)))\n",
       "0.000: (prep) [1.000]\n2.001: (work) [1.000]\n", 0,
       "derived facts that rest on timed literals and actions together"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("domain.pddl", c.domain);
    dir.write("problem.pddl", c.problem);
    dir.write("plan.txt", c.plan);
    const TavRun check = check_plan(dir.path, "plan.txt");
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    const TavRun r =
        run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "5"}, dir.path);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(std::string("\nGoals of the planning problem are not reached in the planner's model: no plan "
                                     "found (this model does not follow ") +
                         c.why + ").\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("can not be reached"), std::string::npos) << r.out;
    EXPECT_TRUE(plan_files(dir.path).empty()) << r.out;
  }
}

}  // namespace
