// Rating of the tuples of a derived fact with relaxed plans: by the full
// relaxed-plan cost, by the quick plans of the inconsistencies, and over
// the lower levels that hold actions.
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "heuristic/eval_cost.h"
#include "heuristic/hvar.h"
#include "heuristic/incons_plans.h"
#include "heuristic/relaxed_cost.h"
#include "model/queries.h"
#include "search/derived_support.h"

namespace {

// The choice rule shared by both ratings; true when t becomes the best.
bool take_tuple(const GdpTuple* t, float cost, float* bc, int* bd) {
  // A strictly lower cost always wins and records the tuple's depth; for example, with *bc = 4, a
  // cost of 3 sets *bc to 3 and *bd to t->depth.
  if (cost < *bc) {
    *bc = cost;
    *bd = t->depth;
    return true;
  }
  // Only equal costs reach the tie-break below, so a higher cost never wins.
  if (cost != *bc) return false;
  // With noise_denom > 0, the depth rule is used when the draw is at least noise. With noise 3 and
  // noise_denom 10 that is 7 draws in 10. Otherwise a plain coin flip decides.
  const bool deeper_rule = RvR.noise_denom > 0 && random() % RvR.noise_denom >= RvR.noise;
  if (deeper_rule) {
    if (t->depth > *bd) {
      *bd = t->depth;
      return true;
    }
    // At equal depth a coin flip decides, and *bd is left as it is; a shallower tuple never wins
    // under this rule.
    return t->depth == *bd && (random() & 1);
  }
  // Under the coin rule a shallower tuple can win, and *bd then drops to its depth.
  if (random() & 1) {
    *bd = t->depth;
    return true;
  }
  return false;
}

bool traced() { return RvR.info_search > 5 && RvR.verbose; }

// The facts of a tuple of size s, one line each.
void print_tuple_facts(const GdpTuple* t, int s, bool with_achievers) {
  for (int i = 0; i < s; i++) {
    if (with_achievers)
      printf("\n    Fact [num_A : %d] : %s", gft_conn[t->facts[i]].num_A, print_ft_name_string(t->facts[i], temp_name));
    else
      printf("\n    Fact: %s", print_ft_name_string(t->facts[i], temp_name));
  }
}

// Gives up a tuple that does not survive from l to lt (when l < lt).
bool usable(GdpTuple* t, int s, int l, int lt) {
  // A depth of -1 marks a tuple given up by an earlier call: it is skipped without checking
  // survival again.
  if (t->depth < 0) return false;
  if (l < lt && !gdp_tuple_survives(t, s, l, lt)) {
    // Marking the tuple changes the shared store, so every later rating skips it.
    t->depth = -1;
    return false;
  }
  return true;
}

}  // namespace

GdpTuple* choose_best_facts_set(GdpTupleStore* S, int* size, int l, int lt, float* bc, int* bd) {
  GdpTuple* best = nullptr;
  if (S == nullptr || S->tuples == nullptr) return nullptr;
  // penalize_inconsistence is off only while tuples are rated and is restored before returning;
  // the early return above comes before the save.
  const int saved_penalize = RvR.penalize_inconsistence;
  RvR.penalize_inconsistence = 0;
  // Lowered to the cost of each new best tuple, so it ends as the cost of the tuple returned.
  local_search.max_act_incons = FLT_MAX;
  local_search.max_act_cost = 0.0f;
  local_search.max_act_time = 0.0f;
  GraphLevel* lev = vectlevel[l];
  for (int s = 1; s <= S->max_size; s++) {
    for (GdpTuple* t = S->tuples[s]; t != nullptr; t = t->next) {
      if (!usable(t, s, l, lt)) continue;
      // The relaxed-plan accumulators are reset once per tuple, not per fact, so the cost read
      // after each fact covers all the tuple's facts costed so far.
      reset_relaxed_plan_state();
      Hvar.total_cost = Hvar.total_time = 0.0f;
      Hvar.num_actions_define_cost = 0;
      Hvar.num_list_facts = 0;
      Hvar.weight_facts_define_cost = Hvar.timed_facts_define_cost = 0.0f;
      memcpy(Hvar.true_bit_vect_facts, lev->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
      memcpy(Hvar.needed_bit_vect_facts, lev->prec_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
      local_search.continue_eval = 1;
      // The tuple's facts are added as needed facts on top of the level's preconditions.
      for (int i = 0; i < s; i++) set_bit(Hvar.needed_bit_vect_facts, (size_t)t->facts[i]);
      Hvar.removed_act = -1;
      if (traced()) {
        printf("\n\nTUPLE [%d]: ", s);
        for (int i = 0; i < s; i++)
          printf(" (%d) %s [depth : %d]", t->facts[i], print_ft_name_string(t->facts[i], temp_name), t->depth);
      }
      float cost = 0.0f;
      for (int i = 0; i < s; i++) {
        if (fact_is_supported(t->facts[i], l)) continue;
        // Nothing lies below level 0: a fact false there cannot be reached
        // (the relaxed costing answers 0 for it).
        if (l < 1) {
          cost = FLT_MAX;
          break;
        }
        EvalCost R{};
        R.parent_action = -1;
        compute_relaxed_fact_cost(t->facts[i], l, &R, l, FLT_MAX);
        cost = (float)Hvar.num_actions_define_cost + Hvar.weight_facts_define_cost;
        // Once the running cost passes the best cost the tuple cannot win, so its remaining facts
        // are not costed.
        if (cost > *bc) break;
      }
      if (traced()) printf("\n\nTUPLE => COST : %.2f\n", (double)cost);
      // A tuple whose facts all hold at l costs 0; FLT_MAX marks a tuple that cannot be reached.
      if (cost < FLT_MAX && take_tuple(t, cost, bc, bd)) {
        best = t;
        *size = s;
        local_search.max_act_incons = cost;
      }
    }
  }
  RvR.penalize_inconsistence = saved_penalize;
  if (traced() && best != nullptr) {
    printf("\n\nBest tuple at level %d : ", l);
    print_tuple_facts(best, *size, false);
  }
  return best;
}

GdpTuple* choose_best_facts_set_fast(GdpTupleStore* S, int* size, int l, int lt, float* bc, int* bd) {
  GdpTuple* best = nullptr;
  if (S == nullptr || S->tuples == nullptr) return nullptr;
  for (int s = 1; s <= S->max_size; s++) {
    for (GdpTuple* t = S->tuples[s]; t != nullptr; t = t->next) {
      if (!usable(t, s, l, lt)) continue;
      // At l == lt the first usable tuple is returned even when no cost wins, but *bc and *bd are
      // not set for it.
      if (l == lt && best == nullptr) {
        best = t;
        *size = s;
      }
      float cost = 0.0f;
      int depth = 0;
      for (int i = 0; i < s; i++) {
        const int f = t->facts[i];
        if (fact_is_supported(f, l)) continue;
        if (l < 1) {
          cost = FLT_MAX;
          depth = 0;
          break;
        }
        // The cost is overwritten for each unsupported fact. depth is passed as 0 for the first
        // fact and as 1 after it, and depth 1 enables the mutex counts below.
        cost = (float)compute_relaxed_plan_for_inconsistence(f, f, l, l, depth);
        depth = 1;
      }
      // The action count can exceed the entries this plan wrote: only the
      // written ones are read.
      int n = Hvar.num_actions_define_cost;
      if (n > Hvar.num_list_actions) n = Hvar.num_list_actions;
      for (int i = 0; depth == 1 && i < n; i++) {
        const int a = Hvar.list_actions[i];
        if (a < 0) continue;
        cost += RvR.mutex_and_additive_effects
                    ? (float)count_mutex_noop_at_start(a, l)
                    : (float)count_mutex_facts(a, Hvar.needed_bit_vect_facts, Hvar.supp_preconds_bit_vect,
                                               Hvar.true_bit_vect_facts);
      }
      if (cost < FLT_MAX && take_tuple(t, cost, bc, bd)) {
        best = t;
        *size = s;
      }
    }
  }
  return best;
}

GdpTuple* choose_best_tuple_and_level(GdpTupleStore* S, int* size, int l, int* lo) {
  *lo = l;
  float bc = FLT_MAX;
  int bd = -1;
  // With lt = l, no survival check is made at level l itself.
  GdpTuple* best = choose_best_facts_set(S, size, l, l, &bc, &bd);
  int b = l;
  // b stays one level above c, so survival is checked one step at a time. A tuple that fails a
  // step is marked and skipped at every lower level.
  for (int c = get_prev(l); c >= 0; b = c, c = get_prev(c)) {
    int s2 = 0;
    // A lower level is rated against the best so far, so it wins only by take_tuple's rules. For
    // example, against a best of 3, a cost of 3 may win on the tie-break, while 4 never does.
    float bc2 = bc;
    int bd2 = bd;
    if (traced()) printf("\n\n|==== TUPLE ====| Evaluation at level %d (to level %d)", c, b);
    GdpTuple* t = choose_best_facts_set(S, &s2, c, b, &bc2, &bd2);
    if (t != nullptr) {
      best = t;
      *lo = c;
      *size = s2;
      bc = bc2;
      bd = bd2;
    }
  }
  if (traced()) {
    printf("\n\nBEST TUPLE : ");
    if (best != nullptr) print_tuple_facts(best, *size, true);
    printf("\n\nEND CBTAL");
  }
  return best;
}
