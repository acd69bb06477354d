#include "search/restart_moves.h"

// STUB: the restart moves are not built yet. Without a perturbation the
// graph stays a candidate plan; the driver compares it again and ends the
// restart.
void restart_search() {}

// STUB: see restart_search.
void restore_empty_action_graph(State*, State*) {}

// STUB: see restart_search.
void load_quasi_sol() {}
