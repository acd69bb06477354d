// One step of the local search: the choice of an inconsistency and its
// repair.
#pragma once

struct State;
struct PlanAction;
struct Inconsistence;

// Chooses one inconsistency by RvR.i_choice and repairs it; with nothing
// left to repair, leaves a candidate plan, records a quasi-solution or
// perturbs a finished plan. Returns 0.
// Refreshes the figures of the current plan: the action that ends last, the
// end time in the plan's numeric state and the plan quality read from the
// metric expression.
void refresh_plan_figures();

int search_step(int num_try, int plan_length, int r, PlanAction** plan_list, State* start, State* goal);

// The choosers; each is called only while an unsupported fact, a threat or
// a numeric inconsistency is listed (or, for some, a timed one).
Inconsistence* choose_inconsistence();
Inconsistence* choose_random_inconsistence();
Inconsistence* choose_min_level_cost_inconsistence();
Inconsistence* choose_min_level_constr_inconsistence();
Inconsistence* choose_min_level_constr_max_cost_inconsistence();
Inconsistence* choose_max_level_inconsistence();
Inconsistence* choose_min_cost_inconsistence();
Inconsistence* choose_max_cost_inconsistence();
// Index into unsup_fact of the fact chosen by the strategy; updates its
// tabu record.
int choose_min_cost_unsup_fact();
// A draw in [0, c): non-uniform (index k with probability 1/2^(k+1)) with
// RvR.nonuniform_random, else uniform. c must be positive.
int draw_index(int c);
// Fact f is in the fact tabu.
bool is_fact_in_tabu(int f);
