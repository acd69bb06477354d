// Instantiation of the hard operators and derived rules: every binding of
// the parameters is applied to the precondition formula, which is simplified
// against the initial state and brought into disjunctive normal form; every
// disjunct becomes a MixedOperator and then, with its effects ground, a
// PseudoAction (a hard template).
#pragma once

#include <cstdint>

#include "grounding/records.h"
#include "base/bits.h"

extern MixedOperator* ghard_mixed_operators;
extern int gnum_hard_mixed_operators;  // counts the records of both builders
extern PseudoAction** ghard_templates;
extern int gnum_hard_templates;
extern PseudoAction** ghard_dp_templates;
extern int gnum_hard_dp_templates;

// Working state: the binding being built (operator parameters first, then
// the own parameters of the effect being ground; -1 unbound).
extern int32_t linst_table[MAX_VARS];
extern BitTable lini;  // initial facts at their initial-fact address
extern bool initialized;

void build_hard_action_templates();
void build_hard_derived_predicates_templates();

void init_instantiated_facts_table();
void cleanup_hard_domain(Operator** ops, int* count);
bool contains_ORs(WffNode* f);
// A new formula: f with linst_table applied, ground atoms decided by the
// initial state and the inertia flags, constants folded.
WffNode* instantiate_wff(WffNode* f);
Effect* instantiate_Effect(Effect* list);
// Initial-fact address: the first argument least significant.
uint64_t instantiated_fact_adress(const Fact* f);
bool full_possibly_positive(const Fact* f);
bool full_possibly_negative(const Fact* f);
