// Trace lines end to end: each text shows at its display level and not one
// level below, and "-info_search -1" prints none of the lines that only the
// levels 0 and above print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// Durative actions with an at-start add; MK-G deletes what MK-H needs, so
// an input plan with MK-G before MK-H makes the search remove MK-G.
const char* kShopDomain = R"(
(define (domain shop)
  (:requirements :durative-actions)
  (:predicates (p) (tmp) (g) (h) (q))
  (:durative-action mk-g
    :parameters ()
    :duration (= ?duration 2)
    :condition (at start (p))
    :effect (and (at start (tmp)) (at end (g)) (at end (not (p)))))
  (:durative-action mk-h
    :parameters ()
    :duration (= ?duration 1)
    :condition (at start (p))
    :effect (at end (h)))
  (:durative-action mk-g2
    :parameters ()
    :duration (= ?duration 3)
    :condition (at start (q))
    :effect (and (at start (tmp)) (at end (g)))))
)";
// Both p and q hold at the start, so mk-g2 can reach g from q without using p, which leaves p for
// mk-h.
const char* kShopProblem = R"(
(define (problem shop-1) (:domain shop)
  (:init (p) (q))
  (:goal (and (g) (h)))
  (:metric minimize (total-time)))
)";
// In this input plan MK-G runs from 0 to 2 and deletes p at its end, while MK-H starts at 2 and
// needs p at its start, so the two clash at time 2.
const char* kShopPlan = "0.0: (MK-G) [2]\n2.0: (MK-H) [1]\n";

// The texts that run_at writes into a fresh directory. An empty input_plan means no -input_plan
// option is passed.
struct Fixture {
  std::string domain, problem, input_plan;
};

// The strips example files as they are, with no input plan.
Fixture strips() { return {example_text("strips/domain.pddl"), example_text("strips/problem.pddl"), ""}; }

// The numeric example with a numeric goal beside its fact goal.
Fixture numeric_goal() {
  std::string problem = example_text("numeric/problem.pddl");
  const std::string goal = "(:goal (truck-at east))";
  // If the goal text is not found exactly, the problem stays as it is, and the fixture is the
  // plain numeric example.
  const size_t at = problem.find(goal);
  if (at != std::string::npos) problem.replace(at, goal.size(), "(:goal (and (truck-at east) (> (fuel-used) 5)))");
  return {example_text("numeric/domain.pddl"), problem, ""};
}

// Writes the fixture and runs the planner inside that directory, so the relative file names
// resolve there. The CPU time is capped at 10 and the trace level is added last. A row's on and
// off runs differ only in this level.
TavRun run_at(const Fixture& f, const std::vector<std::string>& options, int level) {
  TempDir dir;
  dir.write("domain.pddl", f.domain);
  dir.write("problem.pddl", f.problem);
  std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-cputime", "10"};
  if (!f.input_plan.empty()) {
    dir.write("input.plan", f.input_plan);
    args.insert(args.end(), {"-input_plan", "input.plan"});
  }
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-info_search", std::to_string(level)});
  return run_tav(args, dir.path);
}

TEST(TraceLevels, EachTextAtItsLevelOnly) {
  struct Row {
    const char* what;
    Fixture fixture;
    std::vector<std::string> options;
    int on, off;       // printed at level `on`, not at level `off`
    std::string text;
  };
  // An off of -1 checks that texts printed from level 0 or 1 upward are absent under "-info_search
  // -1". The other rows check the level directly below on.
  const Row rows[] = {
      {"action tabu skip", strips(), {"-seed", "2"}, 2, 1, "\nAct in Tabu: (DROP LETTER OFFICE)[#9] previously remove at flip "},
      {"numeric check of the repaired comparison", {example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"), ""},
       {"-seed", "1"}, 5, 4, "\nNUMERIC CHECK FOR RELAXED PLAN PRECONDITION (COMMON LEVEL): (>= (FUEL) -- "},
      {"numeric threat with its tree and the effect", {example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"), ""},
       {"-seed", "1"}, 5, 4,
       "\n>>> NUMERIC THREAT:  (>= (FUEL) -- 15.000000 9.000000)( GREATER_OR_EQUAL_OP ( FUEL() = 15.000000 )  9.000000  )"
       "   --> TRUE( DECREASE_OP ( FUEL() = "},
      {"cut-off on entry of a fact costing", strips(), {"-seed", "1"}, 4, 3, "\n STOP compute_dg_cost "},
      {"at-start add of a removed action", {kShopDomain, kShopProblem, kShopPlan}, {"-seed", "1"}, 4, 3,
       "\n\t-Delete Start_eff: (tmp ), level 1, time -2.00, true 0"},
      {"split report", strips(), {"-seed", "1"}, 1, -1, "\n\tSplitted actions: NO\n"},
      {"fact mutex header", strips(), {"-seed", "1"}, 1, -1, "\n\n--- COMPUTE MUTEX BETWEEN FACTS ---\n"},
      {"preprocessing total", strips(), {"-seed", "1"}, 0, -1, "\nPreprocessing total time: "},
      {"numeric goal in the goal listing", numeric_goal(), {"-seed", "1"}, 2, 1,
       "\n\nGoal state is:\n\nTRUCK-AT(EAST)\n( GREATER_THAN_OP ( FUEL-USED() = "},
  };
  for (const Row& row : rows) {
    // Tags any failure in this iteration with the row's description, so the failing row can be
    // told apart.
    SCOPED_TRACE(row.what);
    const TavRun on = run_at(row.fixture, row.options, row.on);
    ASSERT_EQ(on.status, 0) << on.out << on.err;
    // Failure output shows only the first 4000 characters of the run's output.
    EXPECT_NE(on.out.find(row.text), std::string::npos) << on.out.substr(0, 4000);
    const TavRun off = run_at(row.fixture, row.options, row.off);
    ASSERT_EQ(off.status, 0) << off.out << off.err;
    // Equality with npos means the text is absent one level below. For example, the numeric check
    // row runs at level 5 and then at level 4.
    EXPECT_EQ(off.out.find(row.text), std::string::npos) << off.out.substr(0, 4000);
  }
}

// Console messages off: none of the search traces, whatever the level.
TEST(TraceLevels, NoTracesWithoutConsoleMessages) {
  // Each fixture runs at level 5, the highest level any row uses. The shop fixture brings its
  // conflicting input plan and numeric_goal brings its numeric goal, so traces from both show up
  // if console messages leak.
  for (const Fixture& f : {Fixture{kShopDomain, kShopProblem, kShopPlan}, numeric_goal()}) {
    const TavRun r = run_at(f, {"-seed", "1", "-v", "off"}, 5);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Short fragments of the row texts, so a trace counts as printed whatever follows these words.
    for (const char* text : {"Delete Start_eff", "Delete End_eff", "STOP compute_dg_cost", "NUMERIC CHECK",
                             "NUMERIC: PRECONDITION", "Splitted actions", "Goal state is"})
      EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  }
}

}  // namespace
