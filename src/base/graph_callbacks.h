// Calls of the run settings into the action graph, defined by the graph.
#pragma once

// Empties the graph's working records: no free list cells.
void reset_graph_records();
