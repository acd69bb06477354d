// The max-combined evaluation of a move ("-h 1"): the estimated costs of the
// facts a move involves are combined by their maximum, each fact estimated
// recursively down the levels of the action graph.
#pragma once

#include <cstdint>

#include "heuristic/eval_cost.h"

struct FactNode;

// Facts a removal would make true and false (gnum_ft_block words each),
// written by remove_temp_action; empty before its first call.
extern uint32_t* new_true_facts;
extern uint32_t* new_false_facts;

// Evaluates the move `element`: writes cost.weight, cost.act_cost and
// cost.act_time and returns cost.weight.
float max_action_cost(Neighbor* element);

// The estimate of making the fact of `node` true at the node's level; writes
// out->weight, act_cost and act_time (except on level 0 and below) and
// returns the value. On a level above `ref_level` the facts of
// new_true_facts count as true and those of new_false_facts as false. The
// caller zeroes `out`.
float compute_max_fact_cost(FactNode* node, EvalCost* out, int ref_level);

// Weighted count of what inserting `action` at `level` would leave to repair
// (preconditions, mutex, needed effects one level up), with the virtual
// changes of `ref_level` as above.
float fast_insertion_action_cost(int action, int level, int ref_level);

// Fills new_true_facts and new_false_facts for the removal of `action` from
// `level`.
void remove_temp_action(int action, int level);
