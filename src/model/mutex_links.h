// What the mutex computation reads of the numeric model, the fact queries,
// the derived-rule table and the rule evaluation. The modules that build
// them own these names; mutex_links_weak.cc keeps a build without those
// modules linkable (no numeric model, no derived rules, plain list scans).
#pragma once

#include <cstdint>

struct dg_inform;

// Membership of a fact in the condition and effect lists of an action.
int is_fact_in_preconditions(int ef, int fact);
int is_fact_in_preconditions_overall(int ef, int fact);
int is_fact_in_preconditions_end(int ef, int fact);
int is_fact_in_additive_effects(int ef, int fact);
int is_fact_in_additive_effects_start(int ef, int fact);
int is_fact_in_delete_effects(int ef, int fact);
int is_fact_in_delete_effects_start(int ef, int fact);

// Sets bit `cvar` of `set` and the bits of every node computed from it.
void add_affects_list(int cvar, uint32_t* set);

// Enters the suspected actions into the facts' lists and models them.
void add_suspected_ef_conns_effects();

// Numeric-effect descriptors of one action.
void create_descnumeff_of_efconn(int ef);

// Drops true folded comparisons from the condition lists and disables the
// actions with a false one.
void clean_numeric_preconditions();

// Derived rules: their count, the precondition facts of rule r.
extern int gnum_dp_conn;
int dp_conn_num_preconds(int rule);
const int32_t* dp_conn_preconds(int rule);

// Rule evaluation on a caller's fact vector and rule counters: the counter
// vector is allocated when *counters is null; the evaluators add the derived
// facts to `facts` and return the number of changes, listed in *changes
// (f: fact f became true, ~f: it became false).
void initialize_dp_num_prec_vector(int32_t** counters);
int calc_all_derived_predicates_from(int32_t* counters, uint32_t* facts, int mode, int32_t** changes);
int calc_new_derived_predicates_from(int fact, int32_t* counters, uint32_t* facts, int mode,
                                     int32_t** changes);

// Splits the durative actions whose ends interfere into START and END parts.
void split_actions();

// Best action of a fact's initial reachability record.
int init_ri_best_act(const dg_inform* ri);
