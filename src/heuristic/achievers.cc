#include "heuristic/achievers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "graph/timed_windows.h"
#include "grounding/numeric.h"
#include "grounding/timed.h"
#include "heuristic/action_lists.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/max_cost.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/relaxed_cost.h"
#include "heuristic/search_callbacks.h"
#include "model/numeric_model.h"
#include "model/numeric_reach.h"
#include "model/queries.h"

namespace {

constexpr float kUnusable = 1e7f;

bool is_removal_of(int a) {
  return Hvar.action != nullptr && Hvar.action->constraint_type == C_T_REMOVE_ACTION && Hvar.action->act_pos == a;
}

// The inconsistency under repair is of `kind` for `fact` (a comparison is
// compared by its index, whatever the sign it is stored with).
bool constr_is(int kind, int fact) {
  if (Hvar.constr == nullptr || Hvar.constr->kind != kind) return false;
  const int stored = Hvar.constr->fact;
  return kind == UNSUP_NUM_FACT ? (stored < 0 ? -stored : stored) == fact : stored == fact;
}

// Sentinel of an early stop: the partial weight is the result.
struct Rating {
  EvalCost* r;
  const EvalCost* best;
  bool caching;
  int a;
  int l;
  bool stop = false;
  float result = 0.0f;

  void unusable() {
    r->weight = kUnusable;
    r->num_actions = MAXCOST;
    r->act_time = kUnusable;
    stop = true;
    result = kUnusable;
  }
  // The cut-off after a precondition raised the weight.
  void cut_off() {
    if (r->weight > best->weight) {
      stop = true;
      result = r->weight;
    }
  }
  void take_record(int p) {
    dg_inform* d = nullptr;
    get_dg_fact_cost(p, l, &d);
    if (d == nullptr) {
      if (caching) update_fact_in_action_cost_list(a, l, p, kUnusable);
      unusable();
      return;
    }
    const float v = (float)d->num_actions;
    if (caching) update_fact_in_action_cost_list(a, l, p, v);
    const float before = r->weight;
    if (v > r->weight) r->weight = v;
    if (d->num_actions > r->num_actions) r->num_actions = d->num_actions;
    if (d->cost > r->act_cost) r->act_cost = d->cost;
    if (d->duration > r->act_time) r->act_time = d->duration;
    if (d->best_act == BEST_ACT_INITIAL) {
      if (r->weight == 0.0f) r->weight = 1.0f;
      if (r->num_actions == 0) r->num_actions = 1;
      if (r->act_time == 0.0f) r->act_time = 1.0f;
    }
    if (r->weight > before) cut_off();
  }
  // A comparison among the conditions; the penalty p may grow.
  void comparison(int p, float* penalty) {
    const int k = -p;
    if (!is_num_prec_satisfied_in_common_level(k)) {
      int n = num_actions_unsup_num_precondition_in_common_level(k, l);
      if (n < 1) printf("\n Warning num_actions [C] = %d ", n);
      if (n >= MAXCOST) {
        unusable();
        return;
      }
      const float before = r->weight;
      if ((float)n > r->weight) r->weight = (float)n;
      if (n > r->num_actions) r->num_actions = n;
      if (r->weight > before) {
        cut_off();
        if (stop) return;
      }
    }
    if (RvR.penalize_inconsistence == 2 && constr_is(UNSUP_NUM_FACT, k)) *penalty += 1.0f;
    if (RvR.penalize_inconsistence != 0 && Hvar.constr != nullptr && Hvar.constr->kind == UNSUP_NUM_FACT &&
        does_numeric_prec_support_inconsistence_in_common_level(p)) {
      r->num_incons_solved = 1;
      r->weight = r->act_cost = r->act_time = kUnusable;
      stop = true;
      result = kUnusable;
    }
  }
};

bool reached(int p) { return test_bit(Hvar.bit_vect_facts, (size_t)p); }

// Values of an action at a level that only read the graph, kept while the
// graph and the search step stay the same.
struct GraphMemo {
  int64_t change = -1;
  int32_t step = 0;
  int32_t level = -1;
  float interference = 0.0f;
  int32_t mutex_noop = -1;  // -1 not computed
};
std::vector<GraphMemo> graph_memo;
int64_t caches_seen_change = -1;

GraphMemo& memo_of(int a, int l) {
  if ((int)graph_memo.size() < gnum_ef_conn) graph_memo.assign((size_t)gnum_ef_conn, GraphMemo{});
  GraphMemo& m = graph_memo[(size_t)a];
  if (m.change != ggraph_change_count || m.step != RvR.total_num_try || m.level != l) {
    m.change = ggraph_change_count;
    m.step = RvR.total_num_try;
    m.level = l;
    m.interference = numeric_goal_interference(a, l);
    m.mutex_noop = -1;
  }
  return m;
}

}  // namespace

void drop_step_caches_after_graph_change() {
  if (caches_seen_change == ggraph_change_count) return;
  caches_seen_change = ggraph_change_count;
  if (last_best_act_cost != nullptr)
    for (int a = 0; a < gnum_ef_conn; a++) last_best_act_cost[a].step = STEP_UNSET;
  for (int l = 0; l <= MAX_PLAN_LENGTH; l++)
    if (vectlevel[l] != nullptr) vectlevel[l]->next_goals_step = STEP_UNSET;
}

float graph_numeric_interference(int a, int l) {
  const EfConn& e = gef_conn[a];
  if (!e.is_numeric || e.num_numeric_effects <= 0) return 0.0f;
  return memo_of(a, l).interference;
}

int graph_mutex_noop_at_start(int a, int l) {
  GraphMemo& m = memo_of(a, l);
  if (m.mutex_noop < 0) m.mutex_noop = count_mutex_noop_at_start(a, l);
  return m.mutex_noop;
}

int achiever_repetitions(float gap, float amount) {
  if (amount == 0.0f) return MAXCOST;
  const double q = std::ceil((double)gap / (double)amount);
  if (!std::isfinite(q) || q >= (double)MAXCOST) return MAXCOST;
  if (q < 1.0) return 1;
  return (int)q;
}

void update_fact_in_action_cost_list(int a, int, int fact, float value) {
  ActionCostCache& c = last_best_act_cost[a];
  int pos = -1;
  for (int i = 0; i < c.num_precs; i++)
    if (value > c.prec_num_actions[i]) {
      pos = i;
      break;
    }
  if (pos < 0) {
    if (c.num_precs >= 3) return;
    pos = c.num_precs;
  } else {
    for (int i = (c.num_precs < 3 ? c.num_precs : 2); i > pos; i--) {
      c.prec_num_actions[i] = c.prec_num_actions[i - 1];
      c.prec_facts[i] = c.prec_facts[i - 1];
    }
  }
  c.prec_num_actions[pos] = value;
  c.prec_facts[pos] = fact;
  if (c.num_precs < 3) c.num_precs++;
}

float best_action_evaluation(int a, int l, EvalCost* R, const EvalCost* B, float t) {
  R->weight = 0.0f;
  R->num_actions = 0;
  R->act_cost = 0.0f;
  R->act_time = 0.0f;
  R->num_incons_solved = 0;
  const EfConn& ef = gef_conn[a];
  const bool caching = RvR.fast_best_action_evaluation && !ef.has_numeric_precs;
  float penalty = is_removal_of(a) ? 2.0f : 0.0f;
  Rating x{R, B, caching, a, l};

  float T = 0.0f;
  if (RvR.ins_weight_prec != 0.0f) {
    for (int p : pc_start(a)) {
      if (p < 0) {
        x.comparison(p, &penalty);
      } else if (RvR.penalize_inconsistence != 0 && constr_is(UNSUP_FACT, p)) {
        R->weight = R->act_cost = R->act_time = kUnusable;
        return kUnusable;
      } else if (is_fact_supported_in_relaxed_plan(p) || reached(p)) {
        R->act_time = std::fmax(R->act_time, time_f(p, l));
      } else {
        x.take_record(p);
      }
      if (x.stop) return x.result;
    }
    for (int p : pc_overall(a)) {
      if (p >= 0 && is_fact_in_additive_effects_start(a, p)) continue;
      if (p < 0) {
        x.comparison(p, &penalty);
      } else if (is_fact_supported_in_relaxed_plan(p)) {
        R->act_time = std::fmax(R->act_time, time_f(p, l));
      } else if (!reached(p)) {
        if (RvR.penalize_inconsistence == 2 && constr_is(UNSUP_FACT, p)) penalty += 1.0f;
        x.take_record(p);
      }
      if (x.stop) return x.result;
    }
    for (int p : pc_end(a)) {
      if (p >= 0 && is_fact_in_additive_effects(a, p)) continue;
      if (p < 0) {
        x.comparison(p, &penalty);
      } else if (is_fact_supported_in_relaxed_plan(p)) {
        R->act_time = std::fmax(R->act_time, time_f(p, l) - get_action_time(a, 0));
      } else if (!reached(p)) {
        if (RvR.penalize_inconsistence == 2 && constr_is(UNSUP_FACT, p)) penalty += 1.0f;
        x.take_record(p);
      }
      if (x.stop) return x.result;
    }
    T = RvR.ins_weight_prec * R->weight;
  }

  if (RvR.ins_weight_mutex != 0.0f) {
    const int m = RvR.mutex_and_additive_effects
                      ? graph_mutex_noop_at_start(a, l)
                      : count_mutex_facts(a, Hvar.needed_bit_vect_facts, Hvar.supp_preconds_bit_vect,
                                          Hvar.true_bit_vect_facts);
    T += RvR.ins_weight_mutex * RvR.weight_mutex_in_relaxed_plan * (float)m;
    if (caching) last_best_act_cost[a].num_mutex = m;
  } else if (caching) {
    last_best_act_cost[a].num_mutex = 0;
  }

  if (RvR.timed_facts && RvR.bit_vect_timed_prec_actions != nullptr &&
      test_bit(RvR.bit_vect_timed_prec_actions, (size_t)a)) {
    int n = 0;
    const float s = search_for_pc_intervals(a, 0, &n, R->act_time);
    if (n > 0) {
      T += (float)n;
      R->act_cost += 10.0f;
      R->act_time += 10.0f;
    }
    if (s > 0.0f && s > R->act_time) R->act_time = s;
  }

  if (RvR.input_plan_given == 1 && Hvar.input_plan_uses != nullptr && Hvar.input_plan_uses[a] < 1 &&
      RvR.weight_input_plan_cost != 0.0f)
    penalty += (float)RvR.penalization_coeff;

  R->weight = T + graph_numeric_interference(a, l) + penalty + 1.0f;
  R->act_cost += get_action_cost(a, l, nullptr);
  R->act_time += get_action_time(a, 0);
  if (caching) last_best_act_cost[a].act_time = R->act_time;
  if (R->num_actions < MAXCOST) R->num_actions += 1;

  float result = R->weight;
  if (t < FLT_MAX && RvR.timed_facts) {
    for (int r = 0; r < gnum_timed_facts; r++) {
      if (gtimed_fct_bitarray == nullptr || gtimed_fct_bitarray[r] == nullptr) continue;
      for (int i = 0; i < gnum_tmd_interval[r]; i++)
        if (test_bit(gtimed_fct_bitarray[r], (size_t)i) && gtimed_fct_vect[r][i].slack < t + R->act_time)
          result += 1.0f;
    }
  }
  return result;
}

float evaluate_action_cost_from_list(int a, int l, EvalCost* R, const EvalCost* B, float t) {
  drop_step_caches_after_graph_change();
  if (gef_conn[a].has_numeric_precs) return best_action_evaluation(a, l, R, B, t);
  ActionCostCache& c = last_best_act_cost[a];
  if (c.step != RvR.total_num_try || c.level != l) {
    c.num_precs = 0;
    c.step = RvR.total_num_try;
    c.level = l;
    return best_action_evaluation(a, l, R, B, t);
  }
  for (int i = 0; i < c.num_precs; i++) {
    if (reached(c.prec_facts[i])) continue;
    const float v = c.prec_num_actions[i];
    R->weight = v + 1.0f + (float)c.num_mutex;
    R->num_actions = (int)v;
    R->act_cost = v + get_action_cost(a, l, nullptr);
    R->act_time = c.act_time;
    R->num_incons_solved = 0;
    return R->weight;
  }
  return best_action_evaluation(a, l, R, B, t);
}

int choose_best_action_for_unsup_num_fact(int comparison, int l, int* b_out, int* bl_out, EvalCost* B, int al,
                                          float t) {
  const int k = comparison < 0 ? -comparison : comparison;
  B->weight = B->act_cost = B->act_time = FLT_MAX;
  B->num_incons_solved = 0;
  static int list[MAX_NUM_ACTIONS_LIST + 1];
  list[MAX_NUM_ACTIONS_LIST] = 0;
  create_neighborhood_for_compvar(k, 1, 0, list, 1, l);
  int count = list[MAX_NUM_ACTIONS_LIST];
  if (count > MAX_NUM_ACTIONS_LIST) count = MAX_NUM_ACTIONS_LIST;
  if (count <= 0) return -1;

  const CompositeNumVar& cmp = gcomp_var[k];
  const float* mx = Hvar.common_level_max_values;
  const float* mn = Hvar.common_level_min_values;
  int b = -1, bl = 0, best_n = 1, n = 1;
  EvalCost R{};
  for (int i = 0; i < count; i++) {
    const int m = list[i];
    if (m < 0 || m >= gnum_ef_conn) continue;
    const EfConn& ef = gef_conn[m];
    n = 1;
    for (int j = 0; j < ef.num_numeric_effects; j++) {
      const DescNumEff& d = ef.numeric_effects[j];
      if (d.lval < 0 || Numeric.affects == nullptr || Numeric.affects[d.lval] == nullptr ||
          !test_bit(Numeric.affects[d.lval], (size_t)k))
        continue;
      const CompositeNumVar& e = gcomp_var_effects[d.effect];
      const float amount = e.second_op >= 0 ? mx[e.second_op] : 0.0f;
      const int x = cmp.first_op, y = cmp.second_op;
      switch (e.op) {
        case INCREASE_OP: n = achiever_repetitions(mn[y] - mx[x], amount); break;
        case DECREASE_OP: {
          // The needed decrease divided by the amount, truncated toward 0.
          const double q = (double)(mx[y] - mn[x]) / (double)amount;
          if (amount == 0.0f || !std::isfinite(q) || std::fabs(q) >= (double)MAXCOST) n = MAXCOST;
          else n = -(int)std::ceil(q);
          break;
        }
        case ASSIGN_OP: n = 1; break;
        case SCALE_UP_OP:
        case SCALE_DOWN_OP:
          tav_fatal(stdout, 1, "\nThis version of TAV doesn't support SCALE_UP and SCALE_DOWN effects\n");
        default: break;
      }
      break;
    }
    if (n < 1) n = 1;
    if (m == Hvar.removed_act && count > 1) continue;
    if (ef.level < 0 || ef.level > l) continue;
    if (RvR.heuristic <= 3) {
      // The quick estimate of the max-combined evaluation; n not added.
      R.weight = fast_insertion_action_cost(m, l, al);
      R.act_cost = get_action_cost(m, l, nullptr);
      R.act_time = get_action_time(m, l);
      R.num_incons_solved = 0;
    } else {
      if (RvR.fast_best_action_evaluation) evaluate_action_cost_from_list(m, l, &R, B, t);
      else best_action_evaluation(m, l, &R, B, t);
      R.weight += (float)n;
    }
    if (R.weight < B->weight || (R.weight == B->weight && weight_cost(&R) < weight_cost(B))) {
      B->weight = R.weight;
      B->num_incons_solved = R.num_incons_solved;
      B->act_cost = R.act_cost + (float)n * get_action_cost(m, l, nullptr);
      B->act_time = R.act_time + (float)n * get_action_time(m, l);
      b = m;
      bl = l;
      best_n = n;
    }
    if (B->weight <= 0.0f) break;
  }
  *b_out = b;
  *bl_out = b >= 0 ? bl : 0;
  return b >= 0 ? best_n : n;
}

float time_f(int p, int l) {
  GraphLevel* gl = (l >= 0 && l <= MAX_PLAN_LENGTH) ? vectlevel[l] : nullptr;
  return gl != nullptr ? gl->fact[p].time_f : 0.0f;
}
