/*
 * Adapts the search's own settings while it runs. set_param collects inconsistency counts in a
 * file-level ring of 25 and, once per full block, resets or grows the noise and tabu length from
 * their variance. set_heuristic_parameters adjusts the restart noise and rotates the
 * inconsistency-choice strategy RvR.i_choice. The two update pairs move Lagrange multipliers, one
 * keeping them per action and the other per level and action. In each pair the raise pass flags
 * what it raised, so the decay pass that follows spares that multiplier once and then clears the
 * flag.
 */
#include "search/search_params.h"

#include <cstdio>

#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/search_callbacks.h"
#include "grounding/connectivity.h"
#include "search/move_choice.h"

namespace {

// unsat_pos is the next slot to write. The ring is read only when slot 24 is written, so the
// variance always covers a full block of 25 counts and is computed once per 25 calls, not on every
// step.
constexpr int RING = 25;
int unsat_vector[RING];
int unsat_pos = 0;

// Every multiplier change goes through check_value, after adding RvR.lm_incrprec or subtracting
// RvR.lm_decrprec.
float raise(float x) { return check_value(x + RvR.lm_incrprec); }
float decay(float x) { return check_value(x - RvR.lm_decrprec); }

bool trace(int above) { return RvR.verbose && RvR.info_search > above; }

}  // namespace

void reset_unsat_ring() {
  unsat_pos = 0;
  for (int& x : unsat_vector) x = 0;
}

int set_param(int n) {
  if (RvR.static_noise) return 1;
  if (unsat_pos < RING - 1) {
    unsat_vector[unsat_pos++] = n;
    return 1;
  }
  unsat_vector[unsat_pos] = n;
  unsat_pos = 0;
  float sum = 0.0f;
  for (int x : unsat_vector) sum += (float)x;
  const float mean = sum / (float)RING;
  float var = 0.0f;
  for (int x : unsat_vector) var += ((float)x - mean) * ((float)x - mean);
  var /= (float)(RING - 1);
  if (trace(0)) printf("\n\n#INC: %d VAR: %.2f", RvR.num_inconsistences, var);
  // A moving count (variance above 1) puts the noise back to the restart noise and the tabu length
  // back to its initial value. A stuck count grows the noise by half and the tabu length by a
  // fifth while the noise is below RvR.max_noise. Example: 24 counts of 10 and one of 15 give mean
  // 10.2 and variance (24·0.04 + 23.04)/24 = 1.0, which is not above 1, so noise 10 becomes 15 and
  // tabu 10 becomes 12.
  if (var > 1.0f) {
    RvR.noise = RvR.restart_noise;
    RvR.tabu_length = RvR.init_tabu_length;
  } else if (RvR.noise < RvR.max_noise) {
    RvR.noise = (int)((double)RvR.noise * 1.5);
    // A count stuck over many restarts would grow the length past int.
    const double t = (double)RvR.tabu_length * 1.2;
    RvR.tabu_length = t < 1e9 ? (int)t : 1000000000;
  }
  return 1;
}

void reset_heuristic_parameters() {
  RvR.best_restart = 0;
  RvR.heuristic = RvR.init_heuristic;
  RvR.i_choice = RvR.init_i_choice;
  RvR.restart_noise = RvR.noise = RvR.init_noise;
}

void set_heuristic_parameters(int r) {
  // Within five restarts of the best one, the restart noise returns to its initial value. After
  // that it grows by a quarter per restart unless the product reaches 40; at 32 the product would
  // be 40, so the noise stays at 32.
  if (r - RvR.best_restart <= 5) {
    RvR.restart_noise = RvR.init_noise;
  } else if (!RvR.static_noise) {
    const double x = (double)RvR.restart_noise * 1.25;
    if (x < 40) RvR.restart_noise = (int)x;
  }
  RvR.noise = RvR.restart_noise;
  // The first five restarts keep the initial choice strategy.
  if (r <= 5) return;
  int& c = RvR.i_choice;
  // Heuristic 6 rotates two cycles: 25, 22, 2, 1, then 2 or 25 by RvR.num_fact_chosen; and 100,
  // 220, 210, 200. Any other value stays. Other heuristics swap strategies 1 and 2 and leave every
  // other value alone.
  if (RvR.heuristic == 6) {
    switch (c) {
      case 25: c = 22; break;
      case 22: c = 2; break;
      case 2: c = 1; break;
      case 1: c = RvR.num_fact_chosen ? 2 : 25; break;
      case 100: c = 220; break;
      case 220: c = 210; break;
      case 210: c = 200; break;
      case 200: c = 100; break;
      default: break;
    }
  } else if (c == 1) {
    c = 2;
  } else if (c == 2) {
    c = 1;
  }
}

void intial_heuristic_param() {
  if (trace(0)) printf("\n\nExecution Cost = %.2f, Temporal Cost = %.2f", RvR.wcost, RvR.wtime);
  RvR.eval_weight_cost = RvR.wcost;
  RvR.eval_weight_time = RvR.wtime;
  if (RvR.onlysearchcostx1stsol) {
    if (RvR.timed_facts) {
      RvR.noise = RvR.restart_noise = RvR.init_noise = 5;
    } else {
      RvR.eval_weight_cost = 0;
      RvR.eval_weight_time = 0;
    }
  }
  if (RvR.actions_split == 1) {
    RvR.temporal_problem = 1;
    RvR.eval_weight_time = 1.0f;
    RvR.eval_weight_cost = 0;
  }
  // The chain is exclusive: RvR.max_repeats becomes 1 only with neither timed facts nor derived
  // predicates in preconditions.
  if (RvR.timed_facts)
    RvR.i_choice = RvR.init_i_choice = 26;
  else if (RvR.derived_preds_in_preconds)
    RvR.i_choice = RvR.init_i_choice = 2;
  else if (RvR.same_objects || RvR.suspected_actions_added)
    RvR.max_repeats = 1;
}

void reset_plan_param(int saved_length) {
  // The goal level is one below the value the save returned: 8 gives plan length 7.
  RvR.curr_plan_length = RvR.stored_plan_length = saved_length - 1;
  RvR.num_inconsistences = inconsistency_count();
}

void update_precond() {
  bool goals_raised = false;
  // Each unsupported goal fact raises RvR.lm_goals again, so three open goals raise it three
  // times. A fact at a used action's level raises that action's precondition multiplier and sets
  // bit 1 of its lambda_flags.
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    const int l = *unsup_fact[i]->level;
    if (l == RvR.curr_plan_length) {
      RvR.lm_goals = raise(RvR.lm_goals);
      goals_raised = true;
    } else if (l >= 0 && l < RvR.curr_plan_length && vectlevel[l]->action.w_is_used &&
               vectlevel[l]->action.position >= 0) {
      EfConn& ef = gef_conn[vectlevel[l]->action.position];
      ef.lambda_prec = raise(ef.lambda_prec);
      if (ef.lambda_flags == 0) ef.lambda_flags = 1;
      else if (ef.lambda_flags == 2) ef.lambda_flags = 3;
    }
  }
  if (goals_raised) RvR.lm_goals_raised = 1;
}

void update_decr_me_prec() {
  if (RvR.lm_goals_raised)
    RvR.lm_goals_raised = 0;
  else
    RvR.lm_goals = decay(RvR.lm_goals);
  for (int l = 0; l < RvR.curr_plan_length; l++) {
    const ActionNode& act = vectlevel[l]->action;
    if (act.position < 0 || !act.w_is_used) continue;
    EfConn& ef = gef_conn[act.position];
    // Value 1 spares lambda_prec, 2 spares lambda_me and 3 spares both from this decay; the flags
    // are cleared afterwards.
    switch (ef.lambda_flags) {
      case 0:
        ef.lambda_prec = decay(ef.lambda_prec);
        ef.lambda_me = decay(ef.lambda_me);
        break;
      case 1:
        ef.lambda_me = decay(ef.lambda_me);
        ef.lambda_flags = 0;
        break;
      case 2:
        ef.lambda_prec = decay(ef.lambda_prec);
        ef.lambda_flags = 0;
        break;
      default: ef.lambda_flags = 0; break;
    }
  }
}

void update_precond_multilevel() {
  bool goals_raised = false;
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    const int l = *unsup_fact[i]->level;
    if (l == RvR.curr_plan_length) {
      RvR.lm_goals = raise(RvR.lm_goals);
      goals_raised = true;
    } else if (l >= 0 && l < RvR.curr_plan_length && vectlevel[l]->action.w_is_used &&
               vectlevel[l]->action.position >= 0 && vectlevel[l]->lm_prec_vect != nullptr) {
      GraphLevel* lv = vectlevel[l];
      float& x = lv->lm_prec_vect[lv->action.position];
      x = raise(x);
      if (lv->lm_updated == 0) lv->lm_updated = 1;
      else if (lv->lm_updated == 2) lv->lm_updated = 3;
    }
  }
  if (goals_raised) RvR.lm_goals_raised = 1;
}

void update_decr_me_prec_multilevel() {
  if (RvR.lm_goals_raised)
    RvR.lm_goals_raised = 0;
  else
    RvR.lm_goals = decay(RvR.lm_goals);
  // Unlike update_decr_me_prec, this walks every allocated level up to RvR.num_vectlevel, not only
  // those below the goal level.
  for (int l = 0; l < RvR.num_vectlevel && l <= MAX_PLAN_LENGTH; l++) {
    GraphLevel* lv = vectlevel[l];
    if (lv == nullptr || lv->action.position < 0 || !lv->action.w_is_used || lv->lm_prec_vect == nullptr) continue;
    const int a = lv->action.position;
    switch (lv->lm_updated) {
      case 0:
        lv->lm_prec_vect[a] = decay(lv->lm_prec_vect[a]);
        lv->lm_me_vect[a] = decay(lv->lm_me_vect[a]);
        break;
      case 1:
        lv->lm_me_vect[a] = decay(lv->lm_me_vect[a]);
        lv->lm_updated = 0;
        break;
      case 2:
        lv->lm_prec_vect[a] = decay(lv->lm_prec_vect[a]);
        lv->lm_updated = 0;
        break;
      default: lv->lm_updated = 0; break;
    }
  }
}
