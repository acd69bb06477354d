// Numeric intervals of the reachability fixpoint: every composite numeric
// variable carries an upper and a lower value that the best increasing,
// decreasing and assigning actions found so far widen pass by pass; a
// comparison whose interval evaluation is true counts as reached.
#pragma once

#include <cstdint>
#include <vector>

// Registers the variables of comparison/expression `cvar` with the direction
// in which each must move (increase = true at a comparison's root).
void add_tested_vars_for_cvar(int cvar, int32_t* increase_needs, int32_t* decrease_needs, uint32_t* tested_vars,
                              bool increase);
// Undoes one registration.
void sub_tested_vars_for_cvar(int cvar, int32_t* increase_needs, int32_t* decrease_needs, uint32_t* tested_vars,
                              bool increase);

// Number of distinct unsatisfied comparisons among the conditions of action
// `ef`; records the action in Numeric.num_prec_actions for every comparison
// it tests.
int count_unsatisfied_num_preconds(int ef, const uint32_t* satisfied);

// Enters the numeric effects of action `ef` into the best-action tables and
// the comparison supports (upper/lower values of the pass).
void set_best_for_compvar(int ef, const float* upper, const float* lower);

// Offers action `ef` (its effect `effect`, an index of gcomp_var_effects) as
// numeric support of comparison `cvar`; kind INCREASE_OP or DECREASE_OP.
void cri_insert_numeric_ftcost(int cvar, int ef, int effect, int kind);

// Widen a variable's bounds by its best action; true when a bound moved.
bool apply_best_assign_for_var(int var, float* upper, float* lower);
bool apply_best_increase_for_var(int var, float* upper);
bool apply_best_decrease_for_var(int var, float* upper, float* lower);

// Recomputes the bounds of the changed expressions and comparisons in index
// order; returns how many comparisons became true.
int refresh_max_min_value(float* upper, float* lower, const uint32_t* changed);

// Bounds that hold for every value the actions in `applied` (a bit set over
// actions) can give, applied any number of times and in any order, from the
// values `initial`: an increase by an amount that can be positive leaves a
// variable without upper bound, one by an amount that can be negative
// without lower bound (a decrease the other way round); an assignment widens
// the bounds to those of its amount, and one whose amount keeps growing
// (it reads its own variable, or one that another assignment keeps raising)
// leaves the bound unbounded after a few rounds. Fills `upper` and `lower`
// with one entry per composite variable, expressions and comparisons
// evaluated from them.
void bounds_of_repeated_effects(const uint32_t* applied, const float* initial, std::vector<float>* upper,
                                std::vector<float>* lower);

// Gives comparison `cvar`, satisfied through bounds_of_repeated_effects,
// a support where it has none (no assigning, increasing or decreasing
// action): the first action of `applied` with an effect that moves the
// comparison's sides the way it needs (its amount's sign decides the way of
// an increase or a decrease), else the first whose effect changes a
// variable the comparison reads. `upper` and `lower` are the bounds the
// amounts are read from.
void support_widened_comparison(int cvar, const uint32_t* applied, const float* upper, const float* lower);

// Marks the comparisons whose upper value is true as satisfied (lowering the
// counts of the actions testing them); true when there is progress.
bool verify_num_preconditions(uint32_t* satisfied, int32_t* increase_needs, int32_t* decrease_needs,
                              uint32_t* tested_vars, const float* upper);

// Widens Hvar.ri_max_values / ri_min_values by `times` applications of the
// numeric effects of action `ef`.
void ri_apply_action_effects_to_max_min_value(int ef, int times);

// Repetitions needed to cover `gap` with steps of `amount`: the ceiling of
// gap / amount, at least 1; 1 as well when the quotient is not finite or its
// ceiling does not fit an int; at most MAXCOST.
int repetitions_for(float gap, float amount);
