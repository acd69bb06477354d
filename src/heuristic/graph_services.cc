// Services of the heuristic that the action graph calls (declared in the
// graph folder).
#include "graph/heuristic_callbacks.h"

#include <cstdio>

#include "driver/fatal.h"
#include "heuristic/reach.h"

float* hvar_common_level_max_values() { return Hvar.common_level_max_values; }
float* hvar_common_level_min_values() { return Hvar.common_level_min_values; }
uint32_t* hvar_common_level_bit_vect_cvars() { return Hvar.common_level_bit_vect_cvars; }

float hvar_fact_earliest_time(int fact) {
  return Hvar.fact_earliest_time != nullptr ? Hvar.fact_earliest_time[fact] : 0.0f;
}

// Stand-in until the numeric estimates of the heuristic are built: the exact
// numeric ordering of split actions (plan compression) needs it.
int is_num_prec_unsatisfied_applying_action(int, int, int, int) {
  tav_fatal(stderr, 1, "\nTAV: numeric estimates are not available in this build\n");
}
