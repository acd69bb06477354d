// Weak definitions of the encoding and inertia results: the encoding module
// owns these globals, and its own definitions replace these when it is
// linked in.
#include "grounding/prep_inputs.h"

__attribute__((weak)) WffNode* ggoal = nullptr;
__attribute__((weak)) Operator* goperators[MAX_OPERATORS];
__attribute__((weak)) int gnum_operators = 0;
__attribute__((weak)) Operator* gderivedpred[MAX_DERIVED_PREDICATES];
__attribute__((weak)) WffNode* timed_wff = nullptr;
__attribute__((weak)) bool gis_added[MAX_PREDICATES];
__attribute__((weak)) bool gis_deleted[MAX_PREDICATES];
__attribute__((weak)) Fact** ginitial_predicate = nullptr;
__attribute__((weak)) int* gnum_initial_predicate = nullptr;
__attribute__((weak)) Facts* ginitial = nullptr;
__attribute__((weak)) int gnum_initial = 0;
__attribute__((weak)) int gtype_to_predicate[MAX_PREDICATES];
__attribute__((weak)) int gpredicate_to_type[MAX_TYPES];
