/*
 * Builds the plan the local search starts from. reset_plan clears the inconsistency lists,
 * counters and per-level marks of every held level. initialize then holds the levels up to the
 * goal level, enters the goals and carries their needs downward, and enters the initial facts and
 * carries their truths upward. Finally it either reinserts a stored plan through the plan-change
 * entry or leaves the plan empty. Goals go in before initial facts, so enter_initial_fact already
 * sees the needs that reach level 0 and sets their criticality bits.
 */
#include "graph/restart.h"

#include <cstdio>
#include <cstring>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/plan_action.h"
#include "base/settings.h"
#include "base/state.h"
#include "graph/action_cost.h"
#include "graph/action_subgraph.h"
#include "graph/graph_alloc.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/numeric.h"
#include "graph/ordering.h"
#include "graph/plan_change.h"
#include "graph/plans_callbacks.h"
#include "graph/propagation.h"
#include "graph/search_callbacks.h"
#include "graph/time.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "grounding/plans_callbacks.h"
#include "grounding/timed.h"
#include "model/derivedpred.h"

namespace {

// The held level whose `level` field `p` is; null when no held level has it
// (a flaw left on a parked level).
GraphLevel* held_level(const int32_t* p) {
  if (p == nullptr) return nullptr;
  const int l = *p;
  // The address check means a pointer into a level that is not held at index *p gives null, even
  // when the index itself is in range.
  if (l < 0 || l > MAX_PLAN_LENGTH || l >= RvR.num_vectlevel || vectlevel[l] == nullptr) return nullptr;
  return &vectlevel[l]->level == p ? vectlevel[l] : nullptr;
}

// The numeric values level by level and, for a temporal problem, the
// levels' true facts and actions up to the goal level g.
void print_graph_dumps(int g) {
  print_num_levels_and_actions();
  if (RvR.temporal_problem) print_temporal_plan(g);
}

bool is_timed_fact(int f) { return RvR.timed_facts && gft_conn[f].fact_type == FT_TIMED; }

// Entry of the goals at the goal level g: fact goals needed there and
// carried downward, numeric goals needed down to level 0.
void enter_goals(const State* goal, int g) {
  // Negative entries encode numeric comparisons as -c. For goals {3, -2, 7}, fact_goals is 2 and
  // comparison 2 is entered as a numeric need.
  int fact_goals = 0;
  for (int i = 0; i < goal->num_facts; i++)
    if (goal->facts[i] >= 0) fact_goals++;
  GraphLevel* lev = vectlevel[g];
  for (int i = 0; i < goal->num_facts; i++) {
    const int entry = goal->facts[i];
    if (entry < 0) {
      const int c = -entry;
      set_num_need(lev->numeric, c, 1);
      set_comparison_used(lev->numeric, c, 1);
      // The numeric need is carried from the level below the goal, so nothing is carried when the
      // goal level is 0.
      if (g - 1 >= 0) backward_numeric_precond_propagation(c, g - 1, 1);
      if (!is_num_prec_satisfied(c, g)) insert_unsup_numeric_fact(c, g);
      continue;
    }
    enter_fact_goal(lev, entry);
  }
  lev->num_prec = fact_goals;
  // Every fact goal enters unsupported (enter_fact_goal lists it), so the false-needed count
  // starts at the fact goal count.
  RvR.num_false_needed = fact_goals;
}

void enter_initial_facts(const State* start) {
  // The time flag is raised before the initial truths are carried upward, as remove_node does
  // after breaking a no-op.
  if (RvR.temporal_problem) RvR.noop_time_propagation = 1;
  GraphLevel* zero = vectlevel[0];
  for (int i = 0; i < start->num_facts; i++) {
    const int f = start->facts[i];
    // Each initial fact gets exactly one support at level 0, and num_fact is then taken from the
    // state count instead of being counted.
    zero->fact[f].w_is_true = 1;
    calc_new_derived_predicates(f, 0, 1, nullptr);
    enter_initial_fact(zero, f);
  }
  zero->num_fact = start->num_facts;
}

bool plan_is_stored() {
  return RvR.num_solutions != 0 || (RvR.timed_facts && RvR.num_quasi_solutions != 0);
}

// Inserts the stored plan RvR.plan_actions again (the input plan or the
// last solution).
void insert_stored_plan() {
  RvR.restart_init_mode = 5;
  RvR.input_plan_level_limit = 0;
  // First pass, only under a time limit: an action is placed one per level from 0 if it starts
  // before min_start + limit, still has a left count, and its preconditions hold there. With
  // min_start 0 and limit 10, an action starting at 12 is skipped.
  if (RvR.input_plan_time_limit > 0) {
    RvR.num_marked_actions = RvR.num_not_marked_actions = 0;
    int l = 0;
    for (PlanAction* p = RvR.plan_actions; p != nullptr; p = p->next) {
      const int a = p->act_pos;
      if (!(p->start_time < RvR.input_plan_min_start + RvR.input_plan_time_limit)) continue;
      if (RvR.input_plan_act_left == nullptr || RvR.input_plan_act_left[a] <= 0) continue;
      if (l <= RvR.curr_plan_length && verify_action_preconditions_at_level(a, l)) {
        RvR.num_marked_actions++;
        RvR.num_inconsistences = inconsistency_count();
        insert_remove_action(a, l, C_T_INSERT_ACTION, RvR.remove_useless_acts);
        // The insertion may land on another level, so the landing level is read back. Marking it
        // fixed makes later removal attempts on it return 0.
        vectlevel[RvR.last_action_level]->action.fixed_action = 1;
        p->placed_level = RvR.last_action_level;
        if (RvR.last_action_level > RvR.input_plan_level_limit) RvR.input_plan_level_limit = RvR.last_action_level;
        const float end = p->start_time + get_action_time(a, 0);
        if (end > RvR.input_plan_inserted_end) RvR.input_plan_inserted_end = end;
        l++;
      } else {
        RvR.num_not_marked_actions++;
        // -4 records an action rejected by the first pass, and the skip rules of the second pass
        // test for it.
        p->placed_level = -4;
      }
    }
  }
  if (RvR.plan_actions != nullptr) {
    // The second pass starts at the first stored action's level, clamped to 0.
    int counter = gef_conn[RvR.plan_actions->act_pos].level;
    if (counter < 0) counter = 0;
    bool inserted = false;
    for (PlanAction* p = RvR.plan_actions; p != nullptr; p = p->next) {
      if (RvR.input_plan_time_limit > 0) {
        if (p->placed_level >= 0) continue;
        if (RvR.time_limit_actions == 1 && p->placed_level == -4) continue;
        if (RvR.time_limit_actions == 2 && p->placed_level == -4 && p->start_time < RvR.input_plan_inserted_end)
          continue;
      }
      int level = counter;
      // An action never goes at or below the previous landing level. With counter 3 and the last
      // action on level 5, it goes to 6, capped at the goal level.
      if (inserted && counter <= RvR.last_action_level) level = RvR.last_action_level + 1;
      if (level > RvR.curr_plan_length) level = RvR.curr_plan_length;
      if (RvR.info_search > 1) printf("\nInitialize->insert action %s  in level %d", print_op_name_string(p->act_pos, temp_name), level);
      RvR.num_inconsistences = inconsistency_count();
      insert_remove_action(p->act_pos, level, C_T_INSERT_ACTION, RvR.remove_useless_acts);
      inserted = true;
      counter = level + 1;
    }
  }
  RvR.num_inconsistences = inconsistency_count();
  // Threats created by the stored plan itself are not repaired, and a plan
  // that is only rescheduled is not judged by them either. An entry is made
  // when an action breaks a no-op that carries a need at that moment; it is
  // not revisited when a later action adds the fact again, so a goal deleted
  // and added again leaves one behind. A need that stays unmet shows where
  // the fact is used: as an unsupported precondition or goal.
  while (RvR.num_treated_c_l > 0) {
    // The loop always takes the first entry, so it ends only when the removals empty the list or a
    // threat with a nonempty neighborhood is met.
    Inconsistence* e = treated_c_l[0];
    GraphLevel* lev = held_level(e->level);
    if (lev == nullptr) graph_internal_error(__LINE__, "threat on a level that is not held");
    NoopNode* noop = &lev->noop[e->fact];
    if (define_neighborhood_for_threats(noop, RvR.curr_plan_length) <= 0) {
      remove_treated_noop(noop);
    } else {
      break;
    }
  }
  RvR.num_inconsistences = inconsistency_count();
}

}  // namespace

void reset_plan() {
  for (int i = 0; i < RvR.num_unsup_num_fact; i++) {
    // The unsupported lists are walked by their counts, so their false positions are cleared
    // before the counts are zeroed below.
    GraphLevel* lev = held_level(unsup_num_fact[i]->level);
    if (lev != nullptr) lev->numeric.false_position[unsup_num_fact[i]->fact] = -1;
  }
  if (RvR.timed_facts) {
    for (int i = 0; i < RvR.num_unsup_tmd_facts; i++) {
      GraphLevel* lev = held_level(unsup_tmd_facts[i]->level);
      if (lev != nullptr) lev->fact[unsup_tmd_facts[i]->fact].false_position = -1;
    }
  }
  RvR.num_unsup_fact = RvR.num_treated_c_l = RvR.num_unsup_num_fact = RvR.num_unsup_tmd_facts = 0;
  RvR.num_inconsistences = RvR.choice_num_treated = RvR.num_false_needed = RvR.num_plan_actions = 0;
  RvR.curr_plan_duration = RvR.curr_plan_cost = RvR.curr_plan_quality = 0.0f;

  reset_input_plan_act_left();
  // With adapt_all_diff, the distance from the input plan starts as the number of input plan
  // actions.
  RvR.plan_distance = RvR.adapt_all_diff ? RvR.num_input_plan_actions : 0;

  for (int l = 0; l < RvR.num_vectlevel && l <= MAX_PLAN_LENGTH; l++) {
    GraphLevel* lev = vectlevel[l];
    if (lev == nullptr) continue;
    // Level 0 takes its numeric values, both before and after start, from the initial state.
    if (l == 0 && gnum_comp_var > 0 && ginitial_state.values != nullptr) {
      memcpy(lev->numeric.values, ginitial_state.values, sizeof(float) * (size_t)gnum_comp_var);
      memcpy(lev->numeric.values_after_start, ginitial_state.values, sizeof(float) * (size_t)gnum_comp_var);
    }
    reset_level(l);
    if (RvR.timed_facts && lev->action.PC_interval != nullptr) clear_window_choice(lev->action.PC_interval);
    lev->action.input_plan_act = 0;
    lev->action.fixed_action = 0;
    lev->action.time_f = TIME_UNSET;
    // With multilevel weights, the per-level weights are reset to 1. Otherwise the global action
    // weights are reset further below.
    if (RvR.lm_multilevel) {
      if (lev->lm_prec_vect != nullptr)
        for (int a = 0; a < gnum_ef_conn; a++) lev->lm_prec_vect[a] = 1.0f;
      if (lev->lm_me_vect != nullptr)
        for (int a = 0; a < gnum_ef_conn; a++) lev->lm_me_vect[a] = 1.0f;
      lev->lm_updated = 0;
    }
    lev->next_goals_num_actions = 0;
    lev->next_goals_search_cost = 0.0f;
    lev->next_goals_cost = 0.0f;
    lev->next_goals_step = STEP_UNSET;
  }

  for (int f = 0; f < gnum_ft_conn; f++) {
    gft_conn[f].tabu_step = STEP_UNSET;
    gft_conn[f].tabu_count = STEP_UNSET;
  }

  // Level 0 and the goal level are linked as neighbours through their level fields.
  const int g = RvR.curr_plan_length;
  if (g > 0 && g <= MAX_PLAN_LENGTH && vectlevel[0] != nullptr && vectlevel[g] != nullptr) {
    vectlevel[0]->next = &vectlevel[g]->level;
    vectlevel[g]->prev = &vectlevel[0]->level;
    note_level_layout_changed();
  }

  if (!RvR.lm_multilevel) {
    for (int a = 0; a < gnum_ef_conn; a++) {
      gef_conn[a].lambda_prec = gef_conn[a].lambda_me = 1.0f;
      gef_conn[a].lambda_flags = 0;
      gef_conn[a].tabu_step = STEP_UNSET;
    }
  }

  clear_remove_act_chains();
  reset_constraint_matrix();
  reset_propagation_vect();

  if (RvR.timed_facts)
    for (int w = 0; w < gnum_timed_windows; w++) gtimed_windows[w].num_act_PC = 0;
}

// The goal is marked needed once and false-critical because it has no support yet. The downward
// propagation then carries that single need.
void enter_fact_goal(GraphLevel* lev, int f) {
  FactNode* node = &lev->fact[f];
  node->w_is_goal = 1;
  node->w_is_used = 1;
  insert_unsup_fact(node);
  set_bit(lev->prec_vect, (size_t)f);
  set_bit(lev->false_crit_vect, (size_t)f);
  backward_precond_propagation(node);
}

void enter_initial_fact(GraphLevel* zero, int f) {
  FactNode* node = &zero->fact[f];
  set_bit(zero->fact_vect, (size_t)f);
  if (node->w_is_goal > 0) {
    set_bit(zero->true_crit_vect, (size_t)f);
    clear_bit(zero->false_crit_vect, (size_t)f);
  }
  // Timed facts only get their level 0 bits; their truth is not carried upward through no-ops.
  if (is_timed_fact(f)) return;
  forward_noop_propagation(f, 0);
  // An initial fact holds from time 0 with no supporting action.
  node->time_f = 0.0f;
  node->action_f = nullptr;
  forward_noop_propagation_time(&zero->noop[f]);
}

int initialize(State* start, State* goal, int restart) {
  if (RvR.info_search > 0) printf("\n INITIALIZE: ");
  num_try = STEP_UNSET;
  RvR.initializing = 1;

  // Every third restart (restart % 3 == 0) starts from the fixpoint length even when a plan is
  // stored. With restart 4 and a stored plan, the stored length is used.
  const bool stored = plan_is_stored() && restart % 3 != 0;
  const int g = stored ? RvR.stored_plan_length : RvR.fixpoint_plan_length;
  if (g < 0 || g >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  RvR.curr_plan_length = g;
  hold_levels(g);
  RvR.num_vectlevel = g + 1;
  reset_plan();
  if (RvR.info_search > 5) {
    printf("\n After Reset plan Lev %d", g);
    print_graph_dumps(g);
  }

  enter_goals(goal, g);
  enter_initial_facts(start);
  if (RvR.info_search > 5) {
    printf("\n After propagation Lev %d", g);
    print_graph_dumps(g);
  }

  // Input plan mode 5 is reinserted on the first run or under a time limit. Otherwise a stored
  // plan or mode 5 is reinserted on restarts not divisible by 3.
  const bool use_stored = (RvR.init_plan_mode == 5 && (restart == 0 || RvR.input_plan_time_limit > 0)) ||
                          ((plan_is_stored() || RvR.init_plan_mode == 5) && restart % 3 != 0);
  if (restart >= 1 && RvR.info_search == 0 && RvR.verbose) {
    if (RvR.modality == 3) {
      if (!use_stored) printf(" using null plan");
      else if (RvR.num_solutions != 0) printf(" using stored plan");
      else if (RvR.num_quasi_solutions != 0) printf(" using stored quasi-solution");
      else printf(" using stored plan");
    } else {
      printf(".");
    }
    printf("\n");
  }
  if (use_stored) {
    if (RvR.info_search > 1) printf("\n   ==> Insert action from stored plan in present plan\n ");
    insert_stored_plan();
  } else {
    RvR.restart_init_mode = 3;
  }

  RvR.initializing = 0;
  if (RvR.info_search > 1) printf("\n END INITIALIZE");
  return 1;
}

// Returns false on any out-of-range action or level. Otherwise every at-start, over-all and at-end
// precondition must hold at the level.
bool verify_action_preconditions_at_level(int a, int level) {
  if (a < 0 || a >= gnum_ef_conn || level < 0 || level > RvR.curr_plan_length || vectlevel[level] == nullptr)
    return false;
  const GraphLevel* lev = vectlevel[level];
  const EfConn& e = gef_conn[a];
  // kind 0: at start, 1: over all, 2: at end.
  auto holds = [&](int f, int kind) {
    // A negative precondition is the numeric comparison -f, tested against the level's values.
    if (f < 0) return is_num_prec_satisfied(-f, level) != 0;
    const FactNode& n = lev->fact[f];
    if (kind != 0) {
      if (is_timed_fact(f)) return true;
      // For over-all and at-end conditions, timed facts pass, and so do no-ops whose fact is added
      // at start.
      const int code = lev->noop[f].w_is_overall;
      if (code == ADD_START || code == ADD_START_DEL_END) return true;
    }
    // A fact already used at the level passes without a truth check unless it is needed exactly
    // once. An unused or singly-needed fact must be carried by a used no-op (over all) or be true.
    if (!(n.w_is_used == 0 || n.w_is_goal == 1)) return true;
    if (kind == 1) return lev->noop[f].w_is_used > 0;
    return n.w_is_true > 0;
  };
  for (int i = 0; i < e.num_PC; i++)
    if (!holds(e.PC[i], 0)) return false;
  if (e.sf != nullptr) {
    for (int i = 0; i < e.sf->num_PC_overall; i++)
      if (!holds(e.sf->PC_overall[i], 1)) return false;
    for (int i = 0; i < e.sf->num_PC_end; i++)
      if (!holds(e.sf->PC_end[i], 2)) return false;
  }
  return true;
}
