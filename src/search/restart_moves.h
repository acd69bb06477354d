// Restart moves: once a solution exists, the plan is perturbed so that the
// search can look for a better one. The removal moves pick plan actions at
// random, weighted by what they add to the plan's quality (cost, critical
// path, timed windows), and remove them with the actions that depend on
// them; the maximising move inserts actions that raise a maximised metric.
// Also: the empty graph of a stored plan's length, and the re-insertion of
// a stored quasi-solution.
#pragma once

struct State;

// Perturbs the current plan with the move the metric asks for.
void restart_search();

// Removal moves (critical-path roulette, cost roulette, timed windows).
void restart_MetricTemporalCost();
void restart_MetricMinimizeCost();
void restart_TimedFct();
// Insertion move of a maximised metric: actions that raise the metric are
// inserted at the goal level.
void restart_MetricMaximizeCost();

// Rebuilds an empty graph of RvR.stored_plan_length + 1 levels with the
// goals of `goal` needed at the last level and the facts of `start` true at
// level 0.
void restore_empty_action_graph(State* start, State* goal);

// Inserts the actions of the stored quasi-solution RvR.plan_actions into
// the graph and drops the threats they leave.
void load_quasi_sol();

// Threshold of a roulette draw: random() % range. A range below 1 (a
// summed weight below 1, a zero quality) has no room for a draw: the
// threshold is then 0; the draw is still made, so the later draws do not
// depend on it.
long roulette_draw(long range);
