// Membership of a fact in the condition and effect lists of an effect group
// ("action"), and truth of a fact at a level of the action graph or in the
// relaxed plan under evaluation.
//
// Entries are compared as plain integers: a negative index -k finds the
// numeric comparison or effect -k. A negative action, a missing list or a
// missing SpecialFacts/TimedPreconds record answers 0. While timed literals
// are handled (RvR.timed_facts), a timed fact is looked for only among the
// action's TimedPreconds, since it was taken out of the ordinary lists.
#pragma once

#include <cstdint>

#include "grounding/connectivity.h"

int is_fact_in_preconditions(int ef, int f);          // at start
int is_fact_in_preconditions_overall(int ef, int f);  // over all
int is_fact_in_preconditions_end(int ef, int f);      // at end

// 1 when f is among the `count` facts of `list` (none without a list). The
// effect lists are searched inline: the graph's propagation walks ask for
// every level they pass.
inline int is_fact_in_list(const int32_t* list, int count, int f) {
  if (list == nullptr) return 0;
  for (int i = 0; i < count; i++)
    if (list[i] == f) return 1;
  return 0;
}

// Adds at end.
inline int is_fact_in_additive_effects(int ef, int f) {
  if (ef < 0) return 0;
  return is_fact_in_list(gef_conn[ef].A, gef_conn[ef].num_A, f);
}

// Deletes at end.
inline int is_fact_in_delete_effects(int ef, int f) {
  if (ef < 0) return 0;
  return is_fact_in_list(gef_conn[ef].D, gef_conn[ef].num_D, f);
}

inline int is_fact_in_additive_effects_start(int ef, int f) {
  if (ef < 0 || gef_conn[ef].sf == nullptr) return 0;
  return is_fact_in_list(gef_conn[ef].sf->A_start, gef_conn[ef].sf->num_A_start, f);
}

inline int is_fact_in_delete_effects_start(int ef, int f) {
  if (ef < 0 || gef_conn[ef].sf == nullptr) return 0;
  return is_fact_in_list(gef_conn[ef].sf->D_start, gef_conn[ef].sf->num_D_start, f);
}

// Fact f (or numeric comparison -f) holds at a level of the action graph.
int fact_is_supported(int f, int level);
// Fact f (or comparison -f) holds in the relaxed state under evaluation.
int is_fact_supported_in_relaxed_plan(int f);
