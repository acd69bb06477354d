// First grounding stages: the parsed domain and problem in integers (symbol
// tables, initial facts, numeric initial values, goal, timed literals,
// operators and derived rules), the recursion check of the derived rules,
// and the inertia analysis with the initial state split by predicate.
#pragma once

#include <cstdint>

#include "grounding/records.h"
#include "pddl/pddl.h"

// ---- Results of the integer encoding ----------------------------------------

// Ground initial facts without duplicates (first size MAX_INITIAL).
extern GrowTable<Fact> gfull_initial;
extern int gnum_full_initial;
// The goal formula.
extern WffNode* ggoal;
// Timed-literal parse nodes taken out of the initial state, newest first.
extern PlNode* timed_nodes;
// One TIMED_FACT formula per timed literal, in the order of timed_nodes.
extern WffNode* timed_wff;
extern int gnum_timed_initial;
// Operators in the order of the parsed operator list.
extern Operator* goperators[MAX_OPERATORS];
extern int gnum_operators;
// Derived rules in the order of the parsed rule list. After the encoding,
// gnum_derived_predicates counts the rules actually stored here.
extern Operator* gderivedpred[MAX_DERIVED_PREDICATES];
// One row per derived rule, one bit per predicate: the predicates its body
// mentions. Released by check_for_recursive_rules.
extern uint32_t** rules_precs;
// Set while a rule body is encoded: make_Wff records the predicates of its
// atoms in row rule_num of rules_precs.
extern bool save_rule_precond;
extern int rule_num;

// ---- Results of the inertia stage -------------------------------------------

extern bool gis_added[MAX_PREDICATES];
extern bool gis_deleted[MAX_PREDICATES];
// Per predicate, its initial facts; 2 x gnum_predicates entries, the second
// half empty (room for the complement predicates).
extern Fact** ginitial_predicate;
extern int* gnum_initial_predicate;
// Entries of the two arrays above.
extern int ginitial_predicate_room;
// Initial facts of the fluent predicates, newest first.
extern Facts* ginitial;
extern int gnum_initial;
// Static unary predicate -> inferred type, and back; -1 where none.
extern int gtype_to_predicate[MAX_PREDICATES];
extern int gpredicate_to_type[MAX_TYPES];

// ---- Operations ---------------------------------------------------------------

// Numbers constants, types, predicates and functions from the declaration
// lists of the front end and releases those lists.
void collect_all_strings();

// Takes the timed initial literals out of the initial-state conjunction into
// timed_nodes, reading each literal's time into the node's value.
void clear_Timed_Fact_Nodes();

// The whole integer encoding: tables, initial state, goal, timed literals,
// operators, derived rules and their recursion check, with the dumps of
// display levels 103 and 104.
void encode_domain_in_integers();
void create_integer_representation();
// Whether some derived rule depends on itself; releases rules_precs.
bool check_for_recursive_rules();
// Refuses (status 1, message naming the predicate) derived rules that
// depend on their own negation, directly or through other rules, and
// derived predicates that an action effect adds or deletes: the rule
// evaluation needs rules that can be evaluated stratum by stratum and
// derived facts that only the rules change.
void check_derived_rules_are_stratified();

// Encoders of parse-tree pieces, with num_vars variables in scope
// (lvar_names / lvar_types). Any mismatch with the declarations ends the run.
void make_Fact(Fact* fact, const PlNode* atom, int num_vars);
WffNode* make_Wff(const PlNode* formula, int num_vars);
// NULL when the effect is skipped (a variable of an unknown or empty type).
Effect* make_effect(const PlNode* effect, int num_vars);

// Inertia: which predicates can be added or deleted, inferred types from
// static unary predicates and the initial state split by predicate; dumps of
// display levels 105 and 106.
void do_inertia_preprocessing_step_1();
void collect_inertia_information();
void split_initial_state();
// Grows the per-predicate initial-fact arrays to hold `predicates` entries;
// new entries are empty.
void ensure_initial_predicate_room(int predicates);
