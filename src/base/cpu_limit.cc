#include "base/cpu_limit.h"

#include <sys/times.h>

#include "base/search_callbacks.h"
#include "base/settings.h"

CpuLimitPhase gcpu_limit_phase = CpuLimitPhase::Preprocessing;
int64_t gcpu_poll_countdown = kCpuPollPeriod;

int gcpu_limit_deferrals = 0;

void cpu_limit_check() {
  gcpu_poll_countdown = kCpuPollPeriod;
  if (gcpu_limit_deferrals > 0) return;
  if (gcpu_limit_phase == CpuLimitPhase::LocalSearch) end_local_search_past_time_limits();
  else check_cpu_limits();
}

bool cpu_limit_passed() {
  struct tms now;
  times(&now);
  const float t = DeltaTime(glob_start_time, now);
  // The local search ends the run past its total limit, the other phases
  // at the limit itself (check_time_and_length).
  if (gcpu_limit_phase == CpuLimitPhase::LocalSearch) return RvR.max_cputime > 0 && t > RvR.max_cputime;
  return gcmd_line.max_cpu_time != 0.0f && t >= gcmd_line.max_cpu_time;
}
