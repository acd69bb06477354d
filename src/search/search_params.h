// Parameters the local search adapts while it runs (noise, tabu length,
// the strategy of the inconsistency choice) and the Lagrange multipliers of
// preconditions and mutex conflicts.
#pragma once

// Once before every step: follows the variation of the inconsistency count
// over the last 25 steps. Returns 1.
int set_param(int num_inconsistences);
// At the start of every repeat: back to the user's values.
void reset_heuristic_parameters();
// At the start of restart r, after its graph is built.
void set_heuristic_parameters(int r);
// Once when the local search starts.
void intial_heuristic_param();
// After a solution is saved; `saved_length` is what the plan save returned.
void reset_plan_param(int saved_length);
// After every step: raise the multipliers of what was in trouble, then decay
// the others.
void update_precond();
void update_decr_me_prec();
void update_precond_multilevel();
void update_decr_me_prec_multilevel();

// Clears the ring of inconsistency counts (a new run in the same process).
void reset_unsat_ring();
