// Local search: the search loop with repeats and restarts, run on the
// action graph.
#pragma once

struct State;
struct PlanAction;

// Runs the local search from `start` towards `goal`; the last saved plan is
// left in *plan. Returns the number of steps.
int LocalSearch(State* start, State* goal, PlanAction** plan);

// Judges the current plan against the best one; non-zero when better.
int is_plan_better();

// Allocates the local search's work data.
void allocate_data_for_local_search();
