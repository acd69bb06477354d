// The run settings' reset also resets the action graph's and the heuristic's
// records. The checker links the settings for the readers but has neither a
// graph nor a heuristic, so here both resets have nothing to do.
#include "base/graph_callbacks.h"
#include "base/heuristic_callbacks.h"

void reset_graph_records() {}
void reset_heuristic_records() {}
