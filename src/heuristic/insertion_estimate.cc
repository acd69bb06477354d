/*
 * Rates inserting one action at one level from the reachability records of its preconditions, in
 * one of two ways chosen by a setting. The max rating takes the largest action count, cost and
 * duration among the records of the unsupported preconditions, then adds weighted mutex and
 * timed-window terms. The relaxed rating builds a relaxed plan of best achievers in the Hvar.ri_*
 * sets through compute_fast_fact_cost, which counts each achiever once and marks the facts it
 * adds, so later conditions those facts cover cost nothing. Both give MAXCOST when a precondition
 * has no usable record or is the very fact or comparison the current repair step targets.
 */
#include "heuristic/insertion_estimate.h"

#include <cfloat>
#include <cstdio>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/timed.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/numeric_estimates.h"
#include "model/queries.h"

namespace {

// True only when verbose output is on and the search detail setting exceeds `level`, so a higher
// argument gates a more detailed trace.
bool trace_above(int level) { return RvR.verbose && RvR.info_search > level; }

// The three precondition lists of an action in visiting order.
enum PrecList { PREC_START = 0, PREC_OVERALL = 1, PREC_END = 2 };

// At-start conditions come from the action record itself; over-all and at-end ones come only from
// its special-facts record, so an action without one reports count 0 and a null list for those
// two.
inline const int32_t* prec_list(int a, int which, int* count) {
  const EfConn& ef = gef_conn[a];
  if (which == PREC_START) {
    *count = ef.num_PC;
    return ef.PC;
  }
  if (ef.sf == nullptr) {
    *count = 0;
    return nullptr;
  }
  *count = which == PREC_OVERALL ? ef.sf->num_PC_overall : ef.sf->num_PC_end;
  return which == PREC_OVERALL ? ef.sf->PC_overall : ef.sf->PC_end;
}

// An over-all condition the action adds at start, or an at-end condition it
// adds at end, never needs support.
bool self_supported(int a, int which, int f) {
  if (which == PREC_OVERALL) return is_fact_in_additive_effects_start(a, f) != 0;
  if (which == PREC_END) return is_fact_in_additive_effects(a, f) != 0;
  return false;
}

// The candidate needs exactly what the current step repairs.
bool stop_on_fact(int f) {
  // Only with penalize_inconsistence on and a current repair target of the unsupported-fact kind;
  // a null target or any other kind never stops.
  const Inconsistence* c = Hvar.constr;
  return RvR.penalize_inconsistence && c != nullptr && c->kind == UNSUP_FACT && c->fact == f;
}
// Same test for an unsupported comparison, whose index the target's fact field holds.
bool stop_on_comparison(int cvar) {
  const Inconsistence* c = Hvar.constr;
  return RvR.penalize_inconsistence && c != nullptr && c->kind == UNSUP_NUM_FACT && c->fact == cvar;
}

// Marks weight, time and action count as unusable; act_cost keeps whatever the rating had
// accumulated.
float maxcost_exit(EvalCost* out) {
  out->weight = (float)MAXCOST;
  out->act_time = (float)MAXCOST;
  out->num_actions = MAXCOST;
  return (float)MAXCOST;
}

// A negative `entry` is a comparison given as a negated index and is traced through its comparison
// tree; a stop sets weight, cost and time to MAXCOST and leaves num_actions as it stands.
float stop_exit(EvalCost* out, int entry, int level) {
  if (trace_above(3)) {
    if (entry >= 0) {
      printf("\nDG INSERTION STOP FACT to MAXCOST %d, level %d, name ", entry, level);
      printf("%s\n", print_ft_name_string(entry, temp_name));
    } else {
      printf("\nSTOP FACT to MAXCOST %d, level %d, name ", entry, level);
      print_cvar_tree(-entry, level);
      printf("\n");
    }
  }
  out->weight = (float)MAXCOST;
  out->act_cost = (float)MAXCOST;
  out->act_time = (float)MAXCOST;
  return (float)MAXCOST;
}

// A usable reachability record, or none.
dg_inform* usable_record(int f, int level, int* found_level) {
  // get_dg_fact_cost returns the level it found the record at into *found_level and the record
  // into e; a record whose action count has reached MAXCOST is treated as absent.
  dg_inform* e = nullptr;
  *found_level = get_dg_fact_cost(f, level, &e);
  if (e == nullptr || e->num_actions >= MAXCOST) return nullptr;
  return e;
}

// Timed preconditions of the candidate: the earliest start the windows
// allow and the number of conditions no window holds.
bool has_timed_preconds(int a) {
  // Requires timed facts on and the bit vector of actions with timed preconditions built;
  // otherwise no action is treated as having any.
  return RvR.timed_facts && RvR.bit_vect_timed_prec_actions != nullptr &&
         test_bit(RvR.bit_vect_timed_prec_actions, (size_t)a);
}

// Counts, over every timed fact and each of its windows flagged in the timed bit array, the
// windows whose slack is exceeded by the time used so far plus this action's duration; window
// index is 32*w+bit, bits scanned high to low. Example: prior_time 5, act_time 3, slack 7 gives 8
// > 7, one extra; slack 8 adds nothing.
int windows_passed(int a, float prior_time, float act_time) {
  int extra = 0;
  for (int r = 0; r < gnum_timed_facts; r++) {
    for (int w = 0; w < gnum_tmd_interval_block[r]; w++) {
      uint32_t word = gtimed_fct_bitarray[r][w];
      for (int bit = 31; bit >= 0; bit--) {
        if (!((word >> bit) & 1u)) continue;
        const TimedInterval& win = gtimed_fct_vect[r][32 * w + bit];
        if (prior_time + act_time > win.slack) {
          extra++;
          if (trace_above(2)) {
            printf("\nTF-BA: Increase cost for BA %s: time(BA) %.2f, time of previous actions in Rplan %.2f, slack %.2f",
                   print_op_name_string(a, temp_name), (double)act_time, (double)prior_time, (double)win.slack);
            printf("for timed fact %s", print_ft_name_string(win.fact, temp_name));
          }
        }
      }
    }
  }
  return extra;
}

// Adds the count n of an unsatisfied comparison to the extraction's count.
// Returns false when the comparison is unreachable.
bool add_comparison_count(int cvar, int level) {
  // A count below 1 only warns and adds nothing; an unreachable comparison saturates the shared
  // count at MAXCOST.
  int n = num_action_for_unsup_num_precondition(cvar, level);
  if (n < 1) {
    if (trace_above(0)) printf("\n Warning num_actions [L] = %d ", n);
    return true;
  }
  if (n >= MAXCOST) {
    Hvar.ri_num_actions_define_cost = MAXCOST;
    return false;
  }
  // Summed in 64 bits, so a count near MAXCOST plus n clamps to MAXCOST instead of overflowing
  // int32.
  int64_t sum = (int64_t)Hvar.ri_num_actions_define_cost + n;
  Hvar.ri_num_actions_define_cost = sum >= MAXCOST ? MAXCOST : (int32_t)sum;
  return true;
}

// Once the shared count of relaxed actions passes this bound, compute_fast_fact_cost stops its
// walk and returns 0.
constexpr int kFastBound = 9999999;

}  // namespace

float dg_insertion_action_cost(int action, int level, EvalCost* out, float prior_time) {
  if (RvR.relaxed_neighborhood_evaluation) return relaxed_neighborhood_evaluation(action, level, out, prior_time);
  return max_neighborhood_evaluation(action, level, out, prior_time);
}

// max_neighborhood_evaluation; without `times` the times of the supported
// conditions are not read (see dg_insertion_action_weight).
inline float max_neighborhood_rating(int a, int l, EvalCost* out, float t, bool times) {
  // All four outputs start at 0 and each unsupported precondition only raises them to its own
  // values, so the rating follows the hardest precondition alone rather than a sum.
  out->weight = 0;
  out->num_actions = 0;
  out->act_cost = 0;
  out->act_time = 0;
  float W = 0;
  if (trace_above(4)) printf("\n >>> DG_INSERTION  Act: %d -- %s, level %d ", a, print_op_name_string(a, temp_name), l);
  if (RvR.ins_weight_prec != 0) {
    // The action's own duration, used to turn the time of an at-end condition into the start that
    // still meets it.
    const float d = get_action_time(a, 0);
    const GraphLevel* here = vectlevel[l];
    for (int which = PREC_START; which <= PREC_END; which++) {
      int n = 0;
      const int32_t* list = prec_list(a, which, &n);
      for (int i = 0; i < n; i++) {
        const int f = list[i];
        if (f < 0) {
          // Only an unsatisfied comparison contributes its action count; a count of MAXCOST makes
          // the whole action unusable.
          if (!is_num_prec_satisfied(-f, l)) {
            int k = num_action_for_unsup_num_precondition(-f, l);
            if (k < 1) {
              if (trace_above(0))
                printf(which == PREC_START ? "\n Warning num_actions [L] = %d " : "\n Warning num_actions = [L] %d ", k);
            } else if (k >= MAXCOST) {
              return maxcost_exit(out);
            } else {
              if ((float)k > out->weight) out->weight = (float)k;
              if (k > out->num_actions) out->num_actions = k;
            }
          }
          // The stop test runs whether or not the comparison holds, so a candidate that merely has
          // the repaired comparison as a condition is stopped as well.
          if (stop_on_comparison(-f)) return stop_exit(out, f, l);
          continue;
        }
        if (self_supported(a, which, f)) continue;
        // The level's fact set read here directly (the support test of
        // the model answers from the same set).
        if (test_bit(here->fact_vect, (size_t)f)) {
          if (times) {
            float tf = here->fact[f].time_f;
            // An at-end condition is needed d after the start, so its time is reduced by d: time_f
            // 7 with d 3 gives 4.
            if (which == PREC_END) tf -= d;
            if (tf > out->act_time) out->act_time = tf;
          }
          if (which == PREC_START && trace_above(4))
            printf("\n Supported fact %s lev %d", print_ft_name_string(f, temp_name), l);
          continue;
        }
        if (stop_on_fact(f)) return stop_exit(out, f, l);
        int found = 0;
        dg_inform* e = usable_record(f, l, &found);
        // A fact with no usable record cannot be reached, so the whole action is rated MAXCOST.
        if (e == nullptr) return maxcost_exit(out);
        if ((float)e->num_actions > out->weight) out->weight = (float)e->num_actions;
        if (e->num_actions > out->num_actions) out->num_actions = e->num_actions;
        if (e->cost > out->act_cost) out->act_cost = e->cost;
        if (e->duration > out->act_time) out->act_time = e->duration;
      }
    }
    // Only the largest precondition count is weighted: records of 3 and 5 actions with
    // ins_weight_prec 2 give W = 10.
    W = RvR.ins_weight_prec * out->weight;
    if (trace_above(4)) printf("\n Num. P: %.2f", (double)out->weight);
  }
  if (RvR.ins_weight_mutex != 0) {
    int m = count_mutex_noop_at_start(a, l);
    W += RvR.ins_weight_mutex * (float)m;
    if (trace_above(4)) printf("\n  M.E.: %.2f   ", (double)m);
  }
  // search_for_pc_intervals puts in k the timed conditions no window holds and returns the
  // earliest start the windows allow; each such condition adds 1 to W, and any at all adds a fixed
  // 10 to cost and time.
  if (has_timed_preconds(a)) {
    int k = 0;
    float s = search_for_pc_intervals(a, 0, &k, out->act_time);
    if (k > 0) {
      W += (float)k;
      out->act_cost += 10;
      out->act_time += 10;
      if (trace_above(2))
        printf("\nTF-BA: Increase search cost for %d unsup timed prec of best action candidate  %s", k,
               print_op_name_string(a, temp_name));
    }
    if (s > 0 && s > out->act_time) {
      out->act_time = s;
      if (trace_above(2)) printf("\nTF-BA: Update start time %.2f of %s", (double)s, print_op_name_string(a, temp_name));
    }
  }
  // The candidate counts as one action with its own cost and duration; num_actions stays at
  // MAXCOST once saturated.
  W += 1;
  out->act_cost += get_action_cost(a, l, nullptr);
  out->act_time += get_action_time(a, 0);
  if (out->num_actions < MAXCOST) out->num_actions += 1;
  // weight is stored before the window count, so only the returned value includes windows already
  // passed: W 8 with one passed window stores 8 and returns 9.
  out->weight = W;
  if (t < FLT_MAX && RvR.timed_facts && gnum_timed_facts > 0) W += (float)windows_passed(a, t, out->act_time);
  if (trace_above(3))
    printf("\n%s tot %f [cost: %.2f  time: %.2f] level %d \n", print_op_name_string(a, temp_name), (double)W,
           (double)out->act_cost, (double)out->act_time, l);
  if (trace_above(4)) printf("\n END eval action %s -> tot %f\n", print_op_name_string(a, temp_name), (double)W);
  return W;
}

float max_neighborhood_evaluation(int a, int l, EvalCost* out, float t) {
  return max_neighborhood_rating(a, l, out, t, true);
}

float dg_insertion_action_weight(int action, int level, EvalCost* out) {
  // The shortcut applies only to the max rating, without timed literals, with time weighted no
  // more than cost and no detailed trace; any other setting takes the full rating with prior time
  // 0.
  const bool untimed = !RvR.relaxed_neighborhood_evaluation && !RvR.timed_facts &&
                       RvR.eval_weight_time <= RvR.eval_weight_cost && !trace_above(2);
  if (!untimed) return dg_insertion_action_cost(action, level, out, 0.0f);
  return max_neighborhood_rating(action, level, out, 0.0f, false);
}

float relaxed_neighborhood_evaluation(int a, int l, EvalCost* out, float t) {
  // The Hvar.ri_* plan is shared with compute_fast_fact_cost, so it is emptied before any achiever
  // is added; otherwise actions and facts of an earlier rating would count as already present.
  Hvar.ri_num_actions_define_cost = 0;
  Hvar.ri_num_list_actions = 0;
  Hvar.ri_total_cost = 0;
  reset_bitarray(Hvar.ri_supp_bit_vect_actions, (size_t)gnum_ef_block);
  reset_bitarray(Hvar.ri_supp_bit_vect_facts, (size_t)gnum_ft_block);
  out->num_actions = 0;
  out->act_cost = 0;
  out->act_time = 0;
  // Weight starts at 1 for the candidate itself, and cost starts with its own cost.
  out->weight = 1.0f;
  out->act_cost += get_action_cost(a, l, nullptr);
  if (trace_above(4)) printf("\n >>> RELAXED DG_INSERTION  Act: %s, level %d ", print_op_name_string(a, temp_name), l);
  const EfConn& ef = gef_conn[a];
  if (RvR.ins_weight_prec != 0) {
    const float d = get_action_time(a, 0);
    for (int which = PREC_START; which <= PREC_END; which++) {
      // Before the over-all conditions the candidate's at-start adds enter the relaxed fact set,
      // so over-all and at-end conditions they provide are then skipped as supported.
      if (which == PREC_OVERALL && ef.sf != nullptr)
        for (int i = 0; i < ef.sf->num_A_start; i++)
          if (ef.sf->A_start[i] >= 0) set_bit(Hvar.ri_supp_bit_vect_facts, (size_t)ef.sf->A_start[i]);
      int n = 0;
      const int32_t* list = prec_list(a, which, &n);
      for (int i = 0; i < n; i++) {
        const int f = list[i];
        if (f < 0) {
          if (!is_num_prec_satisfied(-f, l)) {
            int k = num_action_for_unsup_num_precondition(-f, l);
            if (k < 1) {
              if (trace_above(0)) printf("\n Warning num_actions [L] = %d ", k);
            } else if (k >= MAXCOST) {
              return maxcost_exit(out);
            } else {
              // Unlike the max rating, comparison counts are summed here, clamped at MAXCOST.
              out->num_actions = out->num_actions + k >= MAXCOST ? MAXCOST : out->num_actions + k;
              out->weight += (float)k;
            }
          }
          if (stop_on_comparison(-f)) return stop_exit(out, f, l);
          continue;
        }
        if (self_supported(a, which, f)) continue;
        if (fact_is_supported(f, l)) {
          float tf = vectlevel[l]->fact[f].time_f;
          if (which == PREC_END) tf -= d;
          if (tf > out->act_time) out->act_time = tf;
          if (which == PREC_START && trace_above(4))
            printf("\n Supported fact %s lev %d", print_ft_name_string(f, temp_name), l);
          continue;
        }
        // A fact added by an achiever already counted for this candidate costs nothing again.
        if (test_bit(Hvar.ri_supp_bit_vect_facts, (size_t)f)) {
          if (trace_above(4))
            printf("\n  fact %s lev %d in  Hvar.bit_vect_facts == 1", print_ft_name_string(f, temp_name), l);
          continue;
        }
        if (stop_on_fact(f)) return stop_exit(out, f, l);
        int found = 0;
        dg_inform* e = usable_record(f, l, &found);
        if (e == nullptr) return maxcost_exit(out);
        // The fact's best achiever and, recursively, those of its own open conditions join the
        // relaxed plan; only their distinct count and summed cost are read afterwards.
        compute_fast_fact_cost(l, found, e->best_act);
      }
    }
    if (trace_above(4)) printf("\n Num. P: %.2f", (double)out->weight);
    // The candidate's end adds are marked after all its conditions, so they cover the threatened
    // facts checked next.
    for (int i = 0; i < ef.num_A; i++)
      if (ef.A[i] >= 0) set_bit(Hvar.ri_supp_bit_vect_facts, (size_t)ef.A[i]);
  }
  if (RvR.ins_weight_mutex != 0) {
    const GraphLevel* gl = vectlevel[l];
    for (int w = 0; w < gnum_ft_block; w++) {
      // Facts that are true and needed at the level and mutex with the candidate, that is, those
      // inserting it threatens.
      uint32_t word = gl->prec_vect[w] & gl->fact_vect[w] & ef.ft_mutex[w];
      for (int bit = 31; bit >= 0; bit--) {
        if (!((word >> bit) & 1u)) continue;
        const int f = 32 * w + bit;
        // A threatened fact the relaxed plan already adds costs 1; any other has the relaxed plan
        // of its best achiever added.
        if (test_bit(Hvar.ri_supp_bit_vect_facts, (size_t)f)) {
          out->weight += 1;
          if (trace_above(4))
            printf("\n  fact %s lev %d in  Hvar.bit_vect_facts == 1", print_ft_name_string(f, temp_name), l);
          continue;
        }
        int found = 0;
        dg_inform* e = usable_record(f, l, &found);
        if (e == nullptr) return maxcost_exit(out);
        compute_fast_fact_cost(l, found, e->best_act);
      }
    }
  }
  // Unlike the max rating, unsupported timed conditions raise cost and time only, not the weight.
  if (has_timed_preconds(a)) {
    int k = 0;
    float s = search_for_pc_intervals(a, 0, &k, out->act_time);
    if (k > 0) {
      out->act_cost += 10;
      out->act_time += 10;
      if (trace_above(2))
        printf("\nTF-BA: Increase search cost for %d unsup timed prec of best action candidate  %s", k,
               print_op_name_string(a, temp_name));
    }
    if (s > 0 && s > out->act_time) {
      out->act_time = s;
      if (trace_above(2)) printf("\nTF-BA: Update start time %.2f of %s", (double)s, print_op_name_string(a, temp_name));
    }
  }
  // The window count runs here only for its trace output; its result is not used.
  if (t < FLT_MAX && RvR.timed_facts && gnum_timed_facts > 0 && trace_above(2)) windows_passed(a, t, out->act_time);
  const int32_t rp = Hvar.ri_num_actions_define_cost;
  // The relaxed plan's distinct action count rp joins num_actions, clamped, and weight, and its
  // summed cost joins act_cost; act_time is reported as 0. Example: two needed facts whose
  // achiever chains hold 2 and 3 actions, one shared, give rp 4 and weight 1 + 4 = 5.
  out->num_actions = (int64_t)out->num_actions + rp >= MAXCOST ? MAXCOST : out->num_actions + rp;
  out->act_cost += Hvar.ri_total_cost;
  out->act_time = 0;
  out->weight += (float)rp;
  if (trace_above(3))
    printf("\n%s tot %f [cost: %.2f  time: %.2f]\n", print_op_name_string(a, temp_name), (double)out->weight,
           (double)out->act_cost, (double)out->act_time);
  if (trace_above(4))
    printf("\n%s -> W  %f cost %f \n", print_op_name_string(a, temp_name), (double)out->weight, (double)out->act_cost);
  return out->weight;
}

int compute_fast_fact_cost(int l, int L, int b) {
  // A negative achiever adds nothing and returns 0.
  if (b < 0) return 0;
  // An achiever already in the plan is counted once; since it is marked before its conditions are
  // visited, a cycle of achievers ends here instead of recursing without end.
  if (test_bit(Hvar.ri_supp_bit_vect_actions, (size_t)b)) return 1;
  if (Hvar.ri_num_actions_define_cost < MAXCOST) Hvar.ri_num_actions_define_cost += 1;
  set_bit(Hvar.ri_supp_bit_vect_actions, (size_t)b);
  Hvar.ri_total_cost += get_action_cost(b, l, nullptr);
  if (trace_above(4))
    printf("\n  Relaxed Eval INSERTION  ACTION %d:%s\n Hvar.ri_num_actions_define_cost %d ", b,
           print_op_name_string(b, temp_name), Hvar.ri_num_actions_define_cost);
  const EfConn& ef = gef_conn[b];
  // One precondition; false when the walk must end with `*result`.
  auto visit = [&](int f, bool at_start, int* result) -> bool {
    if (f < 0) {
      if (is_num_prec_satisfied(-f, l)) return true;
      if (!add_comparison_count(-f, l)) {
        *result = 2;
        return false;
      }
      return true;
    }
    if (test_bit(Hvar.ri_supp_bit_vect_facts, (size_t)f)) {
      if (trace_above(4))
        printf("\n  fact %s lev %d in   Hvar.ri_supp_bit_vect_facts == 1", print_ft_name_string(f, temp_name), l);
      return true;
    }
    if (fact_is_supported(f, l)) {
      set_bit(Hvar.ri_supp_bit_vect_facts, (size_t)f);
      if (trace_above(4)) printf("\n Supported fact %s lev %d", print_ft_name_string(f, temp_name), l);
      return true;
    }
    dg_inform* e = nullptr;
    int info = L;
    // At-start conditions, and all conditions when no level is given, take their record from
    // Hvar.init_ri; over-all and at-end ones take level L's record when that level exists and
    // holds one, and otherwise look one up from `l`.
    if (at_start || L < 0) {
      e = Hvar.init_ri[f];
    } else if (L <= RvR.curr_plan_length && vectlevel[L] != nullptr && vectlevel[L]->dg_facts != nullptr &&
               vectlevel[L]->dg_facts[f] != nullptr) {
      e = vectlevel[L]->dg_facts[f];
    } else {
      info = get_dg_fact_cost(f, l, &e);
    }
    // The nested return value is discarded; a failure deeper down shows only in the shared count.
    if (e != nullptr && e->num_actions < MAXCOST) compute_fast_fact_cost(l, info, e->best_act);
    return true;
  };
  int result = 0;
  for (int i = 0; i < ef.num_PC; i++) {
    // The bound is checked between conditions because each visit may add a whole achiever chain to
    // the count.
    if (Hvar.ri_num_actions_define_cost > kFastBound) return 0;
    if (!visit(ef.PC[i], true, &result)) return result;
  }
  if (Hvar.ri_num_actions_define_cost > kFastBound) return 0;
  if (ef.sf != nullptr) {
    for (int i = 0; i < ef.sf->num_A_start; i++) {
      if (Hvar.ri_num_actions_define_cost > kFastBound) return 0;
      // At-start adds are marked between the at-start and over-all conditions, so conditions the
      // action provides for itself are not chased.
      if (ef.sf->A_start[i] >= 0) set_bit(Hvar.ri_supp_bit_vect_facts, (size_t)ef.sf->A_start[i]);
    }
    for (int i = 0; i < ef.sf->num_PC_overall; i++) {
      if (!visit(ef.sf->PC_overall[i], false, &result)) return result;
      if (Hvar.ri_num_actions_define_cost > kFastBound) return 0;
    }
    for (int i = 0; i < ef.sf->num_PC_end; i++) {
      const int f = ef.sf->PC_end[i];
      // An at-end condition the action adds at start is skipped outright.
      if (f >= 0 && is_fact_in_additive_effects_start(b, f)) continue;
      if (!visit(f, false, &result)) return result;
      if (Hvar.ri_num_actions_define_cost > kFastBound) return 0;
    }
  }
  if (Hvar.ri_num_actions_define_cost > kFastBound) return 0;
  // The end adds enter the set last, so later achievers in the same plan treat them as supported.
  for (int i = 0; i < ef.num_A; i++)
    if (ef.A[i] >= 0) set_bit(Hvar.ri_supp_bit_vect_facts, (size_t)ef.A[i]);
  return 1;
}
