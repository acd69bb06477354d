// Front-end passes between the readers and grounding: the effect
// preparation of both domain copies, the propositional reduction of the
// second copy and of the goal, the type and constant tables, and the check
// that the domain has the supported shape with its effect normal form.
#pragma once

#include <cstdint>

#include "pddl/pddl.h"

// ---- Effect preparation and the propositional copy ----------------------

// Gives every operator whose effects hold no literal the effect literal
// (DUMMYPRED). An operator without any effect gets DUMMYPRED as its effect.
// An effect that is an AND without children ends the run ("Null PLNODE").
void add_dummy_effects(PlOperator* list);

// Wraps every effect formula that is not an AND (with the siblings that
// follow it) into a new AND.
void add_and_effect(PlOperator* list);

// Counts the timed conditions and effects of the full domain copy
// (gloaded_pl2ops, and gderived_pl2predicates with derived rules) and marks
// the durative operators.
void count_num_preconds_and_effects();

// The effect preparation of the run: dummy effects in both domain copies
// (and both copies of the derived rules when RvR.derived_predicates is set),
// the AND wrapping of both operator copies, then the counts.
void prepare_effects();

// Reduces gloaded_ops, gderived_predicates and the goal to their
// propositional skeleton: numeric parts become true and are removed, time
// wrappers leave a time tag, numeric goal comparisons move to
// RvR.numeric_goal_list. Refusals end the run with status 1.
void reduce_pddl2_to_pddl1();

// Deep copy of a node, its children and its following siblings; the copies
// have no variable list and time tag 0.
PlNode* cp_PlNode(const PlNode* node);
// Puts a copy of `node` and its children (not its siblings) at the front of
// `*list`.
void cp_PlNode2list(const PlNode* node, PlNode** list);

// Steps of the reduction, exposed for the tests.
void reduce_PlNode(PlNode** slot);
void reduce_PlGoals(PlNode** slot);
bool remove_true_nodes(PlNode* first);
void add_dummy_cond(PlNode* node);
void remove_null_and(PlNode* first);
void set_start_end_ovr_sons(PlNode* node, int tag);

// Set by reduce_PlNode on numeric expressions and comparisons; read by the
// derived-rule test.
extern bool numeric_nodes;

// ---- Type and constant tables ---------------------------------------------

// Capacity of the front end's type-name table (either-types included), and
// of the member list of one either-type.
constexpr int MAX_TYPE_NAMES = 50;
// Longest type name, either-type names included ("EITHER~A~B...").
constexpr int MAX_TYPE_NAME_LENGTH = 255;

// The type names in order of first appearance, and for each entry the
// table indices of its members (an either-type's member types, or the type
// itself); members that name no type in the table are left out.
extern char* ltype_names[MAX_TYPE_NAMES];
extern int lnum_types;
extern int lnum_either_ty[MAX_TYPE_NAMES];
extern int leither_ty[MAX_TYPE_NAMES][MAX_TYPE_NAMES];

// Turns the typed declarations into word lists: gorig_constant_list (every
// constant and object with each type it belongs to), gpredicates_and_types,
// gfunctions_and_types, the operators' params, and single-variable
// quantifiers with (variable, type) atoms. Releases the typed parse lists.
void build_orig_constant_list();

void collect_type_names_in_pl(PlNode* formula);
void make_either_ty_in_pl(PlNode* formula);
void normalize_tyl_in_pl(PlNode** slot);

// ---- ADL check and effect normal form ------------------------------------

// Checks the goal and every precondition and brings every effect into the
// normal form; false (after a line naming the culprit) when something is
// not of the supported kind.
bool make_adl_domain();

bool is_wff(const PlNode* formula);
bool make_effects(PlNode** slot);
bool make_conjunction_of_literals(PlNode** slot);
