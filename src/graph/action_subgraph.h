// Action graph: the levels of the plan under repair with their fact, no-op
// and action nodes, and the operations that the ground-model analysis and
// the driver use.
#pragma once

#include <cstdint>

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

// Whether numeric comparison |comparison| holds at a level of the graph.
uint8_t is_num_prec_satisfied(int comparison, int level);

// Whether numeric comparison |comparison| holds in the relaxed numeric
// state of the evaluation under way.
uint8_t is_num_prec_satisfied_in_common_level(int comparison);

// Temporal ordering kind that actions a and b at the given levels require;
// 0 when no ordering is needed.
int Econstraint_type(int a, int level_a, int b, int level_b);

// Propagates one change of `fact` (mode 1: became true, else false) through
// the derived rules at `level` (-1: the caller's fact vector) by `rule`. The
// out-arguments receive a derived fact that became false while used at the
// level, and that level. True when anything derived changed.
bool update_derived_preds(int fact, int level, int mode, int rule, int32_t* false_fact,
                          int32_t* false_level);
