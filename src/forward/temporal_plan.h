// The plan of the best-first search laid into the action graph and
// scheduled there.
#pragma once

// Inserts the operators of the best-first plan (gplan_ops) into the emptied
// action graph, operator i at level i, and returns the makespan.
float build_temporal_plan();
