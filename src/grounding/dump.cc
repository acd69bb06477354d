// Printers of the grounding records. They are weak so that the front end's
// record printers, which cover the same records, take their place when both
// are linked.
#include "grounding/dump.h"

#include <cstdio>

#include "driver/fatal.h"
#include "grounding/prep_inputs.h"
#include "grounding/split.h"
#include "pddl/pddl.h"

namespace {

const char* or_null(const char* s) { return s != nullptr ? s : "(null)"; }

void print_arg(int a) {
  if (a >= 0) {
    printf("%s", gconstants[a]);
  } else {
    printf("x%d", ~a);
  }
}

void blanks(int k) {
  for (int i = 0; i < k; i++) printf(" ");
}

void print_type_name(int t) {
  if (t < 0 || t >= gnum_types) {
    printf("(null)");
    return;
  }
  printf("%s", or_null(gtype_names[t]));
}

void print_plain_or_unary(int t) {
  if (t >= 0 && t < MAX_TYPES && gpredicate_to_type[t] != -1) {
    printf("UNARY INERTIA TYPE (%s)", gpredicates[gpredicate_to_type[t]]);
  } else {
    print_type_name(t);
  }
}

}  // namespace

__attribute__((weak)) void print_type_description(int t) {
  if (t >= 0 && t < MAX_TYPES && gpredicate_to_type[t] != -1) {
    printf("UNARY INERTIA TYPE (%s)", gpredicates[gpredicate_to_type[t]]);
  } else if (t < 0 || t >= MAX_TYPES || gnum_intersected_types[t] == -1) {
    print_type_name(t);
  } else {
    printf("INTERSECTED TYPE (");
    for (int i = 0; i < gnum_intersected_types[t]; i++) {
      if (i > 0) printf(" and ");
      print_plain_or_unary(gintersected_types[t][i]);
    }
    printf(")");
  }
}

__attribute__((weak)) void print_Fact(const Fact* f) {
  if (f->predicate == FACT_GOAL_REACHED) {
    printf("GOAL-REACHED");
    return;
  }
  if (f->predicate == FACT_EQ || f->predicate == FACT_NEQ) {
    printf(f->predicate == FACT_EQ ? "=(" : "!=(");
    print_arg(f->args[0]);
    printf(" ");
    print_arg(f->args[1]);
    printf(")");
    return;
  }
  printf("%s(", gpredicates[f->predicate]);
  for (int i = 0; i < garity[f->predicate]; i++) {
    if (i > 0) printf(" ");
    print_arg(f->args[i]);
  }
  printf(")");
}

__attribute__((weak)) void print_Wff(const WffNode* w, int k) {
  if (w == nullptr) {
    printf("none\n");
    return;
  }
  switch (w->connective) {
    case CONST_TRUE:
      printf("(TRUE)\n");
      break;
    case CONST_FALSE:
      printf("(FALSE)\n");
      break;
    case ATOM:
      print_Fact(w->fact);
      if (w->complemented_predicate != -1) printf(" - translation NOT");
      printf("\n");
      break;
    case NOT:
      if (w->son != nullptr && w->son->connective == ATOM) {
        printf("NOT ");
        print_Wff(w->son, k + 4);
      } else {
        printf("NOT(");
        print_Wff(w->son, k + 4);
        blanks(k + 3);
        printf(")\n");
      }
      break;
    case AND:
    case OR: {
      bool is_and = w->connective == AND;
      printf(is_and ? "A(  " : "O(  ");
      if (w->children == nullptr) {
        printf("none\n");
      } else {
        print_Wff(w->children, k + 4);
        for (const WffNode* c = w->children->next; c != nullptr; c = c->next) {
          if (c->prev == nullptr) tav_fatal(stdout, 1, "\nprev in AND not correctly set!\n\n");
          blanks(k);
          printf(is_and ? "AND " : "OR ");
          print_Wff(c, k + 4);
        }
      }
      blanks(k);
      printf(")\n");
      break;
    }
    case ALL:
    case EX:
      if (w->connective == ALL) {
        printf("ALL x%d (%s): ", w->var, or_null(w->var_name));
      } else {
        printf("EX  x%d (%s) : ", w->var, or_null(w->var_name));
      }
      print_type_name(w->var_type);
      printf("\n");
      blanks(k);
      printf("(   ");
      print_Wff(w->son, k + 4);
      blanks(k);
      printf(")\n");
      break;
    default:
      tav_fatal(stdout, 1, "\n***** ERROR ****\nprint_Wff: %d > Wrong Node specifier\n",
                w->connective);
  }
}

__attribute__((weak)) void print_Operator(const Operator* op) {
  printf("\n\n----------------Operator %s, translated form, step 1--------------\n", op->name);
  for (int i = 0; i < op->num_vars; i++) {
    printf("\nx%d (%s) of type ", i, or_null(op->var_names[i]));
    print_type_name(op->var_types[i]);
    printf(", removed ? %s", op->removed[i] ? "YES" : "NO");
  }
  printf("\ntotal params %d, real params %d\n", op->num_vars, op->num_real_params);
  printf("\nPreconds:\n");
  print_Wff(op->preconds, 0);
  printf("\n\nEffects:");
  int i = 0;
  for (const Effect* e = op->effects; e != nullptr; e = e->next, i++) {
    printf("\n\neffect %d, parameters %d", i, e->num_vars);
    for (int j = 0; j < e->num_vars; j++) {
      printf("\nx%d (%s) of type ", op->num_vars + j, or_null(e->var_names[j]));
      print_type_name(e->var_types[j]);
    }
    printf("\nConditions\n");
    print_Wff(e->conditions, 0);
    printf("\nEffect Literals");
    for (const Literal* l = e->effects; l != nullptr; l = l->next) {
      printf(l->negated ? "\nNOT " : "\n");
      print_Fact(&l->fact);
    }
  }
}

__attribute__((weak)) void print_NormOperator(const NormOperator* n) {
  const Operator* op = n->operator_;
  printf("\n\n----------------Operator %s, normalized form--------------\n", op->name);
  for (int i = 0; i < n->num_vars; i++) {
    printf("\nx%d of type ", i);
    print_type_description(n->var_types[i]);
  }
  printf("\n\n%d vars removed from original operator:", n->num_removed_vars);
  for (int i = 0; i < n->num_removed_vars; i++) {
    int k = n->removed_params[i];
    printf("\nx%d (%s) of type ", k, or_null(op->var_names[k]));
    print_type_name(op->var_types[k]);
    printf(", type constraint ");
    print_type_description(n->type_removed_vars[i]);
  }
  printf("\nPreconds:\n");
  for (int i = 0; i < n->num_preconds; i++) {
    print_Fact(&n->preconds[i]);
    printf("\n");
  }
  printf("\n\nEffects:");
  int i = 0;
  for (const NormEffect* e = n->effects; e != nullptr; e = e->next, i++) {
    printf("\n\neffect %d, parameters %d", i, e->num_vars);
    for (int j = 0; j < e->num_vars; j++) {
      printf("\nx%d of type ", n->num_vars + j);
      print_type_description(e->var_types[j]);
    }
    printf("\nConditions\n");
    for (int j = 0; j < e->num_conditions; j++) {
      print_Fact(&e->conditions[j]);
      printf("\n");
    }
    printf("\nAdds\n");
    for (int j = 0; j < e->num_adds; j++) {
      print_Fact(&e->adds[j]);
      printf("\n");
    }
    printf("\nDels\n");
    for (int j = 0; j < e->num_dels; j++) {
      print_Fact(&e->dels[j]);
      printf("\n");
    }
  }
}
