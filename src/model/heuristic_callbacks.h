// Calls of the ground-model analysis into the heuristic's reachability
// records, defined by the heuristic.
#pragma once

#include <cstddef>
#include <cstdint>

struct dg_inform;

// Best action of an initial reachability record that stands for a fact of
// the initial state.
#define BEST_ACT_INITIAL (-2)

// Allocates the per-fact reachability arrays of the heuristic (records,
// earliest times, the fact and action sets of a relaxed plan; `fact_words`
// words per fact set) unless they exist.
void allocate_initial_reachability_records(size_t fact_words);

// Reachability record of `fact` at level -1; null when there is none.
const dg_inform* initial_reachability_record(int fact);

// Best action of a fact's initial reachability record.
int init_ri_best_act(const dg_inform* ri);

// Offers a best achiever of `fact` to the reachability arrays.
void cri_insert_ftcost(int fact, int num_actions, int best_action, float cost, float time);

// Facts of the relaxed state of the move evaluation under way.
const uint32_t* relaxed_state_facts();
