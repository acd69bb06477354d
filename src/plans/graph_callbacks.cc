// The plan output's listings and checks for the action graph.
#include "graph/plans_callbacks.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/names.h"
#include "model/derivedpred.h"
#include "model/queries.h"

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

// Supports of fact f at level l (l >= 1) as the graph implies them: the no-op
// of the level below when it carries the fact (an end delete or an at-start
// add deleted at end stops it) and an end add of the action below.
int implied_supports(int l, int f) {
  const GraphLevel* below = vectlevel[l - 1];
  const NoopNode& noop = below->noop[f];
  int n = 0;
  if (noop.w_is_used > 0 && noop.w_is_overall != ADD_START_DEL_END && noop.w_is_overall != NADD_DEL) n++;
  if (below->action.position >= 0 && is_fact_in_additive_effects(below->action.position, f)) n++;
  return n;
}

// Uses of fact f by the action of level `lev` as its insertion counts them:
// every at-start condition, and the over-all and at-end conditions that the
// action does not supply itself over its duration (and that are not timed).
int precondition_uses(const GraphLevel* lev, int f) {
  const int a = lev->action.position;
  if (a < 0) return 0;
  const EfConn& e = gef_conn[a];
  int n = 0;
  for (int i = 0; i < e.num_PC; i++) n += e.PC[i] == f;
  if (e.sf == nullptr) return n;
  const int code = lev->noop[f].w_is_overall;
  if (code == ADD_START || code == ADD_START_DEL_END) return n;
  if (RvR.timed_facts && gft_conn[f].fact_type == FT_TIMED) return n;
  for (int i = 0; i < e.sf->num_PC_overall; i++) n += e.sf->PC_overall[i] == f;
  for (int i = 0; i < e.sf->num_PC_end; i++) n += e.sf->PC_end[i] == f;
  return n;
}

void print_need_sources(const GraphLevel* lev, int l, int f, int uses) {
  char buf[NAME_BUF_SIZE];
  const ActionNode& a = lev->action;
  if (a.position >= 0) {
    printf("\nAction at level %d:   name %s w_is_goal %d pos %d", l, print_op_name_string(a.position, buf), a.w_is_goal,
           a.position);
    if (uses > 0) printf("Action at level %d:   name %s %d %d", l, buf, lev->fact[f].w_is_used, uses);
  }
  const NoopNode& noop = lev->noop[f];
  printf("\nNoop:   name %s  w_is_goal %d pos %d min-level %d", print_noop_name_string(f, buf), noop.w_is_goal, f,
         gft_conn[f].level);
}

// Each check below returns the number of disagreements it printed.
int check_facts(const GraphLevel* lev, int l, int n) {
  char buf[NAME_BUF_SIZE];
  int errors = 0;
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    if (gft_conn[f].level < 0 || gft_conn[f].level > l) continue;
    const FactNode& fn = lev->fact[f];
    // Names are written only for the lines that report something.
    auto name = [&] { return print_ft_name_string(f, buf); };
    // The supports of a true fact and the needs of a needed one.
    if (l > 0 && fn.w_is_true > 0 && gft_conn[f].fact_type != FT_DERIVED) {
      const int count = implied_supports(l, f);
      if (fn.w_is_true != count) {
        printf("\nFact error %s w_is_true %d count %d level %d ", name(), fn.w_is_true, count, l);
        errors++;
      }
    }
    if (l < n && fn.w_is_goal > 0 && !RvR.derived_predicates) {
      const int uses = precondition_uses(lev, f);
      const int count = uses + (lev->noop[f].w_is_goal > 0 ? 1 : 0);
      if (fn.w_is_goal != count) {
        printf("\nFact error %s w_is_goal %d count %d level %d ", name(), fn.w_is_goal, count, l);
        print_need_sources(lev, l, f, uses);
        errors++;
      }
    }
    if ((fn.w_is_true > 0) != bit(lev->fact_vect, f)) {
      printf("\nFact error %s w_is_true %d bit %d  level %d position %d", name(), fn.w_is_true, bit(lev->fact_vect, f),
             l, f);
      errors++;
    }
    if ((fn.w_is_goal > 0) != bit(lev->prec_vect, f)) {
      printf("\nFact error %s w_is_goal %d bit %d level %d ", name(), fn.w_is_goal, bit(lev->prec_vect, f), l);
      errors++;
    }
    // A critical bit names a needed fact that is false, or true with one
    // support.
    if (bit(lev->false_crit_vect, f) && !(fn.w_is_goal > 0 && fn.w_is_true <= 0)) {
      printf("\nFact error False critic %s w_is_goal %d w_is_true %d bit %d  level %d", name(), fn.w_is_goal,
             fn.w_is_true, 1, l);
      errors++;
    }
    if (bit(lev->true_crit_vect, f) && !(fn.w_is_goal > 0 && fn.w_is_true == 1)) {
      printf("\nFact error True critic %s w_is_goal %d w_is_true %d bit %d level %d ", name(), fn.w_is_goal,
             fn.w_is_true, 1, l);
      errors++;
    }
  }
  return errors;
}

int check_noops(const GraphLevel* lev, int l) {
  char buf[NAME_BUF_SIZE];
  int errors = 0;
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    const NoopNode& n = lev->noop[f];
    auto name = [&] { return print_noop_name_string(f, buf); };
    if ((n.w_is_used > 0) != bit(lev->noop_act_vect, f)) {
      printf("\nNoop error %s w_is_used %d bit %d  level %d", name(), n.w_is_used, bit(lev->noop_act_vect, f), l);
      errors++;
    }
    if ((n.w_is_goal > 0) != bit(lev->noop_prec_act_vect, f)) {
      printf("\nNoop error %s w_is_goal %d bit %d  level %d", name(), n.w_is_goal, bit(lev->noop_prec_act_vect, f), l);
      errors++;
    }
    if (n.w_is_overall == DEL_START && n.w_is_used > 0) {
      printf("\nNoop error: DEL_START noop used -  noop %s w_is_used %d w_is_overall %d level %d", name(), n.w_is_used,
             n.w_is_overall, l);
      errors++;
    }
    if (n.w_is_overall == ADD_START && n.w_is_used <= 0) {
      printf("\nNoop error: ADD_START noop not used -  noop %s w_is_used %d w_is_overall %d level %d", name(),
             n.w_is_used, n.w_is_overall, l);
      errors++;
    }
    // A fact deleted at the end of the level's action keeps its no-op in
    // use exactly while the fact holds at the level.
    if (n.w_is_overall == NADD_DEL && n.w_is_used <= 0 && lev->fact[f].w_is_true > 0) {
      printf("\nNoop error: NADD_DEL noop used fact true -  noop %s w_is_used %d w_is_overall %d level %d", name(),
             n.w_is_used, n.w_is_overall, l);
      errors++;
    }
    if (n.w_is_overall == NADD_DEL && n.w_is_used > 0 && lev->fact[f].w_is_true <= 0) {
      printf("\nNoop error: NADD_DEL noop used fact false -  noop %s w_is_used %d w_is_overall %d level %d", name(),
             n.w_is_used, n.w_is_overall, l);
      errors++;
    }
  }
  return errors;
}

// The rules that derive fact f, with their conditions and counters at `lev`.
void print_deriving_rules(const GraphLevel* lev, int f) {
  char buf[NAME_BUF_SIZE];
  const FtConn& ft = gft_conn[f];
  for (int i = 0; i < ft.num_dp_A; i++) {
    const int r = ft.dp_A[i];
    const DpConn& dp = gdp_conn[r];
    printf("\nPRECONDIZIONI : ");
    printf("[%d]", r);
    for (int k = 0; k < dp.num_PC; k++)
      printf(" %s (%d) %d ", print_ft_name_string(dp.PC[k], buf), dp.PC[k], bit(lev->fact_vect, dp.PC[k]));
  }
}

// The derived facts of level l evaluated anew from a copy of its true facts,
// with rule counters of its own: neither the level nor the working vectors
// of the incremental updates change.
int check_derived(const GraphLevel* lev, int l) {
  std::vector<uint32_t> copy(lev->fact_vect, lev->fact_vect + gnum_ft_block);
  std::vector<int32_t> counters((size_t)(gnum_dp_conn > 0 ? gnum_dp_conn : 1), 0);
  uint32_t* const saved_facts = facts;
  int32_t* const saved_counters = gnum_dp_precs;
  int32_t* changes = nullptr;
  const int n = calc_all_derived_predicates_from(counters.data(), copy.data(), 1, &changes);
  facts = saved_facts;
  gnum_dp_precs = saved_counters;
  char buf[NAME_BUF_SIZE];
  for (int i = 0; i < n; i++) {
    const int entry = changes[i];
    const int f = entry >= 0 ? entry : ~entry;
    printf("\nLevel %d :: derived fact error : fact ", l);
    printf("%s", print_ft_name_string(f, buf));
    printf("(%d) is %s.", f, entry >= 0 ? "FALSE should be TRUE" : "TRUE should be FALSE");
    print_deriving_rules(lev, f);
  }
  free(changes);
  return n;
}

}  // namespace

void check_plan(int n) {
  if (n != RvR.curr_plan_length) {
    printf("\nCheck Plan max_time error... %d %d", n, RvR.curr_plan_length);
    n = RvR.curr_plan_length;
  }
  printf("\nCheck Plan... %s:%d, max %d", "check", 622, n);
  int errors = 0;
  for (int l = 0; l < RvR.num_vectlevel && l <= MAX_PLAN_LENGTH; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (lev == nullptr) continue;
    if (RvR.derived_predicates && (RvR.derived_preds_in_preconds || l == n)) errors += check_derived(lev, l);
    if (lev->modified != 0 || lev->level != l) {
      printf("\n MODIFIED %d, vectlevel %d, level %d", lev->modified, l, lev->level);
      // A level record out of place is an internal error.
      if (lev->level != l) tav_fatal(stdout, 1, "\n ERROR level %d\n", l);
      errors++;
    }
    errors += check_facts(lev, l, n);
    if (l >= n) break;
    errors += check_noops(lev, l);
  }
  // A graph that disagrees with itself cannot be searched on.
  if (errors > 0) tav_fatal(stdout, 1, "\nCheck Plan: %d errors in the action graph\n", errors);
}
