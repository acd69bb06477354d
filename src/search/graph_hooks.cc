// What the action graph asks of the local search: the Lagrange multipliers
// of mutex conflicts and the count of an action's useful effects.
#include <cstdio>

#include "base/fatal.h"
#include "graph/action_subgraph.h"
#include "graph/search_callbacks.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/queries.h"
#include "base/settings.h"
#include "search/move_choice.h"

// Raises lambda_me of the action and marks it as raised in this step
// (lambda_flags 0 -> 2, 1 -> 3).
float update_mutex(int a) {
  EfConn& ef = gef_conn[a];
  ef.lambda_me = check_value(ef.lambda_me + RvR.lm_incrprec);
  if (ef.lambda_flags == 0) ef.lambda_flags = 2;
  else if (ef.lambda_flags == 1) ef.lambda_flags = 3;
  return ef.lambda_me;
}

void update_mutex_multilevel(int level, int a) {
  GraphLevel* lv = vectlevel[level];
  if (lv == nullptr || lv->lm_me_vect == nullptr) return;
  lv->lm_me_vect[a] = check_value(lv->lm_me_vect[a] + RvR.lm_incrprec);
  if (lv->lm_updated == 0) lv->lm_updated = 2;
  else if (lv->lm_updated == 1) lv->lm_updated = 3;
}

int action_eff_cost(ActionNode* act) {
  if (act->w_is_used == 0)
    tav_fatal(stdout, 1,
              "\n\nWarning:  The code contains a bug. \n   If the source code is not available, please contact the "
              "authors of TAV.\n");
  const int a = act->position;
  const GraphLevel* next = vectlevel[*act->level + 1];
  const EfConn& ef = gef_conn[a];
  int count = 0;
  for (int i = 0; i < ef.num_A; i++) {
    const int f = ef.A[i];
    if (f >= 0 && test_bit(next->true_crit_vect, f)) count++;
  }
  if (ef.sf != nullptr)
    for (int i = 0; i < ef.sf->num_A_start; i++) {
      const int f = ef.sf->A_start[i];
      if (f >= 0 && !is_fact_in_delete_effects(a, f) && next->fact[f].w_is_goal != 0) count++;
    }
  return count;
}
