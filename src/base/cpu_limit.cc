#include "base/cpu_limit.h"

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
