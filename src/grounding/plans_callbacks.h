// Calls of the grounding and the ground-model analysis into the plan
// writer, defined by the plans module.
#pragma once

// Writes the plan file of the current plan; -1.0 writes "no solution".
void store_plan(double search_time);
