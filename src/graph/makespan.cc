#include "graph/makespan.h"

#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "grounding/connectivity.h"
#include "base/bits.h"

float get_total_time_plan() {
  const GraphLevel* last = vectlevel[RvR.curr_plan_length];
  float latest = -1.0f;
  if (RvR.total_time_goal) {
    for (int i = 0; i < RvR.goal_state->num_facts; i++) {
      const int f = RvR.goal_state->facts[i];
      if (f < 0) continue;
      const FactNode& n = last->fact[f];
      if (n.w_is_true != 0 && n.time_f > latest) latest = n.time_f;
    }
  } else {
    for (int f = 0; f < gnum_ft_conn; f++) {
      const FactNode& n = last->fact[f];
      if (n.w_is_true != 0 && n.time_f > latest) latest = n.time_f;
    }
  }
  if (latest < 0.0f) latest = RvR.last_ending_action != nullptr ? RvR.last_ending_action->time_f : 0.0f;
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
