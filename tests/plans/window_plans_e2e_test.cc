// Plans that fit the windows of timed literals. An action may read one
// timed fact at its start in one window and at its end in a later one (an
// over-all condition ties both to one window); and a chain of actions fits
// a window when each follows the happening whose effect it reads by one
// separation, not more. The problems are two fault fixtures and the
// times-til-two-windows-* and times-chain-* probes of bench/probes, each with
// a valid plan; every mode at several seeds writes a plan that the plan
// checker accepts, and none claims that no plan exists.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

const std::vector<std::vector<std::string>> kModes = {
    {"-speed"},
    {"-n", "1"},
    {"-quality"},
    {"-speed", "-onlybestfirst"},
    {"-speed", "-restarts", "0"},
    {"-speed", "-nomutex"},
    {"-speed", "-lowmemory"},
};

struct Problem {
  const char* folder;
  bool fixture;  // in ../shared/fixtures, else in bench/probes
};

std::ostream& operator<<(std::ostream& os, const Problem& p) { return os << p.folder; }

// Copies the problem's domain and problem files into `dir`; false when it
// is a fixture and the fixtures are absent.
bool copy_problem(const TempDir& dir, const Problem& p) {
  if (p.fixture) return copy_fixture(dir, p.folder);
  for (const char* f : {"domain.pddl", "problem.pddl"})
    dir.copy_in(source_dir() + "/bench/probes/" + p.folder + "/" + f, f);
  return true;
}

class WindowPlans : public testing::TestWithParam<Problem> {};

TEST_P(WindowPlans, EveryModeWritesAValidPlan) {
  for (const std::vector<std::string>& mode : kModes) {
    for (const char* seed : {"1", "2"}) {
      TempDir dir;
      if (!copy_problem(dir, GetParam())) GTEST_SKIP() << "fixtures absent";
      std::vector<std::string> args = mode;
      args.insert(args.end(), {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", seed, "-cputime", "5"});
      std::string trace;
      for (const std::string& a : args) trace += a + " ";
      SCOPED_TRACE(trace);
      const TavRun r = run_tav(args, dir.path);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("unsolvable"), std::string::npos) << r.out;
      const std::vector<std::string> plans = plan_files(dir.path);
      EXPECT_FALSE(plans.empty()) << r.out;
      for (const std::string& plan : plans) {
        EXPECT_EQ(read_file(dir.path + "/" + plan).find("no solution"), std::string::npos) << plan;
        expect_valid_plan(dir.path, plan);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Problems, WindowPlans,
    testing::Values(Problem{"til-same-fact-two-windows", true}, Problem{"til-tight-window", true},
                    Problem{"times-til-two-windows-start-end", false}, Problem{"times-til-two-windows-third", false},
                    Problem{"times-til-two-windows-initially-open", false},
                    Problem{"times-til-two-windows-start-effect", false},
                    Problem{"times-til-two-windows-start-end-overall-other", false},
                    Problem{"times-til-two-windows-overall-one-window", false},
                    Problem{"times-til-two-windows-then-chain", false}, Problem{"times-chain-two-at-end-tight", false},
                    Problem{"times-chain-three-overall-tight", false},
                    Problem{"times-chain-three-after-window-opens", false},
                    Problem{"times-chain-start-effect-tight", false}, Problem{"times-chain-end-end-tight", false}),
    [](const testing::TestParamInfo<Problem>& info) {
      std::string name;
      for (const char* c = info.param.folder; *c != '\0'; c++) name += *c == '-' ? '_' : *c;
      return name;
    });

}  // namespace
