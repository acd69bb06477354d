// Evaluation of the moves of a neighbourhood and the choice of one.
#pragma once

#include "heuristic/eval_cost.h"

struct Inconsistence;

// Evaluates the first n elements of neighb_vect, writes the indices of the
// moves tied for the best value to pos[0 .. *num_min) and the other moves of
// non-positive value after them (up to *num_neg); returns the best value.
float find_min(Inconsistence* incons, int* pos, int n, int* num_min, int* num_neg);
// Evaluates one element into its cost record; returns what the fast
// evaluation computed (0 for the other evaluations).
float action_cost(Neighbor* n);
// Counts the preconditions a move leaves false, the needed no-ops it breaks
// and the needed facts it adds (insertion) or takes away (removal).
float fast_action_cost(Neighbor* n);
// Applies one of the n moves of the neighbourhood to the unsupported fact:
// the insertion/removal result, 0 when nothing is applied, -1 for an empty
// neighbourhood (the fact stays listed).
int fix_unsup_fact(Inconsistence* incons, int n);
// A threat is accepted as it is: its entry leaves the list. Returns 0.
int fix_threated_fact(Inconsistence* incons, int n);
// Clamps a Lagrange multiplier to [1, 10] (inline: the step's update of the
// multipliers calls it for every action of the plan).
inline float check_value(float x) {
  if (x < 1.0f) return 1.0f;
  if (x > 10.0f) return 10.0f;
  return x;
}
