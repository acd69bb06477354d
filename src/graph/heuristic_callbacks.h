// Calls of the action graph into the heuristic evaluation; defined there.
#pragma once

struct Inconsistence;

// Drops the reachability information kept for a level.
void reset_computed_dg_costs(int level);

// Computes the relaxed plan of a flaw that has just entered its list
// (recompute 1) into the entry's relaxed sets.
void define_supported_fact_for_relaxed_plan_of_inconsistences(Inconsistence* entry, int recompute);
