// The relaxed-plan costing services the move evaluations call (defined with
// the relaxed-plan costing of facts).
#pragma once

#include <cstdint>

#include "heuristic/eval_cost.h"

float compute_relaxed_fact_cost(int fact, int level, EvalCost* cost, int action_level, float time_offset);
int insert_action_inlist(int action, int fact);
void insert_supported_preconds(int fact);
void update_supported_precond_for_action(int action);
void remove_action_mutex_facts_in_bitvect(int action, uint32_t* facts);
void build_total_supported_facts_relaxed_plan_bit_vector(int action, int level);
