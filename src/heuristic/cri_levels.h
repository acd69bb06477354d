// Reachability information of the levels of the action graph: what it takes
// to make each fact true starting from the state of a level with the level's
// action applied, recomputed on demand and refined when a no-op carries a
// fact up to a level.
#pragma once

// Recomputes the information of every level below `level` that holds an
// action and whose information is out of date (with one recomputation per
// level of the action graph).
void verify_cri_until_level(int level);

// Fills the reachability arrays of Hvar from the facts true at `level` with
// `action` forced in; set_computed_dg_costs stores them.
void cri_heuristic_for_action(int action, int level);

// cri_update_for_fact (the update pass after a no-op carried a fact to a
// level) is declared with the graph's callbacks.
