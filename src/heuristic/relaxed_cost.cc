/*
 * Builds the relaxed plan of one evaluation by costing facts one by one. compute_relaxed_fact_cost
 * picks an achiever for a fact, a numeric comparison (negative index) or a derived fact. It counts
 * the achiever through insert_action_inlist, recurses on the achiever's unsupported start, overall
 * and end preconditions, then applies its add and numeric effects to the relaxed state. All
 * results accumulate in the shared Hvar totals and sets, and local_search.continue_eval stops
 * every pending recursion once cleared. reset_relaxed_plan_state must run before each new plan;
 * ensure_relaxed_plan_arrays sizes the model-dependent arrays before they are touched.
 */
#include "heuristic/relaxed_cost.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/names.h"
#include "heuristic/achievers.h"
#include "heuristic/action_lists.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/search_callbacks.h"
#include "model/derivedpred.h"
#include "model/queries.h"

namespace {

// Sentinel weight, cost and time for a fact that cannot be supported; cost_of also treats a
// precondition time of kMax or more as undated.
constexpr float kMax = 1e7f;
// Sizes the relaxed-plan arrays were last allocated for; -1 forces the first allocation.
int fact_capacity = -1, action_capacity = -1;

// Facts whose entry of Hvar.time_facts was written since the last reset of
// the relaxed plan. The fact set Hvar.bit_vect_facts is cleared by other
// users too (the reachability recomputation, the relaxed plans of
// inconsistencies), so it cannot tell which times are left over.
std::vector<int32_t> dated_facts;

// Ends the run when the action or fact work list reaches MAX_LENGTH_H entries; no caller continues
// past it.
[[noreturn]] void list_full() {
  tav_fatal(stdout, 1,
            "\n\nWarning:  Problem size too large. \n   Size of the array for the DG heuristic exceeded.\n   TAV "
            "should be recompiled with a higher value for the parameter MAX_LENGTH_H.\n   If the source code is "
            "not available, please contact the authors of TAV.\n");
}

// Weight of the relaxed plan so far: counted actions plus the accumulated fact penalties.
float W() { return (float)Hvar.num_actions_define_cost + Hvar.weight_facts_define_cost; }

// True only in bounded evaluation, when the weight exceeds max_act_incons and each weighted
// objective has also reached its bound. Example: cost weighted, time not, total_cost 5 and
// max_act_cost 8 give false.
bool over_budget() {
  if (local_search.bounded_eval != 1) return false;
  if (!(W() > local_search.max_act_incons)) return false;
  if (RvR.eval_weight_cost > 0.0f && Hvar.total_cost < local_search.max_act_cost) return false;
  if (RvR.eval_weight_time > 0.0f && Hvar.total_time < local_search.max_act_time) return false;
  return true;
}

bool traced(int threshold) { return RvR.verbose && RvR.info_search > threshold; }

bool constr_kind(int kind) { return Hvar.constr != nullptr && Hvar.constr->kind == kind; }

// Unlike the penalised-inconsistency stop inside compute_relaxed_fact_cost, this leaves
// Hvar.total_cost and total_time unchanged.
float unsupportable(EvalCost* c) {
  Hvar.weight_facts_define_cost = kMax;
  c->weight = c->act_cost = c->act_time = kMax;
  return kMax;
}

void clear_record(EvalCost* r, int parent) {
  r->weight = r->act_cost = r->act_time = 0.0f;
  r->context = 0;
  r->parent_action = parent;
}

// Keeps the better of the noted record and p's record at l.
void note_record(dg_inform** noted, int p, int l) {
  // Records that are missing or at MAXCOST actions are ignored; fewer actions wins, and on a tie
  // the lower cost wins.
  dg_inform* d = nullptr;
  get_dg_fact_cost(p, l, &d);
  if (d == nullptr || d->num_actions >= MAXCOST) return;
  dg_inform* D = *noted;
  if (D == nullptr || D->num_actions > d->num_actions || (D->num_actions == d->num_actions && d->cost < D->cost))
    *noted = d;
}

// Applies add effect a of b: dated `when`, its intermediate record (noted
// record + b) dated `record_time`.
void apply_add(int a, int b, float when, float record_time, dg_inform* noted, int l, int bl) {
  // Only a fact still at 0 or below is dated, so an earlier positive time stays. A move from 0 is
  // logged in dated_facts so the reset can zero exactly these entries.
  if (Hvar.time_facts[a] <= 0.0f) {
    if (Hvar.time_facts[a] == 0.0f && when != 0.0f) dated_facts.push_back(a);
    Hvar.time_facts[a] = when;
  }
  // Derived-predicate counters are updated only when the fact first enters the relaxed state,
  // because the bit is set just after.
  if (RvR.derived_preds_in_preconds && RvR.derived_predicates && temp_dp_precs != nullptr &&
      !test_bit(Hvar.bit_vect_facts, (size_t)a))
    derive_on_temp_counters(a, Hvar.bit_vect_facts);
  set_bit(Hvar.bit_vect_facts, (size_t)a);
  // The intermediate record is one action longer than the noted one and adds b's cost at level bl
  // to it.
  if (RvR.cri_intermediate_levels == 2 && noted != nullptr && noted->num_actions < MAXCOST) {
    update_intermediate_reachab_inform(a, b, noted->num_actions + 1, &vectlevel[l]->level,
                                       get_action_cost(b, bl, nullptr) + noted->cost, record_time);
  }
}

}  // namespace

// Reallocates when the model grew past the recorded capacity or the arrays are gone. The
// supported-precondition count is zeroed to match the new bit vector.
void ensure_relaxed_plan_arrays() {
  if (fact_capacity < gnum_ft_conn || Hvar.supp_preconds_bit_vect == nullptr) {
    free(Hvar.supp_preconds_bit_vect);
    free(Hvar.supp_preconds_count);
    Hvar.supp_preconds_bit_vect = alloc_vect((size_t)gnum_ft_block);
    Hvar.supp_preconds_count = tav_alloc<int32_t>((size_t)gnum_ft_conn, "H_relaxed", __LINE__);
    Hvar.num_supp_preconds = 0;
    fact_capacity = gnum_ft_conn;
  }
  if (action_capacity < gnum_ef_conn || Hvar.best_act_repeats == nullptr) {
    free(Hvar.best_act_repeats);
    free(Hvar.best_act_last_fact);
    Hvar.best_act_repeats = tav_alloc<int32_t>((size_t)gnum_ef_conn, "H_relaxed", __LINE__);
    Hvar.best_act_last_fact = tav_alloc<int32_t>((size_t)gnum_ef_conn, "H_relaxed", __LINE__);
    if (Hvar.input_plan_uses == nullptr)
      Hvar.input_plan_uses = tav_alloc<int32_t>((size_t)gnum_ef_conn, "H_relaxed", __LINE__);
    action_capacity = gnum_ef_conn;
  }
}

void reset_relaxed_plan_state() {
  ensure_relaxed_plan_arrays();
  // Zeroes only the dated entries instead of the whole time array; indices beyond the current fact
  // count are skipped.
  if (Hvar.time_facts != nullptr)
    for (int f : dated_facts)
      if (f < gnum_ft_conn) Hvar.time_facts[f] = 0.0f;
  dated_facts.clear();
  reset_bitarray(Hvar.bit_vect_facts, (size_t)gnum_ft_block);
  reset_bitarray(Hvar.bit_vect_actions, (size_t)gnum_ef_block);
  Hvar.num_actions_define_cost = 0;
  Hvar.num_list_actions = 0;
  Hvar.num_list_facts = 0;
  Hvar.weight_facts_define_cost = 0.0f;
  Hvar.timed_facts_define_cost = 0.0f;
  Hvar.plan_diff_define_cost = 0.0f;
  Hvar.total_cost = 0.0f;
  Hvar.total_time = 0.0f;
  // The supported-precondition registry also belongs to one relaxed plan.
  reset_supported_preconds();
}

int insert_action_inlist(int a, int f) {
  // Mode 0 counts an action once; other modes allow repeats. Example with mode 1: repeats go 1, 2,
  // 3, 4 on later calls, then the fifth call returns 0, so an action is counted at most four
  // times.
  const int k = RvR.avoid_best_action_cycles;
  if (Hvar.best_act_repeats == nullptr || action_capacity < gnum_ef_conn) ensure_relaxed_plan_arrays();
  // A count of 0 means a new relaxed plan, whoever reset it.
  if (Hvar.num_actions_define_cost == 0) Hvar.num_list_actions = 0;
  if (test_bit(Hvar.bit_vect_actions, (size_t)a)) {
    if (k == 0) return 0;
    // Mode 2 refuses an action asked again for the same fact it first entered for.
    if (k == 2 && Hvar.best_act_last_fact[a] == f) return -1;
    if (Hvar.best_act_repeats[a] > 3) return 0;
    Hvar.best_act_repeats[a]++;
  } else {
    if (k != 0) {
      Hvar.best_act_repeats[a] = 1;
      Hvar.best_act_last_fact[a] = f;
    }
    if (Hvar.num_list_actions >= MAX_LENGTH_H) list_full();
    // The action list holds each action once, even when it is counted again.
    Hvar.list_actions[Hvar.num_list_actions++] = a;
  }
  // Each use consumes one input-plan occurrence of the action. Uses beyond the input plan add one
  // to the plan difference; covered uses subtract one only under adapt_all_diff.
  if (RvR.input_plan_given == 1 && RvR.weight_input_plan_cost != 0.0f && Hvar.input_plan_uses != nullptr) {
    const int u = Hvar.input_plan_uses[a];
    if (u <= 0) Hvar.plan_diff_define_cost += 1.0f;
    else if (RvR.adapt_all_diff) Hvar.plan_diff_define_cost -= 1.0f;
    Hvar.input_plan_uses[a] = u - 1;
  }
  // Capped at MAXCOST so the count cannot run past the unsupportable value.
  if (Hvar.num_actions_define_cost < MAXCOST) Hvar.num_actions_define_cost++;
  set_bit(Hvar.bit_vect_actions, (size_t)a);
  // Cost is taken at the constraint's level, or at level 0 when there is none.
  const int level = Hvar.constr != nullptr && Hvar.constr->level != nullptr ? *Hvar.constr->level : 0;
  Hvar.total_cost += get_action_cost(a, level, nullptr);
  return 1;
}

void ls_insert_fact_inlist(int f) {
  // Negative indices (comparisons) and facts already in the set are ignored.
  if (f < 0 || test_bit(Hvar.bit_vect_facts, (size_t)f)) return;
  if (Hvar.num_list_facts >= MAX_LENGTH_H) list_full();
  Hvar.list_facts[Hvar.num_list_facts++] = f;
  set_bit(Hvar.bit_vect_facts, (size_t)f);
}

void reset_supported_preconds() {
  // A zero count means no bit is set, so the clear can be skipped.
  if (Hvar.num_supp_preconds != 0 && Hvar.supp_preconds_bit_vect != nullptr)
    reset_bitarray(Hvar.supp_preconds_bit_vect, (size_t)gnum_ft_block);
  Hvar.num_supp_preconds = 0;
}

void insert_supported_preconds(int p) {
  if (p < 0 || RvR.supported_preconds_evaluation == 0) return;
  ensure_relaxed_plan_arrays();
  // Counts how many actions still need the fact; num_supp_preconds counts distinct facts.
  if (test_bit(Hvar.supp_preconds_bit_vect, (size_t)p)) {
    Hvar.supp_preconds_count[p]++;
    return;
  }
  set_bit(Hvar.supp_preconds_bit_vect, (size_t)p);
  Hvar.supp_preconds_count[p] = 1;
  Hvar.num_supp_preconds++;
}

void update_supported_precond_for_action(int a) {
  if (Hvar.num_supp_preconds == 0) return;
  // Each precondition of the action releases one use; the fact leaves the registry when its count
  // reaches zero.
  auto drop = [](int p) {
    if (p < 0 || !test_bit(Hvar.supp_preconds_bit_vect, (size_t)p)) return;
    if (--Hvar.supp_preconds_count[p] <= 0) {
      clear_bit(Hvar.supp_preconds_bit_vect, (size_t)p);
      Hvar.num_supp_preconds--;
    }
  };
  for (int p : pc_start(a)) drop(p);
  for (int p : pc_overall(a)) drop(p);
  for (int p : pc_end(a)) drop(p);
}

void update_threated_facts_in_bitvect(int a, uint32_t* set) {
  if (!RvR.supported_preconds_evaluation || a < 0) return;
  // Start adds are cleared before the mutex row is merged, so a fact the action both adds at start
  // and is mutex with stays threatened. End adds are cleared last and never stay threatened.
  for (int f : add_start(a))
    if (f >= 0) clear_bit(set, (size_t)f);
  const uint32_t* row = gef_conn[a].ft_mutex;
  if (row != nullptr)
    for (int w = 0; w < gnum_ft_block; w++) set[w] |= row[w];
  for (int f : add_end(a))
    if (f >= 0) clear_bit(set, (size_t)f);
}

void remove_action_mutex_facts_in_bitvect(int a, uint32_t* set) {
  const uint32_t* row = gef_conn[a].ft_mutex;
  if (row == nullptr) return;
  for (int w = 0; w < gnum_ft_block; w++) set[w] &= ~row[w];
}

// Returns early with best_action -1 when the evaluation has stopped or the budget is spent.
float compute_relaxed_fact_cost(int f, int l, EvalCost* c, int al, float t) {
  cpu_limit_poll(4);
  if (local_search.continue_eval == 0) {
    c->best_action = -1;
    return 0.0f;
  }
  if (over_budget()) {
    if (traced(3)) printf("\n STOP compute_dg_cost ");
    local_search.continue_eval = 0;
    Hvar.weight_facts_define_cost += 1.0f;
    c->best_action = -1;
    return 0.0f;
  }
  // A non-derived fact with no achiever gets fixed penalties in both the totals and the record,
  // and returns 1 with no achiever.
  if ((RvR.zero_num_a != 0 || local_search.bounded_eval == 0) && f >= 0 && gft_conn[f].fact_type != FT_DERIVED &&
      gft_conn[f].num_A == 0) {
    Hvar.weight_facts_define_cost += 1.0f;
    Hvar.total_cost += 10.0f;
    Hvar.total_time += 10.0f;
    c->act_cost += 10.0f;
    c->act_time += 10.0f;
    return 1.0f;
  }
  if (RvR.penalize_inconsistence != 0 && local_search.bounded_eval == 1) {
    auto stop = [&]() {
      Hvar.weight_facts_define_cost = kMax;
      Hvar.total_cost = Hvar.total_time = kMax;
      c->act_cost = c->act_time = kMax;
      return kMax;
    };
    // The constraint's fact is normalised to a negative index before comparing with a comparison
    // index. Example: constraint fact 3 matches f = -3.
    if (f < 0 && constr_kind(UNSUP_NUM_FACT) && (Hvar.constr->fact < 0 ? Hvar.constr->fact : -Hvar.constr->fact) == f)
      return stop();
    if (f >= 0) {
      int target = -1;
      // The fact of a removed action takes precedence over the constraint's fact, except while
      // costing the removal itself.
      if (RvR.stop_remove_act != 0 && Hvar.removed_act >= 0 && c->context != EVAL_CONTEXT_REMOVAL)
        target = Hvar.removed_act_fact;
      else if (constr_kind(UNSUP_FACT))
        target = Hvar.constr->fact;
      if (target >= 0 && f == target) {
        local_search.continue_eval = 0;
        return stop();
      }
    }
  }
  if (l < 1) return 0.0f;
  // A fact needed by an action at an earlier level is costed one level lower. Example: l 5, al 4
  // costs at level 4.
  if (al < l) l = l - 1;
  if (traced(3)) {
    char name[NAME_BUF_SIZE];
    printf("\nFACT to Examine %d, level %d, name %s", f, l, f >= 0 ? print_ft_name_string(f, name) : "comparison");
  }

  EvalCost B{};
  // Starts at FLT_MAX so any achiever record found compares better.
  B.weight = B.act_cost = B.act_time = FLT_MAX;
  B.num_incons_solved = 0;
  int b = -1, bl = l, r = 1;
  bool derived_achiever = false;
  if (f < 0) {
    Hvar.weight_facts_define_cost += 1.0f;
    r = choose_best_action_for_unsup_num_fact(f, l, &b, &bl, &B, al, t);
    // r is the number of applications needed. One use is taken later by insert_action_inlist, so
    // r-1 extra uses are charged here. Example: u 1, r 3 charges one extra use beyond the input
    // plan and leaves uses at -1.
    if (RvR.input_plan_given == 1 && RvR.weight_input_plan_cost != 0.0f && r > 0 && b >= 0 &&
        Hvar.input_plan_uses != nullptr) {
      const int u = Hvar.input_plan_uses[b];
      if (u < r) {
        if (RvR.adapt_all_diff) Hvar.plan_diff_define_cost -= (float)u;
        Hvar.plan_diff_define_cost += (float)(r - 1 - u);
      } else if (RvR.adapt_all_diff) {
        Hvar.plan_diff_define_cost -= (float)(r - 1);
      }
      Hvar.input_plan_uses[b] = u - (r - 1);
    }
    c->weight = (float)r;
    if (r <= 0) return 0.0f;
  } else if (gft_conn[f].fact_type == FT_DERIVED) {
    create_gdp_path_for(f, l, c->parent_action, Hvar.rplan_gdp_path);
    // Here the cheapest set of basic facts is costed recursively, and no achiever is inserted for
    // the derived fact itself.
    if (RvR.derived_preds_in_preconds) {
      const int idx = dg_choose_best_facts_set(Hvar.rplan_gdp_path, l);
      if (idx < 0) return 0.0f;
      int n = 0;
      const int* facts = gdp_tuple_facts(Hvar.rplan_gdp_path, idx, &n);
      for (int i = 0; i < n && local_search.continue_eval == 1; i++) {
        if (is_fact_supported_in_relaxed_plan(facts[i])) continue;
        EvalCost R{};
        clear_record(&R, c->parent_action);
        compute_relaxed_fact_cost(facts[i], l, &R, al, t);
      }
      return 0.0f;
    }
    r = choose_best_action_for_derived_predicate(Hvar.rplan_gdp_path, f, l, &b, &bl, al);
    c->weight = (float)r;
    if (r <= 0) return 0.0f;
    derived_achiever = true;
  } else if (gft_conn[f].num_A == 1) {
    // A lone achiever is taken without comparison, with a unit record.
    b = gft_conn[f].A[0] >= 0 ? gft_conn[f].A[0] : -1;
    bl = l;
    B.weight = B.act_cost = B.act_time = 1.0f;
  } else {
    b = choose_best_achiever(f, l, &B, t);
    bl = l;
  }

  // A nonzero num_incons_solved in the achiever's record stops the whole evaluation as
  // unsupportable.
  if (!derived_achiever && B.num_incons_solved) {
    Hvar.weight_facts_define_cost = kMax;
    c->weight = c->act_cost = c->act_time = kMax;
    local_search.continue_eval = 0;
    return kMax;
  }
  if (b < 0) {
    // A comparison without an achiever returns kMax but leaves the record and totals unchanged.
    if (f < 0) return kMax;
    if (traced(3)) {
      char name[NAME_BUF_SIZE];
      printf("\n STOP - no best action found for fact %s", print_ft_name_string(f, name));
    }
    return unsupportable(c);
  }

  // Using the achiever that the current move removes costs 2 extra.
  if (Hvar.action != nullptr && Hvar.action->constraint_type == C_T_REMOVE_ACTION && Hvar.action->act_pos == b) {
    Hvar.weight_facts_define_cost += 2.0f;
    c->weight += 2.0f;
  }
  if (RvR.evaluate_threated_supported_preconds_of_neighb_action == 2 && c->context == EVAL_CONTEXT_THREAT &&
      constr_kind(UNSUP_FACT) && Hvar.constr->fact >= 0 && gef_conn[b].ft_mutex != nullptr &&
      test_bit(gef_conn[b].ft_mutex, (size_t)Hvar.constr->fact))
    Hvar.weight_facts_define_cost += 5.0f;
  // Mutex count m enters both the fact weight (scaled) and the returned weight (unscaled); it is
  // left at 0 for removals when evaluate_mutex_for_action_remotion is set.
  int m = 0;
  if (!(RvR.evaluate_mutex_for_action_remotion && c->context == EVAL_CONTEXT_REMOVAL)) {
    ensure_relaxed_plan_arrays();
    if (RvR.num_solutions == 0 && RvR.mutex_and_additive_effects) m = graph_mutex_noop_at_start(b, bl);
    else
      m = count_mutex_facts(b, Hvar.needed_bit_vect_facts, Hvar.supp_preconds_bit_vect, Hvar.true_bit_vect_facts);
  }
  Hvar.weight_facts_define_cost += (float)m * RvR.weight_mutex_in_relaxed_plan;
  const float interference = graph_numeric_interference(b, bl);

  const int ins = insert_action_inlist(b, f);
  // An achiever already counted is not costed again: its preconditions and effects are skipped.
  if (ins == 0) {
    if (traced(3)) printf("\n Best action already considered; break.");
    Hvar.weight_facts_define_cost += 1.0f;
    return 1.0f;
  }
  if (ins < 0) {
    if (traced(3)) printf("\n BEST action already considered; break.");
    return unsupportable(c);
  }
  if (b == Hvar.removed_act) Hvar.weight_facts_define_cost += 2.0f;

  if (local_search.continue_eval == 1) {
    // Preconditions already supported are registered before the recursion. Overall and end
    // preconditions that b itself adds at start are left out.
    for (int p : pc_start(b))
      if (p >= 0 && is_fact_supported_in_relaxed_plan(p)) insert_supported_preconds(p);
    for (int p : pc_overall(b))
      if (p >= 0 && !is_fact_in_additive_effects_start(b, p) && is_fact_supported_in_relaxed_plan(p))
        insert_supported_preconds(p);
    for (int p : pc_end(b))
      if (p >= 0 && !is_fact_in_additive_effects_start(b, p) && is_fact_supported_in_relaxed_plan(p))
        insert_supported_preconds(p);
  }

  const float d = get_action_time(b, bl);
  dg_inform* noted = nullptr;
  EvalCost R{};
  // Costs one precondition with a fresh record parented by b. shift is b's duration for end
  // preconditions. Example: an end precondition dated 7 with d 3 lets b start at 4.
  auto cost_of = [&](int p, float tp, float shift) {
    clear_record(&R, b);
    compute_relaxed_fact_cost(p, l, &R, al, tp);
    if (RvR.cri_intermediate_levels == 2 && p > 0) note_record(&noted, p, l);
    if (RvR.heuristic > 5 && R.act_time < kMax) c->act_time = std::fmax(c->act_time, R.act_time - shift);
    Hvar.total_time = std::fmax(Hvar.total_time, c->act_time);
  };
  // Start and overall preconditions are costed with the offset pushed by d, unless it is
  // unbounded.
  const float t_start = (t < FLT_MAX) ? t + d : t;
  for (int p : pc_start(b)) {
    if (local_search.continue_eval != 1) break;
    if (p < 0) {
      if (!is_num_prec_satisfied_in_common_level(-p)) cost_of(p, t_start, 0.0f);
    } else if (is_fact_supported_in_relaxed_plan(p)) {
      if (RvR.temporal_problem) {
        c->act_time = std::fmax(c->act_time, time_f(p, l));
        Hvar.total_time = std::fmax(Hvar.total_time, c->act_time);
      }
    } else if (RvR.heuristic > 5 && test_bit(Hvar.bit_vect_facts, (size_t)p)) {
      c->act_time = std::fmax(c->act_time, Hvar.time_facts[p]);
      Hvar.total_time = std::fmax(Hvar.total_time, c->act_time);
      if (RvR.cri_intermediate_levels == 2 && p != 0) note_record(&noted, p, l);
    } else {
      cost_of(p, t_start, 0.0f);
    }
  }
  for (int p : pc_overall(b)) {
    if (local_search.continue_eval != 1) break;
    if (p >= 0 && is_fact_in_additive_effects_start(b, p)) continue;
    if (p < 0) {
      if (!is_num_prec_satisfied_in_common_level(-p)) cost_of(p, t_start, 0.0f);
    } else if (is_fact_supported_in_relaxed_plan(p)) {
      if (RvR.temporal_problem && p != 0) c->act_time = std::fmax(c->act_time, time_f(p, l));
    } else if (RvR.heuristic > 5 && test_bit(Hvar.bit_vect_facts, (size_t)p)) {
      c->act_time = std::fmax(c->act_time, Hvar.time_facts[p]);
      Hvar.total_time = std::fmax(Hvar.total_time, c->act_time);
      if (RvR.cri_intermediate_levels == 2 && p != 0) note_record(&noted, p, l);
    } else if (gft_conn[p].level > bl) {
      Hvar.total_time = std::fmax(Hvar.total_time, c->act_time);
    } else {
      cost_of(p, t_start, 0.0f);
    }
  }
  for (int p : pc_end(b)) {
    if (local_search.continue_eval != 1) break;
    if (p >= 0 && is_fact_in_additive_effects_start(b, p)) continue;
    if (p < 0) {
      if (!is_num_prec_satisfied_in_common_level(-p)) cost_of(p, t, d);
    } else if (is_fact_supported_in_relaxed_plan(p)) {
      if (RvR.temporal_problem) c->act_time = std::fmax(c->act_time, time_f(p, l) - d);
    } else if (RvR.heuristic > 5 && test_bit(Hvar.bit_vect_facts, (size_t)p)) {
      c->act_time = std::fmax(c->act_time, Hvar.time_facts[p] - d);
      Hvar.total_time = std::fmax(Hvar.total_time, c->act_time - d);
      if (RvR.cri_intermediate_levels == 2 && p != 0) note_record(&noted, p, l);
    } else if (gft_conn[p].level > bl) {
      Hvar.total_time = std::fmax(Hvar.total_time, c->act_time);
    } else {
      cost_of(p, t, d);
    }
  }

  // For actions with timed preconditions, the start is pushed later by mutex constraints and time
  // windows. The n window violations add to the timed penalty.
  if (RvR.timed_facts && RvR.bit_vect_timed_prec_actions != nullptr &&
      test_bit(RvR.bit_vect_timed_prec_actions, (size_t)b)) {
    const float s = start_time_respect_to_mutex_constraint(b, bl);
    if (s > c->act_time) c->act_time = s;
    int n = 0;
    const float s2 = search_for_pc_intervals(b, bl, &n, c->act_time);
    Hvar.timed_facts_define_cost += (float)n;
    if (s2 > 0.0f && s2 > c->act_time) c->act_time = s2;
  }

  // b's preconditions are released from the registry only after all of them were costed.
  if (Hvar.num_supp_preconds != 0) update_supported_precond_for_action(b);
  update_threated_facts_in_bitvect(b, Hvar.threated_bit_vect_facts);

  c->act_cost += get_action_cost(b, bl, nullptr);
  // From here act_time includes b's duration.
  c->act_time += d;
  Hvar.total_time = std::fmax(Hvar.total_time, c->act_time);
  c->best_action = b;
  // Example: interference 0.5 and m 2 give weight 3.5.
  c->weight = interference + (float)m + 1.0f;
  const float result = c->weight;
  if (RvR.derived_preds_in_preconds && temp_dp_precs != nullptr && vectlevel[bl] != nullptr &&
      vectlevel[bl]->dp_num_prec != nullptr && gnum_dp_conn > 0)
    temp_counters_copy_of(vectlevel[bl]->dp_num_prec);

  // A comparison may need n applications of b. One was counted on insertion, so n-1 more are added
  // and numeric effects are applied n times. Example: n 3 adds 2 actions.
  int times = 1;
  bool apply = RvR.heuristic > 5;
  if (f < 0) {
    const int n = num_actions_unsup_num_precondition_in_common_level(-f, l);
    if (n >= MAXCOST || n > MAX_LENGTH_H) {
      // More applications than a relaxed plan can hold: as unsupportable.
      Hvar.weight_facts_define_cost = kMax;
      c->weight = c->act_cost = c->act_time = kMax;
      local_search.continue_eval = 0;
      return kMax;
    }
    if (n > 1) Hvar.num_actions_define_cost += n - 1;
    times = n > 1 ? n : 1;
  }
  // Effects are applied only for heuristic above 5. Start adds not deleted by b are dated
  // act_time; end adds are dated act_time + d.
  if (apply) {
    const SpecialFacts* sf = gef_conn[b].sf;
    if (sf != nullptr) apply_numeric_effects_set_in_common_level(b, times, sf->A_start, sf->num_A_start);
    for (int a : add_start(b))
      if (a >= 0 && !is_fact_in_delete_effects(b, a)) apply_add(a, b, c->act_time, c->act_time - d, noted, l, bl);
    apply_numeric_effects_set_in_common_level(b, times, gef_conn[b].A, gef_conn[b].num_A);
    for (int a : add_end(b))
      if (a >= 0) apply_add(a, b, c->act_time + d, c->act_time, noted, l, bl);
  }
  // Marks the comparison as handled in this plan.
  if (f < 0 && Hvar.bit_vect_cvars != nullptr) set_bit(Hvar.bit_vect_cvars, (size_t)(-f));

  if (traced(4)) {
    char name[NAME_BUF_SIZE];
    printf("\n\n ||| END DG_COST  Fact %d, level %d, best action %s\n  total %f act_cost %.2f act_time %.2f -- "
           "Hvar.weight_facts_define_cost %.2f",
           f, l, print_op_name_string(b, name), (double)result, (double)c->act_cost, (double)c->act_time,
           (double)Hvar.weight_facts_define_cost);
  }
  // Rechecked after adding b; the weight is still returned, but best_action -1 reports the stop.
  if (over_budget()) {
    if (traced(3)) printf("\n Stop compute_dg_cost ");
    local_search.continue_eval = 0;
    c->best_action = -1;
  }
  return result;
}
