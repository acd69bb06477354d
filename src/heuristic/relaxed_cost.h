// Relaxed-plan costing of a fact at a level of the action graph: the best
// achiever is chosen, added to the relaxed plan of the evaluation under way,
// its preconditions supported in turn and its effects applied to the relaxed
// state; the totals accumulate in Hvar.
#pragma once

#include <cstdint>

#include "heuristic/eval_cost.h"

// Supports fact `fact` (or comparison -k) at `level` for an action at
// `action_level`. Result: the chosen achiever's weight, 0 when nothing was
// added, 1 for a skipped fact or an achiever already counted, MAXCOST when
// the fact cannot be supported.
float compute_relaxed_fact_cost(int fact, int level, EvalCost* cost, int action_level, float time_offset);
// Counts `action` into the relaxed plan for `fact`: 1 counted, 0 already
// there, -1 refused (it entered the plan for this same fact).
int insert_action_inlist(int action, int fact);
// Appends a fact to the fact work list once.
void ls_insert_fact_inlist(int fact);
// The registry of preconditions found already supported.
void insert_supported_preconds(int fact);
void update_supported_precond_for_action(int action);
void reset_supported_preconds();
// Threatened facts of the relaxed plan after `action` joined it.
void update_threated_facts_in_bitvect(int action, uint32_t* facts);
// Clears the facts `action` is mutex with.
void remove_action_mutex_facts_in_bitvect(int action, uint32_t* facts);
// Allocates the relaxed-plan arrays that are sized by the model (once per
// size).
void ensure_relaxed_plan_arrays();
// Starts a new relaxed plan: counts, totals and plan sets cleared.
void reset_relaxed_plan_state();
