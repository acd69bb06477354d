// Plans without durative actions put two actions at one step only when
// neither adds or deletes what the other's precondition names, as written:
// also a fact grounding found never false (and so dropped from conditions
// and adds), an atom of a disjunct or quantifier instance that such a fact
// decided, and what a derived condition rests on; and no action changes a
// value the other's precondition or effect names as written, unless both
// increase or decrease it. Every mode and every way of answering the action
// mutex (the matrix, -lowmemory, -nomutex) is run; the plan checker judges
// the steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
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

// The action names of each step of a plan file ("N: (NAME ...) [d]").
std::map<int, std::multiset<std::string>> plan_steps(const std::string& plan) {
  std::map<int, std::multiset<std::string>> steps;
  for (const std::string& line : plan_body_lines(plan)) {
    const size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const size_t end = line.find_first_of(" )", open + 1);
    steps[atoi(line.c_str())].insert(line.substr(open + 1, end - open - 1));
  }
  return steps;
}

// A probe whose plans must keep two actions at different steps (`first`
// twice: never two copies at one step).
struct ApartCase {
  const char* probe;    // folder of bench/probes, or of ../shared/fixtures when `fixture`
  bool fixture;
  const char* first;
  const char* second;
  bool numeric_goal;    // the best-first search (also where the local search ends at once,
                        // -restarts 0) models no numeric goal: no plan there
};

const std::vector<std::vector<std::string>> kEveryMode = {
    {"-speed"},
    {"-speed", "-nomutex"},
    {"-speed", "-lowmemory"},
    {"-speed", "-onlybestfirst"},
    {"-speed", "-restarts", "0"},
    {"-n", "3", "-cputime", "0.2"},
    {"-quality", "-cputime", "1"},
};

// TAKE-PHOTO names (battery r1), which CHARGE increases, where grounding
// decides the condition without it; a plan that puts both at one step is
// wrong whatever the value.
// Runs tav at seed 1 in `mode` on the problem in folder `from`, expects a
// plan, checks every plan file and gives the texts of the plans.
std::vector<std::string> valid_plans_in_mode(const std::string& from, const std::vector<std::string>& mode) {
  TempDir dir;
  dir.copy_in(from + "domain.pddl", "domain.pddl");
  dir.copy_in(from + "problem.pddl", "problem.pddl");
  std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1"};
  args.insert(args.end(), mode.begin(), mode.end());
  TavRun r = run_tav(args, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<std::string> plans = plan_files(dir.path);
  EXPECT_FALSE(plans.empty()) << r.out;
  std::vector<std::string> texts;
  for (const std::string& plan : plans) {
    expect_valid_plan(dir.path, plan);
    texts.push_back(read_file(dir.path + "/" + plan));
  }
  return texts;
}

TEST(ParallelSteps, NoActionChangesAValueTheOtherNamesAsWritten) {
  const std::vector<ApartCase> cases = {
      {"parallel-numeric-read-in-unused-disjunct", true, "CHARGE", "TAKE-PHOTO", false},
      {"parallel-numeric-imply-false-antecedent", false, "CHARGE", "TAKE-PHOTO", false},
      {"parallel-numeric-not-and", false, "CHARGE", "TAKE-PHOTO", false},
      {"parallel-numeric-exists-static-guard", false, "CHARGE", "TAKE-PHOTO", false},
      {"parallel-numeric-exists-other-objects", false, "CHARGE", "TAKE-PHOTO", false},
      {"parallel-numeric-forall-guard-false", false, "CHARGE", "TAKE-PHOTO", false},
      {"parallel-numeric-or-of-ands", false, "CHARGE", "TAKE-PHOTO", false},
      {"parallel-numeric-negated-equality", false, "CHARGE", "TAKE-PHOTO", false},
      // BOOST names in a disjunct the value it increases.
      {"parallel-numeric-copies-read-own-change", false, "BOOST", "BOOST", true},
  };
  for (const ApartCase& c : cases) {
    SCOPED_TRACE(c.probe);
    const std::string from = c.fixture ? fixtures_dir() + c.probe + "/" : source_dir() + "/bench/probes/" + c.probe + "/";
    if (!file_exists(from + "problem.pddl")) {
      ADD_FAILURE_AT(__FILE__, __LINE__) << "absent: " << from;
      continue;
    }
    for (const std::vector<std::string>& mode : kEveryMode) {
      const bool best_first = mode.size() > 1 && (mode[1] == "-onlybestfirst" || mode[1] == "-restarts");
      if (best_first && c.numeric_goal) continue;
      SCOPED_TRACE(mode[0] + (mode.size() > 1 ? " " + mode[1] : ""));
      for (const std::string& text : valid_plans_in_mode(from, mode)) {
        for (const auto& [step, names] : plan_steps(text)) {
          const size_t firsts = names.count(c.first);
          EXPECT_TRUE(c.first == std::string(c.second) ? firsts <= 1 : firsts == 0 || names.count(c.second) == 0)
              << "step " << step << " of\n" << text;
        }
      }
    }
  }
}

// LOOK names (x) in a disjunct; INC-A increases it and INC-B decreases it,
// which commute, and INC-Y changes another value: two steps are enough.
TEST(ParallelSteps, ChangesThatCommuteStillShareAStep) {
  for (const std::vector<std::string>& mode : kEveryMode) {
    SCOPED_TRACE(mode[0] + (mode.size() > 1 ? " " + mode[1] : ""));
    const std::string from = source_dir() + "/bench/probes/parallel-numeric-increases-commute/";
    for (const std::string& text : valid_plans_in_mode(from, mode)) {
      const auto steps = plan_steps(text);
      EXPECT_EQ(steps.size(), 2u) << text;
      for (const auto& [step, names] : steps)
        EXPECT_TRUE(names.count("LOOK") == 0 || (names.count("INC-A") == 0 && names.count("INC-B") == 0)) << text;
    }
  }
}

}  // namespace
