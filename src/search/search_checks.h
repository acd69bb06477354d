// Checks of the local search: the re-check of a graph that looks finished,
// the comparison of quasi-solutions and the time limits.
#pragma once

// Re-examines every precondition of the plan and the goals, fact and
// numeric, and enters the failures in the inconsistency lists.
void check_num_prec();

// The current graph, whose only inconsistencies are unsupported timed
// preconditions, beats the best quasi-solution.
int is_quasi_sol_better();

// Time limits of the search: true when the local search must stop; some
// limits end the process. `search_time` holds the search time of the latest
// solution.
bool check_cpu_time(float* search_time);
