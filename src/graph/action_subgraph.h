// Action graph: the operations on the graph that the driver and the graph
// modules use. Records: graph_records.h; levels: levels.h; inconsistency
// lists: inconsistencies.h. What the lower floors call is declared in their
// graph_callbacks.h headers.
#pragma once

#include <cstdint>

#include "base/graph_callbacks.h"
#include "graph/graph_records.h"
#include "graph/numeric.h"
#include "graph/ordering.h"
#include "grounding/graph_callbacks.h"
#include "model/graph_callbacks.h"

// Empties the current plan before a plan is rebuilt.
void reset_plan();

// Carries one need of the fact of `node` from its level downward along the
// no-ops.
void backward_precond_propagation(FactNode* node);
