// Local search: the search loop with repeats and restarts, run on the
// action graph, and the bookkeeping of the best plan.
#pragma once

#include <cfloat>
#include <cstdint>

struct State;
struct PlanAction;

// Deadline of the "-quality" mode in CPU seconds since start-up; FLT_MAX
// until the first solution.
// (The figures of its best plan, plan_info_for_quality_mode, are kept with
// the plan writer, plans/output.h.)
extern float gmax_cpu_time_for_quality_mode;

// Runs the local search from `start` towards `goal`; the last saved plan is
// left in *plan. Returns the number of steps.
int LocalSearch(State* start, State* goal, PlanAction** plan);

// Judges the current plan against the best one; non-zero when better. Sets
// RvR.store_this_plan (0: equal quality with fewer actions, kept but not
// reported). Temporal problems get their makespan recomputed first.
int is_plan_better();

// Allocates the local search's work tables once for the run.
void allocate_data_for_local_search();
