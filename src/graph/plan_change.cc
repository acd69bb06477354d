#include "graph/plan_change.h"

#include <cstdio>
#include <cstdlib>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/heuristic_callbacks.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/plans_callbacks.h"
#include "graph/search_callbacks.h"
#include "graph/time.h"
#include "graph/makespan.h"
#include "graph/propagation.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/derivedpred.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "model/queries.h"
#include "grounding/ground_output.h"

static void bug_warning() {
  printf("\n\nWarning:  The code contains a bug. \n   If the source code is not available, please contact the authors "
         "of TAV.\n");
}

static bool traces(int above) { return RvR.info_search > above && RvR.verbose; }

// The plan's actions and the three inconsistency lists.
static void print_actions_and_lists() {
  print_actions_in_subgraph();
  print_unsup_fact_vect();
  print_unsup_timed_fact();
  print_unsup_num_facts();
}

// The numeric values level by level and the plan's actions.
static void print_numeric_and_actions() {
  print_num_levels_and_actions();
  print_actions_in_subgraph();
}

// ---------------------------------------------------------------------------
// Facts at the level above the action.

// `f` becomes true at `next` (its node has just gained a support).
static void make_true(GraphLevel* next, int f) {
  FactNode* n = &next->fact[f];
  calc_new_derived_predicates(f, next->level, 1, nullptr);
  set_bit(next->fact_vect, f);
  next->num_fact++;
  if (n->w_is_goal <= 0) return;
  if (n->w_is_true == 1) {
    remove_false_fact(n);
    RvR.num_false_needed -= n->w_is_goal;
    clear_bit(next->false_crit_vect, f);
    set_bit(next->true_crit_vect, f);
  } else {
    clear_bit(next->true_crit_vect, f);
  }
}

// `f` becomes false at `next` (its node has no support left).
static void falsify(GraphLevel* next, int f) {
  FactNode* n = &next->fact[f];
  calc_new_derived_predicates(f, next->level, 0, nullptr);
  clear_bit(next->fact_vect, f);
  clear_bit(next->true_crit_vect, f);
  if (n->w_is_goal > 0)
    set_bit(next->false_crit_vect, f);
  else
    clear_bit(next->false_crit_vect, f);
  next->num_fact--;
  if (n->w_is_used > 0) insert_unsup_fact(n);
}

// The no-op of `f` at `level` stopped carrying the fact: its node above lost
// a support. Withdraws the truth upward when none is left.
static void noop_support_lost(int level, int f) {
  GraphLevel* next = vectlevel[level + 1];
  FactNode* n = &next->fact[f];
  if (n->w_is_true > 0) n->w_is_true--;
  if (n->w_is_true <= 0) falsify(next, f);
  if (RvR.temporal_problem) noop_remotion_time(&vectlevel[level]->noop[f]);
  if (n->w_is_true <= 0 && level + 1 < RvR.curr_plan_length) forward_noop_remotion(f, level + 1);
}

// The no-op of `f` at `level` carries the fact again: its node above gains a
// support and, when it was false, the truth travels upward.
static void noop_support_regained(int level, int f) {
  GraphLevel* next = vectlevel[level + 1];
  FactNode* n = &next->fact[f];
  n->w_is_true++;
  if (n->w_is_true == 1) {
    make_true(next, f);
    forward_noop_propagation(f, level + 1);
  } else if (n->w_is_true == 2) {
    make_true(next, f);
  }
}

// Precondition lists of an action.
enum PrecList { PREC_START, PREC_OVERALL, PREC_END };

static bool is_any_precondition(int a, int f) {
  return is_fact_in_preconditions(a, f) || is_fact_in_preconditions_overall(a, f) ||
         is_fact_in_preconditions_end(a, f);
}

// Threat: a need crosses the level while the fact holds there.
static void rule_threat(ActionNode* act, GraphLevel* lev, int f) {
  if (test_bit(lev->noop_prec_act_vect, f) && test_bit(lev->fact_vect, f)) insert_treated_noop_chain(act, f);
}

// The need the no-op of `f` carried down through the level: a precondition
// of the action takes it over (marked on the node so that it does not count
// twice), otherwise it is withdrawn below.
static void rule_need(ActionNode* act, GraphLevel* lev, int f, bool start_only) {
  const int a = act->position;
  const bool prec = start_only ? is_fact_in_preconditions(a, f) != 0 : is_any_precondition(a, f);
  NoopNode* noop = &lev->noop[f];
  if (prec) {
    // Only a need that the no-op really carries can be moved; otherwise the
    // precondition enters its own need.
    if (noop->w_is_goal <= 0) return;
    clear_bit(lev->noop_prec_act_vect, f);
    noop->w_is_goal--;
    lev->fact[f].prec_mark = 10;
  } else {
    backward_precond_remotion(&vectlevel[lev->level + 1]->fact[f], 0);
  }
}

// ---------------------------------------------------------------------------
// Insertion.

// Opens an empty level at `level` for the action being inserted. Running
// out of levels is a capacity failure (status 1), here as in the level
// allocation.
static void open_level(int level) {
  if (level >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  up_vectlevel(level);
}

static void insert_start_effects(ActionNode* act, GraphLevel* lev, GraphLevel* next) {
  const int a = act->position;
  const int l = lev->level;
  const SpecialFacts* sf = gef_conn[a].sf;
  for (int i = 0; i < sf->num_A_start; i++) {
    const int f = sf->A_start[i];
    if (f < 0) continue;
    NoopNode* noop = &lev->noop[f];
    FactNode* n = &next->fact[f];
    if (!is_fact_in_delete_effects(a, f)) {
      noop->w_is_overall = ADD_START;
      if (check_mutex_noop(f, l) >= 0 && noop->w_is_goal > 0) {
        rule_threat(act, lev, f);
        if (noop->w_is_goal > 0) rule_need(act, lev, f, false);
      }
      if (noop->w_is_used <= 0) {
        noop->w_is_used = 1;
        set_bit(lev->noop_act_vect, f);
        n->w_is_true++;
      }
      if (n->w_is_true < 3) {
        make_true(next, f);
        if (n->w_is_true == 1) forward_noop_propagation(f, l + 1);
      }
    } else {
      noop->w_is_overall = ADD_START_DEL_END;
      rule_threat(act, lev, f);
      if (noop->w_is_goal > 0) rule_need(act, lev, f, false);
      if (noop->w_is_used <= 0) {
        noop->w_is_used = 1;
        set_bit(lev->noop_act_vect, f);
      } else {
        noop_support_lost(l, f);
      }
    }
  }
  for (int i = 0; i < sf->num_D_start; i++) {
    const int f = sf->D_start[i];
    if (f < 0) continue;
    NoopNode* noop = &lev->noop[f];
    FactNode* n = &next->fact[f];
    if (!is_fact_in_additive_effects(a, f)) {
      noop->w_is_overall = DEL_START;
      rule_threat(act, lev, f);
      if (noop->w_is_goal > 0) rule_need(act, lev, f, true);
      if (noop->w_is_used > 0) {
        noop->w_is_used--;
        clear_bit(lev->noop_act_vect, f);
        noop_support_lost(l, f);
      }
    } else {
      noop->w_is_overall = DEL_START_ADD_END;
      if (noop->w_is_goal > 0) rule_need(act, lev, f, true);
      if (noop->w_is_used <= 0) {
        const int had = n->w_is_true;
        n->w_is_true++;
        if (had < 2) {
          make_true(next, f);
          forward_noop_propagation(f, l + 1);
        }
      } else {
        noop->w_is_used--;
        clear_bit(lev->noop_act_vect, f);
      }
    }
  }
}

// The facts the action is mutex with lose their no-ops at the level: a
// crossing need becomes a threat, a carried truth is broken, a carried need
// is released (or taken over by a precondition). Each 32-bit word is
// visited from its highest fact down, once per sub-step.
static void break_mutex_noops(ActionNode* act, GraphLevel* lev) {
  const int a = act->position;
  const uint32_t* row = gef_conn[a].ft_mutex;
  if (row == nullptr) return;
  for (int w = 0; w < gnum_ft_block; w++) {
    const uint32_t word = row[w];
    if (word == 0) continue;
    for (int step = 0; step < 3; step++) {
      for (uint32_t rest = word; rest != 0;) {
        const int bit = 31 - __builtin_clz(rest);
        rest &= ~(1u << bit);
        const int f = w * 32 + bit;
        if (f >= gnum_ft_conn) continue;
        NoopNode* noop = &lev->noop[f];
        if (noop->w_is_overall != 0) continue;
        if (RvR.timed_facts && gft_conn[f].fact_type == FT_TIMED) continue;
        if (step == 0) {
          if (noop->w_is_goal > 0 && noop->w_is_used > 0) {
            insert_treated_noop_chain(act, f);
            if (RvR.lm_multilevel)
              update_mutex_multilevel(lev->level, a);
            else
              update_mutex(a);
          }
        } else if (step == 1) {
          if (noop->w_is_used > 0) remove_noop(act, f);
        } else if (noop->w_is_goal > 0) {
          if (!is_any_precondition(a, f)) {
            remove_backward_noop_chain(act, f);
          } else {
            noop_prec_not_in_add(act, f);
            clear_bit(lev->noop_prec_act_vect, f);
            noop->w_is_goal--;
            lev->fact[f].prec_mark = 10;
          }
        }
      }
    }
  }
}

static void unreachable_precondition(PrecList list, int p, int a, int l) {
  switch (list) {
    case PREC_START:
      printf("\n Error fact_pos %d fact_lev %d, act_pos %d level %d \n", p, gft_conn[p].level, a, l);
      print_op_name(a);
      printf(" action level: %d", gef_conn[a].level);
      break;
    case PREC_OVERALL:
      printf("\n Error fact_OVERALL_pos %d fact_lev %d, act_pos %d level %d num_try %d ", p, gft_conn[p].level, a,
             l, RvR.total_num_try);
      break;
    case PREC_END:
      printf("\n Error fact_AT_END__pos %d fact_lev %d, act_pos %d level %d ", p, gft_conn[p].level, a, l);
      break;
  }
}

// Whether the precondition list skips fact `p` (over-all and at-end
// conditions that the action itself supplies over its duration, and timed
// facts).
static bool skips_durative_precondition(PrecList list, const GraphLevel* lev, int p) {
  if (list == PREC_START) return false;
  if (RvR.timed_facts && gft_conn[p].fact_type == FT_TIMED) return true;
  const int code = lev->noop[p].w_is_overall;
  return code == ADD_START || code == ADD_START_DEL_END;
}

static void insert_preconditions(PrecList list, const int* precs, int num, ActionNode* act, GraphLevel* lev) {
  const int a = act->position;
  const int l = lev->level;
  for (int i = 0; i < num; i++) {
    const int p = precs[i];
    if (p < 0) {
      const int c = -p;
      set_num_need(lev->numeric, c, (int16_t)(lev->numeric.w_is_goal[c] + 1));
      set_comparison_used(lev->numeric, c, 1);
      if (l - 1 >= 0 && l - 1 <= RvR.curr_plan_length) backward_numeric_precond_propagation(c, l - 1, 1);
      if (!is_num_prec_satisfied(c, l)) insert_unsup_numeric_fact(c, l);
      continue;
    }
    if (skips_durative_precondition(list, lev, p)) continue;
    if (l < gft_conn[p].level) unreachable_precondition(list, p, a, l);
    FactNode* m = &lev->fact[p];
    const bool was_used = m->w_is_used > 0;
    if (m->prec_mark != 10) m->w_is_goal++;
    m->w_is_used++;
    if (!was_used || m->w_is_goal == 1) {
      set_bit(lev->prec_vect, p);
      const bool is_false = list == PREC_OVERALL ? lev->noop[p].w_is_used <= 0 : m->w_is_true <= 0;
      if (is_false) {
        set_bit(lev->false_crit_vect, p);
        insert_unsup_fact(m);
      } else if (m->w_is_true == 1) {
        set_bit(lev->true_crit_vect, p);
      }
    }
    if (m->prec_mark == 10)
      m->prec_mark = 0;
    else
      backward_precond_propagation(m);
    if (m->w_is_true <= 0) RvR.num_false_needed++;
  }
}

int insert_action_in_vectlevel(int a, int level) {
  ggraph_change_count++;
  const EfConn& ef = gef_conn[a];
  int l = level;
  while (l < ef.level && ef.level < MAX_PLAN_LENGTH) {
    if (traces(1)) printf("\n Expand action graph for action %s, level %d ", print_op_name_string(a, temp_name), l);
    open_level(l);
    l++;
  }
  if (traces(5) && num_try > -2000) print_actions_and_lists();

  if (vectlevel[l]->action.position >= 0) {
    if (l == 0) {
      open_level(l);
    } else if (vectlevel[l - 1]->action.position < 0 && ef.level >= 0 && ef.level < l - 1) {
      l--;
    } else {
      open_level(l);
    }
  } else if (l == RvR.curr_plan_length) {
    open_level(l);
  }

  GraphLevel* lev = vectlevel[l];
  ActionNode* act = &lev->action;
  RvR.last_action_level = l;
  act->being_updated = 1;
  act->position = a;
  // A goal action is no step of a plan: it counts in none of the plan's
  // figures (actions, cost, quality, distance from the input plan).
  const bool plan_step = !is_artificial_action(a);
  if (!plan_step) {
    act->input_plan_act = 0;
  } else if (RvR.input_plan_act_left[a] < 1) {
    act->input_plan_act = 0;
    RvR.plan_distance++;
  } else {
    act->input_plan_act = 1;
    if (RvR.adapt_all_diff) RvR.plan_distance--;
  }
  if (plan_step) RvR.input_plan_act_left[a]--;

  if (l >= RvR.curr_plan_length) bug_warning();
  link_inserted_level(l);

  if (RvR.info_search > 0 && RvR.verbose && (num_try > -2000 || RvR.info_search != 1)) {
    printf("\n\n %d *** INSERT ACTION: level %d   action %d : ", RvR.total_num_try, l, a);
    print_op_name(a);
    printf(" duration %.2f ", static_cast<double>(get_action_time(a, l)));
    if (RvR.info_search == 1 && num_try > 0) printf("  num_try %d total_num_try %d", num_try, RvR.total_num_try);
  }

  // Plan counters; the node keeps what it added, so that its removal takes
  // away exactly the same amounts.
  if (plan_step) RvR.num_plan_actions++;
  lev->num_actions++;
  int floor = 0;
  const float cost = plan_step ? get_action_cost(a, l, &floor) : 0.0f;
  act->added_cost = cost;
  act->added_quality = floor ? 0.0f : cost;
  RvR.curr_plan_cost += act->added_cost;
  RvR.curr_plan_quality += act->added_quality;
  act->w_is_used = 1;
  act->w_is_goal = 1;

  GraphLevel* next = vectlevel[l + 1];
  if (ef.sf != nullptr) insert_start_effects(act, lev, next);

  // End deletes not added at start.
  for (int i = 0; i < ef.num_D; i++) {
    const int f = ef.D[i];
    if (f < 0) continue;
    if (ef.sf != nullptr && is_fact_in_additive_effects_start(a, f)) continue;
    NoopNode* noop = &lev->noop[f];
    noop->w_is_overall = NADD_DEL;
    rule_threat(act, lev, f);
    if (test_bit(next->prec_vect, f)) rule_need(act, lev, f, false);
    if (noop->w_is_used > 0 && next->fact[f].w_is_true > 0) noop_support_lost(l, f);
  }

  // End adds not deleted at start.
  for (int i = 0; i < ef.num_A; i++) {
    const int f = ef.A[i];
    if (f < 0) continue;
    if (ef.sf != nullptr && is_fact_in_delete_effects_start(a, f)) continue;
    FactNode* n = &next->fact[f];
    const int had = n->w_is_true;
    n->w_is_true++;
    if (had < 2) {
      make_true(next, f);
      if (n->w_is_true == 1) forward_noop_propagation(f, l + 1);
    }
  }

  break_mutex_noops(act, lev);

  insert_preconditions(PREC_START, ef.PC, ef.num_PC, act, lev);
  if (ef.sf != nullptr) {
    insert_preconditions(PREC_OVERALL, ef.sf->PC_overall, ef.sf->num_PC_overall, act, lev);
    insert_preconditions(PREC_END, ef.sf->PC_end, ef.sf->num_PC_end, act, lev);
  }

  update_numeric_wisgoal_from(l, 1);
  act->being_updated = 0;
  apply_numeric_effects_of_action(a, l);
  act->being_updated = 1;

  if (RvR.temporal_problem) {
    if (traces(3)) printf("\n\n -+- TEMPORAL -+-\n");
    insert_time(act);
  }

  const int h = static_cast<unsigned>(RvR.heuristic) > 1 ? RvR.heuristic : RvR.i_choice;
  if (h > 3 && RvR.wtime != 0) get_total_time_plan();

  act->being_updated = 0;
  clean_unsup_num_fact();
  if (traces(5) && num_try > -2000) print_numeric_and_actions();
  return 1;
}

// ---------------------------------------------------------------------------
// Removal.

// The need of `f` above the level that the removed action had stopped goes
// back: to the no-op when the action's precondition had taken it over (the
// node kept it), otherwise down the no-ops again. Other needs of the node
// (its own uses, rule needs) are not the stopped one: giving the no-op a
// need on their account would leave it uncounted on the node.
static void give_back_need(GraphLevel* lev, GraphLevel* next, int f, bool moved) {
  FactNode* n = &next->fact[f];
  if (n->w_is_goal <= 0) return;
  NoopNode* noop = &lev->noop[f];
  if (noop->w_is_goal > 0) return;
  if (moved && lev->fact[f].w_is_goal > 0) {
    noop->w_is_goal = 1;
    set_bit(lev->noop_prec_act_vect, f);
  } else {
    backward_precond_propagation(n);
  }
}

// Rule R for a fact whose no-op the removed action `a` touched: the need
// was moved onto a precondition (at start only for at-start deletes) or
// withdrawn below.
static void rule_give_back(GraphLevel* lev, GraphLevel* next, int f, int a, bool start_only) {
  const bool moved = start_only ? is_fact_in_preconditions(a, f) != 0 : is_any_precondition(a, f);
  give_back_need(lev, next, f, moved);
}

static void remove_preconditions(PrecList list, const int* precs, int num, ActionNode* act, GraphLevel* lev,
                                 GraphLevel* next, int check) {
  const int l = lev->level;
  for (int i = 0; i < num; i++) {
    const int p = precs[i];
    if (p < 0) {
      const int c = -p;
      if (lev->numeric.w_is_goal[c] > 0) set_num_need(lev->numeric, c, (int16_t)(lev->numeric.w_is_goal[c] - 1));
      set_comparison_used(lev->numeric, c, 0);
      if (l - 1 >= 0 && l - 1 <= RvR.curr_plan_length) backward_numeric_precond_remotion(c, l - 1, 1);
      if (lev->numeric.false_position[c] >= 0) remove_unsup_num_fact(lev->numeric.false_position[c]);
      continue;
    }
    if (skips_durative_precondition(list, lev, p)) continue;
    FactNode* m = &lev->fact[p];
    const FactNode* n = &next->fact[p];
    if (m->w_is_used > 0) m->w_is_used--;
    // Case B: the need was moved onto this precondition from the no-op and
    // goes back to it later in this removal, so the node keeps it.
    const bool case_a = n->w_is_goal <= 0 || lev->noop[p].w_is_goal > 0;
    if (list != PREC_END) {
      if (case_a && m->w_is_goal > 0) m->w_is_goal--;
      if (m->w_is_used <= 0) remove_false_fact(m);
      if (m->w_is_goal <= 0) {
        clear_bit(lev->prec_vect, p);
        if (m->w_is_true <= 0) {
          clear_bit(lev->false_crit_vect, p);
          if (list == PREC_OVERALL) remove_false_fact(m);
        } else if (m->w_is_true == 1) {
          clear_bit(lev->true_crit_vect, p);
        }
        if (case_a) backward_precond_remotion(m, check);
      }
    } else {
      if (case_a && m->w_is_used <= 0) remove_false_fact(m);
      if (m->w_is_goal > 0) m->w_is_goal--;
      if (m->w_is_goal <= 0) {
        clear_bit(lev->prec_vect, p);
        if (m->w_is_true <= 0) {
          clear_bit(lev->false_crit_vect, p);
          remove_false_fact(m);
        } else if (m->w_is_true == 1) {
          clear_bit(lev->true_crit_vect, p);
        }
        if (case_a) backward_precond_remotion(m, check);
      }
    }
    if (m->w_is_true <= 0) RvR.num_false_needed--;
  }
}

static void remove_start_effects(ActionNode* act, GraphLevel* lev, GraphLevel* next) {
  const int a = act->position;
  const int l = lev->level;
  const SpecialFacts* sf = gef_conn[a].sf;
  for (int i = 0; i < sf->num_A_start; i++) {
    const int f = sf->A_start[i];
    if (f < 0) continue;
    NoopNode* noop = &lev->noop[f];
    FactNode* n = &next->fact[f];
    const FactNode* m = &lev->fact[f];
    noop->w_is_overall = 0;
    if (!is_fact_in_delete_effects(a, f)) {
      if (check_mutex_noop(f, l) >= 0 && n->w_is_goal > 0 && m->w_is_goal <= 0) backward_precond_propagation(n);
      if (m->w_is_true <= 0) {
        if (noop->w_is_used > 0) noop->w_is_used--;
        clear_bit(lev->noop_act_vect, f);
        if (n->w_is_true > 0) n->w_is_true--;
        RvR.num_false_needed -= n->w_is_goal;
        if (n->w_is_true <= 0) {
          falsify(next, f);
          if (l + 1 < RvR.curr_plan_length) forward_noop_remotion(f, l + 1);
        }
      }
    } else {
      rule_give_back(lev, next, f, a, false);
      if (noop->w_is_goal > 0) remove_treated_noop(noop);
      if (m->w_is_true <= 0) {
        if (noop->w_is_used > 0) noop->w_is_used--;
        clear_bit(lev->noop_act_vect, f);
      } else {
        noop_support_regained(l, f);
      }
    }
  }
  for (int i = 0; i < sf->num_D_start; i++) {
    const int f = sf->D_start[i];
    if (f < 0) continue;
    NoopNode* noop = &lev->noop[f];
    FactNode* n = &next->fact[f];
    const FactNode* m = &lev->fact[f];
    noop->w_is_overall = 0;
    rule_give_back(lev, next, f, a, true);
    if (noop->w_is_goal > 0) remove_treated_noop(noop);
    if (!is_fact_in_additive_effects(a, f)) {
      if (m->w_is_true > 0) forward_noop_propagation(f, l);
    } else if (m->w_is_true <= 0) {
      if (n->w_is_true > 0) n->w_is_true--;
      RvR.num_false_needed -= n->w_is_goal;
      if (n->w_is_true <= 0) {
        falsify(next, f);
        if (l + 1 < RvR.curr_plan_length) forward_noop_remotion(f, l + 1);
      }
    } else {
      noop->w_is_used++;
      set_bit(lev->noop_act_vect, f);
    }
  }
}

// `removed` is the action that has just left the slot (-1 when unknown):
// a stopped need of one of its preconditions was taken over by it.
static void give_back_stopped(ActionNode* act, int removed) {
  const int l = *act->level;
  GraphLevel* lev = vectlevel[l];
  GraphLevel* next = vectlevel[l + 1];
  for (IntList* c = act->noop_prec_not_in; c != nullptr; c = c->next) {
    const int f = c->item;
    const bool moved = removed >= 0 && is_any_precondition(removed, f);
    if (l >= gft_conn[f].level) {
      give_back_need(lev, next, f, moved);
    } else if (moved && next->fact[f].w_is_goal > 0 && lev->noop[f].w_is_goal <= 0 && lev->fact[f].w_is_goal > 0) {
      lev->noop[f].w_is_goal = 1;
      set_bit(lev->noop_prec_act_vect, f);
    }
  }
  for (IntList* c = act->noop_add_not_in; c != nullptr; c = c->next) {
    const int f = c->item;
    if (l >= gft_conn[f].level && test_bit(lev->fact_vect, f)) {
      forward_noop_propagation(f, l);
      if (RvR.temporal_problem) forward_noop_propagation_time(&lev->noop[f]);
    }
  }
  for (IntList* c = act->treated_noop_chain; c != nullptr; c = c->next) {
    const int f = c->item;
    if (l >= gft_conn[f].level) remove_treated_noop(&lev->noop[f]);
  }
  // In this order, each ahead of the cells already free: the chain given
  // back last is taken first.
  release_noop_chain(&act->noop_prec_not_in);
  release_noop_chain(&act->noop_add_not_in);
  release_noop_chain(&act->treated_noop_chain);
}

void check_prec_add_list(ActionNode* act) { give_back_stopped(act, act->position); }

// Input-plan bookkeeping of a removed action.
static void release_input_plan_use(ActionNode* act, int a) {
  if (act->input_plan_act == 0) {
    RvR.plan_distance--;
  } else if (RvR.input_plan_act_left[a] < 0) {
    RvR.plan_distance--;
    bool found = false;
    for (int k = 0; k < RvR.curr_plan_length && !found; k++) {
      ActionNode* other = &vectlevel[k]->action;
      if (other->position == a && other->input_plan_act == 0) {
        other->input_plan_act = 1;
        found = true;
      }
    }
    if (!found) printf("\nWarning input_plan_act not found ");
  } else if (RvR.adapt_all_diff) {
    RvR.plan_distance++;
  }
  RvR.input_plan_act_left[a]++;
  act->input_plan_act = 0;
}

int remove_action_from_vectlevel(int a, int level, int check) {
  ggraph_change_count++;
  if (traces(5) && num_try > 1) print_actions_and_lists();
  GraphLevel* lev = vectlevel[level];
  ActionNode* act = &lev->action;
  if (act->position != a) {
    bug_warning();
    return 0;
  }
  if (act->fixed_action == 1) {
    if (RvR.info_search > 1)
      printf("\nWarning: This action has been inserted as a FIXED ACTION anc cannot be removed");
    return 0;
  }
  const EfConn& ef = gef_conn[a];
  const int l = level;
  GraphLevel* next = vectlevel[l + 1];

  RvR.last_action_level = l;
  unlink_removed_level(l);
  act->being_updated = 1;
  if (RvR.info_search > 0 && RvR.verbose && (num_try > 1 || RvR.info_search != 1)) {
    printf("\n\n %d *** REMOVE ACTION: level %d   action %d : ", RvR.total_num_try, l, a);
    print_op_name(a);
    if (RvR.info_search == 1 && num_try > 0) printf("  num_try %d total_num_try %d", num_try, RvR.total_num_try);
  }

  lev->num_actions--;
  if (!is_artificial_action(a)) RvR.num_plan_actions--;
  RvR.curr_plan_cost -= act->added_cost;
  RvR.curr_plan_quality -= act->added_quality;
  act->added_cost = 0.0f;
  act->added_quality = 0.0f;

  if (RvR.num_solutions == 0 && !RvR.initializing && RvR.tabu_length > 0) gef_conn[a].tabu_step = RvR.total_num_try;
  if (RvR.timed_facts) remove_all_unsup_tmd_of_act(act);

  remove_preconditions(PREC_START, ef.PC, ef.num_PC, act, lev, next, check);
  if (ef.sf != nullptr) {
    remove_preconditions(PREC_OVERALL, ef.sf->PC_overall, ef.sf->num_PC_overall, act, lev, next, check);
    remove_preconditions(PREC_END, ef.sf->PC_end, ef.sf->num_PC_end, act, lev, next, check);
  }

  update_numeric_wisgoal_from(l, 0);
  act->w_is_used = 0;
  act->w_is_goal = 0;

  if (ef.sf != nullptr) remove_start_effects(act, lev, next);

  // End deletes not added at start.
  for (int i = 0; i < ef.num_D; i++) {
    const int f = ef.D[i];
    if (f < 0) continue;
    if (ef.sf != nullptr && is_fact_in_additive_effects_start(a, f)) continue;
    NoopNode* noop = &lev->noop[f];
    noop->w_is_overall = 0;
    rule_give_back(lev, next, f, a, false);
    if (test_bit(next->prec_vect, f)) remove_treated_noop(noop);
    if (noop->w_is_used > 0) noop_support_regained(l, f);
  }

  // End adds not deleted at start.
  for (int i = 0; i < ef.num_A; i++) {
    const int f = ef.A[i];
    if (f < 0) continue;
    if (ef.sf != nullptr && is_fact_in_delete_effects_start(a, f)) continue;
    if (l + 1 < gft_conn[f].level) {
      printf("\n Error fact position %s (fact %d) level %d", print_ft_name_string(f, temp_name), f, l + 1);
      continue;
    }
    FactNode* n = &next->fact[f];
    if (n->w_is_true > 0) n->w_is_true--;
    if (n->w_is_true == 1) {
      if (n->w_is_goal > 0) set_bit(next->true_crit_vect, f);
    } else if (n->w_is_true <= 0) {
      RvR.num_false_needed -= n->w_is_goal;
      calc_new_derived_predicates(f, l + 1, 0, nullptr);
      clear_bit(next->fact_vect, f);
      next->num_fact--;
      if (l + 1 < RvR.curr_plan_length) forward_noop_remotion(f, l + 1);
      if (n->w_is_goal > 0) {
        if (n->w_is_used > 0) insert_unsup_fact(n);
        set_bit(next->false_crit_vect, f);
        clear_bit(next->true_crit_vect, f);
      }
    }
  }

  act->position = -1;
  if (!is_artificial_action(a)) release_input_plan_use(act, a);
  else act->input_plan_act = 0;
  give_back_stopped(act, a);

  act->being_updated = 0;
  remove_numeric_effects_of_action(a, l);
  clean_unsup_num_fact();

  if (RvR.temporal_problem) {
    act->position = a;
    if (traces(3)) printf("\n\n -+- TEMPORAL -+-\n");
    update_time(act);
    act->position = -1;
  }

  reset_computed_dg_costs(l);
  if (traces(5) && num_try > 1) print_numeric_and_actions();
  free(act->PC_interval);
  act->PC_interval = nullptr;
  if (RvR.last_ending_action == act) update_end_time_action_f();
  return 1;
}

// ---------------------------------------------------------------------------
// The plan-change entry.

// Writes the latest end time into the plan's total-time variable at the
// goal level and re-evaluates what depends on it.
// A temporal plan without actions ends at 0: the end time of the last
// action removed must not stay behind as the plan's total time.
static void refresh_end_time() {
  if (gnum_comp_var <= 1) return;
  float end = 0.0f;
  if (RvR.last_ending_action != nullptr)
    end = RvR.last_ending_action->time_f;
  else if (!RvR.temporal_problem || RvR.num_plan_actions != 0)
    return;
  GraphLevel* goal = vectlevel[RvR.curr_plan_length];
  goal->numeric.values[1] = end;
  add_affects_list(1, goal->numeric.modified_end);
  refresh_cvars(RvR.curr_plan_length);
}

int insert_remove_action(int a, int level, int kind, int check) {
  cpu_limit_poll(16);
  ind_remove_act_chain = 0;
  if (RvR.remove_act_next_step && ind_remove_act_chain_next_step > 0) {
    if (traces(1)) printf("\n\nAzioni in remove_act_chain:");
    for (int i = 0; i < ind_remove_act_chain_next_step; i++) {
      remove_act_chain[i] = remove_act_chain_next_step[i];
      remove_act_chain_next_step[i] = nullptr;
      if (traces(1) && remove_act_chain[i] != nullptr && remove_act_chain[i]->position >= 0)
        printf("\n%s", print_op_name_string(remove_act_chain[i]->position, temp_name));
    }
    ind_remove_act_chain = ind_remove_act_chain_next_step;
    ind_remove_act_chain_next_step = 0;
  }

  if (kind == C_T_REMOVE_ACTION)
    remove_action_from_vectlevel(a, level, check);
  else
    insert_action_in_vectlevel(a, level);

  if (RvR.info_search > 1 && RvR.verbose && ind_remove_act_chain > 0 && num_try > 1)
    printf("\nxXx Remove action in precondition chain:");
  for (int i = 0; i < ind_remove_act_chain; i++) {
    ActionNode* queued = remove_act_chain[i];
    if (queued == nullptr || queued->w_is_goal >= 1 || queued->position < 0) continue;
    remove_action_from_vectlevel(queued->position, *queued->level, 1);
    remove_act_chain[i] = nullptr;
  }
  if (traces(4)) {
    printf("\nUNSUP FACTS");
    print_unsup_fact_vect();
    print_unsup_timed_fact();
    print_unsup_num_facts();
  }

  refresh_end_time();
  if (RvR.numeric_problem && goptimization_exp >= 0) {
    if (RvR.temporal_problem && RvR.last_ending_action != nullptr) refresh_end_time();
    const int expr = gcomp_var[goptimization_exp].first_op;
    float quality = vectlevel[RvR.curr_plan_length]->numeric.values[expr];
    RvR.curr_plan_quality = RvR.maximize ? -quality : quality;
  }
  return 0;
}

int remove_action_through_plan_change(int a, int level, int check) {
  return insert_remove_action(a, level, C_T_REMOVE_ACTION, check);
}
