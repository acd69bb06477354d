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

// Re-examines every precondition of the plan and the numeric goals and
// enters the failures in the inconsistency lists.
void check_num_prec();

// The current graph, whose only inconsistencies are unsupported timed
// preconditions, beats the best quasi-solution.
int is_quasi_sol_better();

// Time limits of the search: true when the local search must stop; some
// limits end the process. `search_time` holds the search time of the latest
// solution.
bool check_cpu_time(float* search_time);
