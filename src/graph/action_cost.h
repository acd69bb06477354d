// Execution cost and duration of a ground action at a level of the action
// graph. Both are stored in the action's record; an action whose cost or
// duration depends on numeric values that actions change is re-evaluated on
// the numeric values of the level where it stands.
#pragma once

#include <cstdint>

#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"  // round_duration, round_to_four_decimals

// The general case of the function below: an action whose cost is
// evaluated on a level's values, or a floor flag to set.
float action_cost_evaluated(int a, int l, int32_t* floor_flag);

// A stored cost as the metric reads it: 1.0 without a metric; under a metric
// a cost of 0 (or, when minimising, not above 0) gives the floor 0.1 and
// sets *floor_flag (when given) to 1, else 0.
inline float stored_cost(float cost, int32_t* floor_flag) {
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

// A stored duration as the metric reads it: 1.0 without a metric, never
// below 0 when minimising.
inline float stored_duration(float duration) {
  switch (RvR.optimize) {
    case 1:
      return duration;
    case 2:
      return duration > 0.0f ? duration : 0.0f;
    default:
      return 1.0f;
  }
}

// Cost of action a at level l. A stored cost of 0 gives the floor 0.1 and
// sets *floor_flag (when given) to 1, else 0. A negative a costs 0.0.
// Without a level, or for an action whose cost no numeric value moves, the
// stored cost is read here.
inline float get_action_cost(int a, int l, int32_t* floor_flag) {
  if (a < 0 || floor_flag != nullptr) return action_cost_evaluated(a, l, floor_flag);
  const uint32_t* variable = RvR.bit_vect_variable_cost_actions;
  if (l >= 0 && variable != nullptr && ((variable[(size_t)a >> 5] >> (a & 31)) & 1u) != 0)
    return action_cost_evaluated(a, l, floor_flag);
  return stored_cost(gef_conn[a].cost, nullptr);
}

// The duration of an action whose duration depends on numeric values that
// actions change: evaluated on the numeric values of level l (when the
// level exists) and stored in the action's record.
float variable_action_time(int a, int l);

// Duration of action a at level l: 1.0 in a domain without durative
// actions, 0.0 for a negative a. Inline for the durations that are read
// from the action's record alone.
inline float get_action_time(int a, int l) {
  if (a < 0) return 0.0f;
  if (!RvR.durative_actions) return 1.0f;
  const EfConn& ef = gef_conn[a];
  if (RvR.variable_durations && ef.dur_rvals != nullptr) return variable_action_time(a, l);
  return stored_duration(ef.duration);
}

// True when the duration of action a is the same at every level and reading
// it changes nothing: no durative actions, or a duration that no numeric
// value of the plan can move. get_action_time(a, l) may then be read once
// and kept.
bool action_time_is_fixed(int a);

// The cost stored with conditional effect c under the same rule; 0.0 for a
// negative c.
float get_cond_action_cost(int c, int32_t* floor_flag);

