#include "graph/makespan.h"

#include <cstdio>

#include "base/fatal.h"
#include "base/plan_action.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/ordering.h"
#include "graph/plan_change.h"
#include "graph/time.h"
#include "grounding/names.h"
#include "graph/action_subgraph.h"
#include "graph/inconsistencies.h"
#include "grounding/connectivity.h"
#include "base/bits.h"

namespace {

// Latest end time among the plan's actions at levels 0 .. curr_plan_length - 1
// (-1 when the plan has none).
float latest_action_end() {
  float latest = -1.0f;
  for (int l = 0; l < RvR.curr_plan_length && l < MAX_PLAN_LENGTH; l++) {
    const GraphLevel* level = vectlevel[l];
    if (level == nullptr) continue;
    const ActionNode& act = level->action;
    if (act.position < 0) continue;
    if (act.time_f > latest) latest = act.time_f;
  }
  return latest;
}

}  // namespace

float get_total_time_plan() {
  // The plan ends when its last action ends: facts alone cannot tell, since
  // an action whose effects are numeric or deletes adds no fact that carries
  // its end.
  float latest = -1.0f;
  if (RvR.total_time_goal) {
    const GraphLevel* last = vectlevel[RvR.curr_plan_length];
    for (int i = 0; i < RvR.goal_state->num_facts; i++) {
      const int f = RvR.goal_state->facts[i];
      if (f < 0) continue;
      const FactNode& n = last->fact[f];
      if (n.w_is_true != 0 && n.time_f > latest) latest = n.time_f;
    }
  }
  // Without goal facts that carry a time (numeric goals), and without
  // "-total_time_goal", the end of the last action.
  if (latest < 0.0f) latest = latest_action_end();
  if (latest < 0.0f) latest = 0.0f;
  RvR.curr_plan_duration = latest;
  return latest;
}

void update_end_time_action_f() {
  ActionNode* best = nullptr;
  float latest = -1.0f;
  for (int l = RvR.curr_plan_length - 1; l >= 0; l--) {
    ActionNode* act = &vectlevel[l]->action;
    if (act->position < 0) continue;
    if (act->time_f > latest) {
      latest = act->time_f;
      best = act;
    }
  }
  RvR.last_ending_action = best;
}

float compress_plan() {
  if (RvR.info_search > 3) printf("\n\n [o] COMPRESS PLAN => Delete empty levels \n");
  reset_propagation_vect();
  const int n = RvR.curr_plan_length;
  if (RvR.derived_predicates) {
    int k = 0;
    for (int l = 0; l < n; l++) {
      ActionNode* act = &vectlevel[l]->action;
      if (act->position < 0) continue;
      act->time_f = (float)k + get_action_time(act->position, l);
      k++;
    }
    return RvR.curr_plan_duration;
  }

  reset_constraint_matrix();
  for (int l = 0; l < n; l++) {
    GraphLevel* lev = vectlevel[l];
    for (int f = 0; f < RvR.num_ft_conn; f++) {
      lev->fact[f].time_f = TIME_UNSET;
      lev->fact[f].action_f = nullptr;
      lev->noop[f].time_f = TIME_UNSET;
      lev->noop[f].action_f = nullptr;
    }
    // Untimed while the initial facts are carried up below.
    lev->action.time_f = TIME_UNSET;
    lev->action.action_f = nullptr;
    lev->action.ord_pos = 0;
  }
  // The facts of the initial state hold from time 0 with no supporter, at
  // level 0 and along their no-ops, as when the graph was built: the actions
  // re-time only what their effects reach. A true fact left without a time
  // would keep a removed action as its supporter further up, since a removal
  // pushes a fall-back upward only when it has a time.
  GraphLevel* zero = vectlevel[0];
  for (int f = 0; f < RvR.num_ft_conn && n > 0; f++) {
    if (zero->fact[f].w_is_true <= 0) continue;
    if (RvR.timed_facts && gft_conn[f].fact_type == FT_TIMED) continue;
    zero->fact[f].time_f = 0.0f;
    zero->fact[f].action_f = nullptr;
    forward_noop_propagation_time(&zero->noop[f]);
  }
  for (int l = 0; l < n; l++) vectlevel[l]->action.time_f = 0.0f;
  // Every action is timed below in level order: nothing waits in the queue.
  reset_propagation_vect();
  int slots = 0;
  for (int l = 0; l < n; l++) {
    ActionNode* act = &vectlevel[l]->action;
    if (act->position < 0) continue;
    if (slots >= MAX_NUM_ACTIONS - 1) tav_capacity_exceeded("for the temporal actions", "MAX_NUM_ACTIONS");
    act->ord_pos = slots;
    act_ord_vect[slots++] = act;
  }
  num_act_ord = slots;
  // The matrices are widened once to the slots of the plan, not step by
  // step as the orderings are written.
  grow_ordering_tables(slots);
  order_plan_actions();
  insert_time_each_plan_action();
  return get_total_time_plan();
}

namespace {

// Latest time b may have to end given the parts placed at levels 0 .. j-1.
float earliest_end_after_placed(int b, int j, float d_b) {
  float g = 0.0f;
  for (int k = j - 1; k >= 0; k--) {
    const ActionNode& r = vectlevel[k]->action;
    if (r.position < 0) continue;
    const float e_r = r.time_f;
    const float d_r = get_action_time(r.position, k);
    const int kind = get_causal_constraint_type(r.position, k, b, j, Econstraint_type(r.position, k, b, j));
    float bound = 0.0f;
    switch (kind) {
      case ORDER_END_START: bound = e_r; break;
      case ORDER_END_END: bound = e_r - d_b; break;
      case ORDER_START_START: bound = e_r - d_r; break;
      case ORDER_START_END: bound = e_r - d_r - d_b; break;
      case ORDER_SS_AND_EE: bound = d_b < d_r ? e_r - d_b : e_r - d_r; break;
      default: continue;
    }
    if (bound > g) g = bound;
  }
  return g + d_b;
}

}  // namespace

void compress_numeric_plan() {
  reset_propagation_vect();
  if (RvR.info_search > 1)
    printf("\n\n\nCompress Numeric Plan: (SOL %d RUN %d)", RvR.num_solutions, RvR.total_num_try);
  int j = 0;
  for (PlanAction* p = RvR.temp_plan_actions; p != nullptr; p = p->next) {
    const int listed = p->act_pos;
    if (listed < 0 || listed >= gnum_ef_conn) continue;
    int parts[2] = {listed, -1};
    int num_parts = 1;
    if (gef_conn[listed].split_mark != SPLIT_MARK_NONE && gef_conn[listed].start_part >= 0 &&
        gef_conn[listed].end_part >= 0) {
      parts[0] = gef_conn[listed].start_part;
      parts[1] = gef_conn[listed].end_part;
      num_parts = 2;
    }
    for (int i = 0; i < num_parts; i++) {
      const int b = parts[i];
      const float d_b = get_action_time(b, j);
      float e = d_b;
      int level = 0;
      if (j > 0) {
        e = earliest_end_after_placed(b, j, d_b);
        level = j;
        while (level > 0 && vectlevel[level - 1]->action.position >= 0 && vectlevel[level - 1]->action.time_f > e)
          level--;
      }
      if (RvR.info_search >= 2)
        printf("\nInitialize->insert action [%d] %s  in level %d (max_time = %.2f)", b,
               print_op_name_string(b, temp_name), level, e);
      if (level >= gef_conn[listed].level && level <= RvR.curr_plan_length) {
        insert_remove_action(b, level, C_T_INSERT_ACTION, RvR.remove_useless_acts);
        j++;
      }
      RvR.num_inconsistences = inconsistency_count();
    }
  }
  if (RvR.info_search > 2 && RvR.num_inconsistences > 0) printf("\n\n\nError: Compress Numerical Plan failed");
}
