// Evaluation of derived facts: a full sweep of the rules to a fixpoint, and
// an incremental update after one fact becomes true or false.
//
// Both work on a level of the action graph (its fact_vect and dp_num_prec)
// or, for level -1, on a fact vector and rule-counter vector of the caller.
// A rule counter is the number of the rule's preconditions not in the fact
// set; the rule fires at 0. Both report the net changes as a change list:
// an int array owned by the caller afterwards (release with free), in which
// f means that fact f became true and ~f that it became false; a fact that
// changes back within one evaluation has no entry. Nothing is done, and 0
// returned, unless RvR.derived_predicates is set.
#pragma once

#include <cstdint>

#include "pddl/memory.h"

// Working data of the evaluation.
extern uint32_t* facts;         // fact set under evaluation
extern int32_t* gnum_dp_precs;  // rule counters in use
extern int32_t* table;          // per fact: position of its change entry, -1 none
extern uint32_t* changed_dp;    // rules whose counter crossed 0 in an update
extern IntList* review_list;    // derived facts switched off, to be re-examined
extern int32_t* used_rules;     // per derived fact: the rule that derived it (level -1)
extern uint32_t* prop_dp_index;
// Scratch copy of a level's rule counters while a relaxed plan adds facts.
// Read and write it through temp_counters(): the copy may be pending.
extern int32_t* temp_dp_precs;

// temp_dp_precs becomes a copy of the level counters `level_counters`
// (gnum_dp_conn of them), made when first needed.
void temp_counters_copy_of(const int32_t* level_counters);
// temp_dp_precs, up to date.
int32_t* temp_counters();
// calc_new_derived_predicates_from(fact, temp_counters(), fact_vect, 1,
// nullptr), the same in every effect, repeating a kept walk where one
// applies.
void derive_on_temp_counters(int fact, uint32_t* fact_vect);
// To be called before the rule counters `counters` of a level change:
// kept walks and a pending copy of temp_dp_precs rely on them.
void note_level_dp_counters_changed(const int32_t* counters);

// Puts derived fact f in front of review_list (a cell from the shared pool).
void push_review(int f);

// Allocates *counters when null and sets each rule's counter to its number
// of preconditions.
void initialize_dp_num_prec_vector(int32_t** counters);

// Full evaluation; mode 1 starts from scratch (derived facts cleared,
// counters reset). Stores a new change list in *list and returns its length.
int calc_all_derived_predicates(int level, int mode, int32_t** list);
// The same at level -1 on the given vectors; with a null list only the
// count is returned.
int calc_all_derived_predicates_from(int32_t* counters, uint32_t* fact_vect, int mode, int32_t** list);

// Incremental update, called before the caller changes the fact itself:
// `fact` is about to become true (mode 1) or false (any other mode). With a
// list argument and a change, stores a new change list in *list and
// returns its length; otherwise returns 0 and leaves *list alone.
int calc_new_derived_predicates(int fact, int level, int mode, int32_t** list);
int calc_new_derived_predicates_from(int fact, int32_t* counters, uint32_t* fact_vect, int mode, int32_t** list);
