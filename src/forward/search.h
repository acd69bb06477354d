// Forward search: best-first search over states with a relaxed fixpoint
// heuristic, and the search states shared with the driver and grounding.
#pragma once

#include <cstdint>

#include "base/state.h"

// A state whose fact array holds `capacity` entries, no facts, no values.
State* new_State(int capacity);

// Copies src's facts into dest (allocating dest's fact array with src's
// count when dest has none) and, when src has numeric values, gives dest a
// fresh copy of the gnum_comp_var values.
void source_to_dest(State* dest, State* src);

// Best-first search from ginitial_state to the goals of ggoal_state; on
// success the plan is gplan_ops[0 .. gnum_plan_ops - 1].
bool do_best_first_search();

// Enforced hill-climbing; no search mode selects it.
bool do_enforced_hill_climbing(State* start, State* goal);

extern int32_t gevaluated_states;  // states evaluated by the heuristic
extern int32_t gmax_search_depth;  // deepest level of enforced hill-climbing
extern int32_t max_state_facts;    // fact capacity of search states
extern int32_t gplan_ops[3000];    // the plan found, one operator per step
extern int32_t gnum_plan_ops;
