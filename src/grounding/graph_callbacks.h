// Calls of the grounding's printers into the action graph, defined by the
// graph.
#pragma once

// Values of the composite numeric variables at `level` of the action graph;
// null when the level or its numeric state does not exist.
const float* level_numeric_values(int level);
