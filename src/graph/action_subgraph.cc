/*
 * Resets the graph's shared records and gives the other graph modules access to a level's fact
 * vector, derived-rule counters, derived-truth counts and numeric values.
 */
#include "graph/action_subgraph.h"

#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "graph/numeric.h"
#include "grounding/numeric.h"

void reset_graph_records() {
  noop_free_list = nullptr;
  drop_numeric_dependants();
}

uint32_t* level_fact_vect(int level) { return vectlevel[level]->fact_vect; }
int32_t** level_dp_num_prec(int level) { return &vectlevel[level]->dp_num_prec; }
void set_level_dp_true(int level, int fact, int16_t rules) {
  vectlevel[level]->fact[fact].w_is_dp_true = rules;
}

// Returns null for a level outside 0..MAX_PLAN_LENGTH or one with no level record; the accessors
// above index vectlevel unchecked.
const float* level_numeric_values(int level) {
  if (level < 0 || level > MAX_PLAN_LENGTH || vectlevel[level] == nullptr) return nullptr;
  return vectlevel[level]->numeric.values;
}
