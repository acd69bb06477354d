// Neighbourhoods and moves of the numeric, timed and derived repairs.
#pragma once

struct FactNode;
struct Inconsistence;
struct GdpTupleStore;

// Candidate moves for comparison entry `incons` (numeric); num_neighborhood.
int define_neighborhood_for_numeric_actions(Inconsistence* incons, int reset);
// Applies one of `num` numeric moves; -1 when empty under action tabu, 0
// after a restart move.
int fix_unsup_num_fact(Inconsistence* incons, int num);
// Moves of a timed entry: a later window, then removals along the critical
// path; num_neighborhood.
int define_neighborhood_for_timed_fact(FactNode* node, float* shift, int reset);
// Repairs a timed entry with `num` moves; an empty neighbourhood drops it.
int fix_unsup_timed_fact(Inconsistence* incons, int num, float shift);
// Insertion moves for the smallest tuples of derived fact `fact`.
int create_min_tuple_neighborhood(GdpTupleStore* store, int fact, int level);
