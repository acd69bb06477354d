// Process-time differences, pre-processing limits and the statistics block.
#include <gtest/gtest.h>
#include <sys/times.h>
#include <unistd.h>

#include <string>

#include "base/settings.h"
#include "driver/planner_info.h"
#include "grounding/inst_easy.h"
#include "grounding/inst_final.h"
#include "model/mutex.h"
#include "grounding/inst_hard.h"
#include "grounding/numeric.h"

namespace {

struct tms stamp(clock_t u, clock_t s, clock_t cu, clock_t cs) {
  struct tms t;
  t.tms_utime = u;
  t.tms_stime = s;
  t.tms_cutime = cu;
  t.tms_cstime = cs;
  return t;
}

TEST(Limits, DeltaTimeCountsOwnTicksOnly) {
  EXPECT_EQ(DeltaTime(stamp(7, 3, 1, 1), stamp(7, 3, 900, 900)), 0.0f);
  EXPECT_EQ(DeltaTime(stamp(100, 20, 0, 0), stamp(250, 70, 5, 5)), 2.0f);
  EXPECT_EQ(DeltaTime(stamp(0, 0, 0, 0), stamp(1, 0, 0, 0)), 0.01f);
}

void reset_limits() {
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  times(&glob_start_time);
}

// Spends CPU time until the process clock has advanced by `ticks`.
void burn_cpu(clock_t ticks) {
  struct tms start, now;
  times(&start);
  volatile unsigned long x = 0;
  do {
    for (int i = 0; i < 100000; i++) x = x + i;
    times(&now);
  } while ((now.tms_utime + now.tms_stime) - (start.tms_utime + start.tms_stime) < ticks);
}

TEST(Limits, NoLimitReached) {
  reset_limits();
  EXPECT_EQ(check_time_and_length(0), 1);
  gcmd_line.max_plan_length = 5;
  gcmd_line.max_cpu_time = 1000.0f;
  gcmd_line.optimization_cpu_time = 1e-6f;  // no plan yet: never fires
  burn_cpu(1);
  EXPECT_EQ(check_time_and_length(4), 1);
}

// Sends standard output to standard error, where EXPECT_EXIT reads it.
void output_to_stderr() {
  fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

TEST(LimitsDeathTest, LimitsEndTheRun) {
  reset_limits();
  gcmd_line.max_plan_length = -1;
  EXPECT_EXIT((output_to_stderr(), check_time_and_length(0)), testing::ExitedWithCode(1),
              "\nError: max plan length reached\n");
  gcmd_line.max_plan_length = 3;
  EXPECT_EXIT((output_to_stderr(), check_time_and_length(3)), testing::ExitedWithCode(1),
              "max plan length reached");

  // A death test runs in a child process with a clock of its own, so the
  // start stamp is taken there.
  reset_limits();
  gcmd_line.max_cpu_time = 0.01f;
  EXPECT_EXIT(
      {
        output_to_stderr();
        times(&glob_start_time);
        burn_cpu(2);
        check_time_and_length(0);
      },
      testing::ExitedWithCode(1), "\nError: max cpu-time reached\n");

  reset_limits();
  gcmd_line.optimization_cpu_time = 0.01f;
  RvR.num_solutions = 1;
  EXPECT_EXIT(
      {
        output_to_stderr();
        times(&glob_start_time);
        burn_cpu(2);
        check_time_and_length(0);
      },
      testing::ExitedWithCode(1), "\nWarning: max optimization cpu-time reached\n");
}

TEST(Limits, PlannerInfoBlock) {
  reset_limits();
  gtempl_time = 1.5f;
  greach_time = 0.25f;
  grelev_time = 0.0f;
  gconn_time = 2.0f;
  gnum_time = 0.5f;
  gmutex_total_time = 3.0f;
  gmutex_ft_time = 1.0f;
  gmutex_ops_time = 1.5f;
  gmutex_num_time = 0.5f;
  gsearch_time = 10.0f;
  gnum_easy_templates = 4;
  gnum_hard_mixed_operators = 2;
  gnum_pp_facts = 30;
  gnum_actions = 12;
  gnum_relevant_facts = 25;
  gnum_fullnum_initial = 3;
  gnum_comp_var = 9;
  gnum_mutex = 77;
  RvR.fixpoint_plan_length = 6;
  testing::internal::CaptureStdout();
  output_planner_info();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\n\ntime spent:    1.50 seconds instantiating 4 easy, 2 hard action templates"
            "\n               0.25 seconds reachability analysis, yielding 30 facts and 12 actions"
            "\n               0.00 seconds creating final representation with 25 relevant facts"
            "\n               2.00 seconds building connectivity graph"
            "\n               0.50 seconds creating 3 primary vars and 9 numeric relations"
            "\n               3.00 seconds creating 77 mutex relations, in 6 levels"
            "\n                    1.00 seconds for mutex between facts"
            "\n                    1.50 seconds for other logical mutex"
            "\n                    0.50 seconds for mutex from numeric effects"
            "\n              10.00 seconds searching, evaluating 0 states, to a max depth of 0"
            "\n              17.25 seconds total time"
            "\n\n");
  gtempl_time = greach_time = gconn_time = gnum_time = gmutex_total_time = gmutex_ft_time =
      gmutex_ops_time = gmutex_num_time = gsearch_time = 0.0f;
  gnum_easy_templates = gnum_hard_mixed_operators = gnum_pp_facts = gnum_actions =
      gnum_relevant_facts = gnum_fullnum_initial = gnum_comp_var = gnum_mutex = 0;
}

}  // namespace
