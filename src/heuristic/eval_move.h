// The default evaluation of a move of the local search: relaxed plans built
// from the level of the move for what the graph would still need after it.
#pragma once

#include "heuristic/eval_cost.h"

// Evaluates insertion or removal `element` and writes its cost record. The
// caller has set Hvar.constr, Hvar.action and the relaxed numeric state of
// the element's level.
void dg_action_cost(Neighbor* element);

// Costs, in the current relaxed plan, the needed facts of `level` that
// `action` threatens (nothing for a negative action).
void evaluate_mutex_in_relaxed_plan(int action, int level);
// Costs the facts that the relaxed plans of the open unsupported facts rely
// on and that `action` threatens.
void verify_supported_fact_in_relaxed_plan_for_inconsistences(int action, int level);
// Appends to Hvar.extended_unsup_facts the preconditions of `action` false at
// `level` (with action -1 at the goal level: the goals); the table grows.
void insert_extended_unsupported_facts_for_action(int action, int level);
// Trace dump of an action's conditions and effects at a level.
void print_act_eff_prec(int action, int level);
