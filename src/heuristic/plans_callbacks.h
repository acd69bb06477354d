// Calls of the heuristic into the plan output's diagnostic dumps; defined
// there.
#pragma once

// The reachability costs of the facts at `level` (-1: from the initial
// state) on standard output.
void print_cri_computed_costs(int level);
