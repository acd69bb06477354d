/*
 * Scores the moves that may repair an inconsistency of the action graph (inserting or removing an
 * action at a level) and applies the one chosen. fast_action_cost weighs a move by the
 * preconditions it leaves false, its mutexes and the needed facts it adds; action_cost resets the
 * shared numeric bounds in Hvar and hands the move to the heuristic that RvR.heuristic selects.
 * find_min evaluates every move in neighb_vect, normalises cost and time by their largest values,
 * and leaves in pos the moves tied for the best value first. fix_unsup_fact picks a move by noise
 * or through find_min and applies it, while fix_threated_fact only drops the threatened noop.
 */
#include "search/move_choice.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bits.h"
#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/plan_change.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "heuristic/eval_move.h"
#include "heuristic/hvar.h"
#include "heuristic/incons_plans.h"
#include "heuristic/max_cost.h"
#include "model/queries.h"

namespace {

bool trace(int above) { return RvR.verbose && RvR.info_search > above; }

// A weight at or above this marks a move as unusable: it stays out of the maxima, and the combined
// value ranks it at this value.
constexpr float UNUSABLE = 1e7f;

// Whether action a is already among the first `count` positions.
bool action_among(const int* pos, int count, int a) {
  // Compares actions, not levels, so the same action offered at two levels takes one tie place.
  for (int k = 0; k < count; k++)
    if (neighb_vect[pos[k]]->act_pos == a) return true;
  return false;
}

// Counts, in the fact set of one level, the needed facts an action adds:
// end adds in `crit` plus at-start adds whose node is needed and true.
int count_needed_adds(int a, const GraphLevel* next, const uint32_t* crit, bool weigh_by_need) {
  const EfConn& ef = gef_conn[a];
  int count = 0;
  for (int k = 0; k < ef.num_add_blocks; k++) {
    // The add-effect bits of this block that are also set in crit; unweighted, each one counts 1.
    uint32_t w = (uint32_t)ef.add_blocks[k].bits & crit[ef.add_blocks[k].block];
    if (!weigh_by_need) {
      count += count_bit1(w);
      continue;
    }
    // Weighted, each set bit adds its fact's w_is_goal; 31 - clz picks the highest bit, so w =
    // 0b1010 visits bit 3, then bit 1.
    while (w) {
      const int bit = 31 - __builtin_clz(w);
      w &= ~(1u << bit);
      count += next->fact[ef.add_blocks[k].block * 32 + bit].w_is_goal;
    }
  }
  if (ef.sf != nullptr)
    for (int i = 0; i < ef.sf->num_A_start; i++) {
      const int f = ef.sf->A_start[i];
      if (f < 0) continue;
      const FactNode& node = next->fact[f];
      // An at-start add counts only where the fact is needed and already true at the next level.
      if (node.w_is_goal > 0 && node.w_is_true == 1) count += weigh_by_need ? node.w_is_goal : 1;
    }
  return count;
}

// Lookahead among the moves tied for the best value: each tie's weight
// grows by what the relaxed plan of the needs still open after the move
// costs beyond that of the plan as it is; the ties are then ranked again
// and those within 0.5 of the best stay tied, first in pos (the dropped
// ties follow them, so pos keeps every listed move). Returns the best value.
template <typename Combined>
float rank_ties_by_next_goals(int* pos, int* T, const Combined& combined) {
  for (int k = 0; k < *T; k++) {
    Neighbor* e = neighb_vect[pos[k]];
    const int l = e->act_level;
    // The relaxed plan for the level's open needs is rebuilt before each tie, because the move's
    // own relaxed plan is measured against it.
    build_relaxed_plan_for_next_goals(l);
    EvalCost after{};
    build_relaxed_plan_from_action_for_next_goals(e, &after);
    // A removal is compared with the needs of the level after the action.
    const int base = e->constraint_type == C_T_REMOVE_ACTION ? l + 1 : l;
    const float diff = e->cost.weight + after.weight - vectlevel[base]->next_goals_search_cost;
    // Example: weight 2, after.weight 5, level cost 4 gives diff 3, the new weight; a diff of 0 or
    // less leaves the weight unchanged.
    if (diff > 0) e->cost.weight = diff;
  }
  int kept = 1;
  float ref = combined(neighb_vect[pos[0]]->cost);
  for (int k = 1; k < *T; k++) {
    const float v = combined(neighb_vect[pos[k]]->cost);
    // A new reference must be more than 0.5 below the old: ref 3.0 and v 2.4 restart the ties, v
    // 2.6 joins them.
    if (v < ref - 0.5f) {
      // The new reference: the ties kept so far move behind it.
      const int p = pos[k];
      // Shifting rather than swapping keeps every listed move in pos.
      for (int j = k; j > 0; j--) pos[j] = pos[j - 1];
      pos[0] = p;
      kept = 1;
      ref = v;
    } else if (std::fabs(v - ref) <= 0.5f) {
      const int p = pos[k];
      // The tie goes to slot kept; moves beyond 0.5 above ref keep their order behind the ties.
      for (int j = k; j > kept; j--) pos[j] = pos[j - 1];
      pos[kept++] = p;
    }
  }
  *T = kept;
  return ref;
}

}  // namespace

float fast_action_cost(Neighbor* n) {
  const int L = n->act_level;
  const int a = n->act_pos;
  // Any constraint type other than insertion takes the removal weights.
  const bool insertion = n->constraint_type == C_T_INSERT_ACTION;
  const float wp = insertion ? RvR.ins_weight_prec : RvR.rem_weight_prec;
  const float wm = insertion ? RvR.ins_weight_mutex : RvR.rem_weight_mutex;
  const float wa = insertion ? RvR.ins_weight_add_eff : RvR.rem_weight_add_eff;
  const GraphLevel* lv = vectlevel[L];
  const EfConn& ef = gef_conn[a];
  n->cost.act_cost = 0.0f;
  n->cost.act_time = 0.0f;

  int num_prec = 0;
  if (wp != 0.0f) {
    // A precondition counts when its bit is clear in the level's fact vector.
    for (int k = 0; k < ef.num_pc_blocks; k++)
      num_prec += count_bit1((uint32_t)ef.pc_blocks[k].bits & ~lv->fact_vect[ef.pc_blocks[k].block]);
    if (ef.sf != nullptr) {
      for (int i = 0; i < ef.sf->num_PC_overall; i++) {
        const int f = ef.sf->PC_overall[i];
        // An overall or end precondition that the action adds at its own start is not counted as
        // unsupported.
        if (f >= 0 && lv->fact[f].w_is_true <= 0 && !is_fact_in_additive_effects_start(a, f)) num_prec++;
      }
      for (int i = 0; i < ef.sf->num_PC_end; i++) {
        const int f = ef.sf->PC_end[i];
        if (f >= 0 && lv->fact[f].w_is_true <= 0 && !is_fact_in_additive_effects_start(a, f)) num_prec++;
      }
    }
  }

  int num_mutex = 0;
  // Counts facts whose bits are set in the action's mutex row and in both noop vectors of the
  // level.
  if (ef.ft_mutex != nullptr)
    for (int w = 0; w < gnum_ft_block; w++)
      num_mutex += count_bit1(ef.ft_mutex[w] & lv->noop_act_vect[w] & lv->noop_prec_act_vect[w]);

  int num_add = 0;
  // Adds are counted only when the level after the action exists.
  if (wa != 0.0f && L + 1 <= MAX_PLAN_LENGTH && vectlevel[L + 1] != nullptr) {
    const GraphLevel* next = vectlevel[L + 1];
    // An insertion counts adds among the false needed facts; a removal counts those among true
    // needed facts, weighted by need when RvR.heuristic is 0.
    num_add = insertion ? count_needed_adds(a, next, next->false_crit_vect, false)
                        : count_needed_adds(a, next, next->true_crit_vect, RvR.heuristic == 0);
  }

  float value = wp * (float)num_prec + wm * (float)num_mutex + wa * (float)num_add;
  // A removal inside the tabu window pays more the sooner it comes: tabu_length 5 and d 2 add 3
  // times tabu_penalty_weight.
  if (!insertion && RvR.twalkplan && RvR.tabu_length > 0) {
    const int d = RvR.total_num_try - ef.tabu_step;
    if (d < RvR.tabu_length && RvR.total_num_try == num_try + ef.tabu_step)
      value += (float)(RvR.tabu_length - d) * RvR.tabu_penalty_weight;
  }
  // Only the weight is filled; act_cost and act_time stay 0, so cost and time play no part under
  // this heuristic.
  n->cost.weight = value;
  if (trace(2)) {
    char name[NAME_BUF_SIZE];
    printf("\nFAST_COST  Act: %s, level %d\n", print_op_name_string(a, name), L);
    printf("  Num. P: %d", num_prec);
    printf("  ME: %d", num_mutex);
    printf("  Add-E: %d", num_add);
    printf("\n -> tot %f", value);
  }
  return value;
}

float action_cost(Neighbor* n) {
  const float* values = vectlevel[n->act_level]->numeric.values;
  // The bounds start from the level's values (three separate arrays).
  if (Hvar.common_level_max_values != nullptr && Hvar.common_level_min_values != nullptr && gnum_comp_var > 0) {
    const size_t bytes = (size_t)gnum_comp_var * sizeof(float);
    std::memcpy(Hvar.common_level_max_values, values, bytes);
    std::memcpy(Hvar.common_level_min_values, values, bytes);
  }
  if (Hvar.common_level_bit_vect_cvars != nullptr)
    reset_bitarray(Hvar.common_level_bit_vect_cvars, (size_t)gnum_block_compvar);
  Hvar.action = n;
  // Heuristics 1 and above 3 write their result into n->cost and return 0; callers such as
  // find_min read n->cost, not the return value.
  if (RvR.heuristic == 1) {
    max_action_cost(n);
    return 0.0f;
  }
  if (RvR.heuristic > 3) {
    dg_action_cost(n);
    return 0.0f;
  }
  return fast_action_cost(n);
}

float find_min(Inconsistence*, int* pos, int n, int* num_min, int* num_neg) {
  local_search.best_act_value = FLT_MAX;
  local_search.max_act_incons = local_search.max_act_cost = FLT_MAX;
  local_search.max_act_time = local_search.max_act_timed = FLT_MAX;
  float mw = 0.0f, mc = 0.0f, mt = 0.0f, mtd = 0.0f, md = 0.0f;
  const bool weighs = RvR.eval_weight_cost > 0 || RvR.eval_weight_time > 0 || RvR.timed_facts;

  // Walks the moves backwards, so the last move initialises the record of maxima.
  for (int i = n - 1; i >= 0; i--) {
    Neighbor* e = neighb_vect[i];
    cpu_limit_poll(8);
    // All five fields are cleared, since a heuristic may set only some.
    e->cost.weight = e->cost.plan_diff = e->cost.act_cost = e->cost.act_time = e->cost.timed_penalty = 0.0f;
    action_cost(e);
    const EvalCost& c = e->cost;
    // mw, mc and mt keep the largest usable values; they normalise the combined value below.
    if (c.weight < UNUSABLE && c.weight > mw) mw = c.weight;
    if (c.act_cost < UNUSABLE && c.act_cost > mc) mc = c.act_cost;
    if (c.act_time < UNUSABLE && c.act_time > mt) mt = c.act_time;
    if (c.timed_penalty > mtd) mtd = c.timed_penalty;
    if (c.plan_diff > md) md = c.plan_diff;
    LocalSearchRecord& b = local_search;
    if (i == n - 1) {
      b.max_act_incons = c.weight;
      b.max_act_cost = c.act_cost;
      b.max_act_time = c.act_time;
      b.max_act_timed = c.timed_penalty;
    } else if (weighs) {
      int worse = 0, better = 0;
      if (c.weight > b.max_act_incons) worse++;
      if (c.weight < b.max_act_incons) better++;
      if (RvR.eval_weight_cost > 0) {
        if (c.act_cost > b.max_act_cost) worse++;
        if (c.act_cost < b.max_act_cost) better++;
      }
      if (RvR.eval_weight_time > 0) {
        if (c.act_time > b.max_act_time) worse++;
        if (c.act_time < b.max_act_time) better++;
      }
      if (RvR.eval_weight_timed > 0) {
        if (c.timed_penalty > b.max_act_timed) worse++;
        if (c.timed_penalty <= b.max_act_timed) better++;
      }
      // A move no worse on any weighted criterion replaces the record; one better on some
      // criterion only raises the record's values.
      if (worse == 0) {
        b.max_act_incons = c.weight;
        b.max_act_cost = c.act_cost;
        b.max_act_time = c.act_time;
        b.max_act_timed = c.timed_penalty;
      } else if (better > 0 && c.weight < UNUSABLE) {
        if (c.weight > b.max_act_incons) b.max_act_incons = c.weight;
        if (c.act_cost < UNUSABLE && c.act_cost > b.max_act_cost) b.max_act_cost = c.act_cost;
        if (c.act_time < UNUSABLE && c.act_time > b.max_act_time) b.max_act_time = c.act_time;
        if (c.timed_penalty < UNUSABLE && c.timed_penalty > b.max_act_timed) b.max_act_timed = c.timed_penalty;
      }
    } else if (c.weight < b.max_act_incons) {
      b.max_act_incons = c.weight;
    }
  }

  const float wc = RvR.eval_weight_cost, wt = RvR.eval_weight_time, wtd = RvR.eval_weight_timed;
  const int N = RvR.num_inconsistences;
  // Scales distances so that the largest plan_diff becomes weight_input_plan_cost.
  const float cd = (md != 0.0f && RvR.weight_input_plan_cost > 0) ? RvR.weight_input_plan_cost / md : 0.0f;
  const bool fn12 = RvR.evaluation_function == 1 || RvR.evaluation_function == 2;
  float S = 1.0f, cc = 0.0f, ct = 0.0f, ctd = 0.0f;
  if (fn12) {
    // Example: wc 1, mc 4, wt 0.5, mt 10 give S = 9; function 1 multiplies it by the inconsistency
    // count; S at or below 0 becomes 1 so the division holds.
    S = ((wc == 0 || mc == 0) ? 0.0f : wc * mc) + ((wt == 0 || mt == 0) ? 0.0f : wt * mt);
    if (RvR.evaluation_function == 1 && N > 0 && RvR.goal_state != nullptr && RvR.goal_state->num_facts > 0)
      S = (float)N * S;
    if (S <= 0) S = 1.0f;
  } else {
    // Each term is inverted by its maximum and shared among the inconsistencies: wc 1, mc 4 and N
    // 2 give cc = 0.125.
    cc = (wc == 0 || mc == 0) ? 0.0f : wc / mc;
    ct = (wt == 0 || mt == 0) ? 0.0f : wt / mt;
    ctd = (wtd == 0 || mtd == 0) ? 0.0f : wtd / mtd;
    if (N > 0) {
      cc /= (float)N;
      ct /= (float)N;
      ctd /= (float)N;
    }
  }

  // The combined value of one evaluation without the distance term.
  auto combined = [&](const EvalCost& c) {
    if (c.weight >= UNUSABLE) return UNUSABLE;
    if (fn12) return ((c.act_cost * wc + c.act_time * wt) / S) * mw + c.weight + 1.5f * c.timed_penalty;
    return (c.act_time * ct + c.act_cost * cc) * mw + c.weight + c.timed_penalty * ctd;
  };

  // T counts the ties at the front of pos; E counts the listed moves, used once the best value is
  // 0 or below.
  float B = FLT_MAX;
  int T = 1, E = 1;
  // The first move stands until a better one is found: the choice reads
  // pos[0] whatever the values are.
  pos[0] = 0;
  for (int i = 0; i < n; i++) {
    const EvalCost& c = neighb_vect[i]->cost;
    float v = combined(c);
    // Extreme weights ("-wcost 3.4e38") overflow the products: such a move
    // ranks last rather than out of every comparison.
    if (!std::isfinite(v)) v = FLT_MAX;
    if (c.weight < UNUSABLE) {
      if (cd > 0 && RvR.input_plan_given == 1) {
        float d = c.plan_diff * cd;
        if (fn12) {
          if (RvR.weight_solutions == 2) {
            if (N >= 1) d /= (float)N;
          } else if (RvR.weight_solutions == 1) {
            if (N > 0) d = RvR.num_solutions > 0 ? d * (float)RvR.num_solutions / (float)N : d / (float)N;
          } else if (N > 0 && RvR.num_solutions == 0) {
            d /= (float)N;
          }
        }
        v += d;
      }
    }
    const int a = neighb_vect[i]->act_pos;
    // While the best is positive, a move must beat it by more than 1e-6 to lead; those within 0.5
    // join the ties.
    if (B > 0) {
      if (v < B - 1e-6f) {
        pos[0] = i;
        T = 1;
        B = v;
      } else if (std::fabs(v - B) < 0.5f && !action_among(pos, T, a)) {
        pos[T++] = i;
      }
    } else {
      // Once the best is 0 or below, positive moves are dropped and the others are listed: exact
      // ties in pos[0..T), the rest up to E.
      if (v > 0) continue;
      if (E >= MAX_MAX_NODES - 1) tav_capacity_exceeded("for the actions", "MAX_MAX_NODES");
      if (v < B) {
        pos[E++] = pos[0];
        pos[0] = i;
        T = 1;
        B = v;
      } else if (v == B && !action_among(pos, T, a)) {
        pos[E++] = pos[T];
        pos[T++] = i;
      } else {
        pos[E++] = i;
      }
    }
    // Stored on each pass, so the record always holds the best value seen so far.
    local_search.best_act_value = B;
  }
  // The lookahead runs only with two or more ties and a finite best.
  if (RvR.extended_effects_evaluation && T >= 2 && B < FLT_MAX) {
    B = rank_ties_by_next_goals(pos, &T, combined);
    local_search.best_act_value = B;
  }
  *num_min = T;
  *num_neg = E;
  return B;
}

int fix_unsup_fact(Inconsistence* incons, int n) {
  FactNode* node = &vectlevel[*incons->level]->fact[incons->fact];
  if (RvR.timed_facts) slack_fact_from_act(Hvar.constr);
  char name[NAME_BUF_SIZE];
  // A fact that is no longer needed or already true leaves the list and returns 0 without a move.
  if (node->w_is_goal <= 0 || node->w_is_true != 0) {
    if (trace(2))
      printf("\n Constraint removed: %s, level %d is_goal %d is_true %d", print_ft_name_string(incons->fact, name),
             *incons->level, node->w_is_goal, node->w_is_true);
    remove_false_fact(node);
    return 0;
  }
  if (trace(1))
    printf("\n\n### INC CHOICE:\n  Unsupported fact: position %d, level %d fact name : %s", node->false_position,
           *incons->level, print_ft_name_string(incons->fact, name));
  // The fact is still needed and false here: an empty neighbourhood leaves
  // it listed, with or without action tabu. Taking it off the list would
  // let a graph whose goal or precondition does not hold count as solved
  // (a need dropped for want of moves was already handled above).
  if (n <= 0) {
    if (trace(0)) printf("\nWarning: Neighborhood empty");
    return -1;
  }
  int choice;
  // With probability noise/noise_denom a move is chosen uniformly, unevaluated.
  if ((int)(random() % RvR.noise_denom) < RvR.noise) {
    choice = (int)(random() % n);
    if (trace(1)) printf("\n Random choice= %d", choice);
  } else if (n == 1) {
    choice = 0;
    // A lone move is taken unevaluated, with its costs zeroed.
    neighb_vect[0]->cost.weight = neighb_vect[0]->cost.act_cost = neighb_vect[0]->cost.act_time = 0.0f;
    pos_temp_vect[0] = 0;
    if (trace(2)) printf("\n\n  ___Only ONE action ENABLE");
  } else {
    int T = 1, E = 1;
    if (trace(2)) printf("\n>< NEIGHBORHOOD EVALUTATION ><  Num act: %d\n", n);
    const float B = find_min(incons, pos_temp_vect, n, &T, &E);
    // A positive best draws among the ties; with a best of 0 or below, noise may draw among all E
    // listed moves.
    if (B > 0) {
      choice = T == 1 ? pos_temp_vect[0] : pos_temp_vect[random() % T];
    } else if (E == 1) {
      choice = pos_temp_vect[0];
    } else if ((int)(random() % RvR.noise_denom) < RvR.noise) {
      choice = pos_temp_vect[random() % E];
    } else {
      choice = T == 1 ? pos_temp_vect[0] : pos_temp_vect[random() % T];
    }
    if (trace(4)) printf("\nChoice= %d ", choice);
  }
  Neighbor* chosen = neighb_vect[choice];
  if (trace(1))
    printf("\n\n=== Action choosen unsup fact: %s, num %d, level %d choice %d \n     Incons %.3f   Cost %.3f   Time %.3f ",
           print_op_name_string(chosen->act_pos, name), chosen->act_pos, chosen->act_level, choice,
           chosen->cost.weight, chosen->cost.act_cost, chosen->cost.act_time);
  // The result of insert_remove_action is what the caller receives.
  return insert_remove_action(chosen->act_pos, chosen->act_level, chosen->constraint_type, RvR.remove_useless_acts);
}

int fix_threated_fact(Inconsistence* incons, int) {
  NoopNode* noop = &vectlevel[*incons->level]->noop[incons->fact];
  if (trace(1)) {
    char name[NAME_BUF_SIZE];
    printf("\n### INC CHOICE:\n  Treated fact: %s, level %d\n", print_ft_name_string(incons->fact, name),
           *incons->level);
  }
  // A threat is repaired by dropping the noop alone; the neighbourhood count goes unused.
  remove_treated_noop(noop);
  return 0;
}
