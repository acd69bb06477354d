// Rating of the candidate achievers of a fact or of a numeric comparison
// while a relaxed plan is costed, with the per-action cache of the last full
// rating within one search step.
#pragma once

#include <cmath>

#include "heuristic/eval_cost.h"

// Rates `action` as achiever at `level` into *rating (cleared first); stops
// as soon as the partial weight exceeds best->weight. `time_offset`: summed
// duration of the relaxed-plan actions after this one, FLT_MAX for none.
// Result: the weight plus the penalties of timed windows the action would
// miss.
float best_action_evaluation(int action, int level, EvalCost* rating, const EvalCost* best, float time_offset);
// The same, reusing the cached rating of the action when it was rated in
// this search step at this level.
float evaluate_action_cost_from_list(int action, int level, EvalCost* rating, const EvalCost* best,
                                     float time_offset);
// Best achiever of fact f at `level` among its actions, each rated by
// best_action_evaluation against the best so far (an achiever that is the
// removed action rates one more): the action (-1 none), its rating in *best,
// which starts as the worst rating. The choice is kept for later calls in
// the same state.
int choose_best_achiever(int f, int level, EvalCost* best, float time_offset);
// Inserts (value, fact) into the action's three-slot cache list, largest
// first.
void update_fact_in_action_cost_list(int action, int level, int fact, float value);
// Best achiever of comparison -`comparison` at `level`: *best_action (-1
// none) and *best_level, the rating into *best. Result: how often the
// achiever must be applied, -1 when no action changes the comparison.
int choose_best_action_for_unsup_num_fact(int comparison, int level, int* best_action, int* best_level,
                                          EvalCost* best, int action_level, float time_offset);
// Time of fact p at level l of the action graph; 0 for a level outside the
// graph.
float time_f(int p, int l);

// Times an effect of `amount` must be applied to cover `gap`, capped to
// [1, MAXCOST]; a gap that is not finite or an amount of 0 needs MAXCOST.
int achiever_repetitions(float gap, float amount);

// The per-step caches (the achiever ratings, the next-goals plans of the
// levels) are dropped once the graph has changed since they were filled.
void drop_step_caches_after_graph_change();
// numeric_goal_interference and count_mutex_noop_at_start of an action at a
// level, computed once per graph state and search step.
float graph_numeric_interference(int action, int level);
int graph_mutex_noop_at_start(int action, int level);

// std::fmax(x, y), with the library call left to the cases where the two
// compare neither greater, smaller nor identical: a NaN, or zeros of two
// signs.
inline float fmax_exact(float x, float y) {
  if (x > y) return x;
  if (y > x) return y;
  if (x == y && std::signbit(x) == std::signbit(y)) return x;
  return std::fmax(x, y);
}
