// Calls of the action graph into the local search (a higher floor), defined
// in src/search.
#pragma once

struct ActionNode;
struct NoopNode;

// Raises the mutex multiplier of action `a` (the insertion of an action that
// breaks needed no-ops, and a truth stopped by a mutex action); returns the
// new multiplier.
float update_mutex(int a);
// The same for the per-level multipliers ("-lm_multilevel").
void update_mutex_multilevel(int level, int a);

// Number of the plan action's add effects needed at the next level: end adds
// that are true-critical there, and at-start adds it keeps at end whose node
// there is needed. A node not in use is an internal error.
int action_eff_cost(ActionNode* act);

// Builds the moves that repair the threat to the no-op `noop` (the graph
// of a restart drops threats of a stored plan that have none); returns the
// number of moves.
int define_neighborhood_for_threats(NoopNode* noop, int max_level);
