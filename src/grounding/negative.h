// Negative conditions: every negated atom on a real predicate p becomes a
// positive atom on a new complement predicate NOT-p, whose facts are kept
// true exactly where p is false (mirrored effects, closed-world initial
// facts). Negated equalities stay.
#pragma once

#include "grounding/records.h"

// Most facts one complement predicate may hold: the product of the sizes of
// its argument types is refused above it.
constexpr long long MAX_COMPLEMENT_FACTS = 10000000;

// Scratch argument tuple of the complement enumeration.
extern int lconsts[MAX_ARITY];

void translate_negative_preconds();
bool translate_one_negative_cond(WffNode* w);
void replace_not_p_with_n_in_wff(int p, int n, WffNode** w);
void add_to_initial_state(int p, int n, int depth);
