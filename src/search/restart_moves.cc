#include "search/restart_moves.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "base/state.h"
#include "graph/action_cost.h"
#include "graph/action_subgraph.h"
#include "graph/graph_alloc.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "graph/propagation.h"
#include "graph/restart.h"
#include "graph/time.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "heuristic/search_callbacks.h"
#include "plans/diagnostics.h"
#include "plans/plan_lists.h"

namespace {

// Picked-level table of a removal move: -1 not picked, else the level.
int picked[MAX_PLAN_LENGTH];

void clear_picks() {
  for (int& p : picked) p = -1;
}

void pick(int level) {
  if (level >= 0 && level < MAX_PLAN_LENGTH) picked[level] = level;
}

GraphLevel* level_at(int l) {
  if (l < 0 || l > MAX_PLAN_LENGTH || l >= RvR.num_vectlevel) return nullptr;
  return vectlevel[l];
}

// The action the level holds (in the plan or not), -1 when none.
int action_at(int l) {
  const GraphLevel* lev = level_at(l);
  return lev == nullptr ? -1 : lev->action.position;
}

bool action_in_use_at(int l) {
  const GraphLevel* lev = level_at(l);
  return lev != nullptr && lev->action.position >= 0 && lev->action.w_is_used > 0;
}

void remove_at(int l) {
  const int a = action_at(l);
  if (a < 0) return;
  if (RvR.info_search > 2) printf("\n   restart: remove %s from level %d", print_op_name_string(a, temp_name), l);
  RvR.num_inconsistences = inconsistency_count();
  remove_action_through_plan_change(a, l, RvR.remove_useless_acts);
}

bool adds_at_start(int a, int f) {
  const SpecialFacts* sf = gef_conn[a].sf;
  return sf != nullptr && list_contains(sf->A_start, sf->num_A_start, f);
}

// Action a needs f at start, or over all without adding it at start itself.
bool consumes(int a, int f) {
  const EfConn& e = gef_conn[a];
  if (list_contains(e.PC, e.num_PC, f)) return true;
  return e.sf != nullptr && list_contains(e.sf->PC_overall, e.sf->num_PC_overall, f) && !adds_at_start(a, f);
}

bool produces(int a, int f) { return list_contains(gef_conn[a].A, gef_conn[a].num_A, f) || adds_at_start(a, f); }

bool noop_in_use(int l, int f) {
  const GraphLevel* lev = level_at(l);
  return lev != nullptr && lev->noop[f].w_is_used > 0;
}

// Removes the later actions that consume fact f added by the action at b,
// as long as f is carried upward.
void remove_consumers(int b, int f) {
  if (f < 0) return;
  for (int l = b + 1; l < RvR.curr_plan_length; l++) {
    const int a = action_at(l);
    if (a >= 0 && consumes(a, f)) remove_at(l);
    if (!noop_in_use(l, f)) break;
  }
}

// Removes the earlier actions that produce condition c of the action at b,
// down to the first level c can hold and while c is carried to the level
// above.
void remove_producers(int b, int c) {
  if (c < 0) return;
  const int bottom = gft_conn[c].level - 1;
  for (int l = b - 1; l >= 0 && l >= bottom; l--) {
    const int a = action_at(l);
    if (a >= 0 && produces(a, c)) remove_at(l);
    if (!noop_in_use(l, c)) break;
  }
}

// What every removal move does once the picks are made: repeated actions
// are picked at both levels, then each picked action goes with its
// consumers above and its producers below.
void remove_picked_actions() {
  const int length = RvR.curr_plan_length;
  // An action that stands at two levels goes at both as soon as either is
  // picked: each occurrence is paired with the next one, lowest first, so a
  // pick travels along all occurrences.
  for (int j = 0; j < length - 1; j++) {
    const int a = action_at(j);
    if (a < 0) continue;
    for (int k = j + 1; k < length; k++) {
      if (action_at(k) == a) {
        if (picked[j] < 0 || picked[k] < 0) {
          pick(k);
          pick(j);
        }
        break;
      }
    }
  }
  for (int b = 0; b < RvR.curr_plan_length && b < MAX_PLAN_LENGTH; b++) {
    if (picked[b] < 0) continue;
    const int a = action_at(b);
    if (a < 0) continue;
    const EfConn& e = gef_conn[a];
    std::vector<int> later(e.A, e.A + e.num_A);
    if (e.sf != nullptr) later.insert(later.end(), e.sf->A_start, e.sf->A_start + e.sf->num_A_start);
    for (int f : later) remove_consumers(b, f);
    std::vector<int> earlier(e.PC, e.PC + e.num_PC);
    if (e.sf != nullptr) earlier.insert(earlier.end(), e.sf->PC_overall, e.sf->PC_overall + e.sf->num_PC_overall);
    for (int c : earlier) remove_producers(b, c);
    remove_at(b);
  }
}

ActionNode* held_action(ActionNode* act) {
  if (act == nullptr || act->level == nullptr) return nullptr;
  const GraphLevel* lev = level_at(*act->level);
  if (lev == nullptr || &lev->action != act || act->position < 0) return nullptr;
  return act;
}

float start_time(const ActionNode* act) { return act->time_f - get_action_time(act->position, *act->level); }

// Critical-path roulette from `supporter`: draws until the shared pick count
// reaches `target` (at least one draw); `t` is the time the first draw
// spans.
void critical_path_roulette(ActionNode* supporter, float t, int target, int* picks) {
  if (RvR.min_action_time == 0.0f) RvR.min_action_time = 1.0f;
  const float t0 = t;
  ActionNode* from = supporter;
  do {
    if (t == 0.0f) t = t0;
    double u = (double)t / RvR.min_action_time;
    if (!(u >= 1.0)) u = 1.0;
    if (u > (double)RAND_MAX) u = (double)RAND_MAX;
    const float theta = (float)roulette_draw((long)std::trunc(u)) * RvR.min_action_time;
    float sum = 0.0f;
    ActionNode* act = from;
    ActionNode* chosen = nullptr;
    // A chain whose durations add up to nothing could never reach the
    // threshold: one pass without growth ends the draw.
    float sum_at_pass = -1.0f;
    while (act != nullptr) {
      sum += get_action_time(act->position, *act->level);
      if (theta <= sum) {
        chosen = act;
        break;
      }
      act = held_action(act->action_f);
      if (act == nullptr) {
        if (sum <= sum_at_pass) break;
        sum_at_pass = sum;
        act = supporter;
      }
    }
    if (chosen == nullptr) break;
    pick(*chosen->level);
    (*picks)++;
    if (RvR.info_search > 5)
      printf("\n__________ RANDOM CHOICE %s level %d time %.2f", print_op_name_string(chosen->position, temp_name),
             *chosen->level, chosen->time_f);
    t = start_time(chosen);
    from = held_action(chosen->action_f);
    if (from == nullptr) from = supporter;
  } while (*picks < target);
}

}  // namespace

long roulette_draw(long range) {
  const long r = random();
  return range < 1 ? 0 : r % range;
}

void restart_MetricMinimizeCost() {
  clear_picks();
  float total = 0.0f;
  if (RvR.maximize) {
    for (int l = 0; l < RvR.curr_plan_length; l++) {
      if (!action_in_use_at(l)) continue;
      const float c = get_action_cost(action_at(l), l, nullptr);
      if (c > 0.0f) total += c;
    }
  } else {
    total = std::fabs(RvR.best_plan_quality);
  }
  if (!(total > 0.0f)) return;

  const int target = RvR.num_plan_actions / 5;
  const double x = RvR.timed_facts ? std::fabs(RvR.qs_plan_quality) : total;
  const long range = x >= (double)RAND_MAX ? (long)RAND_MAX : (long)std::ceil(x);
  // A threshold above the costs of the present plan finds no level; such
  // draws count towards a bound so that the move always ends.
  const int max_draws = 100 * (target > 0 ? target : 1);
  int picks = 0, draws = 0;
  do {
    draws++;
    const float theta = (float)roulette_draw(range);
    float sum = 0.0f;
    for (int l = 0; l < RvR.curr_plan_length; l++) {
      if (action_in_use_at(l)) {
        const float c = std::fabs(get_action_cost(action_at(l), l, nullptr));
        if (c > 0.0f) sum += c;
      }
      if (theta <= sum) {
        if (action_in_use_at(l)) {
          pick(l);
          picks++;
          if (RvR.info_search > 5)
            printf("\n__________ RANDOM CHOICE %s level %d pos %d cost %.2f time %.2f",
                   print_op_name_string(action_at(l), temp_name), l, action_at(l),
                   get_action_cost(action_at(l), l, nullptr), get_action_time(action_at(l), l));
        }
        break;
      }
    }
  } while (picks < target && draws < max_draws);
  remove_picked_actions();
}

void restart_MetricTemporalCost() {
  clear_picks();
  const State* goal = RvR.goal_state;
  const GraphLevel* top = level_at(RvR.curr_plan_length);
  if (goal == nullptr || top == nullptr) return;
  ActionNode* last = held_action(RvR.last_ending_action);

  // Time at which each goal holds at the goal level; -1 when it does not.
  std::vector<float> times((size_t)goal->num_facts, -1.0f);
  std::vector<ActionNode*> supporters((size_t)goal->num_facts, nullptr);
  float tm = -1.0f;
  for (int i = 0; i < goal->num_facts; i++) {
    const int g = goal->facts[i];
    if (g >= 0) {
      const FactNode& n = top->fact[g];
      if (n.w_is_true <= 0) continue;
      times[i] = n.time_f;
      supporters[i] = held_action(n.action_f);
    } else {
      if (last == nullptr || !is_num_prec_satisfied(-g, RvR.curr_plan_length)) continue;
      times[i] = last->time_f;
      supporters[i] = last;
    }
    if (times[i] > tm) tm = times[i];
  }
  int k = 0;
  for (float t : times)
    if (tm >= 0.0f && t == tm) k++;
  if (k == 0) return;

  const int target = RvR.num_plan_actions / 5 / k;
  int picks = 0;
  for (int i = 0; i < goal->num_facts; i++) {
    if (times[i] != tm || supporters[i] == nullptr) continue;
    critical_path_roulette(supporters[i], tm, target, &picks);
  }
  remove_picked_actions();
}

void restart_TimedFct() {
  printf("\n\nrestart_TimedFct");
  clear_picks();
  const int m = RvR.num_unsup_tmd_facts;
  if (m <= 0) return;
  const int target = RvR.num_plan_actions / 10 / m;
  int picks = 0;
  // The moves below change the list: its actions are collected first.
  std::vector<ActionNode*> starts;
  for (int i = 0; i < m; i++) {
    GraphLevel* lev = level_at(*unsup_tmd_facts[i]->level);
    if (lev == nullptr || lev->action.position < 0) continue;
    ActionNode* act = &lev->action;
    if (held_action(act->action_f) == nullptr) continue;
    starts.push_back(act);
  }
  for (ActionNode* act : starts) critical_path_roulette(act, act->time_f, target, &picks);
  remove_picked_actions();
}

namespace {

// Actions that raise the maximised metric, and the sum of their absolute
// costs; made at the first call and kept for the run.
bool maximizing_made = false;
int maximizing_list[MAX_NUM_ACTIONS_LIST + 1];
float maximizing_weight = 0.0f;
// Entry chosen by the previous draw; -1 before the first.
int maximizing_last = -1;

}  // namespace

void restart_MetricMaximizeCost() {
  if (!maximizing_made) {
    maximizing_made = true;
    maximizing_list[MAX_NUM_ACTIONS_LIST] = 0;
    if (goptimization_exp >= 0) create_neighborhood_for_compvar(goptimization_exp, 1, 0, maximizing_list, 1, -1);
    int n = maximizing_list[MAX_NUM_ACTIONS_LIST];
    if (n < 0 || n > MAX_NUM_ACTIONS_LIST) n = maximizing_list[MAX_NUM_ACTIONS_LIST] = 0;
    maximizing_weight = 0.0f;
    for (int i = 0; i < n; i++) maximizing_weight += std::fabs(gef_conn[maximizing_list[i]].cost);
    // Said once: the list is made once and every restart would repeat it.
    if (n == 0) printf("\nWarning: there are no maximizing actions.\n");
  }
  const int a = maximizing_list[MAX_NUM_ACTIONS_LIST];
  if (a == 0) return;
  const int insertions = a < 10 ? a : a < 30 ? 10 : a < 90 ? a / 3 : 30;
  if (RvR.info_search > 0) printf("\n\n----- Start inizialization: Insert Action for maximize plan quality");
  const double w = maximizing_weight;
  const long range = w >= (double)RAND_MAX ? (long)RAND_MAX : (long)std::trunc(w);
  for (int n = 0; n < insertions; n++) {
    const float theta = (float)roulette_draw(range);
    int chosen;
    if (theta == 0.0f) {
      chosen = maximizing_last < 0 ? 0 : maximizing_last;
    } else {
      int i = maximizing_last + 1;
      float sum = 0.0f;
      chosen = -1;
      for (int visited = 0; visited < a; visited++, i++) {
        if (i >= a) i = 0;
        sum += std::fabs(gef_conn[maximizing_list[i]].cost);
        chosen = i;
        if (theta <= sum) break;
      }
    }
    maximizing_last = chosen;
    const int act = maximizing_list[chosen];
    if (RvR.info_search > 1) printf("\n   insert %s at the goal level", print_op_name_string(act, temp_name));
    RvR.num_inconsistences = inconsistency_count();
    insert_remove_action(act, RvR.curr_plan_length, C_T_INSERT_ACTION, RvR.remove_useless_acts);
  }
  if (RvR.info_search > 0) printf("\n\n----- End Inizialization -----");
}

void restart_search() {
  RvR.initializing = 1;
  if (RvR.info_search > 1) printf("\n\n^^^^RESTART_SEARCH: Remove/Add some actions to make inconsitence");
  if (RvR.info_search > 2) print_actions_in_subgraph();
  if (RvR.neighb_with_timed_fa == 0 && RvR.num_unsup_tmd_facts > 0) restart_TimedFct();
  if (RvR.maximize) {
    if (RvR.best_plan_quality != 0.0f) restart_MetricMinimizeCost();
    restart_MetricMaximizeCost();
  } else if (RvR.eval_weight_time >= RvR.eval_weight_cost) {
    restart_MetricTemporalCost();
  } else {
    restart_MetricMinimizeCost();
  }
  if (RvR.info_search > 1) printf("\n^^^^END RESTART_SEARCH");
  RvR.initializing = 0;
}

void restore_empty_action_graph(State* start, State* goal) {
  const int g = RvR.stored_plan_length;
  if (g < 0 || g >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  int fact_goals = 0;
  for (int i = 0; i < goal->num_facts; i++)
    if (goal->facts[i] >= 0) fact_goals++;

  RvR.curr_plan_length = g;
  hold_levels(g);
  RvR.num_vectlevel = g + 1;
  reset_plan();

  GraphLevel* lev = vectlevel[g];
  for (int i = 0; i < goal->num_facts; i++) {
    const int entry = goal->facts[i];
    if (entry < 0) {
      set_num_need(lev->numeric, -entry, (int16_t)(lev->numeric.w_is_goal[-entry] + 1));
      if (!is_num_prec_satisfied(-entry, g)) insert_unsup_numeric_fact(-entry, g);
      continue;
    }
    gft_conn[entry].prec_weight = 1.0f;
    gft_conn[entry].goal_weight = 1.0f;
    enter_fact_goal(lev, entry);
  }
  lev->num_prec = fact_goals;
  RvR.num_false_needed = fact_goals;
  if (RvR.temporal_problem) RvR.noop_time_propagation = 1;

  GraphLevel* zero = vectlevel[0];
  for (int i = 0; i < start->num_facts; i++) {
    const int f = start->facts[i];
    zero->fact[f].w_is_true = 1;
    enter_initial_fact(zero, f);
  }
  zero->num_fact = start->num_facts;
  RvR.num_inconsistences = inconsistency_count();
  if (RvR.info_search > 5 && RvR.verbose) {
    print_num_levels_and_actions();
    if (RvR.temporal_problem) print_temporal_plan(g);
  }
}

void load_quasi_sol() {
  if (RvR.info_search > 1) printf("\n   ==> Insert action from stored plan in present plan\n ");
  int counter = 0;
  for (PlanAction* p = RvR.plan_actions; p != nullptr; p = p->next, counter++) {
    const int a = p->act_pos;
    if (a < 0 || a >= gnum_ef_conn || gef_conn[a].level > counter) continue;
    // The stored plan may hold more actions than the graph has levels; the
    // insertion then opens levels below the goal level.
    const int level = counter <= RvR.curr_plan_length ? counter : RvR.curr_plan_length;
    if (RvR.info_search > 1) printf("\nInitialize->insert action %s  in level %d", print_op_name_string(a, temp_name), level);
    RvR.num_inconsistences = inconsistency_count();
    insert_remove_action(a, level, C_T_INSERT_ACTION, RvR.remove_useless_acts);
  }
  // The threats the stored plan leaves are not repaired.
  while (RvR.num_treated_c_l > 0) {
    Inconsistence* e = treated_c_l[RvR.num_treated_c_l - 1];
    GraphLevel* l = e->level == nullptr ? nullptr : level_at(*e->level);
    if (l == nullptr || &l->level != e->level) graph_internal_error(__LINE__, "threat on a level that is not held");
    remove_treated_noop(&l->noop[e->fact]);
  }
  RvR.num_inconsistences = inconsistency_count();
  if (RvR.info_search > 1) printf("\n END INITIALIZE");
}
