// Pruning of the ground model: useless groups (they add nothing they do not
// already require), numeric conditions folded to constants (true ones are
// dropped, false ones make the group never applicable), and comparisons on
// variables that have no variable record.
#pragma once

#include <cstdint>

#include "pddl/pddl.h"

// Bit set over effect groups: groups with a false folded condition.
extern uint32_t* gis_not_appliable;

// Marks useless groups (position -1).
void check_actions_utility();
// Drops true folded comparisons from the condition lists; a group with a
// false one gets level -1 and leaves the fact lists.
void clean_numeric_preconditions();
// Whether clean_numeric_preconditions found group `ef` never applicable
// (a false folded condition, or one that no valid plan can hold); false
// before it ran.
bool group_never_applied(int ef);
// Whether clean_numeric_preconditions took group `ef` out for this
// planner's own reason while a valid plan may hold it: a durative action
// whose duration rounds to 0 in the plan file, where its start and end
// interfere. Such a group is not never applied in the sense above.
bool group_left_out_by_planner(int ef);
// Whether some group was taken out for that reason.
bool any_group_left_out_by_planner();
// Removes the first entry `ef` from the PC, A and D lists of fact `fact`.
void remove_action_from_fact(int ef, int fact);
// Comparisons depending on a variable node without a variable become false.
void make_false_all_checks_on_not_init();
// Fills gis_not_appliable.
void remove_unappliable_actions();
// 1 when the node exists and is a literal (ATOM or NOT).
int is_bool_fact(const PlNode* node);
// Position of conditional effect `cef` counted from the end of its group's I.
int get_condeffect_pln_pos(int cef);
// Removes DUMMYPRED facts (index above 0) from a fact list.
void remove_dummy_pred(int32_t* list, int32_t* count);
