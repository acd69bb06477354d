// Quick estimates of inserting one action at one level, used to rank and
// filter candidate insertions before the full evaluation of a move.
#pragma once

#include "heuristic/eval_cost.h"

// Writes weight, act_cost, act_time and num_actions of `out` and returns a
// ranking value (MAXCOST when the action cannot be used). `prior_time` is
// the time already used by earlier actions of a relaxed plan; FLT_MAX
// switches the timed-window check off. Dispatches on
// RvR.relaxed_neighborhood_evaluation.
float dg_insertion_action_cost(int action, int level, EvalCost* out, float prior_time);
// Preconditions combined by their maximum.
float max_neighborhood_evaluation(int action, int level, EvalCost* out, float prior_time);
// dg_insertion_action_cost(action, level, out, 0.0f) for a caller that reads
// the returned value and weight_cost(out) only, while that weighted cost is
// the execution cost, no timed literals are handled and no trace prints:
// the times of the supported conditions, which only act_time reads, are not
// looked up then (act_time is left incomplete).
float dg_insertion_action_weight(int action, int level, EvalCost* out);
// Preconditions supported by a relaxed plan of best achievers.
float relaxed_neighborhood_evaluation(int action, int level, EvalCost* out, float prior_time);
// Adds `action` and, recursively, the best achievers of its unsupported
// preconditions to the relaxed plan of the Hvar.ri_* fields. Facts are tested
// at `level`; `info_level` names where the records of over-all and at-end
// preconditions come from (below 0: level -1). 0: negative action or count
// past the bound; 1: counted; 2: an unreachable comparison.
int compute_fast_fact_cost(int level, int info_level, int action);
