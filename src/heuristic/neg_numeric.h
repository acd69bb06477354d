// Numeric conditions further up the action graph that a move breaks: an
// inserted action adds its numeric effects to every level above it, a
// removed one takes them away. The conditions found are supported in the
// relaxed plan of the evaluation under way.
#pragma once

#include "heuristic/eval_cost.h"

// What the costings of one walk add up to.
struct NegEffAccum {
  float cost;      // summed act_cost of the costings
  float end_time;  // latest act_time of the costings
};

// Insertion `element` at `level`: tests the needed comparisons above it
// that depend on a variable its numeric effects change.
void negative_numeric_effects(Neighbor* element, int level, NegEffAccum* acc);
// Removal `element` from `level`: the same without its numeric effects.
void action_remotion_negative_numeric_effects(Neighbor* element, int level, NegEffAccum* acc);

// The two scratch records of the walks (allocated once).
void ensure_neg_eff_scratch();
