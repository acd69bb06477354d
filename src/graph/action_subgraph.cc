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
