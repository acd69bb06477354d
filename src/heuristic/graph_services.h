// What the heuristic uses of the action graph: action cost and duration,
// the bounded evaluation of numeric expressions and the timed-window choice.
#pragma once

// Cost of action `a` at `level` (-1: as stored); *floor is set to 1 when the
// floor 0.1 was returned.
float get_action_cost(int a, int level, int* floor);
// Duration of action `a` at `level`.
float get_action_time(int a, int level);
// Value of expression `cvar` over the bound arrays; `upper` selects the
// array read at the root.
float ri_eval_comp_var(int cvar, const float* upper_values, const float* lower_values, bool upper);
// Earliest start at or after `start` that the timed windows of action `a`
// allow; -1 when some timed precondition has no window (*unsupported counts
// them).
float search_for_pc_intervals(int a, int level, int* unsupported, float start);
