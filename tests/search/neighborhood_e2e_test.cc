// The neighbourhood settings end to end: the restricted neighbourhood (the
// default), its cut options and the lookahead among tied moves each give
// plans the checker accepts, and one seed gives one plan file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// A plan file without its header lines of measured times.
std::string without_measured_times(const std::string& plan) {
  std::string out;
  size_t pos = 0;
  while (pos < plan.size()) {
    size_t end = plan.find('\n', pos);
    if (end == std::string::npos) end = plan.size();
    const std::string line = plan.substr(pos, end - pos);
    if (line.rfind("; ", 0) != 0 || line.find("ime ") == std::string::npos) out += line + "\n";
    pos = end + 1;
  }
  return out;
}

// Runs the planner twice on the pair with `options`; both plans valid and
// identical but for the measured times, found by the local search.
void expect_same_valid_plans(const std::string& domain, const std::string& problem,
                             const std::vector<std::string>& options, const std::string& plan_file) {
  std::string plans[2];
  for (int run = 0; run < 2; run++) {
    TempDir dir;
    dir.copy_in(domain, "domain.pddl");
    dir.copy_in(problem, "problem.pddl");
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
    args.insert(args.end(), options.begin(), options.end());
    TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("Switching to Best-first Search"), std::string::npos) << r.out;
    ASSERT_TRUE(file_exists(dir.path + "/" + plan_file)) << r.out;
    TavRun c = check_plan(dir.path, plan_file);
    EXPECT_EQ(c.status, 0) << c.out << c.err << read_file(dir.path + "/" + plan_file);
    plans[run] = read_file(dir.path + "/" + plan_file);
  }
  EXPECT_EQ(without_measured_times(plans[0]), without_measured_times(plans[1]));
}

TEST(NeighbourhoodRun, EveryNeighbourhoodSettingGivesOneValidPlanPerSeed) {
  const std::vector<std::vector<std::string>> settings = {
      {"-speed", "-seed", "3"},
      {"-speed", "-seed", "3", "-extended_effects_evaluation"},
      {"-speed", "-seed", "3", "-no_lcut_neighb", "-ncut_neighb", "-npar_cut_neighb", "2"},
      {"-speed", "-seed", "3", "-no_hcut_neighb", "-lpar_cut_neighb", "3"},
  };
  for (const char* name : {"strips", "durative"}) {
    const std::string ex = source_dir() + "/examples/" + name;
    const bool temporal = std::string(name) == "durative";
    for (const auto& s : settings) {
      SCOPED_TRACE(std::string(name) + " " + s.back());
      expect_same_valid_plans(ex + "/domain.pddl", ex + "/problem.pddl", s,
                              temporal ? "plan_problem.pddl.SOL" : "plan_problem.pddl_1.SOL");
    }
  }
}

// Derived facts always take the restricted form, whatever "-h" says.
TEST(NeighbourhoodRun, DerivedPredicatePairsWithEveryHeuristic) {
  const std::vector<BenchPair> pairs = benchmark_pairs();
  if (pairs.empty()) GTEST_SKIP() << "benchmarks absent";
  int tried = 0;
  for (const BenchPair& p : pairs) {
    if (p.family != "psr-middle-derived-predicates-strips" || tried == 2) continue;
    SCOPED_TRACE(p.problem);
    for (const char* h : {"2", "6"})
      expect_same_valid_plans(benchmarks_dir() + "/" + p.domain, benchmarks_dir() + "/" + p.problem,
                              {"-speed", "-seed", "5", "-h", h, "-cputime", "20"}, "plan_problem.pddl_1.SOL");
    tried++;
  }
  EXPECT_EQ(tried, 2);
}

// A cost weight near the largest float makes the weighted values of the
// moves overflow; no move drops out of the comparison, and the choice is
// always one of the neighbourhood's moves (it used to read a move left from
// an earlier step and insert it at a level the graph did not have).
TEST(NeighbourhoodRun, OverflowingMoveValuesStillChooseAMove) {
  const std::vector<std::vector<std::string>> settings = {
      {"-n", "3", "-seed", "2"},
      {"-quality", "-seed", "66603", "-nomutex", "-lagrange", "5"},
  };
  for (const auto& s : settings) {
    SCOPED_TRACE(s[0]);
    TempDir dir;
    if (!copy_corpus_pair(dir, "zenotravel-strips-automatic", "instance-3.pddl")) GTEST_SKIP() << "no corpus";
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-wcost", "3.4e38", "-cputime", "3"};
    args.insert(args.end(), s.begin(), s.end());
    const TavRun r = run_tav(args, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
    for (const char* more : {"plan_problem.pddl_2.SOL", "plan_problem.pddl_3.SOL"})
      if (file_exists(dir.path + "/" + more)) expect_valid_plan(dir.path, more);
  }
}

}  // namespace
