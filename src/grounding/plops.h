// Link between effect groups and the parsed operators (full copy) whose
// names their actions carry: the durative structure that the ground records
// lose (conditions over all and at end, effects at start) is read there.
#pragma once

#include "grounding/connectivity.h"
#include "pddl/pddl.h"

// Time selectors of the count queries.
constexpr int WHEN_AT_START = 0;
constexpr int WHEN_AT_END = 1;
constexpr int WHEN_OVER_ALL = 2;

// A zero-filled record; exhausted memory ends the run.
SpecialFacts* new_SpecialFacts();

// The first parsed operator named `name` among the actions, else among the
// derived rules; null when there is none.
PlOperator* search_name_in_plops(const char* name);

// Links every effect group to its parsed operator: plop, split_mark (the
// operator's kind), start_part and end_part (-1), and a SpecialFacts record
// exactly for durative operators. A group whose action names no parsed
// operator ends the run with status 1.
void associate_PlOperator_with_EfConn();

// Conditions of group `ef`'s operator at a time: at start only its numeric
// comparisons; at end and over all the operator's counts plus the numeric
// comparisons with that time tag.
int get_num_of_preconds_of(int ef, int when);

// At start: the operator's at-start adds (positive) or deletes; at end: its
// other (numeric) effects.
int get_num_of_effects_of(int ef, int when, bool positive);

// Numeric comparisons of the group's template with the time tag of `when`.
int get_num_of_numeric_preconds_of(int ef, int when);
