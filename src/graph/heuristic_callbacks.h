// Calls of the action graph into the heuristic evaluation; defined there.
#pragma once

#include <cstdint>

struct Inconsistence;

// Drops the reachability information kept for a level.
void reset_computed_dg_costs(int level);

// Computes the relaxed plan of a flaw that has just entered its list
// (recompute 1) into the entry's relaxed sets.
void define_supported_fact_for_relaxed_plan_of_inconsistences(Inconsistence* entry, int recompute);

// Updates the level's reachability information after `fact` was carried to
// the level by a no-op.
void cri_update_for_fact(int fact, int level);

// The relaxed numeric state of the evaluation under way: upper and lower
// bounds of every composite variable, and the cache bit set of the
// comparisons already found satisfiable on them.
float* hvar_common_level_max_values();
float* hvar_common_level_min_values();
uint32_t* hvar_common_level_bit_vect_cvars();

// Earliest time at which the fact is reached from the initial state.
float hvar_fact_earliest_time(int fact);

