// Watch on the run's CPU-time limits inside long loops.
//
// The limits are tested between the phases of the run and between the steps
// of the local search, but a single phase, a single expansion of the
// best-first search or a single search step can run for seconds on a large
// problem. Their long loops call cpu_limit_poll() once per unit of work: it
// costs a decrement and a test, and every kCpuPollPeriod units it reads the
// process clock. Past a limit the run ends where it is, the way the running
// phase ends on that limit.
#pragma once

#include <cstddef>
#include <cstdint>

// How the limits end the run in the phase that is running.
enum class CpuLimitPhase : uint8_t {
  // Preprocessing and the best-first search: "-cputime"/"-T" end the run
  // with "Error: max cpu-time reached" and status 1, and so does
  // "-optimization_cpu_time" once a plan exists (check_time_and_length).
  Preprocessing,
  // The local search: its own ending of the run (search_callbacks.h): the
  // "-quality" plan held in memory is written at its deadline or at
  // "-cputime", which ends other modes with "Max time exceeded." and
  // status 0.
  LocalSearch,
};

// Work units between two readings of the clock. A unit is one pass of an
// inner loop, a few hundred instructions at most; a loop whose pass does
// much more counts more units per pass.
constexpr uint32_t kCpuPollPeriod = 2048;

// Units of one pass over a bit row of `words` 32-bit words, and over a list
// of `n` entries.
constexpr uint32_t cpu_row_units(size_t words) { return 1 + (uint32_t)(words / 64); }
constexpr uint32_t cpu_list_units(int n) { return n > 64 ? 1 + (uint32_t)(n / 64) : 1; }

extern CpuLimitPhase gcpu_limit_phase;
// Units left before the next reading. Of a type that no array of the long
// loops has (they hold 32-bit ints, bit words and floats), so that counting
// does not make the compiler reload their data after every unit.
extern int64_t gcpu_poll_countdown;

// Scopes in which the clock is not read (nested scopes count): a found plan
// is being kept or written, and the records it is read from are half made
// (a kept list released and not yet rebuilt, a solution counted before its
// plan is held). A limit passed meanwhile is met by the next reading after
// the scope; the scopes do a plan's worth of work, no search.
extern int gcpu_limit_deferrals;
struct CpuLimitDeferral {
  CpuLimitDeferral() { ++gcpu_limit_deferrals; }
  ~CpuLimitDeferral() { --gcpu_limit_deferrals; }
  CpuLimitDeferral(const CpuLimitDeferral&) = delete;
  CpuLimitDeferral& operator=(const CpuLimitDeferral&) = delete;
};

// Reads the clock now and ends the run when a limit of the running phase is
// passed (outside a CpuLimitDeferral scope).
[[gnu::cold]] void cpu_limit_check();

// Counts `units` of work; reads the clock once kCpuPollPeriod units have
// been counted since the last reading.
inline void cpu_limit_poll(uint32_t units = 1) {
  gcpu_poll_countdown -= units;
  if (__builtin_expect(gcpu_poll_countdown > 0, 1)) return;
  cpu_limit_check();
}

// Whether the run's CPU limit ("-cputime", "-T") is passed, as the running
// phase counts it; reads the clock and ends nothing. For work done after a
// plan is found that may stop short, leaving the end of the run to the next
// reading of the clock (see CpuLimitWatch).
bool cpu_limit_passed();

// Counts work like cpu_limit_poll, but only tells, every kCpuPollPeriod
// units, whether the run's CPU limit is passed; once it is, it stays so.
// The first count reads the clock: work begun past the limit stops at once.
struct CpuLimitWatch {
  int64_t countdown = 0;
  bool passed = false;
  bool count(uint32_t units = 1) {
    if (passed) return true;
    countdown -= units;
    if (__builtin_expect(countdown > 0, 1)) return false;
    countdown = kCpuPollPeriod;
    passed = cpu_limit_passed();
    return passed;
  }
};
