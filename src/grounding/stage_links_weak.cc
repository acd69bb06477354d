// Stand-ins for the stages before the instantiation, so that the planner and
// the tests link while those modules are built elsewhere. Every definition is
// weak: the owning module's definition replaces it. Remove an entry once its
// module is part of the build.
#include <cstdio>

#include "grounding/inst_easy.h"
#include "grounding/stage_links.h"
#include "pddl/pddl.h"

#define TAV_WEAK __attribute__((weak))

TAV_WEAK Operator* goperators[MAX_OPERATORS];
TAV_WEAK int gnum_operators = 0;
TAV_WEAK Operator* gderivedpred[MAX_DERIVED_PREDICATES];
TAV_WEAK WffNode* timed_wff = nullptr;
TAV_WEAK bool gis_added[MAX_PREDICATES];
TAV_WEAK bool gis_deleted[MAX_PREDICATES];
TAV_WEAK Fact** ginitial_predicate = nullptr;
TAV_WEAK int* gnum_initial_predicate = nullptr;
TAV_WEAK Facts* ginitial = nullptr;
TAV_WEAK int gnum_initial = 0;
TAV_WEAK NormOperator** geasy_operators = nullptr;
TAV_WEAK int gnum_easy_operators = 0;
TAV_WEAK Operator** ghard_operators = nullptr;
TAV_WEAK int gnum_hard_operators = 0;
TAV_WEAK NormOperator** geasy_derivedpred = nullptr;
TAV_WEAK int gnum_easy_derivedpred = 0;
TAV_WEAK Operator** ghard_derivedpred = nullptr;
TAV_WEAK int gnum_hard_derivedpred = 0;

TAV_WEAK void cleanup_wff(WffNode**) {}
TAV_WEAK void dnf(WffNode**) {}

TAV_WEAK bool var_used_in_wff(int code, WffNode* w) {
  if (w == nullptr) return false;
  switch (w->connective) {
    case ATOM: {
      int n = w->fact->predicate < 0 ? 2 : garity[w->fact->predicate];
      for (int i = 0; i < n; i++)
        if (w->fact->args[i] == code) return true;
      return false;
    }
    case NOT:
    case ALL:
    case EX:
      return var_used_in_wff(code, w->son);
    case AND:
    case OR:
      for (WffNode* c = w->children; c; c = c->next)
        if (var_used_in_wff(code, c)) return true;
      return false;
    default:
      return true;
  }
}

TAV_WEAK void decrement_inferior_vars(int var, WffNode* w) {
  if (w == nullptr) return;
  switch (w->connective) {
    case ATOM: {
      int n = w->fact->predicate < 0 ? 2 : garity[w->fact->predicate];
      for (int i = 0; i < n; i++)
        if (w->fact->args[i] < 0 && ~w->fact->args[i] > var) w->fact->args[i]++;
      return;
    }
    case NOT:
    case ALL:
    case EX:
      decrement_inferior_vars(var, w->son);
      return;
    case AND:
    case OR:
      for (WffNode* c = w->children; c; c = c->next) decrement_inferior_vars(var, c);
      return;
    default:
      return;
  }
}

static bool simple_condition(WffNode* c) {
  return c->connective == ATOM || c->connective == BIN_COMP ||
         (c->connective == NOT && c->son && c->son->connective == ATOM && c->son->fact &&
          c->son->fact->predicate == FACT_EQ);
}

TAV_WEAK int is_dnf(WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case BIN_COMP:
      return 1;
    case NOT:
      return simple_condition(w) ? 1 : -1;
    case AND:
      for (WffNode* c = w->children; c; c = c->next)
        if (!simple_condition(c)) return -1;
      return 1;
    case OR: {
      int n = 0;
      for (WffNode* c = w->children; c; c = c->next, n++) {
        if (simple_condition(c)) continue;
        if (c->connective == AND && is_dnf(c) == 1) continue;
        return -1;
      }
      return n;
    }
    default:
      return -1;
  }
}

TAV_WEAK int count_all_facts(WffNode* w) {
  switch (w->connective) {
    case ATOM:
      return w->fact->predicate >= 0 ? 1 : 0;
    case NOT:
      return count_all_facts(w->son);
    case AND:
    case OR: {
      int n = 0;
      for (WffNode* c = w->children; c; c = c->next) n += count_all_facts(c);
      return n;
    }
    default:
      return 0;
  }
}

TAV_WEAK void cleanup_easy_domain(NormOperator**, int*) {}
TAV_WEAK void encode_easy_unaries_as_types(NormOperator**, int*) {}

TAV_WEAK int norm_param_constant(const NormOperator* op, const int32_t* inst_table, int k) {
  int32_t map[MAX_VARS];
  for (int i = 0; i < MAX_VARS; i++) map[i] = -1;
  operator_parameter_map(op, map);
  if (k < 0 || k >= MAX_VARS) return -1;
  if (map[k] >= 0) return inst_table[map[k]];
  if (k >= op->num_vars + op->num_removed_vars) return -1;
  return removed_constant(op, ~map[k]);
}

TAV_WEAK void print_Fact(Fact* f) {
  if (f->predicate == FACT_GOAL_REACHED) {
    printf("GOAL-REACHED");
    return;
  }
  int n = 2;
  if (f->predicate == FACT_EQ) printf("=(");
  else if (f->predicate == FACT_NEQ) printf("!=(");
  else {
    printf("%s(", gpredicates[f->predicate]);
    n = garity[f->predicate];
  }
  for (int i = 0; i < n; i++) {
    if (i > 0) printf(" ");
    if (f->args[i] >= 0) printf("%s", gconstants[f->args[i]]);
    else printf("x%d", ~f->args[i]);
  }
  printf(")");
}
TAV_WEAK void print_Wff(WffNode*, int) {}
TAV_WEAK void print_Operator(Operator* op) { printf("\n%s", op->name); }
TAV_WEAK void print_NormOperator(NormOperator* n) { printf("\n%s", n->operator_->name); }
TAV_WEAK void print_MixedOperator(MixedOperator* m) { printf("\n%s", m->operator_->name); }
TAV_WEAK void print_PseudoAction(PseudoAction* p) { printf("\n%s", p->operator_->name); }
