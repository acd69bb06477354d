// Checks of the local search: the re-check of a graph that looks finished,
// the comparison of quasi-solutions and the time limits.
#pragma once

// Re-examines every precondition of the plan and the goals, fact and
// numeric, and enters the failures in the inconsistency lists. A goal action
// (a disjunct of a disjunctive goal) whose conditions do not all hold at the
// goal level is removed first: a disjunct counts only at the end of the plan.
void check_num_prec();

// Removes from the graph every durative action (not a part of a split
// action) whose duration at its level is shorter than the separation of
// happenings, RvR.time_tolerance, while its start and its end interfere:
// the plan file would write the two closer than any checker separates them,
// so no valid plan holds such an action. A recharge that finds the battery
// full lasts 0, for instance, and reads and changes the charge. Returns
// how many were removed; what their removal leaves unsupported is entered
// in the inconsistency lists.
int remove_short_self_interfering_actions();

// The current graph, whose only inconsistencies are unsupported timed
// preconditions, beats the best quasi-solution.
int is_quasi_sol_better();

// Time limits of the search: true when the local search must stop; some
// limits end the process. `search_time` holds the search time of the latest
// solution.
bool check_cpu_time(float* search_time);
