// Calls of the run settings into the heuristic, defined by the heuristic.
#pragma once

// Empties the heuristic's working record and the numeric reachability
// record: no pooled records, registries or scratch sets.
void reset_heuristic_records();
