// The neighbourhood of the inconsistency being repaired: candidate
// insertions of an action at a level and removals of the action of a level.
#pragma once

#include "heuristic/eval_cost.h"
#include "heuristic/search_callbacks.h"

struct FactNode;
struct NoopNode;

// Empties the neighbourhood.
void reset_neighborhood();
// Appends a copy of `n` unless a filter refuses it (insertion into levels
// frozen by the input plan, removal of a fixed action). The 32768th element
// ends the run (status 1).
void insert_element_in_neighb(const Neighbor* n);
// Action a was removed from the plan less than RvR.tabu_length steps ago
// (with RvR.tabu_act).
bool is_action_in_tabu(int a);

// Moves that would repair the unsupported fact of `node`; `top` is 1 for the
// call of the search step (the neighbourhood is emptied first). Returns the
// number of elements.
int define_neighborhood(FactNode* node, int top);
// The same for the relaxed-plan heuristics and derived facts: insertions are
// kept by their quick insertion estimates (per achiever its best levels;
// with the cuts, none far above the best candidate); the best candidate
// comes last.
int define_restricted_neighborhood(FactNode* node, int top);
// Settles a threatened no-op while a graph is rebuilt: the threat is
// accepted and its entry leaves the list. Returns 0.
int define_neighborhood_for_threats(NoopNode* noop, int reset);

// One insertion move for every action of `list` (count in
// list[MAX_NUM_ACTIONS_LIST]) repairing comparison |comparison| at `level`;
// returns the count.
int define_neighborhood_for_compvar_in_down_level(int comparison, int* list, int level);
// Removal moves for comparison |comparison| false at `level`.
void create_remotion_neighborhood_for_compvar(int comparison, int level);
