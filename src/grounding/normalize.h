// Normalisation of the encoded formulas: quantifier expansion, folding of
// atoms that the initial state decides, negations pushed down to atoms,
// flattening, removal of repeated and complementary atoms, disjunctive
// normal form, and the inequalities implied by an operator's effects.
//
// Every rewrite works in place on the place of a formula (WffNode**); a node
// that changes keeps its place among its siblings. A connective that cannot
// stand in a formula ends the run with status 1.
#pragma once

#include "grounding/records.h"

// The normalisation stage: goal, operators, derived rules.
void normalize_all_wffs();

void simplify_wff(WffNode** w);
void remove_unused_vars_in_wff(WffNode** w);
bool var_used_in_wff(int code, WffNode* w);
void decrement_inferior_vars(int var, WffNode* w);
// With var -1 (name NULL) expands every quantifier of the formula; otherwise
// substitutes `constant` for variable `var` named `name`.
void expand_quantifiers_in_wff(WffNode** w, const char* name, int var, int constant);
// Writes the constant's name over every occurrence of the variable name in
// a comparison tree, arithmetic and assignment nodes included.
void replace_var_with_const(const char* name, int constant, PlNode* tree);
WffNode* copy_Wff(const WffNode* w);
void NOTs_down_in_wff(WffNode** w);
void merge_ANDs_and_ORs_in_wff(WffNode** w);
void detect_tautologies_in_wff(WffNode** w);
// merge, tautologies, simplify, tautologies, merge.
void cleanup_wff(WffNode** w);

// Static tests of an atom against the initial state and the inertia flags.
bool possibly_negative(const Fact* f);
bool possibly_positive(const Fact* f);

// Disjunctive normal form: every conjunction is distributed over the
// disjunctions among its members.
extern WffNode** lset;
extern int lmax_set;
extern WffNode* lhitting_sets;
void ANDs_below_ORs_in_wff(WffNode** w);
void dnf(WffNode** w);
void collect_hitting_sets(WffNode* member, int i);
void merge_next_step_ANDs_and_ORs_in_wff(WffNode** w);

// Prepends to the operator's precondition the inequalities between
// parameters implied by an add and a delete of the same predicate.
void add_implicit_preconds(Operator* op);

// Releases one node with everything below it, not its following siblings.
void free_single_WffNode(WffNode* w);
