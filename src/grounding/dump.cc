// Printers of the grounding records for the stage dumps of the -info levels.
#include "grounding/dump.h"

#include <cstdio>

#include "driver/fatal.h"
#include "grounding/inst_pre.h"
#include "pddl/pddl.h"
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

void print_type_description(int t) {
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




void print_NormOperator(const NormOperator* n) {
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
