// Calls of the heuristic into the local search (a higher floor), defined in
// src/search.
#pragma once

// Capacity of an action list of the numeric moves; the count is kept in the
// slot after the last entry (list[MAX_NUM_ACTIONS_LIST]).
constexpr int MAX_NUM_ACTIONS_LIST = 5000;

// Adds to `list` the actions whose numeric effects move expression or
// comparison `cvar` the wanted way (`increase` 1: upward) at `level`; with
// level -1 only marks them (a metric node lists every marked action). `top`
// is 1 for an outer call. The third argument is not used.
void create_neighborhood_for_compvar(int cvar, int increase, int unused, int* list, int top, int level);
