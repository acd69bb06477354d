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

int is_fact_in_preconditions(int ef, int f);          // at start
int is_fact_in_preconditions_overall(int ef, int f);  // over all
int is_fact_in_preconditions_end(int ef, int f);      // at end
int is_fact_in_additive_effects(int ef, int f);       // adds at end
int is_fact_in_delete_effects(int ef, int f);         // deletes at end
int is_fact_in_additive_effects_start(int ef, int f);
int is_fact_in_delete_effects_start(int ef, int f);

// Fact f (or numeric comparison -f) holds at a level of the action graph.
int fact_is_supported(int f, int level);
// Fact f (or comparison -f) holds in the relaxed state under evaluation.
int is_fact_supported_in_relaxed_plan(int f);
