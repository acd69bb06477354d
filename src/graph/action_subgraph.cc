#include "graph/action_subgraph.h"

#include <cstdio>

#include "base/fatal.h"

GraphLevel* vectlevel[MAX_PLAN_LENGTH + 1];
GraphLevel* temp_vectlevel[MAX_PLAN_LENGTH + 1];
IntList* noop_free_list;

[[noreturn]] static void graph_not_available() {
  tav_fatal(stderr, 1, "\nTAV: the action graph is not available in this build\n");
}

GraphLevel* create_vectlevel() { graph_not_available(); }
void reset_plan() { graph_not_available(); }
void build_temporal_plan() { graph_not_available(); }
void reset_graph_records() { noop_free_list = nullptr; }

uint32_t* level_fact_vect(int level) { return vectlevel[level]->fact_vect; }
int32_t** level_dp_num_prec(int level) { return &vectlevel[level]->dp_num_prec; }
void set_level_dp_true(int level, int fact, int16_t rules) {
  vectlevel[level]->fact[fact].w_is_dp_true = rules;
}

const float* level_numeric_values(int level) {
  if (level < 0 || level > MAX_PLAN_LENGTH || vectlevel[level] == nullptr) return nullptr;
  return vectlevel[level]->numeric.values;
}

uint8_t is_num_prec_satisfied(int, int) { graph_not_available(); }
uint8_t is_num_prec_satisfied_in_common_level(int) { graph_not_available(); }
int Econstraint_type(int, int, int, int) { graph_not_available(); }
bool update_derived_preds(int, int, int, int, int32_t*, int32_t*) { graph_not_available(); }
