#include "heuristic/incons_plans.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/heuristic_callbacks.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/ordering.h"
#include "graph/plan_change.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "heuristic/achievers.h"
#include "heuristic/action_lists.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/relaxed_cost.h"
#include "model/queries.h"

namespace {

// Levels below the l0 of the outermost compute_constr_fact that hold an
// action, from the top down.
std::vector<int> action_levels_below;

// Best achiever of f following the record at level l + 1; *found: the
// level the record came from. -1 when none.
int best_achiever(int f, int l, int* found) {
  dg_inform* d = nullptr;
  *found = get_dg_fact_cost(f, l + 1, &d);
  if (d == nullptr || d->best_act < 0) return -1;
  return d->best_act;
}

bool reached(int p) { return test_bit(Hvar.bit_vect_facts, (size_t)p); }
void reach(int p) { set_bit(Hvar.bit_vect_facts, (size_t)p); }

bool mutex_with(int a, int f) { return gef_conn[a].ft_mutex != nullptr && test_bit(gef_conn[a].ft_mutex, (size_t)f); }

float fact_time(int p, int l) {
  GraphLevel* gl = (l >= 0 && l <= MAX_PLAN_LENGTH) ? vectlevel[l] : nullptr;
  return gl != nullptr ? gl->fact[p].time_f : 0.0f;
}

// A new relaxed plan on the state of level l.
void new_plan_at(int l) {
  local_search.continue_eval = 1;
  local_search.bounded_eval = 0;
  reset_relaxed_plan_state();
  GraphLevel* gl = vectlevel[l];
  const size_t n = (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0);
  if (n > 0 && gl->numeric.values != nullptr && Hvar.common_level_max_values != nullptr) {
    memcpy(Hvar.common_level_max_values, gl->numeric.values, n * sizeof(float));
    memcpy(Hvar.common_level_min_values, gl->numeric.values, n * sizeof(float));
  }
  if (Hvar.common_level_bit_vect_cvars != nullptr) reset_bitarray(Hvar.common_level_bit_vect_cvars, bit_words(n));
  memcpy(Hvar.true_bit_vect_facts, gl->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
  memcpy(Hvar.needed_bit_vect_facts, gl->prec_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
}

// Step 3 of the lookahead: the open needs from level l on.
void cost_open_needs(int l, bool pass_true_at_l) {
  const uint32_t* needed = vectlevel[l]->prec_vect;
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    Inconsistence* e = unsup_fact[i];
    if (e == nullptr || e->level == nullptr || *e->level < l) continue;
    const int f = e->fact;
    if (f < 0 || !test_bit(needed, (size_t)f)) continue;
    if (pass_true_at_l && fact_is_supported(f, l)) continue;
    if (is_fact_supported_in_relaxed_plan(f) || reached(f)) continue;
    build_fast_relaxed_plan_for_fact(f, l, l);
  }
}

// The conditions of b in order (at start, then over-all and at end not
// added at start), with a flag for over-all ones.
template <typename Fn>
void each_condition(int b, Fn fn) {
  for (int p : pc_start(b)) fn(p, 0);
  for (int p : pc_overall(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) fn(p, 1);
  for (int p : pc_end(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) fn(p, 2);
}

void reach_adds(IntSpan adds) {
  for (int a : adds)
    if (a >= 0) reach(a);
}

// The detailed traces of the relaxed plans built here.
bool detail() { return RvR.info_search > 4 && RvR.verbose; }

void trace_action_in_plan(int b) {
  if (detail()) printf("\n Insert ACTION in relaxed plan %d -- %s ", b, print_op_name_string(b, temp_name));
}

// The at-start adds of b, set in the relaxed plan's fact set.
void reach_start_adds(int b) {
  for (int a : add_start(b)) {
    if (a < 0) continue;
    reach(a);
    if (detail()) printf("\n Insert fact %d-- %s ", a, print_ft_name_string(a, temp_name));
  }
}

}  // namespace

float compute_constr_fact(int r, int f, int l, int reset, int l0, float* cost, float* time) {
  if (reset) {
    reset_bitarray(Hvar.threated_bit_vect_facts, (size_t)gnum_ft_block);
    reset_bitarray(Hvar.bit_vect_actions, (size_t)gnum_ef_block);
    reset_bitarray(Hvar.bit_vect_facts, (size_t)gnum_ft_block);
    *cost = 0.0f;
    *time = 0.0f;
    // The nested calls share l0 and leave the plan as it is: the levels
    // below l0 that hold an action are found once, here.
    action_levels_below.clear();
    for (int j = l0 - 1; j >= 0; j--)
      if (vectlevel[j]->action.position >= 0) action_levels_below.push_back(j);
  }
  if (f < 0) return 0.0f;
  int lf = 0;
  const int b = best_achiever(f, l, &lf);
  if (b < 0 || test_bit(Hvar.bit_vect_actions, (size_t)b)) return 0.0f;
  set_bit(Hvar.bit_vect_actions, (size_t)b);
  *cost += RvR.verify_inc_choice ? 1.0f : get_action_cost(b, l, nullptr);
  if (detail()) printf("\n Comp CF insert action %d -- %s ", b, print_op_name_string(b, temp_name));

  int n = 0;
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    Inconsistence* e = unsup_fact[i];
    if (e == nullptr || e->fact < 0 || e->fact == r || e->level == nullptr || *e->level < l0) continue;
    if (!mutex_with(b, e->fact)) continue;
    n++;
    if (detail()) {
      printf("\n -------> Constr : fact %d __ %s", e->fact, print_ft_name_string(e->fact, temp_name));
      printf("  action %s ", print_op_name_string(b, temp_name));
    }
  }

  float s = 0.0f;
  const float db_l = get_action_time(b, l);
  each_condition(b, [&](int p, int kind) {
    if (p < 0) return;
    if (kind == 2) s = std::fmax(s, fact_time(p, l) - db_l);
    else s = std::fmax(s, fact_time(p, l));
    const int truth_level = kind == 1 ? l0 : lf;
    if (fact_is_supported(p, truth_level) || reached(p)) return;
    float child_time = 0.0f;
    n += (int)compute_constr_fact(r, p, lf, 0, l0, cost, &child_time);
    s = std::fmax(s, child_time);
  });

  const float d_b = get_action_time(b, l0);
  for (int j : action_levels_below) {
    if (check_mutex_action(b, j) < 0) continue;
    GraphLevel* gj = vectlevel[j];
    const int aj = gj->action.position;
    const float e = gj->action.time_f;
    const float d_j = get_action_time(aj, j);
    if (RvR.advanced_time < 2) {
      s = std::fmax(s, e);
      continue;
    }
    switch (Econstraint_type(aj, j, b, -1)) {
      case 1: s = std::fmax(s, e); break;
      case 3: s = std::fmax(s, e - d_b); break;
      case 4: s = std::fmax(s, e - d_j); break;
      case 5: s = std::fmax(s, e - d_j - d_b); break;
      case 2: s = std::fmax(s, d_b < d_j ? e - d_b : e - d_j); break;
      default: break;
    }
  }
  *time = s + d_b;
  reach_adds(add_end(b));
  reach_adds(add_start(b));

  if (RvR.i_choice == 23 && gef_conn[b].ft_mutex != nullptr) {
    const uint32_t* tv = vectlevel[l0]->fact_vect;
    for (int w = 0; w < gnum_ft_block; w++) {
      uint32_t bits = tv[w] & gef_conn[b].ft_mutex[w] & ~Hvar.threated_bit_vect_facts[w];
      n += __builtin_popcount(bits);
      Hvar.threated_bit_vect_facts[w] |= bits;
      for (int bit = 31; detail() && bit >= 0; bit--)
        if ((bits >> bit) & 1u)
          printf("\n  ME %d  act %d -- %s level %d ", 32 * w + bit, b, print_op_name_string(b, temp_name), l0);
    }
  }
  if (reset && RvR.info_search > 1 && RvR.verbose) {
    printf("\n CCF Fact %d - %s level %d ", f, print_ft_name_string(f, temp_name), l);
    printf("  Total constr %d, cost %f ", n, (double)*cost);
  }
  return (float)n;
}

int build_fast_relaxed_plan_for_fact(int f, int l, int x) {
  if (f < 0 || is_fact_supported_in_relaxed_plan(f)) return 0;
  int lf = 0;
  const int b = best_achiever(f, l, &lf);
  if (b < 0) {
    Hvar.weight_facts_define_cost += 1.0f;
    return 0;
  }
  const int r = insert_action_inlist(b, f);
  if (r == 0) {
    Hvar.weight_facts_define_cost += 1.0f;
    return 0;
  }
  if (r < 0) {
    Hvar.weight_facts_define_cost = (float)MAXCOST;
    return MAXCOST;
  }
  trace_action_in_plan(b);
  auto support = [&](int p) {
    if (p < 0 || reached(p)) return;
    if (is_fact_supported_in_relaxed_plan(p)) reach(p);
    else build_fast_relaxed_plan_for_fact(p, lf, x);
  };
  for (int p : pc_start(b)) support(p);
  reach_start_adds(b);
  for (int p : pc_overall(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  for (int p : pc_end(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  reach_adds(add_end(b));
  return Hvar.num_actions_define_cost;
}

void build_relaxed_plan_for_next_goals(int l) {
  drop_step_caches_after_graph_change();
  GraphLevel* gl = vectlevel[l];
  if (gl->next_goals_step == RvR.total_num_try) return;
  new_plan_at(l);
  cost_open_needs(l, false);
  gl->next_goals_num_actions = Hvar.num_actions_define_cost;
  gl->next_goals_step = RvR.total_num_try;
  gl->next_goals_cost = Hvar.total_cost;
  gl->next_goals_search_cost = (float)Hvar.num_actions_define_cost + Hvar.weight_facts_define_cost;
  local_search.bounded_eval = 1;
}

void build_relaxed_plan_from_action_for_next_goals(const Neighbor* e, EvalCost* res) {
  const int l = e->act_level;
  if (e->constraint_type == C_T_REMOVE_ACTION) {
    build_relaxed_plan_for_next_goals(l + 1);
    GraphLevel* up = vectlevel[l + 1];
    res->weight = up->next_goals_search_cost;
    res->num_actions = up->next_goals_num_actions;
    res->act_cost = up->next_goals_cost;
    return;
  }
  const int a = e->act_pos;
  new_plan_at(l);
  const SpecialFacts* sf = gef_conn[a].sf;
  if (sf != nullptr) apply_numeric_effects_set_in_common_level(a, 1, sf->A_start, sf->num_A_start);
  for (int f : add_start(a))
    if (f >= 0 && !is_fact_in_delete_effects(a, f)) set_bit(Hvar.true_bit_vect_facts, (size_t)f);
  remove_action_mutex_facts_in_bitvect(a, Hvar.true_bit_vect_facts);
  apply_numeric_effects_set_in_common_level(a, 1, gef_conn[a].A, gef_conn[a].num_A);
  for (int f : add_end(a))
    if (f >= 0) set_bit(Hvar.true_bit_vect_facts, (size_t)f);
  cost_open_needs(l, true);
  res->num_actions = Hvar.num_actions_define_cost;
  res->act_cost = Hvar.total_cost;
  res->weight = (float)Hvar.num_actions_define_cost + Hvar.weight_facts_define_cost;
  local_search.bounded_eval = 1;
}

namespace {

int relaxed_plan_for_incons(int f, int g, int l, int depth, bool fast) {
  if (depth == 0) {
    reset_bitarray(Hvar.bit_vect_actions, (size_t)gnum_ef_block);
    reset_bitarray(Hvar.bit_vect_facts, (size_t)gnum_ft_block);
    Hvar.num_actions_define_cost = 0;
    Hvar.num_list_actions = 0;
    Hvar.total_cost = 0.0f;
  }
  if (f < 0) return 0;
  int lf = 0;
  const int b = best_achiever(f, l, &lf);
  if (b < 0 || test_bit(Hvar.bit_vect_actions, (size_t)b)) return 0;
  if (insert_action_inlist(b, f) == 0) return 0;
  trace_action_in_plan(b);
  const int lt = fast ? l : lf;
  auto support = [&](int p) {
    if (p < 0 || reached(p)) return;
    if (fact_is_supported(p, lt)) {
      reach(p);
      if (fast && Hvar.incons_target_facts != nullptr) set_bit(Hvar.incons_target_facts, (size_t)p);
    } else {
      relaxed_plan_for_incons(p, -1, lt, depth + 1, fast);
    }
  };
  for (int p : pc_start(b)) support(p);
  reach_start_adds(b);
  for (int p : pc_overall(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  for (int p : pc_end(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  reach_adds(add_end(b));
  if (!fast && depth == 0 && g >= 0) relaxed_plan_for_incons(g, -1, lf, 1, false);
  return Hvar.num_actions_define_cost;
}

bool plan_still_valid(Inconsistence* i) {
  const uint32_t* tv = vectlevel[*i->level]->fact_vect;
  for (int w = 0; w < gnum_ft_block; w++)
    if ((i->relaxed_facts[w] & ~tv[w]) != 0) return false;
  return true;
}

}  // namespace

int fast_relaxed_plan_for_inconsistence(int f, int l, int depth) {
  return relaxed_plan_for_incons(f, -1, l, depth, true);
}

int compute_relaxed_plan_for_inconsistence(int f, int g, int l, int, int depth) {
  return relaxed_plan_for_incons(f, g, l, depth, false);
}

void define_supported_fact_for_relaxed_plan_of_inconsistences(Inconsistence* i, int recompute) {
  if (!RvR.consider_relaxed_plan_for_inconsistences || i == nullptr || i->kind != UNSUP_FACT || i->fact < 0 ||
      i->level == nullptr)
    return;
  if (i->relaxed_facts == nullptr) {
    i->relaxed_facts = alloc_vect((size_t)gnum_ft_block);
    i->relaxed_actions = alloc_vect((size_t)gnum_ef_block);
    recompute = 1;
  }
  if (recompute != 1 && plan_still_valid(i)) return;
  reset_bitarray(i->relaxed_facts, (size_t)gnum_ft_block);
  Hvar.incons_target_facts = i->relaxed_facts;
  fast_relaxed_plan_for_inconsistence(i->fact, *i->level, 0);
  memcpy(i->relaxed_actions, Hvar.bit_vect_actions, sizeof(uint32_t) * (size_t)gnum_ef_block);
  Hvar.incons_target_facts = nullptr;
}

void search_step_check_supported_fact_in_relaxed_plan_for_inconsistences() {
  if (!RvR.consider_relaxed_plan_for_inconsistences) return;
  for (int k = RvR.num_unsup_fact - 1; k >= 0; k--)
    if (unsup_fact[k] != nullptr && unsup_fact[k]->kind == UNSUP_FACT)
      define_supported_fact_for_relaxed_plan_of_inconsistences(unsup_fact[k], 0);
}

void build_total_supported_facts_relaxed_plan_bit_vector(int a, int l) {
  if (Hvar.incons_bit_vect_facts == nullptr) Hvar.incons_bit_vect_facts = alloc_vect((size_t)gnum_ft_block);
  else reset_bitarray(Hvar.incons_bit_vect_facts, (size_t)gnum_ft_block);
  for (int k = RvR.num_unsup_fact - 1; k >= 0; k--) {
    Inconsistence* e = unsup_fact[k];
    if (e == nullptr || e->level == nullptr || *e->level < l || e->relaxed_facts == nullptr) continue;
    if (a >= 0 && e->relaxed_actions != nullptr && test_bit(e->relaxed_actions, (size_t)a)) continue;
    for (int w = 0; w < gnum_ft_block; w++) Hvar.incons_bit_vect_facts[w] |= e->relaxed_facts[w];
  }
}
