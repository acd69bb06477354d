#include "plans/diagnostics.h"

#include <cmath>
#include <cstdio>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/ordering.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/queries.h"

namespace {

bool is_plan_level(int l) {
  const GraphLevel* lev = vectlevel[l];
  return lev != nullptr && lev->action.position >= 0 && lev->action.w_is_used != 0;
}

// An add f of the action at level `la`, carried up through the no-ops of f:
// every plan action above gets the ordering its use of f asks for.
template <typename Rule>
void walk_carried_fact(int la, int f, Rule rule) {
  const int top = RvR.curr_plan_length;
  for (int j = la + 1; j < top; j++) {
    if (is_plan_level(j)) {
      uint8_t& m = mat_ord[vectlevel[la]->action.ord_pos][vectlevel[j]->action.ord_pos];
      rule(vectlevel[j]->action.position, m);
    }
    if (vectlevel[j]->noop[f].w_is_used <= 0 || j == top - 1) break;
  }
}

void complete_orderings() {
  const int top = RvR.curr_plan_length;
  for (int la = 0; la < top; la++) {
    if (!is_plan_level(la)) continue;
    const EfConn& e = gef_conn[vectlevel[la]->action.position];
    for (int i = 0; i < e.num_A; i++) {
      const int f = e.A[i];
      if (f < 0) continue;
      walk_carried_fact(la, f, [f](int b, uint8_t& m) {
        if (is_fact_in_preconditions(b, f)) m = ORDER_END_START;
        if (is_fact_in_preconditions_end(b, f) && m != ORDER_END_START)
          m = m == ORDER_START_START ? ORDER_SS_AND_EE : ORDER_END_END;
        if (is_fact_in_preconditions_overall(b, f)) m = ORDER_END_START;
      });
    }
    if (e.sf == nullptr) continue;
    for (int i = 0; i < e.sf->num_A_start; i++) {
      const int f = e.sf->A_start[i];
      if (f < 0) continue;
      walk_carried_fact(la, f, [f](int b, uint8_t& m) {
        if (m != ORDER_NONE && is_fact_in_preconditions(b, f) && m != ORDER_END_START)
          m = m == ORDER_END_END ? ORDER_SS_AND_EE : ORDER_START_START;
        if (is_fact_in_preconditions_end(b, f) && m == ORDER_NONE) m = ORDER_START_END;
        if (is_fact_in_preconditions_overall(b, f) && m != ORDER_END_START)
          m = m == ORDER_END_END ? ORDER_SS_AND_EE : ORDER_START_START;
      });
    }
  }
}

const char* kind_text(uint8_t m, int a, int la, int b, int lb) {
  switch (m) {
    case ORDER_END_START: return "[ES]\n";
    case ORDER_END_END: return "[EE]\n";
    case ORDER_START_START: return "[SS]\n";
    case ORDER_START_END: return "[SE]\n";
    case ORDER_SS_AND_EE: return get_action_time(a, la) > get_action_time(b, lb) ? "[SS]\n" : "[EE]\n";
    default: return "";
  }
}

}  // namespace

void write_pop_lines(FILE* fp) {
  if (mat_ord == nullptr) return;
  complete_orderings();
  const int top = RvR.curr_plan_length;
  char a_name[NAME_BUF_SIZE], b_name[NAME_BUF_SIZE];
  for (int la = 0; la < top; la++) {
    if (!is_plan_level(la)) continue;
    const ActionNode& a = vectlevel[la]->action;
    for (int lb = la + 1; lb < top; lb++) {
      if (!is_plan_level(lb)) continue;
      const ActionNode& b = vectlevel[lb]->action;
      const uint8_t m = mat_ord[a.ord_pos][b.ord_pos];
      if (m == ORDER_NONE) continue;
      fprintf(fp, "%s-->%s%s", print_op_name_string(a.position, a_name), print_op_name_string(b.position, b_name),
              kind_text(m, a.position, la, b.position, lb));
    }
  }
}

void print_pop() {
  printf("\n\n");
  write_pop_lines(stdout);
}

namespace {

[[noreturn]] void inconsistent(const char* heading, const char* op, int k, const CompositeNumVar& n,
                               const float* v, double correct, bool comparison) {
  printf("%s", heading);
  printf("%s", op);
  printf("\nfirst   : %5d:%8f", n.first_op, n.first_op >= 0 ? v[n.first_op] : 0.0f);
  printf("\nsecond  : %5d:%8f", n.second_op, n.second_op >= 0 ? v[n.second_op] : 0.0f);
  if (comparison) printf("\ncorrect : %d", (int)correct);
  else printf("\ncorrect : %f", correct);
  printf("\nreported: %f\n\n", v[k]);
  (void)k;
  tav_exit(1);
}

}  // namespace

void check_consistency(int level) {
  if (level < 0 || level > MAX_PLAN_LENGTH || vectlevel[level] == nullptr) return;
  const float* v = vectlevel[level]->numeric.values;
  if (v == nullptr) return;
  const char* plain = "\n\n inconsistency in cvars array\n\n";
  for (int k = 0; k < gnum_comp_var; k++) {
    const CompositeNumVar& n = gcomp_var[k];
    const int op = n.op;
    if (op == FIX_NUMBER || op == VARIABLE_OP || is_effect_op(op) || op == MINIMIZE_OP || op == MAXIMIZE_OP ||
        op == TIME_VAR_OP)
      continue;
    if (op > MAXIMIZE_OP || op < 0) {
      printf("\nOperator %d not yet supported in consistency check\n\n", op);
      continue;
    }
    const float a = n.first_op >= 0 ? v[n.first_op] : 0.0f;
    const float b = n.second_op >= 0 ? v[n.second_op] : 0.0f;
    if (is_comparison_op(op)) {
      bool truth = false;
      switch (op) {
        case LESS_THAN_OP: truth = a < b; break;
        case LESS_THAN_OR_EQUAL_OP: truth = a <= b; break;
        case EQUAL_OP: truth = a == b; break;
        case GREATER_THAN_OP: truth = a > b; break;
        default: truth = a >= b; break;
      }
      if ((v[k] > 0.5f) == truth) continue;
      static const char* names[] = {"\nop: <", "\nop: <=", "\nop: =", "\nop: >", "\nop: >"};
      char heading[96];
      if (op == GREATER_OR_EQUAL_OP) snprintf(heading, sizeof heading, "\n\n inconsistency in cvars array, pos %d\n\n", k);
      else snprintf(heading, sizeof heading, "%s", plain);
      inconsistent(heading, names[op - LESS_THAN_OP], k, n, v, truth ? 1 : 0, true);
    }
    double r = 0;
    const char* name = "";
    switch (op) {
      case MUL_OP: r = (double)a * b; name = "\nop: *"; break;
      case DIV_OP:
        if (b == 0.0f) tav_fatal(stdout, 1, "\n\n check_consistency: div by 0\n");
        r = (double)a / b;
        name = "\nop: /";
        break;
      case MINUS_OP: r = (double)a - b; name = "\nop: -"; break;
      case UMINUS_OP: r = -(double)a; name = "\nop: unary -"; break;
      default: r = (double)a + b; name = "\nop: +"; break;
    }
    if ((double)v[k] - r > 0.01) inconsistent(op == MUL_OP ? "\n\n inconsistency in cvars array" : plain, name, k, n, v, r, false);
  }
}

void print_unsup_fact_vect() {
  char buf[NAME_BUF_SIZE];
  printf("\n\n<<< UNSUP FACT: %d", RvR.num_unsup_fact);
  for (int i = 0; i < RvR.num_unsup_fact && i < MAX_FALSE; i++) {
    const Inconsistence* e = unsup_fact[i];
    const int l = *e->level;
    printf("\nFalse pos %d  Level %d  Unsup fact %s ", vectlevel[l]->fact[e->fact].false_position, l,
           print_ft_name_string(e->fact, buf));
  }
  printf("\n<<< TREATED FACT: %d", RvR.num_treated_c_l);
  for (int i = 0; i < RvR.num_treated_c_l && i < MAX_FALSE; i++) {
    const Inconsistence* e = treated_c_l[i];
    const int l = *e->level;
    printf("\nTreated pos %d  Level %d  Treated noop %s ", vectlevel[l]->noop[e->fact].false_position, l,
           print_noop_name_string(e->fact, buf));
  }
}

void print_unsup_timed_fact() {
  if (!RvR.timed_facts) {
    printf("\n\nDomain without timed facts.\n\n");
    return;
  }
  char buf[NAME_BUF_SIZE];
  printf("\n\n<<< UNSUP TIMED FACT: %d", RvR.num_unsup_tmd_facts);
  for (int i = 0; i < RvR.num_unsup_tmd_facts && i < MAX_FALSE; i++) {
    const Inconsistence* e = unsup_tmd_facts[i];
    const int l = *e->level;
    printf("\nFalse pos %d  Level %d  Unsup fact %s ", vectlevel[l]->fact[e->fact].false_position, l,
           print_ft_name_string(e->fact, buf));
  }
}
