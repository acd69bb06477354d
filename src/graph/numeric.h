// Numeric state of the action graph: the values of every composite numeric
// variable at each level (before and after the at-start effects of the
// level's action), their refresh and upward propagation after a change, the
// numeric effects of graph actions with the numeric needs that run down the
// levels, and the tests of numeric comparisons at a level, on relaxed bounds
// and against the actions of lower levels.
//
// A comparison stored at a level holds when its value lies within 0.01 of
// 1.0 (comparisons are stored as 1.0 or 0.0).
#pragma once

#include <cstdint>

// ---- Evaluation of one expression node ---------------------------------------

// Value of the expression rooted at `cvar` over a pair of value arrays read
// as upper and lower bounds; `flag` picks the array a leaf is read from at
// the root (true: `upper`). Minus, division and unary minus swap the bounds
// of the operand they invert; a comparison is 1.0 when some values within
// the bounds satisfy it. Passing one array twice evaluates exactly (except
// that EQUAL_OP then always gives 0.0).
float ri_eval_comp_var(int cvar, const float* upper, const float* lower, bool flag);

// Re-evaluates one expression or comparison from its operands' entries in
// `src` and stores the result in `dst` at the node's own index; a comparison
// whose truth value changes is recorded at `level` (see
// insert_values_unsup_num_fact).
void eval_comp_var_non_recursive(int cvar, const float* src, float* dst, int level);

// Applies numeric effect `effect` (index into gcomp_var_effects) to the
// values in `src`; writes the changed variable's new value into `dst` and
// returns it.
float eval_comp_var_non_recursive_effects(int effect, const float* src, float* dst);

// ---- Numeric state per level -------------------------------------------------

struct LevelNumericState;

// Sets in `set` the bit of node n and of every node computed from it, at any
// depth (as add_affects_list does, from a table kept per node).
void mark_dependants(int n, uint32_t* set);
// The same; returns the bits it set that were not set before (0: none).
uint32_t or_dependants(int n, uint32_t* set);
// Forgets that table (built again on next use).
void drop_numeric_dependants();

// Counts the passes that write the values of levels (refresh, copies,
// propagation, the effects of graph actions): a reader may keep what it
// derived from the values while the count and ggraph_change_count stay.
extern int64_t gnumeric_values_change;

// Sets the numeric need of node `c` in a level's state, keeping the level's
// set of needed nodes (needed_cvars, needed_words) in step. Every write of
// w_is_goal goes through here.
void set_num_need(LevelNumericState& ns, int c, int16_t need);

// Sets whether comparison `c` is a condition of the level's action or a goal
// there (w_is_used), and clears every entry of a level's row. Every write of
// w_is_used goes through these two, which keep a count per comparison of the
// level records where it is set: the recheck of changed comparisons skips
// the levels of a comparison set nowhere.
void set_comparison_used(LevelNumericState& ns, int c, int16_t used);
void clear_comparison_uses(LevelNumericState& ns);

// Marks the changed variable of the action's i-th numeric effect, with every
// node computed from it, in the start or end mark set of `level`.
void set_modified_var(int action, int level, int i);

// Applies the action's i-th (end) numeric effect from the values of `level`
// into the values of `level` + 1 and marks it there.
void apply_numeric_effect_at_end(int action, int level, int i);

// True when some numeric effect of the action at `level` reads or writes a
// variable of `used`; sets bit i of `which` for each such effect i and adds
// its changed variable (with its dependants) to `used`; ors into *grew the
// bits it added to `used` that were not set before.
bool which_effects(int level, uint32_t* used, uint32_t* which, uint32_t* grew);

// Re-evaluates the marked expressions and comparisons of `level` (> 0).
void refresh_cvars(int level);

// The value of the metric's expression at the goal level
// (RvR.curr_plan_length) with the plan's end time (total-time, node 1) taken
// as `end_time`: the nodes that read it are computed again as the level
// computes them, the others keep the level's values; nothing is written.
// 0 without a metric.
float metric_value_at_end_time(float end_time);

// Makes level `to` a copy of level `from`, marking the differences in the
// mark sets of `to` when `mark` is set.
void copy_num_values_from_level_to_level(int from, int to, int mark);

// Composite variable 1 is the plan's end time: the plan-change entry writes
// it into the goal level only and no effect changes it. Gives level `to` the
// end time of level `from` and re-evaluates the nodes computed from it, so
// that a level opened below the goal does not carry the goal's end time down
// (the upward propagation copies only what changed, and would leave such a
// level with expressions over the end time that disagree with it).
void copy_end_time_from_level(int from, int to);

// Carries the changes marked at level `from` up through the levels to `to`.
void propagate_cvars(int from, int to);

// Record of comparisons whose truth value changed: mode 0 empties it, mode 1
// enters `cvar` at `level` (keeping its lowest level; a negative level is
// ignored), mode 2 re-checks the recorded comparisons against the list of
// unsatisfied numeric conditions and empties it.
void insert_values_unsup_num_fact(int mode, int cvar, int level);

// Number of comparisons in the change record, and its i-th entry.
int num_changed_comparisons();
void changed_comparison(int i, int* cvar, int* level);

// ---- Numeric effects of graph actions and numeric needs -----------------------

// Applies the numeric effects of the action just placed at `level` and
// propagates the new values to the last level.
void apply_numeric_effects_of_action(int action, int level);
// Withdraws the numeric effects of the action just removed from `level`.
void remove_numeric_effects_of_action(int action, int level);
// Drops every unsatisfied numeric condition that now holds at its level.
void clean_unsup_num_fact();
// True when the action of `level` blocks the needs of comparison |cvar|.
bool check_numeric_precond_interference(int cvar, int level);
// Adds / withdraws `amount` needs of comparison |cvar| at `level` and below,
// down to the first interfering level.
void backward_numeric_precond_propagation(int cvar, int level, int amount);
void backward_numeric_precond_remotion(int cvar, int level, int amount);
// Adjusts the needs below `level` of the comparisons the level's action
// interferes with: `withdraw` 1 right after an insertion, 0 before a removal.
void update_numeric_wisgoal_from(int level, int withdraw);

// ---- Numeric condition tests --------------------------------------------------

// Comparison |cvar| holds at the start of `level` / after the at-start
// effects of the level's action. May store a re-evaluated value.
uint8_t is_num_prec_satisfied(int cvar, int level);
uint8_t is_num_prec_satisfied_after_start(int cvar, int level);
// Comparison |cvar| can hold on the relaxed numeric bounds of the
// evaluation under way.
uint8_t is_num_prec_satisfied_in_common_level(int cvar);
// Whether inserting `action` at `level` (below `target`) / removing the
// action of `level` would leave comparison |cvar| true at `target`, as far as
// this estimate goes.
bool does_action_support_numeric_precond_in_down_level(int cvar, int action, int target,
                                                       int level);
bool does_action_remotion_support_numeric_precond_in_down_level(int cvar, int target, int level);
