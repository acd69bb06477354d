// The evaluation record of a move and the neighbourhood element that embeds
// it. The local search owns the neighbourhood and the choice of a move; the
// heuristic evaluations read and fill these records, so they live here.
#pragma once

#include <cstdint>

#include "base/settings.h"

// Why a fact is being supported while a move is costed.
constexpr int EVAL_CONTEXT_REMOVAL = 2;  // an effect of a removed action
constexpr int EVAL_CONTEXT_THREAT = 3;   // a threatened or extended fact

struct EvalCost {
  float weight;         // search cost of the move; 1e7 or more: unusable
  float plan_diff;      // relaxed-plan actions not available from the input plan
  float act_cost;       // execution cost
  float act_time;       // estimated end time
  float timed_penalty;  // timed preconditions that cannot be met
  int32_t num_actions;  // actions of the relaxed plan
  int32_t parent_action;
  int32_t best_action;
  int32_t context;
  uint8_t num_incons_solved;
};

// act_cost when time weighs no more than cost, else act_time.
inline float weight_cost(const EvalCost* e) {
  return RvR.eval_weight_time <= RvR.eval_weight_cost ? e->act_cost : e->act_time;
}

// Capacity of the neighbourhood (its last slot is never filled).
constexpr int MAX_MAX_NODES = 32768;

// One candidate move: insert action act_pos at act_level, or remove the
// action of act_level.
struct Neighbor {
  int32_t act_level;
  int32_t act_pos;
  int16_t constraint_type;  // C_T_INSERT_ACTION or C_T_REMOVE_ACTION (graph/plan_change.h)
  int32_t incons_num_fact;  // comparison repaired by a numeric removal move
  int32_t incons_fact;      // fact (or comparison) the move addresses
  EvalCost cost;
};

// The neighbourhood: the first num_neighborhood slots are valid; a slot's
// record is allocated on first use and kept.
extern Neighbor* neighb_vect[MAX_MAX_NODES];
extern int num_neighborhood;

// Working record of the move evaluation.
struct LocalSearchRecord {
  int32_t continue_eval;
  int32_t bounded_eval;
  float max_act_incons;
  float max_act_cost;
  float max_act_time;
  float max_act_timed;
  float best_act_value;
  float lambda_prec;
  float lambda_me;
};

extern LocalSearchRecord local_search;

// Indices into neighb_vect written by the move choice: the ties for the best
// value first, then the other moves of non-positive value.
extern int pos_temp_vect[MAX_MAX_NODES];
