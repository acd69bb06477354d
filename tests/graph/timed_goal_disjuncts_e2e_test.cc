// A goal is judged at the end of the plan, after every timed literal. A
// timed fact in a disjunct of the goal (an `or`, or a conjunction with a
// comparison, which a goal action reaches) is a goal like any other: it
// must hold then, not merely within one of its windows. The problems are
// probes of bench/probes: a literal deletes the fact after the actions
// end, keeps it true, deletes what held initially, or an action adds it
// again after the literal (also a goal of its own); with and without a
// numeric comparison beside it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

const std::vector<std::vector<std::string>> kModes = {
    {"-speed", "-cputime", "1"},
    {"-speed", "-seed", "7", "-cputime", "1"},
    {"-speed", "-lowmemory", "-cputime", "1"},
    {"-speed", "-onlybestfirst", "-cputime", "1"},
    {"-n", "3", "-cputime", "0.5"},
    {"-quality", "-cputime", "1"},
};

std::string probe_dir(const std::string& probe) { return source_dir() + "/bench/probes/" + probe + "/"; }

void copy_probe(const TempDir& dir, const std::string& probe) {
  dir.copy_in(probe_dir(probe) + "domain.pddl", "domain.pddl");
  dir.copy_in(probe_dir(probe) + "problem.pddl", "problem.pddl");
}

// Which searches must find a plan: the best-first search models no
// comparisons; its plans are checked all the same.
enum class MustSolve { Every, LocalSearch };

struct Probe {
  const char* folder;
  MustSolve must_solve;
};

void PrintTo(const Probe& p, std::ostream* os) { *os << p.folder; }

class TimedGoalDisjuncts : public testing::TestWithParam<Probe> {};

// Every mode writes a plan, and the checker accepts each; nothing is
// claimed unsolvable.
TEST_P(TimedGoalDisjuncts, EveryModeWritesAValidPlan) {
  const Probe& probe = GetParam();
  for (const std::vector<std::string>& mode : kModes) {
    std::string name;
    for (const std::string& m : mode) name += m + " ";
    SCOPED_TRACE(std::string(probe.folder) + " " + name);
    TempDir dir;
    copy_probe(dir, probe.folder);
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
    args.insert(args.end(), mode.begin(), mode.end());
    TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
    const std::vector<std::string> plans = plan_files(dir.path);
    const bool best_first = mode[1] == "-onlybestfirst";
    if (probe.must_solve == MustSolve::Every || !best_first) EXPECT_FALSE(plans.empty()) << r.out;
    for (const std::string& plan : plans) expect_valid_plan(dir.path, plan);
  }
}

INSTANTIATE_TEST_SUITE_P(Probes, TimedGoalDisjuncts,
                         testing::Values(Probe{"times-goal-or-literal-deletes", MustSolve::Every},
                                         Probe{"times-goal-or-literal-keeps", MustSolve::Every},
                                         Probe{"times-goal-or-initially-deleted", MustSolve::Every},
                                         Probe{"times-goal-or-literal-readds", MustSolve::Every},
                                         Probe{"times-goal-readded-after-literal", MustSolve::Every},
                                         Probe{"comparison-goal-or-timed", MustSolve::LocalSearch},
                                         Probe{"comparison-goal-timed-conjunct", MustSolve::LocalSearch}));

// A disjunct whose timed fact the literals leave false, which no action
// adds, never holds at the end: with nothing else to reach the goal, the
// problem is proven unsolvable, as with that fact for a goal of its own.
TEST(TimedGoalDisjunctsClaim, AFactTheLiteralsLeaveFalseProvesTheGoalFalse) {
  TempDir dir;
  copy_probe(dir, "comparison-goal-timed-conjunct-unsolvable");
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-cputime", "2"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("The problem is unsolvable since at the fixpoint level the goals are mutex or not reachable"),
            std::string::npos)
      << r.out;
  const std::vector<std::string> files = plan_files(dir.path);
  ASSERT_EQ(files.size(), 1u) << r.out;
  EXPECT_NE(read_file(dir.path + "/" + files[0]).find("no solution"), std::string::npos);
}

// A disjunct whose timed fact the literals leave true costs nothing: the
// plan is the one action the other conjunct needs, in every search.
TEST(TimedGoalDisjunctsQuality, ADisjunctTheLiteralsKeepTrueNeedsNoAction) {
  for (const char* search : {"-speed", "-onlybestfirst"}) {
    SCOPED_TRACE(search);
    TempDir dir;
    copy_probe(dir, "times-goal-or-literal-keeps");
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "2"};
    if (std::string(search) == "-onlybestfirst") args.push_back(search);
    TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::vector<std::string> plans = plan_files(dir.path);
    ASSERT_EQ(plans.size(), 1u) << r.out;
    const std::string plan = read_file(dir.path + "/" + plans[0]);
    EXPECT_NE(plan.find("(WORK)"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("(MKP)"), std::string::npos) << plan;
  }
}

// An input plan that adds a goal again after the literal that deletes it
// keeps that action after the literal when it is rescheduled, for a goal of
// its own and for one in a disjunct; one that never adds it again is no
// plan: the run says so and writes none.
TEST(TimedGoalDisjunctsReschedule, AGoalAddedAgainAfterItsLiteralStaysAfterIt) {
  for (const char* probe : {"times-goal-readded-after-literal", "times-goal-or-literal-readds"}) {
    SCOPED_TRACE(probe);
    TempDir dir;
    copy_probe(dir, probe);
    dir.copy_in(probe_dir(probe) + "valid-plan.txt", "input.txt");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", "input.txt",
                        "-reschedule_input_plan"},
                       dir.path);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<std::string> plans = plan_files(dir.path);
    ASSERT_EQ(plans.size(), 1u) << r.out;
    expect_valid_plan(dir.path, plans[0]);
  }
  TempDir dir;
  copy_probe(dir, "times-goal-readded-after-literal");
  dir.write("input.txt", "1.0001: (WORK) [2.0000]\n");
  TavRun r = run_tav(
      {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-input_plan", "input.txt", "-reschedule_input_plan"},
      dir.path);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("a goal that a timed literal touches does not hold at its end; no plan is written"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(plan_files(dir.path).empty());
}

// A condition of an action is held to the windows of the literals alone;
// where an action adds its fact too (REOPEN gives WORK the OPEN no literal
// gives), the model misses the plan: no claim that none exists.
TEST(TimedGoalDisjunctsClaim, NoClaimWhereAnActionAddsATimedCondition) {
  TempDir dir;
  copy_probe(dir, "times-til-condition-added-by-action");
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-cputime", "2"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* claim : {"unsolvable", "can not be reached", "simplified to FALSE"})
    EXPECT_EQ(r.out.find(claim), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("conditions on timed facts that actions add too"), std::string::npos) << r.out;
  for (const std::string& plan : plan_files(dir.path)) expect_valid_plan(dir.path, plan);
}

}  // namespace
