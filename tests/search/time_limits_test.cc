// The CPU limits read inside long loops end the run as the phase that is
// running ends on them; in the middle of a local-search step only the limits
// that end the run act, and one that hands over to the best-first search is
// left to the check between two steps.
#include <gtest/gtest.h>
#include <sys/times.h>

#include <string>

#include "base/cpu_limit.h"
#include "base/settings.h"
#include "support/expect_fatal.h"

namespace {

// Settings of a run whose clock reads 5 s.
void run_at_five_seconds() {
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  RvR.verbose = 0;
  RvR.noout = 1;
  times(&glob_start_time);
  glob_start_time.tms_utime -= 500;
  gcpu_limit_phase = CpuLimitPhase::Preprocessing;
}

TEST(CpuLimitDeathTest, EachPhaseEndsTheRunItsOwnWay) {
  // Limits in seconds; the clock reads 5. "run limit" is "-T"/"-cputime"
  // as preprocessing and the best-first search read it, "total" and "own"
  // are the local search's "-cputime" and "-cputime_localsearch".
  const struct Case {
    const char* name;
    CpuLimitPhase phase;
    int modality, wanted, bestfirst, solutions, numeric;
    float total, own, run_limit, optimization;
    int status;          // -1: the run goes on
    const char* output;  // expected in the output of an ended run
  } cases[] = {
      {"preprocessing", CpuLimitPhase::Preprocessing, 1, 1, 1, 0, 0, 1800, 1200, 1, 0, 1,
       "\nError: max cpu-time reached\n"},
      {"preprocessing without limit", CpuLimitPhase::Preprocessing, 1, 1, 1, 0, 0, 1, 1, 0, 0, -1, ""},
      {"best-first, optimisation limit after a plan", CpuLimitPhase::Preprocessing, 3, 2, 1, 1, 0, 1800, 1200, 0, 2,
       1, "max optimization cpu-time reached"},
      {"local search, total limit", CpuLimitPhase::LocalSearch, 1, 1, 1, 0, 0, 1, 1, 1, 0, 0,
       "\n\nMax time exceeded.\n"},
      {"local search, optimisation limit", CpuLimitPhase::LocalSearch, 3, 2, 1, 1, 0, 1800, 1200, 0, 2, 1,
       "max optimization cpu-time exceeded"},
      // Past its own limit the search hands over after the step: to a
      // best-first search that goes on, to one whose first check ends the
      // run, or to none.
      {"own limit, best-first goes on", CpuLimitPhase::LocalSearch, 1, 1, 1, 0, 0, 1800, 1, 10, 0, -1, ""},
      {"own limit, best-first stops", CpuLimitPhase::LocalSearch, 1, 1, 1, 0, 0, 1800, 1, 1, 0, 1,
       "\nError: max cpu-time reached\n"},
      {"own limit, no best-first", CpuLimitPhase::LocalSearch, 1, 1, 0, 0, 0, 1800, 1, 1, 0, 0,
       "\n\nMax time exceeded for LocalSearch\n"},
      {"quality without plan", CpuLimitPhase::LocalSearch, 2, 1000, 1, 0, 0, 1, 1, 1, 0, 1,
       "\nError: max cpu-time reached\n"},
      {"quality without plan, numeric", CpuLimitPhase::LocalSearch, 2, 1000, 1, 0, 1, 1, 1, 1, 0, 0,
       "\n\nMax time exceeded.\n"},
      {"quality with a held plan", CpuLimitPhase::LocalSearch, 2, 1000, 1, 1, 0, 1, 1, 1, 0, 0,
       "In order to find better solutions, please use option -n."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto set_up = [&] {
      run_at_five_seconds();
      gcpu_limit_phase = c.phase;
      RvR.modality = c.modality;
      RvR.num_solutions_wanted = c.wanted;
      RvR.bestfirst = c.bestfirst;
      RvR.num_solutions = c.solutions;
      RvR.numeric_actions = c.numeric;
      RvR.max_cputime = c.total;
      RvR.max_cputime_localsearch = c.own;
      gcmd_line.max_cpu_time = c.run_limit;
      gcmd_line.optimization_cpu_time = c.optimization;
    };
    if (c.status < 0) {
      set_up();
      testing::internal::CaptureStdout();
      for (uint32_t i = 0; i < 2 * kCpuPollPeriod; i++) cpu_limit_poll();
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      continue;
    }
    EXPECT_FATAL(
        {
          set_up();
          for (uint32_t i = 0; i < 2 * kCpuPollPeriod; i++) cpu_limit_poll();
        },
        c.status, c.output);
  }
  gcpu_limit_phase = CpuLimitPhase::Preprocessing;
}

// While a found plan is counted, held and written, the clock is not read:
// the quality mode's deadline met there would write a kept list that is not
// rebuilt yet (an empty or partial plan). The first reading after the scope
// meets the limit.
TEST(CpuLimitDeathTest, NoReadingWhileAPlanIsKept) {
  auto quality_run_past_its_limit = [] {
    run_at_five_seconds();
    gcpu_limit_phase = CpuLimitPhase::LocalSearch;
    RvR.modality = 2;
    RvR.num_solutions_wanted = 1000;
    RvR.num_solutions = 1;
    RvR.max_cputime = 1;
  };
  quality_run_past_its_limit();
  testing::internal::CaptureStdout();
  {
    const CpuLimitDeferral keeping;
    {
      const CpuLimitDeferral writing;
      for (uint32_t i = 0; i < 2 * kCpuPollPeriod; i++) cpu_limit_poll();
    }
    for (uint32_t i = 0; i < 2 * kCpuPollPeriod; i++) cpu_limit_poll();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(gcpu_limit_deferrals, 0);
  EXPECT_FATAL(
      {
        quality_run_past_its_limit();
        {
          const CpuLimitDeferral keeping;
          for (uint32_t i = 0; i < 2 * kCpuPollPeriod; i++) cpu_limit_poll();
        }
        for (uint32_t i = 0; i < 2 * kCpuPollPeriod; i++) cpu_limit_poll();
      },
      0, "In order to find better solutions, please use option -n.");
  gcpu_limit_phase = CpuLimitPhase::Preprocessing;
}

}  // namespace
