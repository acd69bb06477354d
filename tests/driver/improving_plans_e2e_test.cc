// Better and better plans: "-n 3" writes three numbered plan files, each
// accepted by the plan checker and each strictly better than the one before
// (by the metric, or by the plan length without one), on a STRIPS, a
// durative and a numeric corpus pair; "-quality" never loses the plan it
// keeps in memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// The checker's value of a valid plan: its metric, or its length without
// a metric; fails the test on an invalid plan.
double plan_value(const std::string& dir, const std::string& plan) {
  TavRun c = check_plan(dir, plan);
  EXPECT_EQ(c.status, 0) << plan << ":\n" << c.out << c.err << "\n" << read_file(dir + "/" + plan);
  const size_t m = c.out.find("metric ");
  if (m != std::string::npos) return atof(c.out.c_str() + m + 7);
  const size_t l = c.out.find("valid: length ");
  return l == std::string::npos ? -1.0 : atof(c.out.c_str() + l + 14);
}

TEST(ImprovingPlans, ThreeStrictlyBetterPlansWithN3) {
  struct Case {
    const char* family;
    const char* instance;
  };
  const std::vector<Case> cases = {
      {"zenotravel-strips-automatic", "instance-10.pddl"},   // no metric: plan length
      {"rovers-time-simple-automatic", "instance-3.pddl"},   // durative, total time
      {"zenotravel-numeric-automatic", "instance-5.pddl"},   // numeric metric
  };
  int ran = 0;
  for (const Case& c : cases) {
    TempDir dir;
    if (!copy_corpus_pair(dir, c.family, c.instance)) continue;
    ran++;
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "3", "-seed", "3", "-cputime", "120"},
                       dir.path);
    ASSERT_EQ(r.status, 0) << c.family << "\n" << r.out << r.err;
    double previous = 0.0;
    for (int k = 1; k <= 3; k++) {
      const std::string plan = "plan_problem.pddl_" + std::to_string(k) + ".SOL";
      ASSERT_TRUE(file_exists(dir.path + "/" + plan)) << c.family << " " << plan;
      const double value = plan_value(dir.path, plan);
      if (k > 1) EXPECT_LT(value, previous) << c.family << " " << plan;
      previous = value;
    }
    EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl_4.SOL")) << c.family;
  }
  if (ran == 0) GTEST_SKIP() << "benchmarks absent";
}

// A durative plan is only written as better when its end, as the written
// times give it, is earlier: the action ending last was once stale (it is
// only ever raised while actions are re-timed), so a plan ending at 430 was
// taken for one ending at 150 and written after one ending at 280.
TEST(ImprovingPlans, WrittenDurativePlansImproveByTheirWrittenTimes) {
  TempDir dir;
  if (!copy_corpus_pair(dir, "zenotravel-time-simple-automatic", "instance-3.pddl")) GTEST_SKIP() << "benchmarks absent";
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "3", "-seed", "1", "-cputime", "8"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  double previous = 0.0;
  for (int k = 1; k <= 3; k++) {
    const std::string plan = "plan_problem.pddl_" + std::to_string(k) + ".SOL";
    if (!file_exists(dir.path + "/" + plan)) {
      EXPECT_GT(k, 1) << "no plan written";
      break;
    }
    const double value = plan_value(dir.path, plan);
    if (k > 1) EXPECT_LT(value, previous) << plan << "\n" << r.out;
    previous = value;
  }
}

// Improving plans of problems with timed initial literals: after the first
// plan the graph is re-timed from scratch to check the written times, and
// the search goes on from there; removals then left actions following an
// emptied level as their critical predecessor, and the repair of a timed
// condition walked into it (a crash on these seeds).
TEST(ImprovingPlans, TimedLiteralPlansImproveAfterRetiming) {
  struct Case {
    const char* instance;
    const char* seed;
  };
  const Case cases[] = {{"instance-1.pddl", "1"}, {"instance-1.pddl", "4"}, {"instance-10.pddl", "1"}};
  int ran = 0;
  for (const Case& c : cases) {
    TempDir dir;
    if (!copy_corpus_pair(dir, "satellite-time-time-windows-strips", c.instance)) continue;
    ran++;
    SCOPED_TRACE(std::string(c.instance) + " seed " + c.seed);
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-n", "3", "-seed", c.seed, "-cputime", "20"},
                       dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    double previous = 0.0;
    for (int k = 1; k <= 3; k++) {
      const std::string plan = "plan_problem.pddl_" + std::to_string(k) + ".SOL";
      ASSERT_TRUE(file_exists(dir.path + "/" + plan)) << plan << "\n" << r.out;
      const double value = plan_value(dir.path, plan);
      if (k > 1) EXPECT_LT(value, previous) << plan;
      previous = value;
    }
  }
  if (ran == 0) GTEST_SKIP() << "benchmarks absent";
}

// "-quality" keeps its best plan in memory until its deadline; the flip
// limit ends the run before it: the kept plan is written then (it was
// lost), and a plan written at the deadline is the kept one, not an empty
// body.
TEST(ImprovingPlans, QualityModeWritesItsKeptPlanOnEveryWayOut) {
  TempDir dir;
  if (!copy_corpus_pair(dir, "rovers-time-simple-automatic", "instance-3.pddl")) GTEST_SKIP() << "benchmarks absent";
  for (const char* flips : {"2000", "2500"}) {
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-quality", "-seed", "3", "-max_num_flips", flips},
                       dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(file_exists(dir.path + "/plan_problem.pddl_1.SOL")) << flips << "\n" << r.out;
    EXPECT_GT(plan_value(dir.path, "plan_problem.pddl_1.SOL"), 0.0) << flips;
    unlink((dir.path + "/plan_problem.pddl_1.SOL").c_str());
  }
}

}  // namespace
