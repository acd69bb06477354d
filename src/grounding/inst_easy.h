// Instantiation of the easy operators and derived rules: every binding of a
// record's parameters under which its static preconditions hold initially
// and its inequalities are kept becomes one EasyTemplate.
#pragma once

#include <cstdint>

#include "grounding/records.h"

// Template lists, newest first.
extern EasyTemplate* geasy_templates;
extern int gnum_easy_templates;
extern EasyTemplate* gsuspected_easy_templates;
extern int gnum_suspected_easy_templates;
extern EasyTemplate* geasy_dp_templates;
extern int gnum_easy_dp_templates;

// Drivers: clean-up, type narrowing, effect grounding and parameter
// grounding of geasy_operators (geasy_derivedpred), with their dumps.
void build_easy_action_templates();
void build_easy_derived_predicates_templates();

// Grounds the own parameters of every effect of every record.
void multiply_easy_effect_parameters(NormOperator** ops, int* count);
// Grounds every record of the array into `list` (emptied first).
void multiply_easy_op_parameters(NormOperator** ops, int* count, EasyTemplate** list, int* num);

// The clean-up stores the constant of a parameter fixed by an equality in
// inst_table at the number the parameter had when it was removed, where the
// bindings of the remaining parameters go as well. This moves the constant
// of removal j to inst_table[num_vars + j] and marks every remaining
// parameter unbound, so that the two uses never meet.
void park_removed_constants(NormOperator** ops, int count);
// Constant of the record's removal j (after park_removed_constants).
inline int removed_constant(const NormOperator* op, int j) { return op->inst_table[op->num_vars + j]; }
// For each declared parameter of the record's operator: the record's
// parameter it became (>= 0), or ~j for the parameter of removal j.
// Fills `map` (num_real_params entries, at most MAX_VARS).
void operator_parameter_map(const NormOperator* op, int32_t* map);

// Derived-rule mode: parameters take pairwise different constants.
extern bool derived_analisys;
