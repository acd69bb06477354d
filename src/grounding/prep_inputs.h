// Results of the integer encoding and of the inertia stage that the
// normalisation, the negative-condition translation and the domain split
// read and rewrite in place.
#pragma once

#include "grounding/records.h"

// Encoded goal, operators, derived rules and timed initial literals.
extern WffNode* ggoal;
extern Operator* goperators[MAX_OPERATORS];
extern int gnum_operators;
extern Operator* gderivedpred[MAX_DERIVED_PREDICATES];
extern WffNode* timed_wff;  // TIMED_FACT formulas chained through `next`
// Number of derived rules (set by the domain reader).
extern int gnum_derived_predicates;

// Inertia: which predicates some effect (or timed literal) adds or deletes.
extern bool gis_added[MAX_PREDICATES];
extern bool gis_deleted[MAX_PREDICATES];
// Initial facts per predicate; the pointer array has room for twice the
// number of domain predicates, the second half for complement predicates.
extern Fact** ginitial_predicate;
extern int* gnum_initial_predicate;
// Initial facts of the changing predicates, newest first.
extern Facts* ginitial;
extern int gnum_initial;
// Static unary predicate -> inferred type, and back; -1 where none.
extern int gtype_to_predicate[MAX_PREDICATES];
extern int gpredicate_to_type[MAX_TYPES];
