// Domain split: operators whose conditions are in disjunctive normal form
// over simple conditions become flat NormOperator records (one per
// disjunct, "easy"); the others stay formula trees ("hard"). Also the
// clean-up of the easy records and the narrowing of their parameter types
// by static unary preconditions, which the easy instantiation runs first.
#pragma once

#include "grounding/records.h"

constexpr int MAX_TYPE_INTERSECTIONS = 10;

extern NormOperator** geasy_operators;
extern int gnum_easy_operators;
extern Operator** ghard_operators;
extern int gnum_hard_operators;
extern NormOperator** geasy_derivedpred;
extern int gnum_easy_derivedpred;
extern Operator** ghard_derivedpred;
extern int gnum_hard_derivedpred;

// Component types of an intersection type (ascending), and their number;
// -1 for a type that is no intersection.
extern int gintersected_types[MAX_TYPES][MAX_TYPE_INTERSECTIONS];
extern int gnum_intersected_types[MAX_TYPES];

void split_domain();
int is_dnf(WffNode* w);
void make_norm_operator(Operator* op, NormOperator** array, int* count);
void make_normal_effects(NormOperator** nop, Operator* op);
void add_or_preconditions(WffNode* w, NormOperator* nop, bool first);
int count_all_facts(WffNode* w);

// Clean-up of an array of easy records: equalities resolved, inequalities
// set aside, unused effect parameters dropped, records and effects over
// empty types dropped, duplicate conditions removed. May shrink the array.
void cleanup_easy_domain(NormOperator** ops, int* count);
// Static unary preconditions on a parameter become its type.
void encode_easy_unaries_as_types(NormOperator** ops, int* count);
void replace_var_entries(NormOperator* op, int a, int b);
void decrement_var_entries(NormOperator* op, int i);
void remove_unused_easy_effect_parameters(NormOperator* op, NormEffect* e);
void remove_unused_easy_parameters(NormOperator** ops, int* count);
void handle_empty_easy_parameters(NormOperator** ops, int* count);
int create_intersected_type(const int* types, int n);
int find_intersected_type(const int* types, int n);
