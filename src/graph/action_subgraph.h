// Action graph: the levels of the plan under repair with their fact, no-op
// and action nodes, and the operations that the driver uses. What the lower
// floors call is declared in their graph_callbacks.h headers.
#pragma once

#include <cstdint>

#include "base/graph_callbacks.h"
#include "grounding/graph_callbacks.h"
#include "model/graph_callbacks.h"

struct IntList;

#define MAX_PLAN_LENGTH 3000

// Numeric state of a level: one value per composite numeric variable.
struct LevelNumericState {
  float* values;
};

struct FactNode {
  int16_t w_is_dp_true;  // derived fact made true by the rules at this level
};

// One level of the action graph.
struct GraphLevel {
  uint32_t* fact_vect;        // facts true at this level
  FactNode* fact;             // one node per fact
  LevelNumericState numeric;  // numeric state of the level
  int32_t* dp_num_prec;       // per-level counters of the derived rules
};

extern GraphLevel* vectlevel[MAX_PLAN_LENGTH + 1];
extern GraphLevel* temp_vectlevel[MAX_PLAN_LENGTH + 1];

// Free list of the graph's list cells.
extern IntList* noop_free_list;

// Appends one level to the action graph.
GraphLevel* create_vectlevel();

// Empties the current plan before a plan is rebuilt.
void reset_plan();

// Inserts the forward-search plan into the graph, operator i at level i,
// and schedules it.
void build_temporal_plan();
