// Reachability information from the initial state: the relaxed fixpoint
// that prices every action at activation and records, per fact, its best
// achiever with the number of actions, the cost and the time needed; the
// predictions of an action's start, cost and action count; the relaxed plan
// extracted from the arrays that prices an action's conditions.
#pragma once

#include <cstddef>

#include <cstdint>
#include <vector>

#include "heuristic/hvar.h"

struct State;

// Precondition rules of the predictions (RvR.criprecond): above 5 relaxed
// plan, 4 sum, anything else max.
constexpr int CRIPRECOND_SUM = 4;
constexpr int CRIPRECOND_RELAXED = 6;

// Consecutive passes that only numeric widening keeps alive (no action
// activated, no comparison satisfied) before the fixpoint stops: a support
// that needs more repetitions of one action than the action graph has levels
// cannot be built by the search.
constexpr int MAX_NUMERIC_ONLY_PASSES = 3000;

// Runs the fixpoint from the facts and values of `state`; fills the
// reachability arrays, the first levels of facts and actions, the level -1
// records and RvR.fixpoint_plan_length.
void compute_reachability(State* state);

// a + b, saturated at MAXCOST ("unreachable") instead of overflowing.
int saturating_add(int a, int b);
// cost and time weighted by RvR.wcost and RvR.wtime (a zero weight drops
// its term).
float weighted_cost(float cost, float time);

// CPU seconds of the last compute_reachability (for measurements).
extern double gfixpoint_time;

// Offers an achiever of `fact` to the arrays.
void cri_insert_ftcost(int fact, int num_actions, int best_action, float cost, float time);

// Prices action `ef` at activation in pass `level` and offers its effects;
// returns the predicted end time, or a negative value when its timed windows
// cannot be met. `reached` and `dp_counters` are the fixpoint's fact set and
// derived-rule counters; *changed is set when an action became applicable.
float cri_activate_distgraph_ef(int ef, uint32_t* reached, int32_t* dp_counters, int level, bool* changed);

// Appends the timed facts among the conditions of `ef` to Hvar.timed_preconds.
void insert_timed_preconds_in_Hvar(int ef);

// Predictions (the action's own cost and the action itself included).
float cri_predict_duration(int ef, float* start);
float cri_predict_cost_max(int ef, int* num_actions);
float cri_predict_cost_sum(int ef, int* num_actions);
float cri_predict_cost_relaxed(int ef, float* time, int* num_actions);

// Extractions of one pass of the local search start from the same fact
// set: cri_start_extraction_from(base) makes Hvar.ri_supp_bit_vect_facts
// equal to base (gnum_ft_block words), putting back only the words the
// extractions wrote since the previous call. Call cri_new_extraction_base()
// whenever base is filled anew; nothing but the extractions may write the
// set in between.
void cri_new_extraction_base();
// To be called whenever a fact's best achiever (Hvar.ri_best_act) changes
// from one action to another during a pass.
void cri_best_achiever_changed();
// What extractions read beyond the pass's fact sets and best achievers, and
// the numeric bounds they write, while a watch is set: `effects` gets the
// (action, repetitions) pairs of every ri_apply_action_effects_to_max_min_value
// call in order; `depends` becomes true when an extraction evaluated a
// comparison on the bounds, read the cost record of an action whose cost is
// evaluated on levels, or printed.
struct CriExtractionWatch {
  std::vector<int32_t>* effects = nullptr;
  bool depends = false;
};
// nullptr ends the watch.
void cri_watch_extraction(CriExtractionWatch* watch);
// The lists the extractions read of action a, laid out flat: its conditions
// in the order and with the filter of the extraction (at start, then over
// all and at end but those it adds at start; the at-end ones from end_from
// on) and the facts it marks supported (its at-end adds, then the at-start
// adds it does not delete at end). Valid while the action table stays.
struct CriActionLists {
  const int32_t* conds;
  int num_conds;
  int end_from;
  const int32_t* marks;
  int num_marks;
};
CriActionLists cri_action_lists(int a);
// The lists of every action at once, for a loop over many actions: offsets
// per action (cond_first and mark_first hold num_actions + 1 entries) into
// the flat condition and mark arrays. Valid while the action table stays.
struct CriAllActionLists {
  const int32_t* cond_first;
  const int32_t* cond_end;
  const int32_t* conds;
  const int32_t* mark_first;
  const int32_t* marks;
};
CriAllActionLists cri_all_action_lists();
inline CriActionLists cri_action_lists(const CriAllActionLists& all, int a) {
  const int32_t first = all.cond_first[a];
  const int32_t mark = all.mark_first[a];
  return {all.conds + first, all.cond_first[a + 1] - first, all.cond_end[a] - first, all.marks + mark,
          all.mark_first[a + 1] - mark};
}
void cri_start_extraction_from(const uint32_t* base);
// Words of the supported-fact set listed as written since its last reset:
// each word at most once.
size_t cri_listed_fact_words();

// Relaxed plan from the arrays: supports one condition (fact, or -c for
// comparison c); adds an action `times` times.
void cri_compute_fact_cost(int condition);
int cri_compute_action_cost(int ef, int times);
void cri_insert_best_for_comp_var(int cvar);

// Best action of a level -1 record (read by the goal test).
int init_ri_best_act(const dg_inform* ri);
