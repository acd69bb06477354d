// Neighbourhoods and moves of the numeric, timed and derived repairs.
#include "search/repair_moves.h"
#include "search/restart_moves.h"

#include <cstdio>
#include <cstdlib>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "plans/diagnostics.h"
#include "heuristic/cri_levels.h"
#include "heuristic/eval_cost.h"
#include "search/derived_support.h"
#include "search/move_choice.h"
#include "search/neighborhood.h"
#include "search/repair_choice.h"

namespace {

// True with probability noise/noise_denom, e.g. noise 1 and noise_denom 10 give one call in ten;
// never true when noise_denom is 0 or negative.
bool noisy() { return RvR.noise_denom > 0 && (int)(random() % RvR.noise_denom) < RvR.noise; }
bool traced(int k) { return RvR.verbose && RvR.info_search > k; }

// The numeric candidate actions (count after the last entry).
int neighbors[MAX_NUM_ACTIONS_LIST + 1];

}  // namespace

// Builds the numeric neighbourhood in three steps: collects the candidate actions for the
// comparison at level l, turns each into an insertion at that level, then adds the removal moves
// for the comparison false there.
int define_neighborhood_for_numeric_actions(Inconsistence* incons, int reset) {
  if (reset) reset_neighborhood();
  const int l = *incons->level;
  // The cri values are brought up to level l before any candidate is sought.
  verify_cri_until_level(l);
  // The count lives in the last slot; zeroing it empties the list before
  // create_neighborhood_for_compvar adds to it.
  neighbors[MAX_NUM_ACTIONS_LIST] = 0;
  create_neighborhood_for_compvar(incons->fact, 1, 0, neighbors, 1, l);
  define_neighborhood_for_compvar_in_down_level(incons->fact, neighbors, l);
  create_remotion_neighborhood_for_compvar(incons->fact, l);
  return num_neighborhood;
}

int fix_unsup_num_fact(Inconsistence* incons, int num) {
  if (traced(1)) {
    printf("\n\n###INC CHOICE:\n  Unsupported numeric fact: position %d, level %d \n  fact name : ", incons->fact,
           *incons->level);
    print_cvar_tree(incons->fact, *incons->level);
    printf("\n");
  }
  if (traced(4)) print_num_levels_and_actions();
  if (traced(2) && num >= 1) {
    printf("\n>< NEIGHBORHOOD EVALUTATION ><  Num act: %d\n", num);
    if (num == 1) printf("\n\n  ___Only ONE action ENABLE");
  }
  // An empty neighbourhood makes no move: under action tabu the step fails with -1, otherwise a
  // restart move replaces it and 0 is returned.
  if (num < 1) {
    if (RvR.tabu_act) {
      if (RvR.info_search > 0 && RvR.verbose) printf("\nWarning: Neighborhood empty");
      return -1;
    }
    restart_MetricMinimizeCost();
    return 0;
  }
  int choice;
  if (noisy()) {
    choice = (int)(random() % num);
    if (traced(2)) printf("\n Random choice= %d", choice);
    // A random pick has its recorded weight, cost and time set to zero before it is applied.
    neighb_vect[choice]->cost.weight = neighb_vect[choice]->cost.act_cost = neighb_vect[choice]->cost.act_time = 0;
  } else if (num == 1) {
    choice = 0;
  } else {
    int ties = 1, listed = 1;
    // find_min puts the best candidates first in pos_temp_vect; ties counts those at the minimum
    // and listed counts all it wrote. With best > 0 and ties 3, one of pos_temp_vect[0..2] is
    // drawn.
    const float best = find_min(incons, pos_temp_vect, num, &ties, &listed);
    if (best > 0 || listed == 1) choice = ties <= 1 ? pos_temp_vect[0] : pos_temp_vect[random() % ties];
    else if (noisy()) choice = pos_temp_vect[random() % listed];
    else choice = ties <= 1 ? pos_temp_vect[0] : pos_temp_vect[random() % ties];
  }
  const Neighbor* n = neighb_vect[choice];
  if (traced(1)) {
    char name[NAME_BUF_SIZE];
    printf("\n\n=== Action choosen unsup numeric fact: %s, level %d \n     Incons %.3f   Cost %.3f   Time %.3f ",
           print_op_name_string(n->act_pos, name), n->act_level, n->cost.weight, n->cost.act_cost, n->cost.act_time);
    if (traced(2)) print_actions_in_subgraph();
  }
  // The chosen move is applied and its result is returned as the step's result.
  return insert_remove_action(n->act_pos, n->act_level, n->constraint_type, RvR.remove_useless_acts);
}

// The action needing the fact may first be moved to a later window (start in shift); every action
// on its critical path then becomes a removal move.
int define_neighborhood_for_timed_fact(FactNode* node, float* shift, int reset) {
  if (reset) reset_neighborhood();
  // Static because it holds MAX_PLAN_LENGTH + 1 levels, one per possible critical-path entry.
  static int levels[MAX_PLAN_LENGTH + 1];
  const int n = timed_shift_and_critical_path(node, shift, levels, MAX_PLAN_LENGTH + 1);
  for (int i = 0; i < n; i++) {
    Neighbor e{};
    e.act_level = levels[i];
    e.act_pos = vectlevel[levels[i]]->action.position;
    e.constraint_type = C_T_REMOVE_ACTION;
    e.incons_fact = node->position;
    e.incons_num_fact = -1;
    insert_element_in_neighb(&e);
  }
  return num_neighborhood;
}

int fix_unsup_timed_fact(Inconsistence* incons, int num, float shift) {
  FactNode* node = &vectlevel[*incons->level]->fact[incons->fact];
  if (traced(1)) {
    char name[NAME_BUF_SIZE];
    printf("\n\n### INC CHOICE:\n  Unsupported timed fact: position %d, level %d fact name : %s\n", incons->fact,
           *incons->level, print_ft_name_string(incons->fact, name));
  }
  if (num < 1) {
    // The neighbourhood holds the action of the entry's level whenever
    // there is one: an empty one means no plan action needs the fact there
    // any more. The entry is dropped (a restart could not reach it, and it
    // would be chosen again step after step).
    remove_unsup_timed_fact(node);
    return 0;
  }
  if (traced(2)) {
    printf("\n>< NEIGHBORHOOD EVALUTATION ><  Num act: %d\n", num);
    if (num == 1) printf("\n\n  ___Only ONE action ENABLE");
  }
  float value;
  int ties = 1, listed = 1;
  if (num == 1) value = action_cost(neighb_vect[0]);
  else value = find_min(incons, pos_temp_vect, num, &ties, &listed);
  // A non-negative shift means the action already took the later window while the neighbourhood
  // was built, so the entry is dropped and no removal is applied.
  if (value >= 0 && shift >= 0) {
    // The move to a later window (made with the neighbourhood) repaired it.
    remove_unsup_timed_fact(node);
    if (traced(0)) {
      char name[NAME_BUF_SIZE];
      printf("\nAzione shiftata (time = %f) : %s", shift,
             print_op_name_string(vectlevel[*incons->level]->action.position, name));
    }
    return 0;
  }
  int choice;
  if (num == 1) {
    choice = 0;
    // The single move is applied with its weight, cost and time zeroed.
    neighb_vect[0]->cost.weight = neighb_vect[0]->cost.act_cost = neighb_vect[0]->cost.act_time = 0;
  } else if (value > 0) {
    if (noisy()) {
      choice = (int)(random() % num);
      if (traced(1)) printf("\n Random choice= %d", choice);
    } else if (ties <= 1) {
      choice = pos_temp_vect[0];
      if (traced(4)) printf("\n Num min=1, choice 0");
    } else {
      choice = pos_temp_vect[random() % ties];
      if (traced(4)) printf("\nChoice= %d ", choice);
    }
  } else if (listed == 1) {
    choice = pos_temp_vect[0];
  } else if (noisy()) {
    choice = pos_temp_vect[random() % listed];
  } else {
    // Draws among the ties when there are two or more; otherwise the first listed candidate.
    choice = ties != 1 && ties > 0 ? pos_temp_vect[random() % ties] : pos_temp_vect[0];
  }
  const Neighbor* n = neighb_vect[choice];
  if (traced(1)) {
    char name[NAME_BUF_SIZE];
    printf("\n\n=== Action choosen unsup fact: %s, num %d, level %d choice %d \n     Incons %.3f   Cost %.3f   Time %.3f ",
           print_op_name_string(n->act_pos, name), RvR.total_num_try, n->act_level, choice, n->cost.weight,
           n->cost.act_cost, n->cost.act_time);
    if (traced(2)) print_actions_in_subgraph();
  }
  return insert_remove_action(n->act_pos, n->act_level, n->constraint_type, RvR.remove_useless_acts);
}

// Offers insertions that support the smallest tuples of fact f, scanning level l and then each
// earlier level given by get_prev down to 0.
int create_min_tuple_neighborhood(GdpTupleStore* S, int f, int l) {
  // A negative size means the store has no tuple, so no move is added.
  int s = gdp_min_tuple_size(S);
  if (s < 0) return 0;
  float bc = 3.4e38f;
  int bd = -1;
  // choose_best_facts_set_fast may change the tuple size s that is scanned below.
  choose_best_facts_set_fast(S, &s, l, l, &bc, &bd);
  static int list[MAX_NUM_ACTIONS_LIST + 1];
  static uint32_t* seen = nullptr;
  // Sized once for all actions and reused by every later call.
  if (seen == nullptr) seen = tav_alloc<uint32_t>(bit_words((size_t)gnum_ef_conn), "repair_moves", __LINE__);
  for (int x = l; x >= 0; x = get_prev(x)) {
    // Cleared per level: an action that supports several tuples at the same level is offered once
    // there.
    reset_bitarray(seen, bit_words((size_t)gnum_ef_conn));
    for (GdpTuple* t = S->tuples[s]; t != nullptr; t = t->next) {
      // A depth of -1 marks a dropped tuple; meeting one ends the whole scan with the moves found
      // so far.
      if (t->depth < 0) return num_neighborhood;
      // A tuple above the plan, or one that does not survive from x up to l, is dropped and the
      // rest of this level is skipped.
      if (l > RvR.curr_plan_length || x > RvR.curr_plan_length) {
        t->depth = -1;
        break;
      }
      if (x < l && !gdp_tuple_survives(t, s, x, l)) {
        t->depth = -1;
        break;
      }
      list[MAX_NUM_ACTIONS_LIST] = 0;
      search_for_act_to_supp(t->facts, s, list, x);
      for (int i = 0; i < list[MAX_NUM_ACTIONS_LIST]; i++) {
        const int a = list[i];
        if (test_bit(seen, (size_t)a)) continue;
        set_bit(seen, (size_t)a);
        Neighbor e{};
        e.act_level = x;
        e.act_pos = a;
        e.constraint_type = C_T_INSERT_ACTION;
        e.incons_fact = f;
        e.incons_num_fact = -1;
        insert_element_in_neighb(&e);
      }
    }
    if (x == 0) break;
  }
  return num_neighborhood;
}
