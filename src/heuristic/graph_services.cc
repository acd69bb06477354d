// Services of the heuristic that the action graph calls (declared in the
// graph folder).
#include "graph/heuristic_callbacks.h"

#include <cstdio>

#include "base/fatal.h"
#include "heuristic/reach.h"

float* hvar_common_level_max_values() { return Hvar.common_level_max_values; }
float* hvar_common_level_min_values() { return Hvar.common_level_min_values; }
uint32_t* hvar_common_level_bit_vect_cvars() { return Hvar.common_level_bit_vect_cvars; }

float hvar_fact_earliest_time(int fact) {
  return Hvar.fact_earliest_time != nullptr ? Hvar.fact_earliest_time[fact] : 0.0f;
}

