// Choice of numeric and timed inconsistencies and the graph side of a timed
// repair.
#include "search/repair_choice.h"

#include <cstdio>
#include <cstdlib>

#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/time.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/timed.h"
#include "heuristic/dg_inform.h"
#include "heuristic/incons_plans.h"

int choose_min_cost_unsup_num_fact() {
  RvR.num_fact_chosen = 1;
  int choice = 0;
  if (RvR.i_choice == 3 || RvR.i_choice == 5) {
    int best = 0;
    for (int i = RvR.num_unsup_num_fact - 1; i >= 0; i--) {
      const int l = *unsup_num_fact[i]->level;
      if (l > best) {
        best = l;
        choice = i;
      }
    }
    return choice;
  }
  int best = 100000;
  for (int i = RvR.num_unsup_num_fact - 1; i >= 0; i--) {
    const int l = *unsup_num_fact[i]->level;
    if (l < best || (l == best && (random() & 1))) {
      best = l;
      choice = i;
    }
  }
  return choice;
}

namespace {

float entry_cost(int f, int l) {
  dg_inform* rec = nullptr;
  get_dg_fact_cost(f, l, &rec);
  if (rec == nullptr) return 100000.0f;
  return RvR.verify_inc_choice ? (float)rec->num_actions : rec->totcost;
}

}  // namespace

int choose_min_cost_unsup_tmd_fact() {
  const int n = RvR.num_unsup_tmd_facts;
  // No entry: nothing to choose (and no draw modulo 0).
  if (n <= 0) return -1;
  // The facts are ranked on the plan as it stands.
  const PlanHeldForRanking held;
  const int s = RvR.i_choice;
  float v = s == 5 ? 0.0f : 100000.0f;
  int lb = (s == 2 || s == 21 || s == 22 || s == 23) ? 100000 : 0;
  float cb = 100000.0f;
  int choice = (int)(random() % n);
  for (int i = n - 1; i >= 0; i--) {
    const int l = *unsup_tmd_facts[i]->level;
    const int f = unsup_tmd_facts[i]->fact;
    switch (s) {
      case 2:
        if (l < lb || (l == lb && (random() & 1))) lb = l, choice = i;
        break;
      case 3:
        if (l > lb) lb = l, choice = i;
        break;
      case 4: {
        const float c = entry_cost(f, l);
        if (c < v || (c == v && (random() & 1))) v = c, choice = i;
        break;
      }
      case 5: {
        const float c = entry_cost(f, l);
        if (c > v || (random() & 1)) v = c, choice = i;
        break;
      }
      case 21: {
        const float c = entry_cost(f, l);
        if (l < lb) lb = l, v = c, choice = i;
        else if (l == lb && c < v) v = c, choice = i;
        break;
      }
      case 22:
      case 23: {
        // Ranked by the number of open facts the supporting relaxed plan
        // threatens, then by the time it gives the fact.
        float sc = 0.0f, tm = 0.0f;
        const float c = compute_constr_fact(f, f, l, 1, l, &sc, &tm);
        if (l < lb) {
          lb = l, cb = c, v = tm, choice = i;
        } else if (l == lb) {
          const bool better = s == 22 ? c > cb : c < cb;
          if (better) cb = c, v = tm, choice = i;
          else if (c == cb && (tm < v || (tm == v && (random() & 1)))) v = tm, choice = i;
        }
        break;
      }
      default:
        break;
    }
  }
  return choice;
}

namespace {

bool is_at_end_precond(int a, int f) {
  const TimedPreconds* tp = gef_conn[a].timed_preconds;
  if (tp == nullptr) return false;
  for (int i = 0; i < tp->num_PC_end; i++)
    if (tp->PC_end[i] == f) return true;
  return false;
}

}  // namespace

int timed_shift_and_critical_path(FactNode* node, float* shift, int* levels, int cap) {
  const int L = *node->level;
  const int f = node->position;
  if (L > RvR.curr_plan_length || L < 0) return 0;
  ActionNode* act = &vectlevel[L]->action;
  if (act->position < 0) return 0;
  const int a = act->position;
  const int r = (f >= 0 && f < gnum_ft_conn) ? ginterval_idx[f] : -1;
  const int w = (r >= 0 && act->PC_interval != nullptr) ? latest_window_of_row(act->PC_interval, r) : -1;
  if (r >= 0 && w < gnum_tmd_interval[r] - 1) {
    const float d = get_action_time(a, L);
    const float s = act->time_f - d;
    const TimedInterval& next = gtimed_fct_vect[r][w + 1];
    float want = is_at_end_precond(a, f) ? next.end - d : next.start;
    if (want < s) want = s;
    *shift = want;
    // The action already holds windows: re-choose them from the wanted
    // start, moving it between the window lists (choosing afresh would list
    // it twice).
    *shift = check_time_interval(act, want);
    // Re-timed from its conditions alone, the action would take its earlier
    // window again: its start stays at the shifted one or later.
    if (*shift >= 0.0f && *shift != act->time_f + d) insert_time_from(act, *shift);
  }
  if (RvR.info_search > 2 && RvR.verbose) {
    char buf[NAME_BUF_SIZE];
    printf("\n\nEvaluate neighborhood : searching in CRITICAL PATH of %s", print_op_name_string(a, buf));
  }
  int n = 0;
  float sum = 0.0f;
  // The path ends at a node that holds no plan action: it has no
  // predecessor of its own, and there is nothing to remove there.
  for (ActionNode* b = act; b != nullptr && b->position >= 0 && n < cap; b = b->action_f) {
    const int bl = *b->level;
    levels[n++] = bl;
    sum += get_action_time(b->position, bl);
    slack_vect[bl] = sum;
    if (RvR.info_search > 2 && RvR.verbose) {
      char buf[NAME_BUF_SIZE];
      printf("\nNew action in neighborhood: %s at level %d", print_op_name_string(b->position, buf), bl);
    }
  }
  return n;
}
