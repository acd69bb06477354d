/*
 * Defines the neighbourhood slots, their count, the shared evaluation record and the tie-index
 * vector.
 */
#include "heuristic/eval_cost.h"

#include "base/settings.h"

Neighbor* neighb_vect[MAX_MAX_NODES];
int num_neighborhood = 0;
LocalSearchRecord local_search;
int pos_temp_vect[MAX_MAX_NODES];
