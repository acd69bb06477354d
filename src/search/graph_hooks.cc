// What the action graph asks of the local search: the Lagrange multipliers
// of mutex conflicts and the count of an action's useful effects.
#include <cstdio>

#include "base/fatal.h"
#include "graph/action_subgraph.h"
#include "graph/search_callbacks.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/queries.h"

// The real one raises lambda_me of the action (clamped to its range) and
// marks it as raised in this step (lambda_flags 0 -> 2, 1 -> 3). The
// multipliers only weigh the evaluation of moves, which does not exist yet.
float update_mutex(int a) { return gef_conn[a].lambda_me; }

// The real one raises lm_me_vect[a] of the level and sets its lm_updated.
void update_mutex_multilevel(int, int) {}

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

// The real one fills the local search's neighbourhood with the moves that
// repair the threat. Until the local search exists no move is offered, so a
// restart drops the threats of a stored plan.
int define_neighborhood_for_threats(NoopNode*, int) { return 0; }
