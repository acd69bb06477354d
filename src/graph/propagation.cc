#include "graph/propagation.h"

#include <cstdio>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/heuristic_callbacks.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/time.h"
#include "graph/search_callbacks.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/derivedpred.h"
#include "model/queries.h"

ActionNode* remove_act_chain[MAX_PLAN_LENGTH];
int ind_remove_act_chain = 0;
ActionNode* remove_act_chain_next_step[MAX_PLAN_LENGTH];
int ind_remove_act_chain_next_step = 0;

void clear_remove_act_chains() {
  for (int i = 0; i < MAX_PLAN_LENGTH; i++) {
    remove_act_chain[i] = nullptr;
    remove_act_chain_next_step[i] = nullptr;
  }
  ind_remove_act_chain = 0;
  ind_remove_act_chain_next_step = 0;
}

// Appends the action to the queue that collects during this change, unless
// it is already there.
static void queue_for_removal(ActionNode* act) {
  ActionNode** chain = remove_act_chain;
  int* count = &ind_remove_act_chain;
  if (RvR.remove_act_next_step) {
    chain = remove_act_chain_next_step;
    count = &ind_remove_act_chain_next_step;
  }
  for (int i = 0; i < *count; i++)
    if (chain[i] == act) return;
  if (*count + 1 >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  chain[(*count)++] = act;
}

bool action_adds_fact(int a, int fact) {
  if (a < 0) return false;
  if (is_fact_in_additive_effects(a, fact)) return true;
  return is_fact_in_additive_effects_start(a, fact) && !is_fact_in_delete_effects(a, fact);
}

// The level's action is in the plan and adds the fact.
static bool plan_action_adds(const ActionNode* act, int fact) {
  return act->w_is_used > 0 && act->position >= 0 && action_adds_fact(act->position, fact);
}

// A fact stands once in a chain: a need or a truth stopped again at the same
// action adds nothing to what the action's removal will give back, and the
// chain would otherwise grow with every such stop while the action stays.
static void push_cell(IntList** chain, int fact) {
  for (const IntList* c = *chain; c != nullptr; c = c->next)
    if (c->item == fact) return;
  IntList* cell = get_noop_cell(fact);
  cell->next = *chain;
  *chain = cell;
}

void noop_add_not_in_add(ActionNode* act, int fact) { push_cell(&act->noop_add_not_in, fact); }
void noop_prec_not_in_add(ActionNode* act, int fact) { push_cell(&act->noop_prec_not_in, fact); }

// Criticality bits of a needed fact node from its support count.
static void set_crit_bits(GraphLevel* lev, const FactNode* node) {
  const int f = node->position;
  if (node->w_is_true == 1) {
    set_bit(lev->true_crit_vect, f);
    clear_bit(lev->false_crit_vect, f);
  } else if (node->w_is_true <= 0) {
    clear_bit(lev->true_crit_vect, f);
    set_bit(lev->false_crit_vect, f);
  } else {
    clear_bit(lev->true_crit_vect, f);
    clear_bit(lev->false_crit_vect, f);
  }
}

void backward_precond_propagation(FactNode* node) {
  const int top = *node->level;
  const int f = node->position;
  if (top > RvR.curr_plan_length || f < 0 || top <= 0) return;
  for (int l = top - 1; l >= 0; l--) {
    GraphLevel* lev = vectlevel[l];
    ActionNode* act = &lev->action;
    const int m = check_mutex_noop_durative(f, l);
    if (plan_action_adds(act, f)) {
      insert_prec_act(act);
      if (m >= 0) noop_prec_not_in_add(act, f);
      return;
    }
    if (l < gft_conn[f].level) return;
    NoopNode* noop = &lev->noop[f];
    if (noop->w_is_goal > 0) return;
    if (noop->w_is_overall >= ADD_START_DEL_END && noop->w_is_overall <= NADD_DEL && l != top - 1) return;
    if (noop->w_is_used != 1 && m >= 0) {
      noop_prec_not_in_add(act, f);
      return;
    }
    noop->w_is_goal = 1;
    set_bit(lev->noop_prec_act_vect, f);
    FactNode* fn = &lev->fact[f];
    fn->w_is_goal++;
    set_bit(lev->prec_vect, f);
    set_crit_bits(lev, fn);
  }
}

void insert_prec_act(ActionNode* act) {
  if (act->w_is_used < 1 || act->w_is_goal > 0 || act->position < 0) return;
  // A plan action without a need lost it through remove_prec_act, which
  // leaves the needs of its preconditions in place (the action is expected
  // to go with the removal cascade). Entering them again here would count
  // them twice and leave needs behind that nobody withdraws; the action
  // only gets its own need back.
  act->w_is_goal = 1;
}

void backward_precond_remotion(FactNode* node, int check) {
  const int top = *node->level;
  const int f = node->position;
  if (f < 0 || top <= 0 || top <= gft_conn[f].level) return;
  for (int l = top - 1; l >= 0; l--) {
    GraphLevel* lev = vectlevel[l];
    ActionNode* act = &lev->action;
    if ((l != top - 1 || check != 0) && plan_action_adds(act, f) && action_eff_cost(act) <= 0)
      remove_prec_act(act);
    NoopNode* noop = &lev->noop[f];
    if (l < gft_conn[f].level || noop->w_is_goal <= 0) return;
    clear_bit(lev->noop_prec_act_vect, f);
    noop->w_is_goal--;
    FactNode* fn = &lev->fact[f];
    const int had = fn->w_is_goal;
    if (fn->w_is_goal > 0) fn->w_is_goal--;
    if (had > 1) return;
    clear_bit(lev->true_crit_vect, f);
    clear_bit(lev->false_crit_vect, f);
    clear_bit(lev->prec_vect, f);
  }
}

void remove_prec_act(ActionNode* act) {
  if (act->w_is_goal <= 0) return;
  queue_for_removal(act);
  act->w_is_goal--;
}

// No effect of the action at `lev` other than `fact` is critically needed
// at the next level: no end add, and no at-start add it keeps at end, is
// needed there with exactly one support. A numeric entry counts as
// critical and ends the scan.
static bool other_effects_not_critical(const ActionNode* act, int fact, const GraphLevel* next) {
  const int a = act->position;
  const EfConn& ef = gef_conn[a];
  for (int i = 0; i < ef.num_A; i++) {
    const int e = ef.A[i];
    if (e < 0) return false;
    if (e == fact) continue;
    const FactNode& n = next->fact[e];
    if (n.w_is_goal > 0 && n.w_is_true == 1) return false;
  }
  if (ef.sf == nullptr) return true;
  for (int i = 0; i < ef.sf->num_A_start; i++) {
    const int e = ef.sf->A_start[i];
    if (e < 0) return false;
    if (e == fact || is_fact_in_delete_effects(a, e)) continue;
    const FactNode& n = next->fact[e];
    if (n.w_is_goal > 0 && n.w_is_true == 1) return false;
  }
  return true;
}

void forward_noop_propagation(int fact, int level) {
  if (fact < 0 || gft_conn[fact].fact_type == FT_DERIVED) return;
  if (level >= RvR.curr_plan_length || level < 0) return;
  if (vectlevel[level]->noop[fact].w_is_used > 0) return;
  int l = level;
  for (;;) {
    GraphLevel* lev = vectlevel[l];
    NoopNode* noop = &lev->noop[fact];
    int m = check_mutex_noop_durative(fact, l);
    // An action that deletes the fact at start breaks its no-op even when
    // the mutex relations do not list the pair (the link facts of split
    // actions).
    if (m < 0 && (noop->w_is_overall == DEL_START || noop->w_is_overall == DEL_START_ADD_END))
      m = lev->action.position;
    if (m >= 0) {
      if (noop->w_is_overall == 0) noop_add_not_in_add(&lev->action, fact);
      if (RvR.lm_multilevel)
        update_mutex_multilevel(l, m);
      else
        update_mutex(m);
      return;
    }
    noop->w_is_used++;
    set_bit(lev->noop_act_vect, fact);
    if (noop->w_is_overall == NADD_DEL || noop->w_is_overall == ADD_START_DEL_END) return;
    if (l >= RvR.curr_plan_length) return;
    cri_update_for_fact(fact, l);
    GraphLevel* next = vectlevel[l + 1];
    FactNode* n = &next->fact[fact];
    n->w_is_true++;
    if (n->w_is_true >= 2 && lev->action.position >= 0 && other_effects_not_critical(&lev->action, fact, next))
      queue_for_removal(&lev->action);
    calc_new_derived_predicates(fact, l + 1, 1, nullptr);
    set_bit(next->fact_vect, fact);
    clear_bit(next->false_crit_vect, fact);
    if (n->w_is_goal > 0) {
      if (n->w_is_true == 1)
        set_bit(next->true_crit_vect, fact);
      else
        clear_bit(next->true_crit_vect, fact);
    }
    if (n->false_position >= 0 && gft_conn[fact].fact_type != FT_TIMED) remove_false_fact(n);
    next->num_fact++;
    l++;
    if (l >= RvR.curr_plan_length || vectlevel[l]->noop[fact].w_is_used > 0) return;
  }
}

// The fact became false at `next` (its node has no support left).
static void fact_turned_false(GraphLevel* next, FactNode* n) {
  const int f = n->position;
  calc_new_derived_predicates(f, next->level, 0, nullptr);
  clear_bit(next->fact_vect, f);
  next->num_fact--;
  clear_bit(next->true_crit_vect, f);
  if (n->w_is_used > 0) insert_unsup_fact(n);
  if (n->w_is_goal > 0)
    set_bit(next->false_crit_vect, f);
  else
    clear_bit(next->false_crit_vect, f);
}

void forward_noop_remotion(int fact, int level) {
  if (fact < 0 || level < 0 || level >= RvR.curr_plan_length) return;
  if (vectlevel[level]->noop[fact].w_is_used <= 0) return;
  if (RvR.temporal_problem && RvR.noop_time_propagation) forward_noop_remotion_time(&vectlevel[level]->noop[fact]);
  for (int l = level; l < RvR.curr_plan_length;) {
    GraphLevel* lev = vectlevel[l];
    NoopNode* noop = &lev->noop[fact];
    if (noop->w_is_overall == ADD_START || noop->w_is_overall == ADD_START_DEL_END) return;
    if (noop->w_is_used > 0) noop->w_is_used--;
    if (noop->w_is_used <= 0) clear_bit(lev->noop_act_vect, fact);
    if (noop->w_is_overall == NADD_DEL) return;
    GraphLevel* next = vectlevel[l + 1];
    FactNode* n = &next->fact[fact];
    if (n->w_is_true > 0) n->w_is_true--;
    if (n->w_is_true == 1) {
      if (n->w_is_goal > 0) set_bit(next->true_crit_vect, fact);
      return;
    }
    if (n->w_is_true > 1) return;
    fact_turned_false(next, n);
    l++;
    if (l >= RvR.curr_plan_length || vectlevel[l]->noop[fact].w_is_used <= 0) return;
  }
}

void remove_noop(ActionNode* act, int fact) {
  const int l = *act->level;
  GraphLevel* lev = vectlevel[l];
  NoopNode* noop = &lev->noop[fact];
  if (noop->w_is_used > 0) noop->w_is_used--;
  clear_bit(lev->noop_act_vect, fact);
  noop_add_not_in_add(act, fact);
  GraphLevel* next = vectlevel[l + 1];
  FactNode* n = &next->fact[fact];
  if (n->w_is_true > 0) n->w_is_true--;
  if (RvR.temporal_problem) noop_remotion_time(noop);
  if (n->w_is_true <= 0) {
    fact_turned_false(next, n);
    forward_noop_remotion(fact, l + 1);
  } else if (n->w_is_true == 1) {
    clear_bit(next->false_crit_vect, fact);
    if (n->w_is_goal > 0) set_bit(next->true_crit_vect, fact);
  }
  if (RvR.temporal_problem) RvR.noop_time_propagation = 1;
}

void remove_backward_noop_chain(ActionNode* act, int fact) {
  int l = *act->level;
  GraphLevel* lev = vectlevel[l];
  NoopNode* noop = &lev->noop[fact];
  if (noop->w_is_overall == 0) noop_prec_not_in_add(act, fact);
  clear_bit(lev->noop_prec_act_vect, fact);
  if (noop->w_is_goal > 0) noop->w_is_goal--;
  if (lev->fact[fact].w_is_goal > 0) lev->fact[fact].w_is_goal--;
  while (vectlevel[l]->fact[fact].w_is_goal <= 0) {
    lev = vectlevel[l];
    clear_bit(lev->prec_vect, fact);
    clear_bit(lev->true_crit_vect, fact);
    clear_bit(lev->false_crit_vect, fact);
    // The walk ends once level 0 has lost the need: there is nothing below.
    // (It does not stop on reaching level 0, since the no-op of level 0 may
    // still carry the need released above it.)
    if (l == 0) return;
    l--;
    lev = vectlevel[l];
    if (plan_action_adds(&lev->action, fact) && action_eff_cost(&lev->action) <= 0) remove_prec_act(&lev->action);
    NoopNode* below = &lev->noop[fact];
    if (l < gft_conn[fact].level || below->w_is_goal <= 0) return;
    clear_bit(lev->noop_prec_act_vect, fact);
    below->w_is_goal--;
    if (lev->fact[fact].w_is_goal > 0) lev->fact[fact].w_is_goal--;
  }
}
