/*
 * Costs one candidate move, inserting or removing an action at a level, by growing a relaxed plan
 * over the action graph and writing the result into the neighbour's EvalCost. dg_action_cost opens
 * the lookup memo, prepares the Hvar scratch state and then takes one of two branches. An
 * insertion costs its unsupported preconditions (P), the needed facts it threatens (M.E.) and the
 * extended unsupported facts. A removal costs the needed effects that only the removed action
 * supplied (Add-E). Every costing goes through compute_relaxed_fact_cost, which accumulates into
 * Hvar, and each part is read as the change of current_w() across its step. The other functions
 * cost threatened and inconsistent facts for an action, fill the extended list or print an action.
 */
#include "heuristic/eval_move.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "base/state.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/ordering.h"
#include "graph/plan_change.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/names.h"
#include "grounding/timed.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/neg_numeric.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/incons_plans.h"
#include "heuristic/relaxed_cost.h"
#include "model/derivedpred.h"
#include "model/queries.h"

namespace {

// MAXCOST as a float. Weights at or above it mark an unusable move, and dg_action_cost clamps such
// a result to exactly this value.
constexpr float kMax = (float)MAXCOST;

// Trace output is printed only when verbose is set and info_search exceeds the given level. For
// example, trace_above(3) prints for info_search 4 and above.
bool trace_above(int level) { return RvR.verbose && RvR.info_search > level; }

// Supported preconditions of the inserted action.
GrowTable<int32_t> supported_list;
// Number of valid entries in supported_list. register_supported sets it back to 0 for each
// insertion, so entries left from an earlier move are overwritten rather than read.
int num_supported_list = 0;

// Running weight of the relaxed plan: the action count plus the weight of the costed facts. For
// example, 3 actions and a fact weight of 2.5 give 5.5. The parts of a move are measured as
// differences of this value.
float current_w() { return (float)Hvar.num_actions_define_cost + Hvar.weight_facts_define_cost; }

// Allocates each Hvar scratch array on first use and keeps it. Later calls only test for null.
// Fact sets take gnum_ft_block words, the action set gnum_ef_block and the comparison set
// gnum_block_compvar.
void ensure_arrays() {
  ensure_relaxed_plan_arrays();
  if (Hvar.time_facts == nullptr)
    Hvar.time_facts = static_cast<float*>(tav_calloc((size_t)gnum_ft_conn + 1, sizeof(float), "H_relaxed", __LINE__));
  uint32_t** fact_sets[] = {&Hvar.bit_vect_facts, &Hvar.threated_bit_vect_facts, &Hvar.true_bit_vect_facts,
                            &Hvar.needed_bit_vect_facts, &Hvar.supp_preconds_bit_vect};
  for (uint32_t** s : fact_sets)
    if (*s == nullptr) *s = alloc_vect((size_t)gnum_ft_block);
  if (Hvar.bit_vect_actions == nullptr) Hvar.bit_vect_actions = alloc_vect((size_t)gnum_ef_block);
  if (Hvar.bit_vect_cvars == nullptr) Hvar.bit_vect_cvars = alloc_vect((size_t)gnum_block_compvar);
  if (Hvar.input_plan_uses == nullptr)
    Hvar.input_plan_uses =
        static_cast<int32_t*>(tav_calloc((size_t)gnum_ef_conn + 1, sizeof(int32_t), "H_relaxed", __LINE__));
}

// Returns a zeroed record whose parent is the action being costed. Each fact gets its own record,
// so no field carries over from one costing to the next.
EvalCost local_record(int parent) {
  EvalCost r{};
  r.parent_action = parent;
  return r;
}

// Forwards to compute_relaxed_fact_cost. Callers pass the action's duration as the offset for
// preconditions, its negated duration for removed effects, and FLT_MAX for threatened, extended
// and inconsistent facts.
float cost_fact(int f, int level, EvalCost* rec, int action_level, float offset) {
  return compute_relaxed_fact_cost(f, level, rec, action_level, offset);
}

void add_supported(int f) {
  // Grows supported_list through make_room before appending, so any number of preconditions fits.
  make_room(&supported_list, num_supported_list + 1, MAX_GOALS, "H_relaxed", __LINE__);
  supported_list[num_supported_list++] = f;
}

// Sets a fact the action adds into the relaxed plan's fact set.
void enter_effect(int f) {
  // When derived predicates appear in preconditions, the counters copied from the level in
  // dg_action_cost are also updated for f against the relaxed plan's fact set.
  if (RvR.derived_predicates && RvR.derived_preds_in_preconds && temp_dp_precs != nullptr)
    derive_on_temp_counters(f, Hvar.bit_vect_facts);
  set_bit(Hvar.bit_vect_facts, (size_t)f);
}

// Visits the facts of `word` at word index w from the highest to the lowest.
template <typename F>
void for_each_fact_in_word(uint32_t word, int w, F&& fn) {
  while (word != 0) {
    // Takes the highest set bit, clears it and passes its fact index. For example, the word 0b1010
    // at w = 2 yields fact 67 and then fact 65. The loop guard matters because __builtin_clz of 0
    // is undefined.
    const int bit = 31 - __builtin_clz(word);
    word &= ~(1u << bit);
    fn(32 * w + bit);
  }
}

bool mutex_with(int a, int f) {
  // Action a threatens fact f when f is in a's mutex set. The exception is when the option says
  // additive effects don't count and f is one of a's additive effects.
  if (!test_bit(gef_conn[a].ft_mutex, (size_t)f)) return false;
  return !(RvR.no_mutex_with_additive_effects && is_fact_in_additive_effects(a, f));
}

// True when level l lies in 0..curr_plan_length and its record has been allocated.
bool level_exists(int l) { return l >= 0 && l <= RvR.curr_plan_length && vectlevel[l] != nullptr; }

// Earliest start of action a at level l, found by walking every lower level whose action is used,
// placed and not rejected by check_mutex_action. With advanced_time at most 1, each such action's
// time t counts directly. Otherwise the ordering type decides. For t = 10, db = 4 and d = 3:
// end-start gives 10, end-end 7, start-start 6 and start-end 3. For SS_AND_EE, db > d gives 7.
// Non-temporal problems always get 0.
float start_estimate(int a, int l, float d) {
  float s = 0;
  if (!RvR.temporal_problem) return s;
  for (int k = l - 1; k >= 0; k--) {
    const ActionNode& n = vectlevel[k]->action;
    if (n.w_is_used <= 0 || n.position < 0 || check_mutex_action(a, k) < 0) continue;
    const int b = n.position;
    const float t = n.time_f;
    const float db = get_action_time(b, k);
    auto raise = [&](float v) {
      if (v > s) s = v;
    };
    if (RvR.advanced_time <= 1) {
      raise(t);
      continue;
    }
    switch (Econstraint_type(b, k, a, -1)) {
      case ORDER_END_START: raise(t); break;
      case ORDER_END_END: raise(t - d); break;
      case ORDER_START_START: raise(t - db); break;
      case ORDER_START_END: raise(t - db - d); break;
      case ORDER_SS_AND_EE:
        if (db > d) raise(t - d);
        else raise(t - db);
        break;
      default: break;
    }
  }
  return s;
}

// Indexed by the kind argument: 0 at start, 1 over all, 2 at end.
const char* const kPrecKind[] = {"Prec_start", "Prec_overall", "Prec_end"};

// The costing of condition f of action a (kind as in precondition_run).
void trace_prec_cost(int a, int f, int kind, const EvalCost* rec, bool after) {
  char act[NAME_BUF_SIZE], fact[NAME_BUF_SIZE];
  print_op_name_string(a, act);
  // A negative f is a comparison and is printed as comparison -f.
  if (f >= 0) print_ft_name_string(f, fact);
  else print_cvar_string(-f, fact);
  if (!after) {
    printf("\n\n %d +++++ DG_MAX_COST %s  Act %s", RvR.total_num_try, kPrecKind[kind], act);
    printf("\n  fact %s\n", fact);
    return;
  }
  printf("\n\n %d +++ END DG_MAX_COST %s  Act %s ", RvR.total_num_try, kPrecKind[kind], act);
  printf("\n  fact %s, COST  weight %f cost %f time %f unsatisf_prec %d ", fact, (double)rec->weight,
         (double)rec->act_cost, (double)rec->act_time, rec->num_actions);
}

// One run of the precondition term P over `list`. kind: 0 at start, 1 over
// all, 2 at end.
void precondition_run(int a, int l, float d, const int32_t* list, int n, int kind, float* P, float* s) {
  // The loop stops as soon as local_search.continue_eval is no longer 1. The shared flag is reset
  // to 1 only in dg_action_cost.
  for (int i = 0; i < n && local_search.continue_eval == 1; i++) {
    const int f = list[i];
    // An over-all or end condition that the action itself adds at start needs no support from the
    // plan.
    if (kind > 0 && f >= 0 && is_fact_in_additive_effects_start(a, f)) continue;
    // A timed fact in an ordinary list is a goal action's condition: the
    // literals decide it at the end of the plan, which the search checks
    // once the plan is complete.
    if (f >= 0 && gft_conn[f].fact_type == FT_TIMED) continue;
    bool costed = false;
    if (f < 0) {
      // A comparison is costed only when it is not already satisfied in the common level.
      costed = !is_num_prec_satisfied_in_common_level(f);
      if (!costed) continue;
    } else if (gft_conn[f].level > l) {
      if (*s > Hvar.total_time) Hvar.total_time = *s;
      continue;
    } else if (!is_fact_supported_in_relaxed_plan(f)) {
      if (trace_above(4))
        printf("\nFact %s ** NOT already supported in vectlevel, level %d", print_ft_name_string(f, temp_name), l);
      // With heuristic 6 or more, a fact already entered in the relaxed plan's set is skipped
      // because its cost has been counted.
      if (RvR.heuristic >= 6 && test_bit(Hvar.bit_vect_facts, (size_t)f)) continue;
      costed = true;
    } else {
      if (trace_above(4))
        printf("\nFact %s already supported in vectlevel, level %d", print_ft_name_string(f, temp_name), l);
      if (RvR.temporal_problem) {
        // The supported fact's time bounds the start. End conditions subtract d because they need
        // to hold only when the action finishes. For example, a time of 12 with d = 5 gives a
        // start of at least 7.
        float tf = vectlevel[l]->fact[f].time_f;
        if (kind == 2) tf -= d;
        if (tf > *s) *s = tf;
      }
      if (*s > Hvar.total_time) Hvar.total_time = *s;
      continue;
    }
    if (costed) {
      EvalCost rec = local_record(a);
      if (trace_above(3)) trace_prec_cost(a, f, kind, &rec, false);
      // Costing runs for every heuristic because it fills Hvar. Only with heuristic 6 or more do P
      // and s take its result. An end time at kMax or above is treated as unreachable and left out
      // of s.
      float c = cost_fact(f, l, &rec, l, d);
      if (trace_above(3)) trace_prec_cost(a, f, kind, &rec, true);
      if (RvR.heuristic >= 6) {
        *P += c;
        if (rec.act_time < kMax) {
          // An end condition reached at time 9 by an action with d = 4 lets the start be 5.
          float v = kind == 2 ? rec.act_time - d : rec.act_time;
          if (v > *s) *s = v;
        }
      }
      if (*s > Hvar.total_time) Hvar.total_time = *s;
    }
  }
}

// Registers the supported preconditions of the inserted action.
void register_supported(int a) {
  // Records each precondition already supported in the relaxed plan, both in the
  // supported-precondition registry and in supported_list. The threat step of dg_action_cost later
  // walks that list. Over-all and end conditions the action adds at start are left out.
  num_supported_list = 0;
  const EfConn& ef = gef_conn[a];
  for (int i = 0; i < ef.num_PC && local_search.continue_eval == 1; i++) {
    const int f = ef.PC[i];
    if (f < 0 || !is_fact_supported_in_relaxed_plan(f)) continue;
    insert_supported_preconds(f);
    add_supported(f);
  }
  if (ef.sf == nullptr) return;
  const int32_t* lists[2] = {ef.sf->PC_overall, ef.sf->PC_end};
  const int counts[2] = {ef.sf->num_PC_overall, ef.sf->num_PC_end};
  for (int k = 0; k < 2; k++)
    for (int i = 0; i < counts[k] && local_search.continue_eval == 1; i++) {
      const int f = lists[k][i];
      if (f < 0 || is_fact_in_additive_effects_start(a, f) || !is_fact_supported_in_relaxed_plan(f)) continue;
      insert_supported_preconds(f);
      add_supported(f);
    }
}

void removal_followups(int b, int l, bool cut) {
  // Follow-up for the support b chosen for a removed effect. Threatened needed facts are costed
  // unless the evaluation was cut. Inconsistent facts are costed while evaluation continues and
  // the weight is below kMax.
  if (RvR.evaluate_mutex_for_action_remotion && !cut && b >= 0) evaluate_mutex_in_relaxed_plan(b, l);
  if (RvR.consider_relaxed_plan_for_inconsistences == 1 && local_search.continue_eval == 1 && b >= 0 &&
      Hvar.weight_facts_define_cost < kMax)
    verify_supported_fact_in_relaxed_plan_for_inconsistences(b, l);
}

// The needed effect f of the removed action at level l + 1: costs it unless
// it is supported. Returns the record's end time when it was costed.
void removed_effect(int a, int l, float d, int f, bool at_start, float* T) {
  // Without a level above l there is nothing the removal can take away.
  if (!level_exists(l + 1)) return;
  const FactNode& n = vectlevel[l + 1]->fact[f];
  // Only a fact that is true and needed at l + 1 loses support through the removal.
  if (!(n.w_is_true == 1 && n.w_is_goal != 0)) {
    if (trace_above(3) && n.w_is_goal != 0)
      printf("\n  Supported fact %s, level %d", print_ft_name_string(f, temp_name), l + 1);
    return;
  }
  // With heuristic 6 or more, a fact already in the relaxed plan's set has been paid for.
  if (RvR.heuristic >= 6 && test_bit(Hvar.bit_vect_facts, (size_t)f)) return;
  if (is_fact_supported_in_relaxed_plan(f)) {
    if (trace_above(3))
      printf("\nFact %s already supported in COMPUTE_DG_LIST_COST, level %d", print_ft_name_string(f, temp_name), l + 1);
    // A supported start effect is registered so that later costing treats it as held.
    if (at_start) insert_supported_preconds(f);
    return;
  }
  EvalCost rec = local_record(a);
  // The context and removed_act_fact tell the costing which effect of the removed action is being
  // replaced.
  rec.context = EVAL_CONTEXT_REMOVAL;
  Hvar.removed_act_fact = f;
  if (trace_above(3)) {
    if (at_start) printf("\n\n %d +++++ DG_MAX_COST Start_eff  Act %s ", RvR.total_num_try, print_op_name_string(a, temp_name));
    else printf("\n\n %d +++++* DG_MAX_COST End_eff  Act %s", RvR.total_num_try, print_op_name_string(a, temp_name));
  }
  // Start effects are costed at level l and end effects at l + 1. The negated duration serves as
  // the offset.
  cost_fact(f, at_start ? l : l + 1, &rec, l, -d);
  if (trace_above(3)) {
    printf("\n\n %d +++ DG_MAX_COST End_eff  Act %s ", RvR.total_num_try, print_op_name_string(a, temp_name));
    printf("\n  fact %s, COST  weight %f cost %f time %f", print_ft_name_string(f, temp_name), (double)rec.weight,
           (double)rec.act_cost, (double)rec.act_time);
  }
  // The cut flag is true when continue_eval changed during the costing above.
  removal_followups(rec.best_action, l, local_search.continue_eval != 1);
  // T keeps the latest end time of any costed effect. dg_action_cost uses it as the removal's
  // act_time.
  if (RvR.heuristic >= 6 && rec.act_time < kMax && rec.act_time > *T) *T = rec.act_time;
}

// Selects a trace line only; it has no effect on costs.
enum class Extended { Skipped, Start, End };

// One line of the costing of extended unsupported fact f at level l.
void trace_extended(Extended what, int f, int l) {
  switch (what) {
    case Extended::Skipped: printf("\n %d Already supported START_Externded", RvR.total_num_try); break;
    case Extended::Start: printf("\n %d START_Externded", RvR.total_num_try); break;
    case Extended::End: printf("\n END_Externded"); break;
  }
  printf(" comput. for fact %d - %s , level %d Hvar.weight_facts_define_cost %f Hvar.num_actions_define_cost %d ", f,
         f >= 0 ? print_ft_name_string(f, temp_name) : "", l, (double)Hvar.weight_facts_define_cost,
         Hvar.num_actions_define_cost);
}

float multiplier_of(int b, int k) {
  // Uses the per-level multiplier table when multilevel multipliers are on and the level has one;
  // otherwise it uses the action's own multiplier.
  if (RvR.lm_multilevel && vectlevel[k]->lm_prec_vect != nullptr) return vectlevel[k]->lm_prec_vect[b];
  return gef_conn[b].lambda_prec;
}

}  // namespace

// Every path runs to the end with no early return, so each begin_dg_lookup_memo is matched by
// end_dg_lookup_memo. The fields written are weight, num_actions, act_cost, plan_diff, act_time
// and timed_penalty. weight is written only with heuristic 6 or more, or by the final clamp.
void dg_action_cost(Neighbor* e) {
  // The evaluation reads the graph without changing it.
  begin_dg_lookup_memo();
  ensure_arrays();
  const int a = e->act_pos;
  const int l = e->act_level;
  // Any constraint type other than C_T_REMOVE_ACTION is evaluated as an insertion.
  const bool removal = e->constraint_type == C_T_REMOVE_ACTION;
  const float d = get_action_time(a, l);
  const EfConn& ef = gef_conn[a];

  // Set-up.
  if (RvR.input_plan_given == 1 && RvR.weight_input_plan_cost != 0 && RvR.input_plan_act_left != nullptr)
    memcpy(Hvar.input_plan_uses, RvR.input_plan_act_left, sizeof(int32_t) * (size_t)gnum_ef_conn);
  // Derived-predicate counters are copied from level l into temp_dp_precs, which is allocated
  // once. enter_effect updates this copy, and the level stays untouched.
  if (RvR.derived_predicates && RvR.derived_preds_in_preconds && vectlevel[l]->dp_num_prec != nullptr) {
    if (temp_dp_precs == nullptr)
      temp_dp_precs =
          static_cast<int32_t*>(tav_calloc((size_t)gnum_dp_conn + 1, sizeof(int32_t), "H_relaxed", __LINE__));
    temp_counters_copy_of(vectlevel[l]->dp_num_prec);
  }
  // A new relaxed plan: counts, totals, plan sets, the times of the facts it
  // reached and the supported-precondition registry are cleared.
  reset_relaxed_plan_state();
  // The plan-difference total starts from the current plan distance when adapt_all_diff is set,
  // and from 0 otherwise.
  Hvar.plan_diff_define_cost = RvR.adapt_all_diff ? (float)RvR.plan_distance : 0.0f;
  reset_bitarray(Hvar.threated_bit_vect_facts, (size_t)gnum_ft_block);
  reset_bitarray(Hvar.bit_vect_cvars, (size_t)gnum_block_compvar);
  // Both flags restart at 1, so a stop from the previous move never cuts this one short.
  local_search.continue_eval = 1;
  local_search.bounded_eval = 1;
  // The true facts start as level l's fact set.
  memcpy(Hvar.true_bit_vect_facts, vectlevel[l]->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
  // The needed facts are taken at l + 1 for a removal, because the removed action's effects serve
  // that level. They fall back to l when l + 1 does not exist.
  const int needed_level = removal && level_exists(l + 1) ? l + 1 : l;
  memcpy(Hvar.needed_bit_vect_facts, vectlevel[needed_level]->prec_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
  // Per-level multipliers override the action's own when they are available.
  if (RvR.lm_multilevel && vectlevel[l]->lm_prec_vect != nullptr) {
    local_search.lambda_prec = vectlevel[l]->lm_prec_vect[a];
    local_search.lambda_me = vectlevel[l]->lm_me_vect[a];
  } else {
    local_search.lambda_prec = ef.lambda_prec;
    local_search.lambda_me = ef.lambda_me;
  }
  if (trace_above(3)) {
    if (RvR.info_search != 4) printf("\n\nEvalutate action");
    printf(removal ? "\nDG_ACTION Act Remove: %s, level %d\n  " : "\nDG_ACTION Act Insert: %s, level %d\n  ",
           print_op_name_string(a, temp_name), l);
  }
  if (trace_above(4)) print_act_eff_prec(a, l);
  e->cost.act_cost = 0;
  e->cost.act_time = 0;
  e->cost.timed_penalty = 0;
  // X collects Add-E and the insertion-list change, T is the removal's end time, and s is the
  // insertion's start estimate.
  float X = 0, T = 0, s = 0;
  float W_P = 0, W_ME = 0;
  if (removal) {
    // When maximizing or crediting removals, the action's cost is subtracted from the running
    // total and from the move's cost, and the action count grows by one.
    if (RvR.maximize || RvR.credit_removed_cost) {
      const float c = get_action_cost(a, l, nullptr);
      Hvar.total_cost -= c;
      e->cost.act_cost -= c;
      Hvar.num_actions_define_cost += 1;
    }
    // Tells the costing which action is gone; -1 means an insertion.
    Hvar.removed_act = a;
  } else {
    Hvar.removed_act = -1;
    s = start_estimate(a, l, d);
  }

  if (!removal) {
    // Registration runs before the precondition runs, so already supported preconditions are in
    // the registry when the others are costed. The three runs share P and s.
    register_supported(a);
    float P = 0;
    precondition_run(a, l, d, ef.PC, ef.num_PC, 0, &P, &s);
    if (ef.sf != nullptr) {
      precondition_run(a, l, d, ef.sf->PC_overall, ef.sf->num_PC_overall, 1, &P, &s);
      precondition_run(a, l, d, ef.sf->PC_end, ef.sf->num_PC_end, 2, &P, &s);
    }
    // The relaxed plan was just reset, so current_w() here is the precondition weight alone. For
    // example, lambda 2 and a weight of 3.5 give W_P = 7.
    W_P = RvR.lagrange ? local_search.lambda_prec * current_w() : current_w();
    // The registry is updated for the action only when it holds supported preconditions.
    if (Hvar.num_supp_preconds != 0) update_supported_precond_for_action(a);
    if (trace_above(3)) printf("\n P: %f", (double)P);
    if (trace_above(3)) printf("  Temp Num. P: %f weight %.2f ", (double)P, (double)W_P);
    if (trace_above(4)) printf("\n\n<< Evalutate precondition END");

    float W1 = current_w();
    if (local_search.continue_eval == 1) {
      if (RvR.verify_negative_numeric_effects) {
        NegEffAccum acc{0, 0};
        negative_numeric_effects(e, l, &acc);
      }
      // W1 is re-read after the negative numeric effects. With lagrange, their weight therefore
      // falls in neither W_P nor W_ME, while the threatened supported preconditions and the mutex
      // facts fall in W_ME.
      W1 = current_w();
      if (RvR.evaluate_threated_supported_preconds_of_neighb_action == 1) {
        if (trace_above(4))
          printf("\n\n START evaluate_threated_supported_preconds_of_neighb_action, action %d --  %s ", a,
                 print_op_name_string(a, temp_name));
        // Threatened facts are cleared from the true set so the costing does not count them as
        // holding.
        for (int w = 0; w < gnum_ft_block; w++) Hvar.true_bit_vect_facts[w] &= ~Hvar.threated_bit_vect_facts[w];
        for (int i = 0; i < num_supported_list && local_search.continue_eval == 1; i++) {
          const int f = supported_list[i];
          // Only threatened supported preconditions not yet entered in the relaxed plan are
          // costed.
          if (!test_bit(Hvar.threated_bit_vect_facts, (size_t)f) || test_bit(Hvar.bit_vect_facts, (size_t)f)) continue;
          if (trace_above(4)) printf("\n Evaluate %d -- %s", f, print_ft_name_string(f, temp_name));
          EvalCost rec = local_record(a);
          cost_fact(f, l, &rec, l, d);
        }
        if (trace_above(4)) printf("\n\n END evaluate_threated_supported_preconds_of_neighb_action ");
      }
      // The action's start effects (minus those it deletes itself), its end effects and its
      // numeric effects are entered before M.E. and extended costing, so those steps see them as
      // achieved.
      if (RvR.heuristic >= 6) {
        if (ef.sf != nullptr) {
          apply_numeric_effects_set_in_common_level(a, 1, ef.sf->A_start, ef.sf->num_A_start);
          for (int i = 0; i < ef.sf->num_A_start; i++) {
            const int f = ef.sf->A_start[i];
            if (f >= 0 && !is_fact_in_delete_effects(a, f)) enter_effect(f);
          }
        }
        // Reset options 2 and 3 remove the action's mutex facts here; option 3 also removes them
        // from the relaxed plan set. Options 0 and 1 do the same later, in the extended step.
        if (RvR.reset_extended_unsupported_facts == 2 || RvR.reset_extended_unsupported_facts == 3) {
          remove_action_mutex_facts_in_bitvect(a, Hvar.true_bit_vect_facts);
          if (RvR.reset_extended_unsupported_facts == 3) remove_action_mutex_facts_in_bitvect(a, Hvar.bit_vect_facts);
        }
        apply_numeric_effects_set_in_common_level(a, 1, ef.A, ef.num_A);
        for (int i = 0; i < ef.num_A; i++)
          if (ef.A[i] >= 0) enter_effect(ef.A[i]);
      }
    }

    // M.E.: needed facts of the level that the action threatens.
    if (local_search.continue_eval == 1) {
      // Inconsistence penalties are off while threatened facts are costed, and the saved value is
      // restored afterwards.
      const int32_t saved = RvR.penalize_inconsistence;
      RvR.penalize_inconsistence = 0;
      const uint32_t* fv = vectlevel[l]->fact_vect;
      for (int w = 0; w < gnum_ft_block && local_search.continue_eval == 1; w++) {
        // A nonzero word of the supported-precondition set prints an error line with the step
        // number; the loop still goes on.
        if (Hvar.supp_preconds_bit_vect[w] != 0) printf("\n Err search step %d ", RvR.total_num_try);
        // Candidates are the facts that are true at l and needed.
        for_each_fact_in_word(fv[w] & Hvar.needed_bit_vect_facts[w], w, [&](int f) {
          if (local_search.continue_eval != 1) return;
          bool cost = mutex_with(a, f);
          if (!cost)
            cost = RvR.supported_preconds_evaluation && test_bit(Hvar.threated_bit_vect_facts, (size_t)f) &&
                   !test_bit(Hvar.bit_vect_facts, (size_t)f);
          if (!cost) {
            if (trace_above(4))
              printf("\n Fact in additive effects not considered %d - %s ", f, print_ft_name_string(f, temp_name));
            return;
          }
          EvalCost rec = local_record(a);
          rec.context = EVAL_CONTEXT_THREAT;
          // The record starts with the action's end estimate, start plus duration.
          rec.act_time = d + s;
          if (trace_above(3)) printf("\n\n %d +++++  DG_MAX_COST Mutex  Act :", RvR.total_num_try);
          cost_fact(f, l, &rec, l, FLT_MAX);
          if (trace_above(3)) {
            printf("\n\n %d +++ END DG_MAX_COST Mutex  Act %s", RvR.total_num_try, print_op_name_string(a, temp_name));
            printf("\n  fact %s, COST  weight %f cost %f time %f", print_ft_name_string(f, temp_name),
                   (double)rec.weight, (double)rec.act_cost, (double)rec.act_time);
          }
        });
      }
      RvR.penalize_inconsistence = saved;
      // M.E. is the weight added since W1, scaled by lambda_me under lagrange.
      if (RvR.heuristic >= 6) W_ME = RvR.lagrange ? (current_w() - W1) * local_search.lambda_me : current_w() - W1;
      if (trace_above(3)) printf("  Temp  M.E.: %f", (double)W_ME);
      if (trace_above(4)) printf("\n\n<< Evalutate mutex END");
    }

    // Facts of the relaxed plan that conflict with the inserted action are costed as
    // inconsistences.
    if (RvR.consider_relaxed_plan_for_inconsistences == 1 && a >= 0 && Hvar.weight_facts_define_cost < kMax)
      verify_supported_fact_in_relaxed_plan_for_inconsistences(a, l);
  } else {
    // Add-E: needed effects that only the removed action supports.
    const float W0 = current_w();
    // lambda_prec restarts at 1 and below is raised to the largest multiplier among the actions
    // that use the removed effects.
    local_search.lambda_prec = 1.0f;
    // Effects already supported elsewhere in the relaxed plan are registered as held; start
    // effects the action deletes are not.
    if (ef.sf != nullptr)
      for (int i = 0; i < ef.sf->num_A_start; i++) {
        const int f = ef.sf->A_start[i];
        if (f >= 0 && !is_fact_in_delete_effects(a, f) && is_fact_supported_in_relaxed_plan(f))
          insert_supported_preconds(f);
      }
    for (int i = 0; i < ef.num_A; i++)
      if (ef.A[i] >= 0 && is_fact_supported_in_relaxed_plan(ef.A[i])) insert_supported_preconds(ef.A[i]);
    if (RvR.verify_action_remotion_negative_numeric_effects) {
      ensure_neg_eff_scratch();
      // Numeric removals are costed only for numeric actions below the last level. Their end time
      // can raise T.
      if (ef.is_numeric && l < RvR.curr_plan_length) {
        NegEffAccum acc{0, 0};
        action_remotion_negative_numeric_effects(e, l, &acc);
        if (acc.end_time > T) T = acc.end_time;
      }
    }
    for (int i = 0; i < ef.num_A && local_search.continue_eval == 1; i++) {
      const int f = ef.A[i];
      if (f < 0) continue;
      // Looks for the first level from l up where f is used. If that level has an action, its
      // multiplier can raise lambda_prec: for example, 1 becomes 2.5. Only the first such level is
      // examined.
      for (int k = l; k < RvR.curr_plan_length; k++) {
        if (vectlevel[k]->fact[f].w_is_used == 0) continue;
        const int b = vectlevel[k]->action.position;
        if (b >= 0) {
          const float m = multiplier_of(b, k);
          if (m > local_search.lambda_prec) local_search.lambda_prec = m;
        }
        break;
      }
      removed_effect(a, l, d, f, false, &T);
    }
    if (ef.sf != nullptr)
      for (int i = 0; i < ef.sf->num_A_start && local_search.continue_eval == 1; i++) {
        const int f = ef.sf->A_start[i];
        if (f >= 0 && !is_fact_in_delete_effects(a, f)) removed_effect(a, l, d, f, true, &T);
      }
    if (RvR.heuristic >= 6) {
      // Add-E replaces the other parts, so a lagrange weight is X alone.
      X = RvR.lagrange ? (current_w() - W0) * local_search.lambda_prec : current_w() - W0;
      W_P = W_ME = 0;
    }
    if (trace_above(3)) printf("   Temp Add-E: %f, effects %f ", (double)X, (double)(current_w() - W0));
    if (trace_above(4)) printf("\n\n<< Evalutate effect END");
  }

  // Extended unsupported facts of the step.
  if (RvR.extended_unsupported_facts && !removal) {
    if (trace_above(4)) printf("\n\n %d START Extended unsupported facts evaluation ", RvR.total_num_try);
    if (Hvar.num_extended_unsup_facts > 0) {
      if (RvR.reset_extended_unsupported_facts < 2) {
        remove_action_mutex_facts_in_bitvect(a, Hvar.true_bit_vect_facts);
        if (RvR.reset_extended_unsupported_facts == 1) remove_action_mutex_facts_in_bitvect(a, Hvar.bit_vect_facts);
      }
      const int n = Hvar.num_extended_unsup_facts;
      for (int i = 0; i < n && local_search.continue_eval == 1; i++) {
        const int f = Hvar.extended_unsup_facts[i];
        // Facts already in the relaxed plan are skipped; comparisons (negative f) are always
        // costed.
        if (f >= 0 && test_bit(Hvar.bit_vect_facts, (size_t)f)) {
          if (trace_above(4)) trace_extended(Extended::Skipped, f, l);
          continue;
        }
        EvalCost rec = local_record(a);
        rec.context = EVAL_CONTEXT_THREAT;
        if (trace_above(4)) trace_extended(Extended::Start, f, l);
        cost_fact(f, l, &rec, l, FLT_MAX);
        if (trace_above(4)) trace_extended(Extended::End, f, l);
      }
    }
  }

  // Final values.
  const int repaired = Hvar.constr != nullptr ? Hvar.constr->fact : -1;
  // The action is inserted in the relaxed plan's lists for every insertion, and for removals until
  // a solution exists. The weight change is added to X.
  if (RvR.num_solutions == 0 || !removal) {
    const float before = current_w();
    insert_action_inlist(a, repaired);
    X += current_w() - before;
  }
  if (RvR.heuristic >= 6) {
    // For example, W_P 2, W_ME 1.5 and X 1 give a lagrange weight of 4.5.
    e->cost.weight = RvR.lagrange ? W_P + W_ME + X : current_w();
    e->cost.num_actions = Hvar.num_actions_define_cost;
    e->cost.act_cost = Hvar.total_cost;
    e->cost.plan_diff = Hvar.plan_diff_define_cost;
    if (!removal) {
      if (RvR.timed_facts) {
        e->cost.timed_penalty = Hvar.timed_facts_define_cost;
        if (RvR.bit_vect_timed_prec_actions != nullptr && test_bit(RvR.bit_vect_timed_prec_actions, (size_t)a)) {
          int unsup = 0;
          // Timed-precondition windows can add unsupported counts times the penalty, and can move
          // the start later when they return a later time.
          const float t = search_for_pc_intervals(a, l, &unsup, s);
          if (unsup > 0) {
            e->cost.timed_penalty += (float)unsup * RvR.timed_prec_penalty;
            if (trace_above(2))
              printf("\nTF-NeighbAct: Increase timed cost for %d unsup timed prec of %s in Rplan", unsup,
                     print_op_name_string(a, temp_name));
          }
          if (t > 0 && t > s) {
            s = t;
            if (trace_above(2)) printf("\nUpdate start time %.2f of %s", (double)t, print_op_name_string(a, temp_name));
          }
        }
      }
      // When the action adds the repaired non-numeric fact at start, act_time is the start itself,
      // otherwise the end. For example, s = 4 and d = 3 give 4 or 7.
      const bool adds_repaired = repaired >= 0 && Hvar.constr->kind != UNSUP_NUM_FACT &&
                                 is_fact_in_additive_effects_start(a, repaired);
      e->cost.act_time = adds_repaired ? s : s + d;
    } else {
      e->cost.act_time = T;
      // s takes T so the slack term below is added to the removal's end time.
      s = T;
    }
    if (RvR.timed_facts) {
      if (removal && Hvar.constr != nullptr && Hvar.constr->kind == UNSUP_TMD_FACT) {
        // Removing an action to repair a timed fact adds level l's slack to its end time.
        e->cost.act_time = s + slack_vect[l];
        if (trace_above(2))
          printf("\nTF-NeighbAct: Increase temporal cost of %.2f for %s at level %d; total timecost -> %.2f",
                 (double)slack_vect[l], print_op_name_string(a, temp_name), l, (double)e->cost.act_time);
      }
      // Each timed window whose slack is below the move's act_time adds its number of dependent
      // preconditions to the penalty.
      for (int r = 0; r < gnum_timed_facts; r++)
        for (int w = 0; w < gnum_tmd_interval_block[r]; w++)
          for_each_fact_in_word(gtimed_fct_bitarray[r][w], w, [&](int win) {
            const TimedInterval& ti = gtimed_fct_vect[r][win];
            if (ti.slack < e->cost.act_time) {
              e->cost.timed_penalty += (float)ti.num_act_PC;
              if (trace_above(2))
                printf("\nTF-NeighbAct: Increase timed cost for %d new unsupported timed preconditions", ti.num_act_PC);
            }
          });
    }
    if (RvR.twalkplan && RvR.tabu_length > 0 && removal) {
      // A removal repeated within tabu_length steps pays a penalty. For example, length 10, 3
      // steps ago and penalty weight 2 add 14.
      const int g = RvR.total_num_try - ef.tabu_step;
      if (g < RvR.tabu_length && RvR.tabu_length < num_try)
        e->cost.weight += (float)(RvR.tabu_length - g) * RvR.tabu_penalty_weight;
    }
    // Once a solution exists, an insertion is charged its cost or duration plus 10. This applies
    // only while the current plan's cost or duration stays below 1.5 times the best.
    if (RvR.num_solutions != 0 && !removal) {
      if (RvR.wcost > 0 && RvR.curr_plan_cost < 1.5f * RvR.best_plan_cost) {
        const float c = get_action_cost(a, l, nullptr);
        e->cost.act_cost += c;
        Hvar.total_cost += c;
      }
      if (RvR.wtime > 0 && RvR.curr_plan_duration < 1.5f * RvR.best_plan_duration) {
        e->cost.act_time += d + 10.0f;
        Hvar.total_time += d + 10.0f;
      }
    }
  }
  if (trace_above(3)) printf("\n\n<<<< Evalutate action END  Act: %s", print_op_name_string(a, temp_name));
  // Any unusable weight forces all reported values to the maximum so moves compare alike.
  if (e->cost.weight >= kMax) {
    e->cost.weight = kMax;
    e->cost.act_cost = kMax;
    e->cost.act_time = kMax;
    e->cost.num_actions = MAXCOST;
  }
  end_dg_lookup_memo();
}

// Costs the needed facts true at l that action b threatens, as the M.E. step does. Here the
// record's time is b's duration alone, and neither continue_eval nor the inconsistence penalty is
// consulted.
void evaluate_mutex_in_relaxed_plan(int b, int l) {
  if (b < 0) return;
  const uint32_t* fv = vectlevel[l]->fact_vect;
  for (int w = 0; w < gnum_ft_block; w++) {
    for_each_fact_in_word(fv[w] & Hvar.needed_bit_vect_facts[w], w, [&](int f) {
      bool cost = mutex_with(b, f);
      if (!cost)
        cost = RvR.supported_preconds_evaluation && test_bit(Hvar.threated_bit_vect_facts, (size_t)f) &&
               !test_bit(Hvar.bit_vect_facts, (size_t)f);
      if (!cost) return;
      EvalCost rec = local_record(b);
      rec.act_time = get_action_time(b, l);
      cost_fact(f, l, &rec, l, FLT_MAX);
    });
  }
}

void verify_supported_fact_in_relaxed_plan_for_inconsistences(int b, int l) {
  // Saves both settings, turns penalties off and sets zero_num_a while costing, then restores both
  // before returning.
  if (!RvR.consider_relaxed_plan_for_inconsistences || b < 0 || Hvar.weight_facts_define_cost >= kMax) return;
  const int32_t saved_pen = RvR.penalize_inconsistence;
  const int32_t saved_zero = RvR.zero_num_a;
  RvR.penalize_inconsistence = 0;
  RvR.zero_num_a = 1;
  const float before = current_w();
  if (trace_above(4))
    printf("\nSTART Define cost for supported facts in relaxed plan for inconsistences \n Action %d  - %s level %d "
           " Hvar.weight_facts_define_cost %f --- Hvar.num_actions_define_cost %d ",
           b, print_op_name_string(b, temp_name), l, (double)Hvar.weight_facts_define_cost,
           Hvar.num_actions_define_cost);
  build_total_supported_facts_relaxed_plan_bit_vector(b, l);
  // Without an inconsistence set nothing is costed; otherwise facts true at l, inconsistent and
  // mutex with b are costed.
  if (Hvar.incons_bit_vect_facts != nullptr) {
    const uint32_t* fv = vectlevel[l]->fact_vect;
    for (int w = 0; w < gnum_ft_block; w++)
      for_each_fact_in_word(fv[w] & Hvar.incons_bit_vect_facts[w] & gef_conn[b].ft_mutex[w], w, [&](int f) {
        EvalCost rec = local_record(b);
        cost_fact(f, l, &rec, l, FLT_MAX);
      });
  }
  if (trace_above(4))
    printf("\nEND Define cost for supported facts in relaxed plan for inconsistences \n Action %d  - %s level %d "
           " Hvar.weight_facts_define_cost %f --- Hvar.num_actions_define_cost %d  --- Delta %f ",
           b, print_op_name_string(b, temp_name), l, (double)Hvar.weight_facts_define_cost,
           Hvar.num_actions_define_cost, (double)(current_w() - before));
  RvR.penalize_inconsistence = saved_pen;
  RvR.zero_num_a = saved_zero;
}

// Appends to Hvar's extended list without clearing it. At the last level with no action, the goal
// facts are appended. Otherwise the action's preconditions false at level l are appended, leaving
// out over-all and end conditions it adds at start.
void insert_extended_unsupported_facts_for_action(int a, int l) {
  if (trace_above(4)) printf("\n\n %d Extended unsupported facts evaluation ", RvR.total_num_try);
  auto append = [&](int f) {
    make_room(&Hvar.extended_unsup_facts, Hvar.num_extended_unsup_facts + 1, MAX_GOALS, "H_relaxed", __LINE__);
    Hvar.extended_unsup_facts[Hvar.num_extended_unsup_facts++] = f;
    if (trace_above(4)) printf("\n %d -- Added %d -- %s ", RvR.total_num_try, f, print_ft_name_string(f, temp_name));
  };
  if (l == RvR.curr_plan_length && a < 0) {
    const State* g = RvR.goal_state;
    if (g == nullptr) return;
    for (int i = 0; i < g->num_facts; i++) append(g->facts[i]);
    return;
  }
  if (a < 0 || !level_exists(l)) return;
  const EfConn& ef = gef_conn[a];
  const uint32_t* fv = vectlevel[l]->fact_vect;
  for (int i = 0; i < ef.num_PC; i++)
    if (ef.PC[i] >= 0 && !test_bit(fv, (size_t)ef.PC[i])) append(ef.PC[i]);
  if (ef.sf == nullptr) return;
  const int32_t* lists[2] = {ef.sf->PC_overall, ef.sf->PC_end};
  const int counts[2] = {ef.sf->num_PC_overall, ef.sf->num_PC_end};
  for (int k = 0; k < 2; k++)
    for (int i = 0; i < counts[k]; i++) {
      const int f = lists[k][i];
      if (f < 0 || test_bit(fv, (size_t)f) || is_fact_in_additive_effects_start(a, f)) continue;
      append(f);
    }
}

// Trace of an action's conditions and effects with their support. Comparisons print their tree,
// and numeric effects print only a label.
void print_act_eff_prec(int a, int l) {
  printf("\n\n$$$Lev %d -ACTION %d -- %s", l, a, print_op_name_string(a, temp_name));
  const EfConn& ef = gef_conn[a];
  auto prec = [&](const char* fmt, int f) {
    if (f >= 0) {
      printf(fmt, f, print_ft_name_string(f, temp_name));
    } else {
      printf(fmt, f, "");
      print_cvar_tree(-f, l);
    }
    if (fact_is_supported(f, l)) printf(" supported ");
    else if (f >= 0 && Hvar.bit_vect_facts != nullptr && test_bit(Hvar.bit_vect_facts, (size_t)f))
      printf("  supported in relaxed plan ");
  };
  for (int i = 0; i < ef.num_PC; i++) prec("\n Prec %d - %s", ef.PC[i]);
  if (ef.sf != nullptr) {
    for (int i = 0; i < ef.sf->num_PC_overall; i++) prec("\n Prec over all %d - %s", ef.sf->PC_overall[i]);
    for (int i = 0; i < ef.sf->num_PC_end; i++) prec("\n Prec end %d - %s", ef.sf->PC_end[i]);
  }
  auto effect = [&](const char* fmt, const char* numfmt, int f) {
    if (f < 0) {
      printf(numfmt, "");
      return;
    }
    printf(fmt, f, print_ft_name_string(f, temp_name));
    if (test_bit(vectlevel[l]->fact_vect, (size_t)f)) printf(" already supported ");
    else if (Hvar.bit_vect_facts != nullptr && test_bit(Hvar.bit_vect_facts, (size_t)f))
      printf("  already supported in relaxed plan ");
  };
  if (ef.sf != nullptr)
    for (int i = 0; i < ef.sf->num_A_start; i++)
      effect("\n Effect at start %d - %s", "\n Numeric  Effect at start  %s ", ef.sf->A_start[i]);
  for (int i = 0; i < ef.num_A; i++) effect("\n Effect at end %d - %s", "\n Numeric  Effect at end  %s ", ef.A[i]);
}
