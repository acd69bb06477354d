#include "forward/temporal_plan.h"

#include <cstdio>

#include "base/settings.h"
#include "forward/search.h"
#include "graph/makespan.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"

float build_temporal_plan() {
  if (RvR.info_search > 0 && RvR.verbose) printf("\n\n [o] BUILD TEMPORAL PLAN\n");
  RvR.curr_plan_length = 0;
  // An operator enters the graph as its action (the ground model has one
  // effect group per operator: conditional effects are refused).
  for (int i = 0; i < gnum_plan_ops; i++) {
    const OpConn& op = gop_conn[gplan_ops[i]];
    const int a = op.num_E > 0 ? op.E[0] : gplan_ops[i];
    insert_remove_action(a, i, C_T_INSERT_ACTION, 1);
  }
  return get_total_time_plan();
}
