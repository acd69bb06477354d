// Action graph: the operations on the graph that the ground-model analysis,
// the driver and the graph modules use. Records: graph_records.h; levels:
// levels.h; inconsistency lists: inconsistencies.h.
#pragma once

#include <cstdint>

#include "graph/graph_records.h"
#include "graph/numeric.h"
#include "graph/ordering.h"

// Empties the current plan before a plan is rebuilt.
void reset_plan();

// Inserts the forward-search plan into the graph, operator i at level i,
// and schedules it.
void build_temporal_plan();

// Propagates one change of `fact` (mode 1: became true, else false) through
// the derived rules at `level` (-1: the caller's fact vector) by `rule`. The
// out-arguments receive a derived fact that became false while used at the
// level, and that level. True when anything derived changed.
bool update_derived_preds(int fact, int level, int mode, int rule, int32_t* false_fact,
                          int32_t* false_level);

// Carries one need of the fact of `node` from its level downward along the
// no-ops.
void backward_precond_propagation(FactNode* node);
