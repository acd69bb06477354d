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

// Support of derived facts through the sets of basic facts that derive them.
// The store of candidate sets is the local search's own record.
struct GdpTupleStore;
// Fills `store` with the sets of basic facts that derive `fact` at `level`
// (parent_action: the action whose precondition it is); their number.
int create_gdp_path_for(int fact, int level, int parent_action, GdpTupleStore* store);
// The cheapest set of the store at `level` (its index), -1 when none; its
// facts through gdp_tuple_facts.
int dg_choose_best_facts_set(GdpTupleStore* store, int level);
// The facts of set `index` of the store and their number.
const int* gdp_tuple_facts(GdpTupleStore* store, int index, int* count);
// The best action that makes a set of the store true, with its level; the
// repetitions it needs (0 or less: none).
int choose_best_action_for_derived_predicate(GdpTupleStore* store, int fact, int level, int* best, int* best_level,
                                             int action_level);
