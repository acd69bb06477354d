// Derived goals without action tabu, end to end: every plan written, the
// first and the improved ones, makes its derived goals true. The local
// search must not count a graph as solved while a derived goal is false
// (a repair that drops another fact's need, an empty neighbourhood that
// unlists the goal, a final re-check that skips the fact goals).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// (d1) and (d2) hold through (b1) (or (b0) for (d2)); (b1) comes only from
// (act12), which needs the derived (d0) and (d2) and deletes (b0).
const char* kDomain = R"(
(define (domain derived-relay)
  (:requirements :strips :derived-predicates)
  (:predicates (b0) (b1) (b3) (b4) (b6) (b7) (b8) (d0) (d1) (d2))
  (:derived (d0) (and (b3) (b7) (b4)))
  (:derived (d1) (and (b1)))
  (:derived (d2) (and (b0)))
  (:derived (d2) (and (d1)))
  (:action act5 :parameters () :precondition (and (b0) (b6)) :effect (and (b8) (b0) (not (b7))))
  (:action act9 :parameters () :precondition (and (b0)) :effect (and (b6) (b7)))
  (:action act11 :parameters () :precondition (and (b8)) :effect (and (b0)))
  (:action act12 :parameters () :precondition (and (d2) (d0)) :effect (and (b3) (b1) (not (b0)))))
)";
const char* kProblem = R"(
(define (problem derived-relay-1) (:domain derived-relay)
  (:init (b3) (b4) (b0) (b7))
  (:goal (and (d2) (d1) (b6))))
)";

// The plan files the run wrote in `dir`, by name.
std::vector<std::string> plan_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("plan_", 0) == 0) names.push_back(n);
  }
  return names;
}

// Runs the planner with `options` on the pair in `dir`; at least one plan
// file is written and the checker accepts each.
void expect_only_valid_plans(const TempDir& dir, const std::vector<std::string>& options,
                             const std::string& domain = "domain.pddl", const std::string& problem = "problem.pddl") {
  std::vector<std::string> args = {"-o", domain, "-f", problem};
  args.insert(args.end(), options.begin(), options.end());
  std::string shown;
  for (const auto& o : options) shown += o + " ";
  TavRun r = run_tav(args, dir.path);
  ASSERT_EQ(r.status, 0) << shown << "\n" << r.out << r.err;
  const std::vector<std::string> plans = plan_files(dir.path);
  ASSERT_FALSE(plans.empty()) << shown << "\n" << r.out;
  for (const auto& p : plans) {
    SCOPED_TRACE(shown);
    expect_valid_plan(dir.path, p, domain, problem);
  }
}

void run_fixture(const std::vector<std::vector<std::string>>& runs) {
  for (const auto& options : runs) {
    TempDir dir;
    dir.write("domain.pddl", kDomain);
    dir.write("problem.pddl", kProblem);
    expect_only_valid_plans(dir, options);
  }
}

TEST(DerivedGoalsWithoutActionTabu, FirstPlansHoldTheirDerivedGoals) {
  // These seeds gave a first plan in which (d1) is false.
  run_fixture({
      {"-speed", "-notabu_act", "-seed", "3"},
      {"-speed", "-notabu_act", "-notabu_fct", "-seed", "4"},
      {"-speed", "-twalkplan", "-seed", "4"},
      {"-speed", "-notabuplan", "-seed", "3"},
      {"-quality", "-notabu_act", "-seed", "4", "-cputime", "2"},
  });
}

TEST(DerivedGoalsWithoutActionTabu, ImprovedPlansHoldTheirDerivedGoals) {
  // A valid first plan, then a shorter second one without (act12).
  run_fixture({{"-n", "2", "-notabu_act", "-seed", "1", "-cputime", "1"}});
}

TEST(DerivedGoalsWithoutActionTabu, PowerSupplyRestorationProblems) {
  // Problems of the corpus where the runs printed "Solution found" for
  // plans whose derived goal (NOT-AFFECTED-CB1) was false.
  const std::string family = benchmarks_dir().empty() ? "" : benchmarks_dir() + "/psr-middle-derived-predicates-strips";
  if (family.empty() || !file_exists(family + "/domain-8.pddl")) GTEST_SKIP() << "benchmarks absent";
  struct Case {
    std::string n;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"8", {"-speed", "-seed", "3", "-notabu_act", "-heuristic", "2"}},
      {"1", {"-n", "2", "-notabu_act", "-seed", "1", "-cputime", "1"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.copy_in(family + "/domain-" + c.n + ".pddl", "domain.pddl");
    dir.copy_in(family + "/instance-" + c.n + ".pddl", "problem.pddl");
    expect_only_valid_plans(dir, c.options);
  }
}

}  // namespace
