#include "graph/action_subgraph.h"

#include <cstdio>
#include <cstring>

#include "driver/fatal.h"
#include "model/numeric.h"


[[noreturn]] static void graph_not_available() {
  tav_fatal(stderr, 1, "\nTAV: the action graph is not available in this build\n");
}

void reset_plan() { graph_not_available(); }
void build_temporal_plan() { graph_not_available(); }
uint8_t is_num_prec_satisfied(int, int) { graph_not_available(); }
uint8_t is_num_prec_satisfied_in_common_level(int) { graph_not_available(); }
int Econstraint_type(int, int, int, int) { graph_not_available(); }
bool update_derived_preds(int, int, int, int, int32_t*, int32_t*) { graph_not_available(); }

// Stand-ins until need propagation along no-ops and the per-level numeric
// state are built: no need travels, and a copy moves the values only.
void backward_precond_propagation(FactNode*) {}

void copy_num_values_from_level_to_level(int from, int to, int) {
  GraphLevel* src = vectlevel[from];
  GraphLevel* dst = vectlevel[to];
  if (src == nullptr || dst == nullptr || gnum_comp_var <= 0) return;
  memcpy(dst->numeric.values, src->numeric.values, sizeof(float) * (size_t)gnum_comp_var);
  memcpy(dst->numeric.values_after_start, src->numeric.values_after_start, sizeof(float) * (size_t)gnum_comp_var);
}
