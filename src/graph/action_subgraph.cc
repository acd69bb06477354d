#include "graph/action_subgraph.h"

#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "grounding/numeric.h"

[[noreturn]] static void graph_not_available() {
  tav_fatal(stderr, 1, "\nTAV: the action graph is not available in this build\n");
}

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
