// Random plan changes on first problems of corpus families (STRIPS, derived
// predicates, numeric, durative, timed literals) under the structural,
// need/truth, numeric replay and time checks.
// Skipped when the corpus is absent.
#include <gtest/gtest.h>

#include <string>

#include "graph/graph_harness.h"
#include "support/run_tav.h"

namespace {

TEST(PlanChangeCorpus, RandomMovesKeepEveryCheck) {
  const std::string root = benchmarks_dir();
  if (root.empty()) GTEST_SKIP() << "no corpus";
  struct Pair {
    const char* domain;
    const char* problem;
  };
  const Pair pairs[] = {
      {"logistics-strips-typed/domain.pddl", "logistics-strips-typed/instance-1.pddl"},
      {"psr-middle-derived-predicates-strips/domain-1.pddl", "psr-middle-derived-predicates-strips/instance-1.pddl"},
      {"psr-middle-derived-predicates-strips/domain-3.pddl", "psr-middle-derived-predicates-strips/instance-3.pddl"},
      {"zenotravel-numeric-automatic/domain.pddl", "zenotravel-numeric-automatic/instance-1.pddl"},
      {"zenotravel-time-automatic/domain.pddl", "zenotravel-time-automatic/instance-1.pddl"},
      {"umts-temporal-time-windows-strips/domain.pddl", "umts-temporal-time-windows-strips/instance-1.pddl"},
      {"satellite-time-time-windows-strips/domain.pddl", "satellite-time-time-windows-strips/instance-1.pddl"},
  };
  for (const Pair& p : pairs) {
    GraphRun r = run_graph_script(read_file(root + "/" + p.domain), read_file(root + "/" + p.problem),
                                  "init\nvalue_checks on\nrandom 1 150\nrandom 21 150\nnextstep 1\nrandom 22 100\n");
    EXPECT_EQ(r.status, 0) << p.problem << "\n" << r.out << r.err.substr(0, 2000);
  }
}

}  // namespace
