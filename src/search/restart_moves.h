// Moves that perturb a finished plan and the handling of quasi-solutions.
#pragma once

struct State;

// Perturbs a graph without inconsistencies so that the search can look for
// a better plan.
void restart_search();
// Empties the action graph down to the goals and the initial facts.
void restore_empty_action_graph(State* start, State* goal);
// Re-inserts the stored quasi-solution into an emptied graph.
void load_quasi_sol();
