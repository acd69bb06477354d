// Problems whose plans rest on derived facts: negations of derived facts,
// derived atoms whose arguments repeat an object, and derived facts whose
// basis timed literals change. Each has a plan; the run must find a valid
// one, and must never claim that none exists. Run end to end on the
// fixtures of ../shared/fixtures (skipped when absent).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

std::vector<std::string> plan_files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().extension() == ".SOL") names.push_back(e.path().filename());
  return names;
}

void expect_no_claim(const TavRun& r) {
  EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("can not be reached"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("simplified to FALSE"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Unreacheble Goal"), std::string::npos) << r.out;
}

TEST(DerivedPredicates, FixturesWithPlansGetValidPlans) {
  const std::string fixtures = source_dir() + "/../shared/fixtures/";
  if (!file_exists(fixtures + "negated-derived-goal/problem.pddl")) GTEST_SKIP() << "fixtures absent";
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
      dir.copy_in(fixtures + name + "/domain.pddl", "domain.pddl");
      dir.copy_in(fixtures + name + "/problem.pddl", "problem.pddl");
      std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1",
                                       "-cputime", "5"};
      args.insert(args.end(), extra.begin(), extra.end());
      const TavRun r = run_tav(args, dir.path);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      expect_no_claim(r);
      const std::vector<std::string> files = plan_files(dir);
      ASSERT_EQ(files.size(), 1u) << r.out;
      EXPECT_EQ(read_file(dir.path + "/" + files[0]).find("no solution"), std::string::npos);
      expect_valid_plan(dir.path, files[0]);
    }
  }
}

}  // namespace
