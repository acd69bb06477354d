// Plans without durative actions put two actions at one step only when
// neither adds or deletes what the other's precondition names, as written:
// also a fact grounding found never false (and so dropped from conditions
// and adds), an atom of a disjunct or quantifier instance that such a fact
// decided, and what a derived condition rests on. Every mode and every way
// of answering the action mutex (the matrix, -lowmemory, -nomutex) is run;
// the plan checker judges the steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

struct Problem {
  const char* name;
  const char* fixture;  // folder of ../shared/fixtures, or null
  const char* domain;   // otherwise the files
  const char* problem;
};

// Both actions need (free) and add it; (free) is deleted only by CLOSE, so
// it is a fact like any other, but the fact's achiever list leaves out the
// actions that also need it.
const char kAddsOwnConditionDomain[] = R"((define (domain addown)
  (:requirements :strips)
  (:predicates (free) (done1) (done2) (closed))
  (:action a1 :parameters () :precondition (free) :effect (and (free) (done1)))
  (:action a2 :parameters () :precondition (free) :effect (and (free) (done2)))
  (:action close :parameters () :precondition (and (done1) (done2)) :effect (and (not (free)) (closed)))))";
const char kAddsOwnConditionProblem[] = R"((define (problem addown1) (:domain addown)
  (:init (free)) (:goal (and (done1) (done2)))))";

// (ok o1) and (ok o2) are never false: the forall and the exists fold to
// true, yet B adds what both name.
const char kQuantifiedDomain[] = R"((define (domain qstat)
 (:requirements :typing :universal-preconditions :existential-preconditions)
 (:types obj)
 (:constants o1 o2 - obj)
 (:predicates (ok ?o - obj) (g1) (g2) (g3))
 (:action a :parameters () :precondition (forall (?o - obj) (ok ?o)) :effect (g1))
 (:action e :parameters () :precondition (exists (?o - obj) (ok ?o)) :effect (g3))
 (:action b :parameters (?o - obj) :precondition (and) :effect (and (ok ?o) (g2)))))";
const char kQuantifiedProblem[] = R"((define (problem qstat1) (:domain qstat)
 (:init (ok o1) (ok o2)) (:goal (and (g1) (g2) (g3)))))";

// (broken) is never true: A's (not (broken)) and C's disjunct on it are
// decided, and B's delete of it is dropped.
const char kNeverTrueDomain[] = R"((define (domain sfalse)
 (:requirements :strips :negative-preconditions :disjunctive-preconditions)
 (:predicates (broken) (p) (g1) (g2) (g3))
 (:action a :parameters () :precondition (not (broken)) :effect (g1))
 (:action c :parameters () :precondition (or (p) (broken)) :effect (g3))
 (:action b :parameters () :precondition (and) :effect (and (not (broken)) (g2)))))";
const char kNeverTrueProblem[] = R"((define (problem sfalse1) (:domain sfalse)
 (:init (p)) (:goal (and (g1) (g2) (g3)))))";

// The three ways of answering the action mutex, and the other two modes.
// (ok o1) is never false; A names it through a variable it declares
// beyond its parameters.
const char kVarsDomain[] = R"((define (domain vstat)
 (:requirements :typing)
 (:types obj)
 (:constants o1 - obj)
 (:predicates (ok ?o - obj) (g1) (g2))
 (:action a :parameters () :vars (?o - obj) :precondition (ok ?o) :effect (g1))
 (:action b :parameters (?o - obj) :precondition (and) :effect (and (ok ?o) (g2)))))";
const char kVarsProblem[] = R"((define (problem vstat1) (:domain vstat)
 (:init (ok o1)) (:goal (and (g1) (g2)))))";

const std::vector<std::vector<std::string>> kMutexModes = {
    {"-speed"},
    {"-speed", "-nomutex"},
    {"-speed", "-lowmemory"},
};
const std::vector<std::vector<std::string>> kAllModes = {
    {"-speed"},
    {"-speed", "-nomutex"},
    {"-speed", "-lowmemory"},
    {"-n", "3", "-cputime", "0.2"},
    {"-quality", "-cputime", "1"},
};

// Runs each mode on each problem and has the checker judge every plan file
// the run writes.
void expect_valid_plans(const std::vector<Problem>& problems, const std::vector<std::vector<std::string>>& modes) {
  for (const Problem& p : problems) {
    SCOPED_TRACE(p.name);
    if (p.fixture != nullptr && !file_exists(fixtures_dir() + p.fixture + "/problem.pddl")) {
      GTEST_SKIP() << "fixtures absent";
    }
    for (const std::vector<std::string>& mode : modes) {
      SCOPED_TRACE(mode[0] + (mode.size() > 1 ? " " + mode[1] : ""));
      TempDir dir;
      if (p.fixture != nullptr) {
        ASSERT_TRUE(copy_fixture(dir, p.fixture));
      } else {
        dir.write("domain.pddl", p.domain);
        dir.write("problem.pddl", p.problem);
      }
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
      args.insert(args.end(), mode.begin(), mode.end());
      TavRun r = run_tav(args, dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const std::vector<std::string> plans = plan_files(dir.path);
      ASSERT_FALSE(plans.empty()) << r.out;
      for (const std::string& plan : plans) expect_valid_plan(dir.path, plan);
    }
  }
}

TEST(ParallelSteps, BothNeedAndAddAFactNeverFalse) {
  expect_valid_plans({{"fixture", "strips-parallel-adds-precondition", nullptr, nullptr}}, kAllModes);
}

TEST(ParallelSteps, AnAddOfAnAtomOfADisjunctionFoldedToTrue) {
  expect_valid_plans({{"fixture", "strips-parallel-disjunct-added", nullptr, nullptr}}, kAllModes);
}

TEST(ParallelSteps, AnAddInTheBasisOfADerivedFactAlwaysTrue) {
  expect_valid_plans({{"fixture", "strips-parallel-derived-basis-added", nullptr, nullptr}}, kAllModes);
}

TEST(ParallelSteps, NeighbouringShapes) {
  expect_valid_plans({{"both need and add a fact another action deletes", nullptr, kAddsOwnConditionDomain,
                       kAddsOwnConditionProblem},
                      {"an add of an atom of a quantifier instance", nullptr, kQuantifiedDomain, kQuantifiedProblem},
                      {"a delete of an atom never true", nullptr, kNeverTrueDomain, kNeverTrueProblem},
                      {"an atom named through a :vars variable", nullptr, kVarsDomain, kVarsProblem}},
                     kMutexModes);
}

}  // namespace
