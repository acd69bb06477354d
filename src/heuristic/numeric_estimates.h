// Numeric estimates of the heuristic: how many actions a false comparison
// still needs, what an action's numeric effects do to a value vector and to
// the relaxed numeric bounds.
#pragma once

#include <cstdint>

#include "graph/heuristic_callbacks.h"

// Action count of comparison `cvar` (an index of gcomp_var) when its right
// operand has value `right` and its left operand `left`. An equality counts
// as the non-strict comparison in the direction its left side has to move.
int number_of_actions_for_unsup_numeric_precondition(int cvar, float right, float left);
// The same with both operands evaluated on the values of level `level`.
int num_action_for_unsup_num_precondition(int cvar, int level);
// The same on the relaxed numeric state, optimistically.
int num_actions_unsup_num_precondition_in_common_level(int cvar, int level);

// Applies the i-th numeric effect of action `ef`: reads `source`, writes the
// changed variable into `target` and marks it and everything computed from
// it in `changed`.
void apply_numeric_effect_to(int ef, int i, const float* source, float* target, uint32_t* changed);

// Widens the relaxed numeric state by the numeric effects (entries -e) among
// the `count` entries of `effects`, each taken `times` times.
void apply_numeric_effects_set_in_common_level(int ef, int times, const int32_t* effects, int count);

// Value of expression `x` over `values`; with `is_effect`, the new value the
// effect gcomp_var_effects[x] gives its variable (also written to
// new_values).
float try_num_eff_in_level(int x, const float* values, float* new_values, bool is_effect);

// Cost of the comparisons needed at `level` that the numeric effects of
// action `ef` make false (by RvR.numeric_threats: their number, the largest
// or the summed action count).
float numeric_goal_interference(int ef, int level);
// Forgets the index of the comparisons computed from each node (built again
// from the model on next use).
void drop_comparison_users_index();

// Whether making numeric precondition |p| true would satisfy the numeric
// inconsistency Hvar.constr on the relaxed numeric state.
bool does_numeric_prec_support_inconsistence_in_common_level(int p);

