// Fixed-seed runs of the local search on corpus pairs give the recorded step
// counts and plans: a change that makes a step cheaper must leave both as
// they were. A change meant to alter the search records the new values here
// (the failure shows them). Skipped without the corpus.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/run_tav.h"

namespace {

// 64-bit FNV-1a of the plan's lines, without the header lines that hold
// times or the command line.
uint64_t plan_digest(const std::string& plan) {
  uint64_t h = 1469598103934665603ull;
  size_t pos = 0;
  while (pos < plan.size()) {
    size_t end = plan.find('\n', pos);
    if (end == std::string::npos) end = plan.size();
    const std::string line = plan.substr(pos, end - pos);
    pos = end + 1;
    bool skip = false;
    for (const char* head : {"; Command line:", "; Time ", "; Search time ", "; Parsing time ", "; Mutex time "})
      if (line.rfind(head, 0) == 0) skip = true;
    if (skip) continue;
    for (unsigned char c : line + "\n") {
      h ^= c;
      h *= 1099511628211ull;
    }
  }
  return h;
}

int flips_of(const std::string& out) {
  const size_t at = out.find("Total Num Flips:");
  return at == std::string::npos ? -1 : std::stoi(out.substr(at + 16));
}

struct Recorded {
  const char* family;
  const char* domain;
  const char* problem;
  const char* seed;
  int flips;
  uint64_t digest;
};

// Numeric neighborhoods (zenotravel), derived facts (psr), ordered durative
// actions with numeric effects (satellite), achiever choices kept within
// a step (zenotravel strips) and level recomputations answered from an
// earlier one with the same inputs (rovers).
const Recorded kRuns[] = {
    {"zenotravel-numeric-automatic", "domain.pddl", "instance-13.pddl", "1", 70, 0x7c7fdaf3d712cd69ull},
    {"psr-middle-derived-predicates-strips", "domain-8.pddl", "instance-8.pddl", "2", 598, 0x5f1b7cb15f01c107ull},
    {"satellite-complex-automatic", "domain.pddl", "instance-13.pddl", "1", 71, 0x8d0574c296961e86ull},
    {"zenotravel-strips-automatic", "domain.pddl", "instance-8.pddl", "1", 13, 0x7b33e0f0218608c0ull},
    {"rovers-time-automatic", "domain.pddl", "instance-13.pddl", "1", 175, 0x8fcabb32ae053e7dull},
};

TEST(FixedSeedSteps, RecordedFlipsAndPlans) {
  const std::string root = benchmarks_dir();
  if (root.empty()) GTEST_SKIP() << "benchmarks absent";
  for (const Recorded& run : kRuns) {
    const std::string base = root + "/" + run.family + "/";
    SCOPED_TRACE(base + run.problem);
    if (!file_exists(base + run.domain) || !file_exists(base + run.problem)) GTEST_SKIP() << "pair absent";
    TempDir dir;
    dir.copy_in(base + run.domain, "domain.pddl");
    dir.copy_in(base + run.problem, "problem.pddl");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", run.seed}, dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(flips_of(r.out), run.flips) << r.out;
    std::string plan = dir.path + "/plan_problem.pddl_1.SOL";
    if (!file_exists(plan)) plan = dir.path + "/plan_problem.pddl.SOL";
    ASSERT_TRUE(file_exists(plan)) << r.out;
    const uint64_t digest = plan_digest(read_file(plan));
    char shown[32];
    std::snprintf(shown, sizeof shown, "0x%016llxull", (unsigned long long)digest);
    EXPECT_EQ(digest, run.digest) << "plan digest " << shown << "\n" << read_file(plan);
  }
}

}  // namespace
