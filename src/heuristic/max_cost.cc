/*
 * Rates a local-search move, inserting or removing one action at one level, by a max-based
 * estimate. Each precondition and each needed add effect is estimated by a recursion that walks
 * down the levels through the best-rated achiever or the no-op of a fact, and the move takes the
 * largest of these plus weighted mutex terms. Achievers are rated by fast_insertion_action_cost,
 * and fact estimates share one memo per move, opened by max_action_cost or, outside it, by
 * compute_max_fact_cost. A removal first records in new_true_facts and new_false_facts how its
 * level's facts would change.
 */
#include "heuristic/max_cost.h"

#include <cstdio>
#include <cstring>

#include "base/bits.h"
#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/int_list.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "heuristic/hvar.h"
#include "heuristic/relaxed_cost.h"
#include "model/queries.h"

// Facts that removing an action would make true or false at its level, filled by
// remove_temp_action and read by fast_insertion_action_cost when the level it rates lies above the
// reference level; allocated once, on first use.
uint32_t* new_true_facts = nullptr;
uint32_t* new_false_facts = nullptr;

namespace {

bool trace_above(int level) { return RvR.verbose && RvR.info_search > level; }

constexpr float kMax = (float)MAXCOST;

// The relaxed-plan costing of comparison p (negative index) at level L, on a
// relaxed plan of its own started on the state of L: the costing keeps its
// plan, its cut-off flags and its relaxed numeric state in Hvar and
// local_search, which otherwise hold whatever the last relaxed-plan
// evaluation left (with the flag that stops the costing cleared, every
// comparison would cost 0). Comparisons are combined by their maximum like
// facts, so each one is costed alone. A comparison that holds at L costs
// nothing, as a true fact does (the costing itself would count an achiever).
float cost_comparison(int p, int L, EvalCost* ec) {
  if (is_num_prec_satisfied(-p, L)) return 0.0f;
  const GraphLevel* gl = vectlevel[L];
  reset_relaxed_plan_state();
  if (Hvar.threated_bit_vect_facts != nullptr) reset_bitarray(Hvar.threated_bit_vect_facts, (size_t)gnum_ft_block);
  if (Hvar.bit_vect_cvars != nullptr) reset_bitarray(Hvar.bit_vect_cvars, (size_t)gnum_block_compvar);
  if (Hvar.common_level_bit_vect_cvars != nullptr)
    reset_bitarray(Hvar.common_level_bit_vect_cvars, (size_t)gnum_block_compvar);
  // With no comparison variables n is 0 and no bounds are copied; otherwise the upper and the
  // lower bound of each variable both start at its value at L.
  const size_t n = (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0);
  if (n > 0 && gl->numeric.values != nullptr && Hvar.common_level_max_values != nullptr &&
      Hvar.common_level_min_values != nullptr) {
    memcpy(Hvar.common_level_max_values, gl->numeric.values, n * sizeof(float));
    memcpy(Hvar.common_level_min_values, gl->numeric.values, n * sizeof(float));
  }
  memcpy(Hvar.true_bit_vect_facts, gl->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
  memcpy(Hvar.needed_bit_vect_facts, gl->prec_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
  local_search.continue_eval = 1;
  local_search.bounded_eval = 0;
  return compute_relaxed_fact_cost(p, L, ec, L, 0);
}

// Running maximum that values of MAXCOST or more leave unchanged.
void max_ignoring_maxcost(float* into, float v) {
  if (v < kMax && v > *into) *into = v;
}

void ensure_virtual_sets() {
  if (new_true_facts == nullptr) new_true_facts = alloc_vect((size_t)gnum_ft_block);
  if (new_false_facts == nullptr) new_false_facts = alloc_vect((size_t)gnum_ft_block);
}

// Memo of the fact estimates of one evaluation, keyed by (fact, level,
// reference level): the estimate of a fact at a level is asked for again and
// again by the achievers of the levels above it, which without the memo makes
// the recursion exponential in the number of levels. A fixed open-addressing
// table with a generation stamp: starting a new evaluation costs one
// increment; when the table is full the estimate is just recomputed.
struct MemoEntry {
  // An entry counts only while this equals memo_generation, so one increment frees every earlier
  // entry at once.
  uint32_t generation;
  int32_t fact;
  int32_t level;
  int32_t ref_level;
  float value;
  float weight;
  float act_cost;
  float act_time;
  uint8_t wrote;  // whether the estimate wrote its record
};

// A power of two lets a mask stand for the modulo: slots run 0 to 32767.
constexpr uint32_t kMemoSize = 1u << 15;  // power of two
// A key is searched for, and stored, in at most this many consecutive slots from its hash.
constexpr uint32_t kMemoProbes = 16;
MemoEntry* memo = nullptr;
uint32_t memo_generation = 0;
// Depth of nested estimates and of open evaluations; an estimate asked for
// from outside an evaluation starts a new memo generation.
int estimate_depth = 0;
int evaluation_open = 0;

void new_memo_generation() {
  if (memo == nullptr) {
    // tav_calloc zeroes the table, so its stamps of 0 never match the first generation, which is 1
    // after the increment.
    memo = static_cast<MemoEntry*>(tav_calloc(kMemoSize, sizeof(MemoEntry), "H_max", __LINE__));
  }
  if (++memo_generation == 0) {  // wrapped: old stamps could match again
    memset(memo, 0, kMemoSize * sizeof(MemoEntry));
    memo_generation = 1;
  }
}

uint32_t memo_hash(int f, int l, int r) {
  // Mixes the three keys by multiplication and xor, then masks to a slot index.
  uint32_t h = (uint32_t)f * 2654435761u ^ (uint32_t)l * 40503u ^ (uint32_t)r * 2246822519u;
  return h & (kMemoSize - 1);
}

MemoEntry* memo_find(int f, int l, int r) {
  uint32_t h = memo_hash(f, l, r);
  for (uint32_t i = 0; i < kMemoProbes; i++) {
    MemoEntry* e = &memo[(h + i) & (kMemoSize - 1)];
    // Entries are never removed within a generation and a store takes the first free slot of the
    // run, so a free slot met before the key proves the key absent.
    if (e->generation != memo_generation) return nullptr;
    if (e->fact == f && e->level == l && e->ref_level == r) return e;
  }
  return nullptr;
}

void memo_store(int f, int l, int r, float value, const EvalCost* out, bool wrote) {
  uint32_t h = memo_hash(f, l, r);
  for (uint32_t i = 0; i < kMemoProbes; i++) {
    MemoEntry* e = &memo[(h + i) & (kMemoSize - 1)];
    // With all slots of the run taken, nothing is stored.
    if (e->generation == memo_generation) continue;
    *e = MemoEntry{memo_generation, f, l, r, value, out->weight, out->act_cost, out->act_time, (uint8_t)wrote};
    return;
  }
}

bool true_at(int f, int l) { return test_bit(vectlevel[l]->fact_vect, (size_t)f); }

float weighted(float cost, float time) {
  // Only cost and time are filled in, so weight_cost compares two achievers on cost and time
  // alone.
  EvalCost e{};
  e.act_cost = cost;
  e.act_time = time;
  return weight_cost(&e);
}

const int32_t* list_overall(int a, int* n) {
  const SpecialFacts* sf = gef_conn[a].sf;
  *n = sf ? sf->num_PC_overall : 0;
  return sf ? sf->PC_overall : nullptr;
}
const int32_t* list_end(int a, int* n) {
  const SpecialFacts* sf = gef_conn[a].sf;
  *n = sf ? sf->num_PC_end : 0;
  return sf ? sf->PC_end : nullptr;
}

// Levels past the current plan length or not allocated count as absent.
bool level_exists(int l) { return l >= 0 && l <= RvR.curr_plan_length && vectlevel[l] != nullptr; }

float estimate(FactNode* n, EvalCost* out, int R, bool* wrote);

// Estimate of fact f at level l through the memo.
float estimate_fact(int f, int l, EvalCost* out, int R) {
  // Polls the CPU limit once per fact estimate, memo hits included.
  cpu_limit_poll(4);
  FactNode* node = &vectlevel[l]->fact[f];
  MemoEntry* m = memo_find(f, l, R);
  if (m != nullptr) {
    // An estimate that returned without writing `out` leaves the caller's values alone on a hit as
    // well, as the first computation did.
    if (m->wrote) {
      out->weight = m->weight;
      out->act_cost = m->act_cost;
      out->act_time = m->act_time;
    }
    return m->value;
  }
  bool wrote = false;
  float v = estimate(node, out, R, &wrote);
  memo_store(f, l, R, v, out, wrote);
  return v;
}

float estimate(FactNode* n, EvalCost* out, int R, bool* wrote) {
  const int f = n->position;
  const int L = *n->level;
  *wrote = false;
  if (trace_above(3)) printf("\n ||||| MAX_COST  Fact %s, position %d, level %d", print_ft_name_string(f, temp_name), f, L);
  // With the reference at or above L, a fact true at L needs nothing; in temporal problems its
  // time is its time_f.
  if (R >= L && true_at(f, L)) {
    out->weight = 0;
    out->act_cost = 0;
    if (RvR.temporal_problem) out->act_time = n->time_f;
    *wrote = true;
    if (trace_above(3)) printf("\n\n Fact supported: %s\n", print_ft_name_string(f, temp_name));
    return 0;
  }
  // A fact not true at level 0 has no level below to walk to and is estimated 0 without writing
  // `out`.
  if (L <= 0) return 0;
  const int below = L - 1;
  float best_v = kMax, best_cost = kMax, best_time = kMax;
  bool noop_taken = false, noop_last_resort = false;
  int best_act = -1;
  // The no-op is a candidate only when the fact first appears below L; when it is not mutex at the
  // level below it is taken with cost and time 0, and when it is mutex it is kept only as a last
  // resort.
  if (gft_conn[f].level < L) {
    if (check_mutex_noop(f, below) < 0) {
      // With L below the reference the fact set of the level below decides; otherwise the fact
      // counts as missing unless its w_is_true is at least 2. A missing fact gives the no-op value
      // 1, else 0.
      bool missing = L < R ? !true_at(f, below) : vectlevel[below]->fact[f].w_is_true < 2;
      best_v = missing ? 1.0f : 0.0f;
      best_cost = 0;
      best_time = 0;
      noop_taken = true;
    } else {
      noop_last_resort = true;
    }
  }
  const FtConn& fc = gft_conn[f];
  for (int i = 0; i < fc.num_A; i++) {
    const int e = fc.A[i];
    if (is_fact_in_delete_effects(e, f)) continue;
    // Only achievers that first appear below L and do not delete f are rated, at the level below
    // with the same reference.
    if (gef_conn[e].level < 0 || gef_conn[e].level >= L) continue;
    float v = fast_insertion_action_cost(e, below, R);
    float c = get_action_cost(e, below, nullptr), t = get_action_time(e, below);
    // A strictly smaller value wins; an equal one wins only with a smaller weighted cost and time,
    // so an achiever tying the no-op is weighed against zero cost and zero time. A value of 0 or
    // less cannot be beaten, so the scan ends.
    if (v < best_v || (v == best_v && weighted(c, t) < weighted(best_cost, best_time))) {
      best_v = v;
      best_cost = c;
      best_time = t;
      best_act = e;
      noop_taken = false;
      if (v <= 0) break;
    }
  }
  // With neither an achiever nor a no-op the fact is unreachable and rated MAXCOST; a mutex no-op
  // is taken only when nothing else is left.
  if (best_act < 0 && !noop_taken) {
    if (!noop_last_resort) {
      out->weight = kMax;
      out->act_cost = kMax;
      *wrote = true;
      return kMax;
    }
    noop_taken = true;
  }
  *out = EvalCost{};
  *wrote = true;
  EvalCost t{};
  // Along the no-op, the fact is estimated one level down with the same reference, keeping only
  // finite cost and time.
  if (best_act < 0) {
    float v = estimate_fact(f, below, &t, R);
    if (t.act_cost > out->act_cost && t.act_cost < kMax) out->act_cost = t.act_cost;
    if (t.act_time > out->act_time && t.act_time < kMax) out->act_time = t.act_time;
    out->weight = v;
    return v;
  }
  const int e = best_act;
  // Q is the largest estimate among the achiever's fact conditions; comparisons and facts first
  // appearing above the level below are skipped.
  float Q = 0;
  auto visit = [&](int p) {
    if (p < 0 || gft_conn[p].level > below) return;
    t = EvalCost{};
    float v = estimate_fact(p, below, &t, R);
    max_ignoring_maxcost(&out->act_cost, t.act_cost);
    max_ignoring_maxcost(&out->act_time, t.act_time);
    // Q takes every value, MAXCOST included, while cost and time ignore MAXCOST values.
    if (v > Q) Q = v;
  };
  for (int i = 0; i < gef_conn[e].num_PC; i++) visit(gef_conn[e].PC[i]);
  int n_over = 0, n_end = 0;
  const int32_t* over = list_overall(e, &n_over);
  for (int i = 0; i < n_over; i++) {
    if (over[i] >= 0 && is_fact_in_additive_effects_start(e, over[i])) {
      printf("\nskip_precondition: continue... is_fact_in_additive_effects_start");
      continue;
    }
    visit(over[i]);
  }
  const int32_t* end = list_end(e, &n_end);
  for (int i = 0; i < n_end; i++) {
    if (end[i] >= 0 && is_fact_in_additive_effects_start(e, end[i])) continue;
    visit(end[i]);
  }
  out->act_cost += get_action_cost(e, below, nullptr);
  out->act_time += get_action_time(e, below);
  // Weight is the achiever's mutex count at the level below, plus 1 for itself, plus Q: 2 mutexes
  // and condition estimates 0 and 3 give 6. Cost and time add the achiever's own to the largest of
  // its conditions.
  out->weight = (float)count_mutex_action(e, below) + 1 + Q;
  if (trace_above(3))
    printf("\n\n ||| END MAX_COST  Fact %s, position %d, level %d\n   total %f PREC %.2f ME %.2f act_cost %.2f act_time %.2f ",
           print_ft_name_string(f, temp_name), f, L, (double)out->weight, (double)Q,
           (double)count_mutex_action(e, below), (double)out->act_cost, (double)out->act_time);
  return out->weight;
}

}  // namespace

float compute_max_fact_cost(FactNode* node, EvalCost* out, int R) {
  ensure_virtual_sets();
  // Only a call from outside every estimate and evaluation starts a new generation; inside
  // max_action_cost the move's memo stays in use.
  if (estimate_depth == 0 && !evaluation_open) new_memo_generation();
  estimate_depth++;
  float v = estimate_fact(node->position, *node->level, out, R);
  estimate_depth--;
  return v;
}

float fast_insertion_action_cost(int a, int L, int R) {
  cpu_limit_poll(cpu_row_units((size_t)gnum_ft_block));
  ensure_virtual_sets();
  const EfConn& ef = gef_conn[a];
  const GraphLevel* gl = vectlevel[L];
  float value = 0;
  if (RvR.ins_weight_prec != 0) {
    int count = 0;
    // With R below L the level is read as changed by the virtual sets: a precondition bit counts
    // when its fact is neither true nor newly true, or is newly false.
    if (R < L) {
      for (int i = 0; i < ef.num_pc_blocks; i++) {
        const int w = ef.pc_blocks[i].block;
        uint32_t bits = (uint32_t)ef.pc_blocks[i].bits;
        count += count_bit1(bits & ((~gl->fact_vect[w] & ~new_true_facts[w]) | new_false_facts[w]));
      }
    } else {
      // At or below the reference, precondition bits not true at L count, plus unsatisfied
      // comparisons and over-all and at-end facts not yet true that the action does not add at
      // start.
      for (int i = 0; i < ef.num_pc_blocks; i++) {
        const int w = ef.pc_blocks[i].block;
        count += count_bit1((uint32_t)ef.pc_blocks[i].bits & ~gl->fact_vect[w]);
      }
      for (int i = 0; i < ef.num_PC; i++)
        if (ef.PC[i] < 0 && !is_num_prec_satisfied_in_common_level(ef.PC[i])) count++;
      int n = 0;
      const int32_t* over = list_overall(a, &n);
      for (int i = 0; i < n; i++) {
        const int p = over[i];
        if (p < 0) {
          if (!is_num_prec_satisfied_in_common_level(p)) count++;
        } else if (gl->fact[p].w_is_true < 1 && !is_fact_in_additive_effects_start(a, p)) {
          count++;
        }
      }
      const int32_t* end = list_end(a, &n);
      for (int i = 0; i < n; i++) {
        const int p = end[i];
        if (p < 0) {
          if (!is_num_prec_satisfied(p, L)) count++;
        } else if (gl->fact[p].w_is_true < 1 && !is_fact_in_additive_effects_start(a, p)) {
          count++;
        }
      }
    }
    // Example: with all three weights 1, two open preconditions, one threatened fact and one
    // needed add give 2 + 1 + 1 = 4.
    value = RvR.ins_weight_prec * (float)count;
    if (trace_above(2)) printf("\n P: %d", count);
  }
  if (RvR.ins_weight_mutex != 0) {
    int count = 0;
    // Counts facts needed at L and mutex with the action that are true or newly true and not newly
    // false.
    if (R < L) {
      for (int w = 0; w < gnum_ft_block; w++)
        count += count_bit1(gl->prec_vect[w] & ef.ft_mutex[w] & (gl->fact_vect[w] | new_true_facts[w]) &
                            ~new_false_facts[w]);
    } else {
      count = count_mutex_action(a, L);
    }
    value += RvR.ins_weight_mutex * (float)count;
    if (trace_above(2)) printf("  ME: %d", count);
  }
  if (RvR.ins_weight_add_eff != 0) {
    int count = 0;
    // Levels above the goal level do not exist: their needs count nothing.
    if (level_exists(L + 1)) {
      const GraphLevel* up = vectlevel[L + 1];
      // An add counts when the next level needs and lacks it, or, with the reference at or below
      // L, when it needs it and the virtual changes make it false.
      if (R < L + 1) {
        for (int i = 0; i < ef.num_add_blocks; i++) {
          const int w = ef.add_blocks[i].block;
          uint32_t bits = (uint32_t)ef.add_blocks[i].bits;
          count += count_bit1(bits & (up->false_crit_vect[w] | (up->true_crit_vect[w] & new_false_facts[w])));
        }
      } else {
        for (int i = 0; i < ef.num_add_blocks; i++) {
          const int w = ef.add_blocks[i].block;
          count += count_bit1((uint32_t)ef.add_blocks[i].bits & up->false_crit_vect[w]);
        }
        // At-start adds also count when two levels up they are goals not yet true and the action
        // does not delete them.
        if (ef.sf != nullptr && level_exists(L + 2)) {
          const GraphLevel* up2 = vectlevel[L + 2];
          for (int i = 0; i < ef.sf->num_A_start; i++) {
            const int f = ef.sf->A_start[i];
            if (f < 0) continue;
            if (up2->fact[f].w_is_goal > 0 && up2->fact[f].w_is_true < 1 && !is_fact_in_delete_effects(a, f)) count++;
          }
        }
      }
    }
    value += RvR.ins_weight_add_eff * (float)count;
    if (trace_above(2)) printf("  Add-E: %d", count);
  }
  if (trace_above(2)) printf("\n -> tot %f", (double)value);
  return value;
}

void remove_temp_action(int a, int L) {
  ensure_virtual_sets();
  // Both sets are cleared first, so only one virtual removal is in effect at a time.
  reset_bitarray(new_true_facts, (size_t)gnum_ft_block);
  reset_bitarray(new_false_facts, (size_t)gnum_ft_block);
  const EfConn& ef = gef_conn[a];
  // The action's end and start adds become false, and the facts in level L's noop_add_not_in list
  // become true.
  for (int i = 0; i < ef.num_A; i++)
    if (ef.A[i] >= 0) set_bit(new_false_facts, (size_t)ef.A[i]);
  if (ef.sf != nullptr)
    for (int i = 0; i < ef.sf->num_A_start; i++)
      if (ef.sf->A_start[i] >= 0) set_bit(new_false_facts, (size_t)ef.sf->A_start[i]);
  for (IntList* c = vectlevel[L]->action.noop_add_not_in; c != nullptr; c = c->next)
    if (c->item >= 0) set_bit(new_true_facts, (size_t)c->item);
  // Deletes become true only for an action with a special-facts record; a start delete the action
  // adds back at end is left out.
  if (ef.sf != nullptr) {
    for (int i = 0; i < ef.num_D; i++)
      if (ef.D[i] >= 0) set_bit(new_true_facts, (size_t)ef.D[i]);
    for (int i = 0; i < ef.sf->num_D_start; i++) {
      const int f = ef.sf->D_start[i];
      if (f >= 0 && !is_fact_in_additive_effects(a, f)) set_bit(new_true_facts, (size_t)f);
    }
  }
}

float max_action_cost(Neighbor* e) {
  ensure_virtual_sets();
  const int a = e->act_pos;
  const int L = e->act_level;
  const bool removal = e->constraint_type == C_T_REMOVE_ACTION;
  const EfConn& ef = gef_conn[a];
  // Keeps nested compute_max_fact_cost calls from starting generations of their own, so one memo
  // serves every estimate of this move.
  evaluation_open++;
  new_memo_generation();
  // Per-level multipliers are used when multilevel mode has them at L; otherwise the action's own.
  if (RvR.lm_multilevel && vectlevel[L]->lm_prec_vect != nullptr) {
    local_search.lambda_prec = vectlevel[L]->lm_prec_vect[a];
    local_search.lambda_me = vectlevel[L]->lm_me_vect[a];
  } else {
    local_search.lambda_prec = ef.lambda_prec;
    local_search.lambda_me = ef.lambda_me;
  }
  float wp, wm, we;
  if (!removal) {
    // An insertion adds the action's cost and time; a removal subtracts them and uses the removal
    // weights.
    e->cost.act_cost = get_action_cost(a, L, nullptr);
    e->cost.act_time = get_action_time(a, L);
    wp = RvR.ins_weight_prec;
    wm = RvR.ins_weight_mutex;
    we = RvR.ins_weight_add_eff;
  } else {
    e->cost.act_cost = -get_action_cost(a, L, nullptr);
    e->cost.act_time = -get_action_time(a, L);
    wp = RvR.rem_weight_prec;
    wm = RvR.rem_weight_mutex;
    we = RvR.rem_weight_add_eff;
  }
  if (trace_above(2)) printf("\nMAX COST Act: %s, level %d\n  ", print_op_name_string(a, temp_name), L);
  float t0 = 0;
  // T1 starts at the latest end time of the used actions at levels L down to 0 for which
  // check_mutex_action with this action is not negative.
  if (RvR.temporal_problem)
    for (int k = L; k >= 0; k--) {
      const ActionNode& n = vectlevel[k]->action;
      if (n.w_is_used > 0 && n.position >= 0 && check_mutex_action(a, k) >= 0 && n.time_f > t0) t0 = n.time_f;
    }
  float P = 0, C1 = 0, T1 = t0;
  int u = 0;
  if (trace_above(3)) printf("\n\n Evalutate action");
  if (wp != 0) {
    auto visit = [&](int p, int which) {
      EvalCost ec{};
      float v;
      if (p < 0) {
        ec.parent_action = a;
        // Comparisons go through the relaxed-plan costing with the action as parent and do not
        // raise u.
        v = cost_comparison(p, L, &ec);
      } else {
        // Facts first appearing above L are skipped, as are over-all and at-end facts the action
        // adds at start.
        if (gft_conn[p].level > L) return;
        if (which > 0 && is_fact_in_additive_effects_start(a, p)) return;
        if (trace_above(3))
          printf("\n\n %d +++++ MAX_COST Prec_start  Act %s \n  fact %s\n", RvR.total_num_try,
                 print_op_name_string(a, temp_name), print_ft_name_string(p, temp_name));
        v = compute_max_fact_cost(&vectlevel[L]->fact[p], &ec, L);
        // u counts the fact preconditions not yet true at L.
        if (vectlevel[L]->fact[p].w_is_true < 1) u++;
        if (trace_above(3))
          printf("\n\n %d +++++ MAX_COST Prec_start END Act %s \n  fact %s, COST  weight %f cost %f time %f unsatisf_prec %d ",
                 RvR.total_num_try, print_op_name_string(a, temp_name), print_ft_name_string(p, temp_name),
                 (double)ec.weight, (double)ec.act_cost, (double)ec.act_time, u);
      }
      // MAXCOST values are left out of each maximum, so an unreachable precondition raises none of
      // P, C1 or T1.
      max_ignoring_maxcost(&P, v);
      max_ignoring_maxcost(&C1, ec.act_cost);
      max_ignoring_maxcost(&T1, ec.act_time);
    };
    for (int i = 0; i < ef.num_PC; i++) visit(ef.PC[i], 0);
    int n = 0;
    const int32_t* over = list_overall(a, &n);
    for (int i = 0; i < n; i++) visit(over[i], 1);
    const int32_t* end = list_end(a, &n);
    for (int i = 0; i < n; i++) visit(end[i], 2);
    P = wp * P;
  }
  float W = P;
  if (trace_above(2)) printf("  Temp Num. P: %f", (double)P);
  if (trace_above(3)) printf("\n\n<< Evalutate precondition END");
  float M = 0;
  if (wm != 0) {
    M = wm * (float)count_mutex_action(a, L);
    W += M;
  }
  if (trace_above(2)) printf("  Temp  ME: %f", (double)M);
  if (trace_above(3)) printf("\n\n<< Evalutate mutex END");
  float A = 0, C2 = 0, T2 = 0;
  if (we != 0) {
    if (removal) {
      remove_temp_action(a, L);
      new_memo_generation();  // the virtual changes are part of every estimate from here on
      // For a removal u restarts and counts the true goals the removal would threaten instead.
      u = 0;
    }
    float b = 0;
    auto effect = [&](int f) {
      if (f < 0 || !level_exists(L + 1)) return;
      FactNode* n = &vectlevel[L + 1]->fact[f];
      EvalCost ec{};
      float v;
      if (removal) {
        // A removal rates only effects true and needed at L+1 within the plan, estimated with the
        // reference at L so they are not read as already true; an insertion rates only needed
        // effects not yet true, with the reference at L+1.
        if (!(n->w_is_true == 1 && n->w_is_goal != 0 && L + 1 <= RvR.curr_plan_length)) return;
        v = compute_max_fact_cost(n, &ec, L);
        u++;
      } else {
        if (!(n->w_is_true == 0 && n->w_is_goal != 0)) return;
        v = compute_max_fact_cost(n, &ec, L + 1);
      }
      max_ignoring_maxcost(&C2, ec.act_cost);
      max_ignoring_maxcost(&T2, ec.act_time);
      // b is the largest finite effect estimate.
      if (v > b && v < kMax) b = v;
    };
    for (int i = 0; i < ef.num_A; i++) effect(ef.A[i]);
    if (ef.sf != nullptr)
      for (int i = 0; i < ef.sf->num_A_start; i++)
        if (ef.sf->A_start[i] >= 0 && !is_fact_in_delete_effects(a, ef.sf->A_start[i])) effect(ef.sf->A_start[i]);
    // A, scaled by lambda_prec, is read only by the Lagrange formula below; otherwise the plain
    // we*b enters W.
    A = we * local_search.lambda_prec * b;
    W += we * b;
    if (trace_above(2)) printf("  Temp Add-E: %f, effects %f total %f  ", (double)A, (double)b, (double)W);
  }
  if (trace_above(3)) printf("\n\n<< Evalutate effect END");
  // With Lagrange multipliers on, W is rebuilt from the weighted parts.
  if (RvR.lagrange) W = P * local_search.lambda_prec + M * local_search.lambda_me + A;
  // Each counted fact past the first adds 1: u = 3 adds 2.
  if (u > 1) W += (float)(u - 1);
  // A removal early in the search is scaled by the tabu steps left: tabu_length 5, num_try 2,
  // penalty weight 1 and W 4 give 12.
  if (removal && RvR.tabu_act && RvR.tabu_length > 0 && num_try < RvR.tabu_length)
    W = (float)(RvR.tabu_length - num_try) * RvR.tabu_penalty_weight * W;
  e->cost.weight = W;
  e->cost.act_cost += C1 + C2;
  e->cost.act_time += T1 + T2;
  // Once a solution exists, an insertion's cost counts twice while the current plan costs under
  // 1.4 times the best, and its time plus 10 is added again while the current duration is under
  // 1.4 times the best.
  if (!removal && RvR.num_solutions > 0) {
    if (RvR.wcost > 0 && RvR.curr_plan_cost < 1.4f * RvR.best_plan_cost)
      e->cost.act_cost += get_action_cost(a, L, nullptr);
    if (RvR.wtime > 0 && RvR.curr_plan_duration < 1.4f * RvR.best_plan_duration)
      e->cost.act_time += get_action_time(a, L) + 10;
  }
  if (trace_above(3)) {
    printf("\n\n<<<< Evalutate action END  Act: %s", print_op_name_string(a, temp_name));
    printf("\n--------------------------------------------------------------\n");
  }
  if (trace_above(2)) printf("\n -> tot %f", (double)W);
  evaluation_open--;
  return W;
}
