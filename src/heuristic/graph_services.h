// What the heuristic uses of the action graph: action cost and duration,
// the bounded evaluation of numeric expressions and the timed-window choice.
#pragma once

#include "graph/action_cost.h"

// Value of expression `cvar` over the bound arrays; `upper` selects the
// array read at the root.
float ri_eval_comp_var(int cvar, const float* upper_values, const float* lower_values, bool upper);
// Earliest start at or after `start` that the timed windows of action `a`
// allow; -1 when some timed precondition has no window (*unsupported counts
// them).
float search_for_pc_intervals(int a, int level, int* unsupported, float start);
