// The partial-order plan and the consistency check of the numeric values of
// the action graph. All output goes to standard output unless a file is
// named; nothing here changes the model.
#pragma once

#include <cstdio>

#include "heuristic/plans_callbacks.h"

// Completes the ordering matrix of the current plan from its causal links
// and writes one "(A)-->(B)[KIND]\n" line per ordered pair of plan actions.
void write_pop_lines(FILE* fp);

// The same lines on standard output after two line ends.
void print_pop();

// Recomputes every arithmetic expression and comparison from the values of
// `level` and ends the run with status 1 on a value that does not match.
void check_consistency(int level);

// The lists of unsupported facts and threatened no-ops.
void print_unsup_fact_vect();
void print_unsup_timed_fact();
void print_unsup_num_facts();

// The levels of the action graph: true facts and used actions of the levels
// below `n` and the goal level (print_temporal_plan); every mark of one level
// (my_print_plan_level) or of levels 0 .. n (my_print_plan_all).
void print_temporal_plan(int n);
void my_print_plan_level(int level);
void my_print_plan_all(int n);

// The values of the changing numeric variables level by level, each level
// checked with check_consistency.
void print_num_levels_and_actions();

// Reachability costs of the facts at `level` (-1: from the initial state):
// print_cri_computed_costs, declared in heuristic/plans_callbacks.h.
// Costs of the unsupported facts (only with a heuristic above 3).
void print_cost_of_unsupported_facts();
