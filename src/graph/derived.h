// Derived facts at the levels of the action graph.
//
// A derived fact holds at a level exactly while some rule that derives it
// has all its preconditions true there. The rule evaluation of the ground
// model (model/derivedpred.h) sets up the level's vectors (facts,
// gnum_dp_precs, changed_dp) and calls update_derived_preds for every fact
// that changes; this module updates the rule counters, switches derived
// facts on and off with their nodes and flaws, and moves the needs of a
// needed derived fact onto the preconditions of the rule that derives it.
// A derived fact switched off goes on review_list, which the evaluation
// re-examines, since another rule may still derive it.
#pragma once

#include <cstdint>

// Moves one need of derived fact `fact` at `level` onto (off) the
// preconditions of the rules deriving it there. `visited` is the fact set of
// one recursive walk; pass null from outside (the outermost call supplies
// and clears a shared scratch set).
void bw_derived_preconds_propagation(int fact, int level, uint32_t* visited);
void bw_derived_preconds_remotion(int fact, int level, uint32_t* visited);
