// The plan output's listings and checks for the action graph.
#include "graph/plans_callbacks.h"

#include <cstdio>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"

void print_actions_in_subgraph() {
  printf("\n\n>>> ACTIONS in subgraph");
  char buf[NAME_BUF_SIZE];
  for (int l = RvR.curr_plan_length - 1; l >= 0; l--) {
    const GraphLevel* lev = vectlevel[l];
    if (lev == nullptr || lev->action.position < 0) continue;
    const ActionNode& a = lev->action;
    printf("\nLevel %d: %s", l, print_op_name_string(a.position, buf));
    if (RvR.temporal_problem)
      printf(", start_time %.4f, end_time %.4f", a.time_f - get_action_time(a.position, l), a.time_f);
    printf("  pos %d", a.position);
  }
  printf("\n");
}

namespace {

bool bit(const uint32_t* set, int i) { return set != nullptr && test_bit(set, (size_t)i); }

void check_facts(const GraphLevel* lev, int l) {
  char buf[NAME_BUF_SIZE];
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    if (gft_conn[f].level < 0 || gft_conn[f].level > l) continue;
    const FactNode& fn = lev->fact[f];
    const char* name = print_ft_name_string(f, buf);
    if ((fn.w_is_true > 0) != bit(lev->fact_vect, f))
      printf("\nFact error %s w_is_true %d bit %d  level %d position %d", name, fn.w_is_true, bit(lev->fact_vect, f),
             l, f);
    if ((fn.w_is_goal > 0) != bit(lev->prec_vect, f))
      printf("\nFact error %s w_is_goal %d bit %d level %d ", name, fn.w_is_goal, bit(lev->prec_vect, f), l);
    if (bit(lev->false_crit_vect, f) && !(fn.w_is_goal > 0 && fn.w_is_true <= 0))
      printf("\nFact error False critic %s w_is_goal %d w_is_true %d bit %d  level %d", name, fn.w_is_goal,
             fn.w_is_true, 1, l);
    if (bit(lev->true_crit_vect, f) && !(fn.w_is_goal > 0 && fn.w_is_true > 0))
      printf("\nFact error True critic %s w_is_goal %d w_is_true %d bit %d level %d ", name, fn.w_is_goal,
             fn.w_is_true, 1, l);
  }
}

void check_noops(const GraphLevel* lev, int l) {
  char buf[NAME_BUF_SIZE];
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    const NoopNode& n = lev->noop[f];
    const char* name = print_noop_name_string(f, buf);
    if ((n.w_is_used > 0) != bit(lev->noop_act_vect, f))
      printf("\nNoop error %s w_is_used %d bit %d  level %d", name, n.w_is_used, bit(lev->noop_act_vect, f), l);
    if ((n.w_is_goal > 0) != bit(lev->noop_prec_act_vect, f))
      printf("\nNoop error %s w_is_goal %d bit %d  level %d", name, n.w_is_goal, bit(lev->noop_prec_act_vect, f), l);
    if (n.w_is_overall == DEL_START && n.w_is_used > 0)
      printf("\nNoop error: DEL_START noop used -  noop %s w_is_used %d w_is_overall %d level %d", name, n.w_is_used,
             n.w_is_overall, l);
    if (n.w_is_overall == ADD_START && n.w_is_used <= 0)
      printf("\nNoop error: ADD_START noop not used -  noop %s w_is_used %d w_is_overall %d level %d", name,
             n.w_is_used, n.w_is_overall, l);
    // A fact deleted at the end of the level's action cannot be carried on.
    if (n.w_is_overall == NADD_DEL && n.w_is_used > 0) {
      if (lev->fact[f].w_is_true > 0)
        printf("\nNoop error: NADD_DEL noop used fact true -  noop %s w_is_used %d w_is_overall %d level %d", name,
               n.w_is_used, n.w_is_overall, l);
      else
        printf("\nNoop error: NADD_DEL noop used fact false -  noop %s w_is_used %d w_is_overall %d level %d", name,
               n.w_is_used, n.w_is_overall, l);
    }
  }
}

}  // namespace

void check_plan(int n) {
  if (n != RvR.curr_plan_length) {
    printf("\nCheck Plan max_time error... %d %d", n, RvR.curr_plan_length);
    n = RvR.curr_plan_length;
  }
  printf("\nCheck Plan... %s:%d, max %d", "check", 622, n);
  for (int l = 0; l < RvR.num_vectlevel && l <= MAX_PLAN_LENGTH; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (lev == nullptr) continue;
    if (lev->modified != 0 || lev->level != l) {
      printf("\n MODIFIED %d, vectlevel %d, level %d", lev->modified, l, lev->level);
      // A level record out of place is an internal error.
      if (lev->level != l) tav_fatal(stdout, 1, "\n ERROR level %d\n", l);
    }
    check_facts(lev, l);
    if (l >= n) break;
    check_noops(lev, l);
  }
}
