// What the instantiation stages read from the stages before them: the
// encoded domain, the inertia flags and the split initial state, the easy
// and hard operator arrays of the domain split, the formula rewrites and the
// record printers. The modules that own these declare them in their own
// headers; this header gathers the declarations the instantiation relies on
// (same names and types) until those headers are included directly.
#pragma once

#include "grounding/records.h"

// Encoded domain.
extern Operator* goperators[MAX_OPERATORS];
extern int gnum_operators;
extern Operator* gderivedpred[MAX_DERIVED_PREDICATES];
extern int gnum_derived_predicates;
extern WffNode* timed_wff;  // one TIMED_FACT formula per timed initial literal

// Inertia and the split initial state.
extern bool gis_added[MAX_PREDICATES];
extern bool gis_deleted[MAX_PREDICATES];
extern Fact** ginitial_predicate;      // per predicate, its initial facts
extern int* gnum_initial_predicate;    // per predicate, their number
extern Facts* ginitial;                // initial facts of the fluent predicates
extern int gnum_initial;

// Domain split.
extern NormOperator** geasy_operators;
extern int gnum_easy_operators;
extern Operator** ghard_operators;
extern int gnum_hard_operators;
extern NormOperator** geasy_derivedpred;
extern int gnum_easy_derivedpred;
extern Operator** ghard_derivedpred;
extern int gnum_hard_derivedpred;

// Formula rewrites (in place through the address of the root pointer).
void cleanup_wff(WffNode** place);
void dnf(WffNode** place);
bool var_used_in_wff(int code, WffNode* formula);
void decrement_inferior_vars(int var, WffNode* formula);
int is_dnf(WffNode* formula);
int count_all_facts(WffNode* formula);

// Easy operator clean-up and type narrowing.
void cleanup_easy_domain(NormOperator** ops, int* count);
void encode_easy_unaries_as_types(NormOperator** ops, int* count);

// Constant of declared parameter k of a record's operator under a template
// binding `inst_table`: the constant an equality fixed it to, or the binding
// of the record parameter it became; -1 when unbound.
int norm_param_constant(const NormOperator* op, const int32_t* inst_table, int k);

// Record printers.
void print_Fact(Fact* f);
void print_Wff(WffNode* w, int indent);
void print_Operator(Operator* op);
void print_NormOperator(NormOperator* n);
void print_MixedOperator(MixedOperator* m);
void print_PseudoAction(PseudoAction* p);
