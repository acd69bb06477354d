// Reachability information of the levels of the action graph: what it takes
// to make each fact true starting from the state of a level with the level's
// action applied, recomputed on demand and refined when a no-op carries a
// fact up to a level.
#pragma once

#include <cstdint>

// Recomputes the information of every level below `level` that holds an
// action and whose information is out of date (with one recomputation per
// level of the action graph).
void verify_cri_until_level(int level);

// Fills the reachability arrays of Hvar from the facts true at `level` with
// `action` forced in; set_computed_dg_costs stores them.
void cri_heuristic_for_action(int action, int level);

// A count that grows whenever the reachability records of the levels are
// written outside a change of the action graph (a level's information
// recomputed, the update pass, the records of level -1): values read from
// the records stay valid while it and ggraph_change_count stay the same.
int64_t cri_records_version();
void cri_records_written();

// cri_update_for_fact (the update pass after a no-op carried a fact to a
// level) is declared with the graph's callbacks.
