#include "search/neighborhood.h"
#include "search/derived_support.h"
#include "search/repair_moves.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/int_list.h"
#include "graph/inconsistencies.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/mutex.h"
#include "model/numeric_model.h"
#include "model/queries.h"
#include "heuristic/cri_levels.h"
#include "heuristic/dg_inform.h"
#include "heuristic/eval_move.h"
#include "heuristic/hvar.h"
#include "heuristic/insertion_estimate.h"
#include "heuristic/numeric_estimates.h"

namespace {

bool trace(int above) { return RvR.verbose && RvR.info_search > above; }

// Levels up to the input plan's limit take no insertions.
bool frozen_by_input_plan(int level) {
  return RvR.input_plan_time_limit > 0 && level <= RvR.input_plan_level_limit;
}

bool level_has_action(int l) {
  const ActionNode& a = vectlevel[l]->action;
  return a.position >= 0 && a.w_is_used != 0;
}

void add_move(int action, int level, int16_t kind, int fact) {
  Neighbor n{};
  n.act_level = level;
  n.act_pos = action;
  n.constraint_type = kind;
  n.incons_num_fact = 0;
  n.incons_fact = fact;
  insert_element_in_neighb(&n);
}

// A goal action (one disjunct of a disjunctive goal) is inserted at the
// goal level only, above every action of the plan: its disjunct must hold at
// the end, and an action above it could undo a condition it tested.
bool insertion_level_allowed(int a, int level) {
  return !is_artificial_action(a) || level >= RvR.curr_plan_length;
}

// Action bit set and scratch values of the numeric moves, kept for the run.
uint32_t* compvar_actions = nullptr;
float* compvar_new_values = nullptr;

// The last outer call at a level that listed the actions helping a
// comparison into an empty list: its answer, kept while the same call comes
// again with nothing changed in between. The list depends only on the
// level's values (of expressions, not of comparisons) and on the model; the
// marks it leaves in compvar_actions stay as long as no other call ran.
struct CompvarMemo {
  bool valid = false;
  int cvar = -1;
  int increase = 0;
  int level = -1;
  const GraphLevel* record = nullptr;
  const int* list = nullptr;
  int64_t graph_change = -1;
  int64_t values_change = -1;
  std::vector<int> actions;
};
CompvarMemo compvar_memo;

bool compvar_memo_holds(int cvar, int increase, const int* list, int level) {
  const CompvarMemo& m = compvar_memo;
  return m.valid && m.cvar == cvar && m.increase == increase && m.level == level && m.record == vectlevel[level] &&
         m.list == list && m.graph_change == ggraph_change_count && m.values_change == gnumeric_values_change;
}

void ensure_compvar_scratch() {
  if (compvar_actions != nullptr) return;
  compvar_actions = tav_alloc<uint32_t>((size_t)(gnum_ef_conn >> 5) + 1, "LocalSearch", 1);
  compvar_new_values = tav_alloc<float>((size_t)gnum_comp_var + 1, "LocalSearch", 3);
}

// Appends action a to an action list once; a full list keeps its entries.
// Only the first `known` entries can hold a (default: all of them).
void append_action(int* list, int a, int known = -1) {
  int& count = list[MAX_NUM_ACTIONS_LIST];
  const int n = known < 0 || known > count ? count : known;
  for (int i = 0; i < n; i++)
    if (list[i] == a) return;
  if (count >= MAX_NUM_ACTIONS_LIST)
    tav_capacity_exceeded("for the actions of a numeric neighborhood", "MAX_NUM_ACTIONS");
  list[count++] = a;
}

void mark_compvar(int cvar, int increase, int* list, int level);

void mark_variable_changers(int cvar, int increase) {
  for (IntList* l = increase ? gcomp_var[cvar].increased_by : gcomp_var[cvar].decreased_by; l; l = l->next)
    if (l->item >= 0 && l->item < gnum_ef_conn) set_bit(compvar_actions, (size_t)l->item);
}

float level_value(int cvar, int level) {
  const int l = level < 0 ? 0 : level;
  return vectlevel[l]->numeric.values[cvar];
}

void mark_compvar(int cvar, int increase, int* list, int level) {
  if (cvar < 0) return;
  const CompositeNumVar& c = gcomp_var[cvar];
  switch (c.op) {
    case MUL_OP:
      // A negative constant factor turns the way the other one moves.
      mark_compvar(c.first_op, (increase != 0) != is_negative_constant(c.second_op), list, level);
      mark_compvar(c.second_op, (increase != 0) != is_negative_constant(c.first_op), list, level);
      break;
    case PLUS_OP:
      mark_compvar(c.first_op, increase, list, level);
      mark_compvar(c.second_op, increase, list, level);
      break;
    case DIV_OP:
      mark_compvar(c.first_op, (increase != 0) != is_negative_constant(c.second_op), list, level);
      mark_compvar(c.second_op, (increase != 0) == is_negative_constant(c.first_op), list, level);
      break;
    case MINUS_OP:
      mark_compvar(c.first_op, increase, list, level);
      mark_compvar(c.second_op, !increase, list, level);
      break;
    case UMINUS_OP: mark_compvar(c.first_op, !increase, list, level); break;
    case FIX_NUMBER: break;
    case VARIABLE_OP:
      if (list != nullptr) mark_variable_changers(cvar, increase);
      break;
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
      mark_compvar(c.first_op, !increase, list, level);
      mark_compvar(c.second_op, increase, list, level);
      break;
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
      mark_compvar(c.first_op, increase, list, level);
      mark_compvar(c.second_op, !increase, list, level);
      break;
    case EQUAL_OP: {
      const float a = level_value(c.first_op, level), b = level_value(c.second_op, level);
      if (a < b) {
        mark_compvar(c.first_op, increase, list, level);
        mark_compvar(c.second_op, !increase, list, level);
      } else if (a > b) {
        mark_compvar(c.first_op, !increase, list, level);
        mark_compvar(c.second_op, increase, list, level);
      }
      break;
    }
    case MAXIMIZE_OP:
      mark_compvar(c.first_op, increase, list, level);
      if (list != nullptr)
        for (int a = 0; a < gnum_ef_conn; a++)
          if (test_bit(compvar_actions, (size_t)a)) append_action(list, a);
      break;
    default: printf("\n\nshouldnt get this op %d  here\n\n", c.op);
  }
}

// Copies the values of the nodes of expression `n` into compvar_new_values.
void copy_operand_nodes(int n, const float* values) {
  if (n < 0) return;
  compvar_new_values[n] = values[n];
  const CompositeNumVar& c = gcomp_var[n];
  if (c.op == FIX_NUMBER || c.op == VARIABLE_OP) return;
  copy_operand_nodes(c.first_op, values);
  copy_operand_nodes(c.second_op, values);
}

// Whether action a moves comparison cvar the needed way at `level`.
// compvar_new_values holds the values of the level while the actions of one
// numeric neighborhood are tried: an action writes only the variables its
// effects assign, and those entries are put back before the next one.
bool action_helps_comparison(int a, int cvar, const float* values) {
  const CompositeNumVar& c = gcomp_var[cvar];
  const EfConn& ef = gef_conn[a];
  bool helps = false, decided = false;
  int applied = 0;
  for (int k = 0; k < ef.num_numeric_effects; k++) {
    const int e = ef.numeric_effects[k].effect;
    try_num_eff_in_level(e, values, compvar_new_values, true);
    applied = k + 1;
    const CompositeNumVar& eff = gcomp_var_effects[e];
    if (eff.first_op == c.first_op && eff.second_op >= 0 && !test_bit(gis_inertial, (size_t)eff.second_op)) {
      helps = decided = true;
      break;
    }
  }
  if (!decided) {
    const float old_diff = values[c.first_op] - values[c.second_op];
    const float nf = ri_eval_comp_var(c.first_op, compvar_new_values, compvar_new_values, false);
    const float ns = ri_eval_comp_var(c.second_op, compvar_new_values, compvar_new_values, false);
    const float d = (nf - ns) - old_diff;
    switch (c.op) {
      case LESS_THAN_OP:
      case LESS_THAN_OR_EQUAL_OP: helps = d < -0.01f; break;
      case GREATER_THAN_OP:
      case GREATER_OR_EQUAL_OP: helps = d > 0.01f; break;
      case EQUAL_OP: helps = values[c.first_op] < values[c.second_op] ? d > 0.01f : d < -0.01f; break;
      default: helps = false;
    }
  }
  for (int k = 0; k < applied; k++) {
    const int v = gcomp_var_effects[ef.numeric_effects[k].effect].first_op;
    compvar_new_values[v] = values[v];
  }
  return helps;
}

// Action a is in tabu and so not offered as a removal (traced).
bool removal_in_tabu(int a) {
  if (!is_action_in_tabu(a)) return false;
  if (trace(1)) {
    char name[NAME_BUF_SIZE];
    printf("\nAct in Tabu: %s previously remove at flip %d", print_op_name_string(a, name), gef_conn[a].tabu_step);
  }
  return true;
}

// Removal of the nearest action below level L that deletes f while f holds
// there; whether a removal was added.
bool add_threat_removal(int f, int L) {
  for (int l = L - 1; l >= 0; l--) {
    if (check_mutex_noop(f, l) >= 0) {
      const int b = vectlevel[l]->action.position;
      if (vectlevel[l]->fact[f].w_is_true && !removal_in_tabu(b)) {
        add_move(b, l, C_T_REMOVE_ACTION, f);
        return true;
      }
      return false;
    }
  }
  return false;
}

// Without action tabu, a need below the goal level that no removal repairs
// is dropped instead of repaired; whether it was dropped.
bool drop_unrepaired_need(FactNode* node, int f, int L) {
  if (num_neighborhood != 0 || L >= RvR.curr_plan_length || RvR.tabu_act != 0 || !node->w_is_goal) return false;
  GraphLevel* lv = vectlevel[L];
  node->w_is_goal = 0;
  clear_bit(lv->prec_vect, (size_t)f);
  clear_bit(lv->true_crit_vect, (size_t)f);
  clear_bit(lv->false_crit_vect, (size_t)f);
  return true;
}

// Candidate insertions of the restricted neighbourhood, kept for the run.
struct Candidates {
  int* action = nullptr;
  int* level = nullptr;
  float* estimate = nullptr;
  float* weighted = nullptr;
  int count = 0;
};
Candidates cand;

void ensure_candidates() {
  if (cand.action != nullptr) return;
  cand.action = tav_alloc<int>(MAX_MAX_NODES, "LocalSearch", 5);
  cand.level = tav_alloc<int>(MAX_MAX_NODES, "LocalSearch", 6);
  cand.estimate = tav_alloc<float>(MAX_MAX_NODES, "LocalSearch", 7);
  cand.weighted = tav_alloc<float>(MAX_MAX_NODES, "LocalSearch", 8);
}

// Writes candidate slot i; false (with the capacity warning) past the last
// slot.
bool set_candidate(int i, int a, int x, float v, float w) {
  if (i >= MAX_MAX_NODES - 1) {
    printf("\n\nWarning:  Problem size too large. \n   Size of the array for the actions exceeded.\n   TAV should "
           "be recompiled with a higher value for the parameter MAX_MAX_NODES.\n   If the source code is not "
           "available, please contact the authors of TAV.\n");
    return false;
  }
  cand.action[i] = a;
  cand.level[i] = x;
  cand.estimate[i] = v;
  cand.weighted[i] = w;
  return true;
}

// (v, w) ranks before (bv, bw): lower estimate, or equal with lower
// weighted cost.
bool ranks_before(float v, float w, float bv, float bw) { return v < bv || (v == bv && w < bw); }

void swap_candidates(int i, int j) {
  std::swap(cand.action[i], cand.action[j]);
  std::swap(cand.level[i], cand.level[j]);
  std::swap(cand.estimate[i], cand.estimate[j]);
  std::swap(cand.weighted[i], cand.weighted[j]);
}

}  // namespace

void reset_neighborhood() { num_neighborhood = 0; }

bool is_action_in_tabu(int a) {
  return RvR.tabu_act && RvR.total_num_try - gef_conn[a].tabu_step < RvR.tabu_length;
}

void insert_element_in_neighb(const Neighbor* n) {
  char name[NAME_BUF_SIZE];
  // A move needs an action; a removal needs that action at its level. Such a
  // move cannot be applied, so it is dropped without a word.
  const bool no_action = n->act_pos < 0 || n->act_pos >= gnum_ef_conn;
  if (no_action || (n->constraint_type == C_T_REMOVE_ACTION &&
                    (n->act_level < 0 || n->act_level >= RvR.curr_plan_length || vectlevel[n->act_level] == nullptr ||
                     vectlevel[n->act_level]->action.position != n->act_pos)))
    return;
  if (n->constraint_type == C_T_INSERT_ACTION && !insertion_level_allowed(n->act_pos, n->act_level)) return;
  if (n->constraint_type == C_T_INSERT_ACTION && frozen_by_input_plan(n->act_level)) {
    if (trace(1))
      printf("\nDo not insert  %s in the neighborhood at level %d ", print_op_name_string(n->act_pos, name),
             n->act_level);
    return;
  }
  if (n->constraint_type == C_T_REMOVE_ACTION && n->act_level >= 0 && vectlevel[n->act_level] != nullptr &&
      vectlevel[n->act_level]->action.fixed_action) {
    if (trace(1))
      printf("\nDo not insert  %s in the neighborhood at level %d since it is a fixed action",
             print_op_name_string(n->act_pos, name), n->act_level);
    return;
  }
  // The last slot stays free: 32767 elements are the most a neighbourhood holds.
  if (num_neighborhood >= MAX_MAX_NODES - 1)
    tav_capacity_exceeded("for the actions", "MAX_MAX_NODES");
  if (neighb_vect[num_neighborhood] == nullptr)
    neighb_vect[num_neighborhood] = tav_alloc<Neighbor>(1, "LocalSearch", 4);
  *neighb_vect[num_neighborhood] = *n;
  num_neighborhood++;
  if (trace(3)) {
    printf(n->constraint_type == C_T_REMOVE_ACTION ? "\n--- REMOTION" : "\n--- INSERTION");
    printf("%s at level %d", print_op_name_string(n->act_pos, name), n->act_level);
  }
}

int define_neighborhood(FactNode* node, int top) {
  if (top) reset_neighborhood();
  const int L = *node->level;
  const int f = node->position;
  const int plan_len = RvR.curr_plan_length;
  if (L > plan_len) return 0;
  verify_cri_until_level(L);
  // The relaxed-plan heuristics and derived facts take the candidates the
  // quick insertion estimates keep.
  if (RvR.heuristic > 5 || gft_conn[f].fact_type == FT_DERIVED) return define_restricted_neighborhood(node, top);
  bool removal_added = false;

  // Removals of the actions above that need f.
  if (top && L < plan_len) {
    for (int e = L;; e++) {
      bool added_here = false;
      const ActionNode& act = vectlevel[e]->action;
      if (act.w_is_used && act.position >= 0) {
        const int a = act.position;
        if ((is_fact_in_preconditions(a, f) ||
             (is_fact_in_preconditions_overall(a, f) && !is_fact_in_additive_effects_start(a, f))) &&
            !removal_in_tabu(a)) {
          if (RvR.extended_unsupported_facts) insert_extended_unsupported_facts_for_action(a, e);
          add_move(a, e, C_T_REMOVE_ACTION, f);
          added_here = true;
        }
      }
      // An at-end need of the action below; below level 0 there is none.
      if (e > 0 && level_has_action(e - 1)) {
        const int b = vectlevel[e - 1]->action.position;
        if (is_fact_in_preconditions_end(b, f) && !is_fact_in_additive_effects_start(b, f) &&
            !removal_in_tabu(b)) {
          add_move(b, e - 1, C_T_REMOVE_ACTION, f);
          break;
        }
      }
      if (!(e < plan_len && vectlevel[e]->noop[f].w_is_goal && !added_here && e + 1 < plan_len)) break;
    }
  }

  if (top && L >= 1) removal_added = add_threat_removal(f, L);
  if (top && drop_unrepaired_need(node, f, L)) return 0;

  const FtConn& ft = gft_conn[f];
  if (top && RvR.neighb_at_fact_level) {
    for (int i = 0; i < ft.num_A; i++) {
      const int a = ft.A[i];
      if (gef_conn[a].level >= 0 && gef_conn[a].level <= L && !is_fact_in_delete_effects(a, f))
        add_move(a, L, C_T_INSERT_ACTION, f);
    }
  }

  const int m = L - 1 > 0 ? L - 1 : 0;
  if (frozen_by_input_plan(m) || (top && removal_added)) return num_neighborhood;
  if (level_has_action(m) && ft.level >= 0 && ft.level <= m && check_mutex_noop(f, m) < 0) {
    const int own = vectlevel[m]->action.position;
    for (int i = 0; i < ft.num_A && num_neighborhood <= RvR.neighb_size_limit; i++) {
      const int a = ft.A[i];
      if (a != own && gef_conn[a].level >= 0 && gef_conn[a].level <= m && !is_fact_in_delete_effects(a, f))
        add_move(a, m, C_T_INSERT_ACTION, f);
    }
    if (L > 1) define_neighborhood(&vectlevel[m]->fact[f], 0);
  }
  return num_neighborhood;
}

int define_restricted_neighborhood(FactNode* node, int top) {
  ensure_candidates();
  Hvar.removed_act = -1;
  if (trace(2)) printf("\n\n\nNEIGHBORHOOD DEFINITION:\n");
  if (top) reset_neighborhood();
  int L = *node->level;
  int f = node->position;
  const int plan_len = RvR.curr_plan_length;
  if (L > plan_len) return 0;
  verify_cri_until_level(L);

  const bool derived = RvR.derived_predicates && gft_conn[f].fact_type == FT_DERIVED;
  GdpTuple* tuple = nullptr;
  int tuple_size = 0, tuple_level = L;
  if (derived) {
    create_gdp_path_for(f, L, vectlevel[L]->action.position, &gdp_path);
    if (RvR.derived_preds_in_preconds) tuple = choose_best_tuple_and_level(&gdp_path, &tuple_size, L, &tuple_level);
  }

  // Removals of the actions from level L up that need f.
  if (top && L < plan_len) {
    for (int e = L;; e++) {
      bool added_here = false;
      const ActionNode& act = vectlevel[e]->action;
      if (act.w_is_used && act.position >= 0) {
        const int a = act.position;
        if ((is_fact_in_preconditions(a, f) ||
             (is_fact_in_preconditions_overall(a, f) && !is_fact_in_additive_effects_start(a, f))) &&
            !removal_in_tabu(a)) {
          if (RvR.extended_unsupported_facts) insert_extended_unsupported_facts_for_action(a, e);
          add_move(a, e, C_T_REMOVE_ACTION, f);
          added_here = true;
        }
        if (e > 0 && is_fact_in_preconditions_end(a, f) && !is_fact_in_additive_effects_start(a, f) &&
            !removal_in_tabu(a)) {
          add_move(a, e, C_T_REMOVE_ACTION, f);
          break;
        }
      }
      if (!(e < plan_len && vectlevel[e]->noop[f].w_is_goal && !added_here && e + 1 < plan_len)) break;
    }
  } else if (L == plan_len && RvR.extended_unsupported_facts && RvR.extended_unsupported_goals) {
    insert_extended_unsupported_facts_for_action(-1, L);
  }

  // The fact of the inconsistency, before a derived fact hands the moves on
  // to a basic fact of its tuple.
  FactNode* const repaired = node;
  if (derived) {
    if (tuple != nullptr) {
      const int g = choose_fact_to_support(tuple, tuple_size);
      if (g >= 0) {
        f = g;
        L = tuple_level;
        node = &vectlevel[L]->fact[f];
      }
    } else {
      create_min_tuple_neighborhood(&gdp_path, f, L);
    }
  }

  if (RvR.insert_threated_act_in_neighb && top && L > 0) add_threat_removal(f, L);
  // Only the inconsistency's own need may be dropped: the need of a tuple's
  // fact at its level belongs to another action, and dropping it would
  // leave that precondition unwatched while the derived fact stays false.
  if (top && node == repaired && drop_unrepaired_need(node, f, L)) return 0;

  // The lowest level an insertion may take: the walk down stops at an
  // action that deletes f, at a level frozen by the input plan, or below
  // the level of the inconsistencies already settled.
  const FtConn& ft = gft_conn[f];
  int stop = ft.level < 0 ? 0 : ft.level;
  for (int i = L - 1; i >= 0 && i >= ft.level; i--) {
    if (check_mutex_noop(f, i) >= 0 || frozen_by_input_plan(i) ||
        (RvR.incremental_goal_resolution == 1 && RvR.num_solutions == 0 && i <= RvR.incons_prev_level)) {
      stop = i + 1;
      break;
    }
    stop = i;
  }
  if (stop > L) stop = L;

  // Candidates: per achiever the levels its quick estimate ranks best. The
  // estimates read the graph without changing it: the answers of the fact
  // cost lookups are kept over the loop.
  cand.count = 0;
  int best_act = -1, best_level = -1;
  float best_v = FLT_MAX, best_w = FLT_MAX;
  bool examined = false;
  begin_dg_lookup_memo();
  for (int k = 0; k < ft.num_A; k++) {
    const int a = ft.A[k];
    if (is_fact_in_delete_effects(a, f)) continue;
    examined = true;
    const int reach = gef_conn[a].level;
    if (reach < 0) continue;
    const bool tabu = is_action_in_tabu(a);
    const int first = cand.count;
    float av = FLT_MAX, aw = FLT_MAX;
    for (int x = L; x >= stop && x >= reach; x--) {
      if ((x != L && !level_has_action(x)) || !insertion_level_allowed(a, x)) continue;
      EvalCost rec{};
      const float v = dg_insertion_action_weight(a, x, &rec);
      const float w = weight_cost(&rec);
      bool changed = false;
      if (RvR.lcut_neighb) {
        if (v > av) continue;
        if (v == av && w == aw) {
          if (cand.count - first < RvR.lpar_cut_neighb && set_candidate(cand.count, a, x, v, w)) cand.count++;
        } else if (set_candidate(first, a, x, v, w)) {
          cand.count = first + 1;
          av = v;
          aw = w;
          changed = true;
        }
      } else {
        if (set_candidate(cand.count, a, x, v, w)) cand.count++;
        if (ranks_before(v, w, av, aw)) {
          av = v;
          aw = w;
          changed = true;
        }
      }
      if (changed && !tabu && ranks_before(av, aw, best_v, best_w)) {
        best_act = a;
        best_level = x;
        best_v = av;
        best_w = aw;
      }
    }
  }
  end_dg_lookup_memo();

  int n = cand.count;
  if (RvR.ncut_neighb) {
    if (n > RvR.npar_cut_neighb) n = RvR.npar_cut_neighb < 0 ? 0 : RvR.npar_cut_neighb;
    for (int i = 0; i < n; i++) {
      int m = i;
      for (int j = i + 1; j < cand.count; j++)
        if (ranks_before(cand.estimate[j], cand.weighted[j], cand.estimate[m], cand.weighted[m])) m = j;
      if (m != i) swap_candidates(i, m);
    }
  }
  if (examined) {
    const float limit = (float)RvR.hpar_cut_neighb * best_v;
    for (int i = 0; i < n; i++) {
      if (cand.action[i] == best_act && cand.level[i] == best_level) continue;
      if (RvR.hcut_neighb && cand.estimate[i] > limit) continue;
      add_move(cand.action[i], cand.level[i], C_T_INSERT_ACTION, f);
    }
  }
  if (best_act >= 0 && gef_conn[best_act].level >= 0 && gef_conn[best_act].level <= best_level)
    add_move(best_act, best_level, C_T_INSERT_ACTION, f);
  return num_neighborhood;
}

int define_neighborhood_for_threats(NoopNode* noop, int reset) {
  if (reset) reset_neighborhood();
  if (*noop->level <= RvR.curr_plan_length && noop->false_position >= 0) remove_treated_noop(noop);
  return 0;
}

void create_neighborhood_for_compvar(int cvar, int increase, int, int* list, int top, int level) {
  ensure_compvar_scratch();
  const bool outer_at_level = top && level != -1;
  // An outer call into an empty list at a level, without traces, may take
  // the answer of the same call just before.
  const bool memoizable = outer_at_level && list != nullptr && cvar >= 0 && is_comparison_op(gcomp_var[cvar].op) &&
                          list[MAX_NUM_ACTIONS_LIST] == 0 && !trace(4);
#ifndef __SANITIZE_ADDRESS__
  if (memoizable && compvar_memo_holds(cvar, increase, list, level)) {
    const std::vector<int>& kept = compvar_memo.actions;
    std::copy(kept.begin(), kept.end(), list);
    list[MAX_NUM_ACTIONS_LIST] = (int)kept.size();
    return;
  }
  compvar_memo.valid = false;
#else
  // Sanitizer builds list again and compare with the kept answer.
  const bool check_memo = memoizable && compvar_memo_holds(cvar, increase, list, level);
  compvar_memo.valid = false;
#endif
  if (outer_at_level) reset_bitarray(compvar_actions, (size_t)(gnum_ef_conn >> 5) + 1);
  mark_compvar(cvar, increase, list, level);
  if (!outer_at_level || list == nullptr || cvar < 0 || !is_comparison_op(gcomp_var[cvar].op)) return;
  char name[NAME_BUF_SIZE];
  const float* values = vectlevel[level]->numeric.values;
  // The actions' effects are tried on compvar_new_values, which is read
  // only at the nodes of the comparison's two sides: those take the level's
  // values.
  copy_operand_nodes(gcomp_var[cvar].first_op, values);
  copy_operand_nodes(gcomp_var[cvar].second_op, values);
  // Only the marked actions matter: walk the set bits word by word, in
  // ascending action order. Each is met once, so it can repeat only an
  // entry the list held before the walk.
  const int known = list[MAX_NUM_ACTIONS_LIST];
  const size_t words = (size_t)(gnum_ef_conn >> 5) + 1;
  for (size_t w = 0; w < words; w++) {
    for (uint32_t bits = compvar_actions[w]; bits != 0; bits &= bits - 1) {
      const int a = (int)(w * 32 + (size_t)__builtin_ctz(bits));
      if (a >= gnum_ef_conn) break;
      if (gef_conn[a].level < 0) {
        if (trace(4))
          printf("\nWarning: trying to insert a non reachable action in neighborhood!! %s",
                 print_op_name_string(a, name));
        continue;
      }
      if (action_helps_comparison(a, cvar, values)) append_action(list, a, known);
    }
  }
  if (!memoizable) return;
  CompvarMemo& m = compvar_memo;
  const int count = list[MAX_NUM_ACTIONS_LIST];
#ifdef __SANITIZE_ADDRESS__
  if (check_memo && !std::equal(m.actions.begin(), m.actions.end(), list, list + count))
    tav_fatal(stdout, 1, "\nInternal error: kept numeric neighborhood of %d at level %d out of date\n", cvar, level);
#endif
  m.valid = true;
  m.cvar = cvar;
  m.increase = increase;
  m.level = level;
  m.record = vectlevel[level];
  m.list = list;
  m.graph_change = ggraph_change_count;
  m.values_change = gnumeric_values_change;
  m.actions.assign(list, list + count);
}

int define_neighborhood_for_compvar_in_down_level(int comparison, int* list, int level) {
  const int c = std::abs(comparison);
  const int count = list[MAX_NUM_ACTIONS_LIST];
  for (int i = 0; i < count; i++) {
    const int a = list[i];
    int best_level = level;
    if (RvR.numeric_neighbors_in_down_levels) {
      // Rate the insertion at the comparison's level, then walk down the
      // levels holding actions while the action would still make the
      // comparison true at its level; every action met that is mutex with
      // it adds one to the weight of the insertions below it.
      EvalCost rec{};
      float best_w = dg_insertion_action_cost(a, level, &rec, 0.0f);
      float best_wc = weight_cost(&rec);
      int mutexes = 0;
      for (int g = get_prev(level); g >= 1; g = get_prev(g)) {
        cpu_limit_poll(8);
        if (frozen_by_input_plan(g)) continue;
        if (!does_action_support_numeric_precond_in_down_level(c, a, level, g)) break;
        const int ga = vectlevel[g]->action.position;
        if (ga >= 0 && are_mutex_ops(a, ga)) mutexes++;
        EvalCost here{};
        const float w = dg_insertion_action_cost(a, g, &here, 0.0f) + (float)mutexes;
        const float wc = weight_cost(&here);
        if (w < best_w || (w == best_w && wc < best_wc)) {
          best_w = w;
          best_wc = wc;
          best_level = g;
        }
      }
    }
    Neighbor n{};
    n.act_level = best_level;
    n.act_pos = a;
    n.constraint_type = C_T_INSERT_ACTION;
    n.incons_fact = c;
    insert_element_in_neighb(&n);
  }
  return count;
}

void create_remotion_neighborhood_for_compvar(int comparison, int level) {
  const int c = std::abs(comparison);
  auto add = [c](int a, int l) {
    Neighbor n{};
    n.act_level = l;
    n.act_pos = a;
    n.constraint_type = C_T_REMOVE_ACTION;
    n.incons_fact = c;
    n.incons_num_fact = c;
    insert_element_in_neighb(&n);
  };
  if (level < RvR.curr_plan_length && vectlevel[level]->action.position >= 0)
    add(vectlevel[level]->action.position, level);
  if (!RvR.numeric_neighbors_in_down_levels || !is_comparison_op(gcomp_var[c].op)) return;
  const int v = gcomp_var[c].first_op;
  const int op = gcomp_var[c].op;
  for (int a = get_prev(level); a >= 0; a = get_prev(a)) {
    if (vectlevel[a]->action.position < 0) continue;
    const float x = vectlevel[a + 1]->numeric.values[v];
    const float y = vectlevel[a]->numeric.values[v];
    bool wrong;
    if (op == EQUAL_OP)
      wrong = std::fabs(y - x) > 0.01f;
    else if (op == GREATER_THAN_OP || op == GREATER_OR_EQUAL_OP)
      wrong = x < y;
    else
      wrong = x > y;
    if (wrong && does_action_remotion_support_numeric_precond_in_down_level(c, level, a))
      add(vectlevel[a]->action.position, a);
  }
}
