// Goals found mutex or unreachable by the fact mutex end the run with a
// no-solution plan file and status 0; reachable goals run the mutex steps
// through to their totals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

const char* kDomain =
    "(define (domain hand) (:predicates (handempty) (holding ?x) (ontable ?x) (done))"
    " (:action pick :parameters (?x) :precondition (and (handempty) (ontable ?x))"
    "  :effect (and (holding ?x) (not (handempty)) (not (ontable ?x))))"
    " (:action put :parameters (?x) :precondition (holding ?x)"
    "  :effect (and (handempty) (ontable ?x) (not (holding ?x))))"
    " (:action both :parameters () :precondition (and (holding a) (holding b)) :effect (done)))";

std::string problem(const std::string& goal) {
  return "(define (problem p1) (:domain hand) (:objects a b)"
         " (:init (handempty) (ontable a) (ontable b)) (:goal " + goal + "))";
}

std::string plan_file(const TempDir& dir) {
  for (const char* name : {"/plan_problem.pddl.SOL", "/plan_problem.pddl_1.SOL"})
    if (file_exists(dir.path + name)) return read_file(dir.path + name);
  return "";
}

const char* kUnsolvable =
    "\nThe problem is unsolvable since at the fixpoint level the goals are mutex or not reachable\n\n";

TEST(MutexEndToEnd, MutexAndUnreachableGoalsWriteTheNoSolutionFile) {
  struct Case {
    std::string goal;
    std::vector<std::string> extra;
    std::string message;
  } cases[] = {
      {"(and (holding a) (holding b))", {}, "\n Mutex goals: HOLDING(B) and HOLDING(A)"},
      {"(and (holding a) (holding b))", {"-donot_try_suspected_actions"},
       "Mutex Goals: HOLDING(B)--HOLDING(A)\n Mutex goals: HOLDING(B) and HOLDING(A)"},
      {"(done)", {}, "\n Unreacheble Goal "},
      {"(done)", {"-donot_try_suspected_actions"}, "\nGoal unreachable "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write("domain.pddl", kDomain);
    dir.write("problem.pddl", problem(c.goal));
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    TavRun r = run_tav(args, dir.path);
    EXPECT_EQ(r.status, 0) << c.goal << r.out << r.err;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.goal << r.out;
    EXPECT_NE(r.out.find(kUnsolvable), std::string::npos) << c.goal << r.out;
    EXPECT_EQ(r.out.find("Computing mutex... done"), std::string::npos) << r.out;
    std::string plan = plan_file(dir);
    EXPECT_NE(plan.find("no solution"), std::string::npos) << c.goal << plan;
  }
}

// A no-solution plan file that cannot be written is a failure, not a
// finished run: the writer's error frame and status 1.
TEST(MutexEndToEnd, UnwritablePlanFileFails) {
  TempDir dir;
  dir.write("domain.pddl", kDomain);
  dir.write("problem.pddl", problem("(done)"));
  // Directories in place of both possible plan file names.
  for (const char* name : {"/plan_problem.pddl.SOL", "/plan_problem.pddl_1.SOL"})
    ASSERT_EQ(mkdir((dir.path + name).c_str(), 0755), 0);
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Error opening output file: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nCannot open file! \n Please check the write permission\n"), std::string::npos) << r.out;
}

TEST(MutexEndToEnd, MutexHeadersTimesAndTotals) {
  TempDir dir;
  dir.write("domain.pddl", kDomain);
  dir.write("problem.pddl", problem("(and (holding a) (ontable b))"));
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nComputing mutex... done\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("--- COMPUTE MUTEX"), std::string::npos);

  r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-info_search", "2"}, dir.path);
  EXPECT_EQ(r.status, 0);
  for (const char* text :
       {"\n\n--- COMPUTE MUTEX BETWEEN FACTS ---\n", "\n Level   1:", "\n total_ft_ft_mutex ",
        "\n   --> Compute mutex between facts TOTAL TIME: ", "\n\n--- COMPUTE MUTEX BETWEEN ACTIONS ---\n",
        "\n   --> Compute mutex between actions TOTAL TIME: ", "\n\n--- COMPUTE MUTEX BETWEEN NUMERIC FACTS ---\n",
        "\n   --> Compute mutex between numeric facts TOTAL TIME: ", "\n\n Total mutex pairs between facts: ",
        "\n Total mutex pairs between actions: ", "\n Number of actions: "})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out;
  EXPECT_EQ(r.out.find("Computing mutex..."), std::string::npos);
}

// A goal that only a timed literal makes true is reachable when the last
// literal on it leaves it true: every plan then ends with it. When the last
// literal makes it false and no action adds it, no plan ends with it, and
// the claim stands.
TEST(MutexEndToEnd, GoalsGivenByTimedLiterals) {
  const char* domain =
      "(define (domain tilg) (:requirements :typing :durative-actions :timed-initial-literals)"
      " (:types truck) (:predicates (free ?t - truck) (loaded ?t - truck) (ready ?t - truck))"
      " (:durative-action load :parameters (?t - truck) :duration (= ?duration 2)"
      "  :condition (at start (ready ?t)) :effect (at end (loaded ?t))))";
  struct Case {
    const char* timed;
    const char* goal;
    bool solvable;
  } cases[] = {
      {"(at 5 (free t3))", "(and (free t3) (loaded t1))", true},
      {"(at 5 (free t3))", "(free t3)", true},
      {"(at 5 (free t3)) (at 9 (not (free t3))) (at 12 (free t3))", "(and (free t3) (loaded t1))", true},
      {"(at 5 (free t3)) (at 9 (not (free t3)))", "(and (free t3) (loaded t1))", false},
  };
  for (const Case& c : cases) {
    for (const char* seed : {"1", "2"}) {
      TempDir dir;
      dir.write("domain.pddl", domain);
      dir.write("problem.pddl", std::string("(define (problem p1) (:domain tilg) (:objects t1 t3 - truck)"
                                            " (:init (ready t1) ") + c.timed + ") (:goal " + c.goal + "))");
      TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed}, dir.path);
      EXPECT_EQ(r.status, 0) << c.timed << r.out << r.err;
      if (c.solvable) {
        EXPECT_EQ(r.out.find(kUnsolvable), std::string::npos) << c.timed << r.out;
        expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
      } else {
        EXPECT_NE(r.out.find("\n Unreacheble Goal "), std::string::npos) << c.timed << r.out;
        EXPECT_NE(r.out.find(kUnsolvable), std::string::npos) << c.timed << r.out;
        EXPECT_NE(plan_file(dir).find("no solution"), std::string::npos) << c.timed;
      }
    }
  }
}

// WORK deletes (open) at its end and adds (n); a timed literal makes (open)
// true at 10, after WORK may have ended: the two goals are not mutex, and
// `0.000: (work) [2.000]` is a plan, also when (open) holds initially.
TEST(MutexEndToEnd, TimedLiteralsAddAfterADelete) {
  const char* domain = R"((define (domain tilmx)
  (:requirements :typing :durative-actions :timed-initial-literals)
  (:predicates (open) (n) (ready))
  (:durative-action work :parameters () :duration (= ?duration 2)
    :condition (at start (ready)) :effect (and (at end (n)) (at end (not (open))))))
)";
  for (const char* init : {"(ready) (at 10 (open))", "(ready) (open) (at 10 (open))"}) {
    for (const char* seed : {"1", "2"}) {
      SCOPED_TRACE(std::string(init) + ", seed " + seed);
      TempDir dir;
      dir.write("domain.pddl", domain);
      dir.write("problem.pddl",
                std::string("(define (problem tm1) (:domain tilmx) (:init ") + init + ") (:goal (and (n) (open))))");
      TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed, "-cputime", "5"},
                         dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(r.out.find("Mutex goals"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find(kUnsolvable), std::string::npos) << r.out;
      expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
    }
  }
}

}  // namespace
