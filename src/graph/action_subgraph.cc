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
bool update_derived_preds(int, int, int, int, int32_t*, int32_t*) { graph_not_available(); }

// Stand-in until need propagation along no-ops is built: no need travels.
void backward_precond_propagation(FactNode*) {}
