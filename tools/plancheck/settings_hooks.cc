// The run settings' reset also resets the action graph's and the heuristic's
// records, and the readers' clock reads may end a local search. The checker
// links the settings for the readers but has neither a graph, a heuristic
// nor a search, so here all three have nothing to do (and the checker sets
// no CPU limit).
#include "base/graph_callbacks.h"
#include "base/heuristic_callbacks.h"
#include "base/search_callbacks.h"

void reset_graph_records() {}
void reset_heuristic_records() {}
void end_local_search_past_time_limits() {}
