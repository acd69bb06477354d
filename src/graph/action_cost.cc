#include "graph/action_cost.h"

#include <cstdlib>
#include <cstring>

#include "base/settings.h"
#include "graph/graph_alloc.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/durations.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"

namespace {

// Scratch copy of the current values while a level's values are used.
float* temp_value = nullptr;
int temp_value_size = 0;

void ensure_temp_value() {
  if (temp_value_size >= gnum_comp_var && temp_value != nullptr) return;
  int n = gnum_comp_var > 0 ? gnum_comp_var : 1;
  free(temp_value);
  temp_value = graph_alloc<float>((size_t)n, __LINE__);
  temp_value_size = n;
}

// Saves the current values and loads level l's values into the current
// and the before-effects arrays.
void load_level_values(int l) {
  size_t bytes = sizeof(float) * (size_t)gnum_comp_var;
  memcpy(temp_value, gcomp_var_value, bytes);
  memcpy(gcomp_var_value_before, vectlevel[l]->numeric.values, bytes);
  memcpy(gcomp_var_value, vectlevel[l]->numeric.values, bytes);
}

void restore_values() { memcpy(gcomp_var_value, temp_value, sizeof(float) * (size_t)gnum_comp_var); }

float metric_on(const float* values) {
  if (goptimization_exp < 0) return 0.0f;
  return eval_comp_var(&gcomp_var[goptimization_exp], goptimization_exp, values);
}

bool level_exists(int l) { return l >= 0 && l <= MAX_PLAN_LENGTH && vectlevel[l] != nullptr; }

float stored_cost(float cost, int32_t* floor_flag) {
  if (floor_flag != nullptr) *floor_flag = 0;
  switch (RvR.optimize) {
    case 1:
      if (cost != 0.0f) return cost;
      break;
    case 2:
      if (cost > 0.0f) return cost;
      break;
    default:
      return 1.0f;
  }
  if (floor_flag != nullptr) *floor_flag = 1;
  return 0.1f;
}

}  // namespace

float get_action_cost(int a, int l, int32_t* floor_flag) {
  if (a < 0) {
    if (floor_flag != nullptr) *floor_flag = 0;
    return 0.0f;
  }
  ensure_temp_value();
  if (RvR.bit_vect_variable_cost_actions != nullptr && test_bit(RvR.bit_vect_variable_cost_actions, (size_t)a) &&
      level_exists(l)) {
    load_level_values(l);
    float before = metric_on(gcomp_var_value_before);
    apply_numeric_effects_of_efconn(a);
    float after = metric_on(gcomp_var_value);
    gef_conn[a].cost = snap_cost(after - before);
    restore_values();
  }
  return stored_cost(gef_conn[a].cost, floor_flag);
}

float get_action_time(int a, int l) {
  if (a < 0) return 0.0f;
  if (!RvR.durative_actions) return 1.0f;
  ensure_temp_value();
  EfConn* ef = &gef_conn[a];
  if (RvR.variable_durations && level_exists(l) && ef->dur_rvals != nullptr) {
    load_level_values(l);
    float d = eval_comp_var(&gcomp_var[ef->dur_var], ef->dur_var, gcomp_var_value_before);
    ef->duration = round_to_four_decimals(d);
    restore_values();
  }
  switch (RvR.optimize) {
    case 1:
      return ef->duration;
    case 2:
      return ef->duration > 0.0f ? ef->duration : 0.0f;
    default:
      return 1.0f;
  }
}

float get_cond_action_cost(int c, int32_t* floor_flag) {
  if (c < 0) {
    if (floor_flag != nullptr) *floor_flag = 0;
    return 0.0f;
  }
  return stored_cost(gcondef_conn[c].cost, floor_flag);
}
