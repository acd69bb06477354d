// Printers of the grounding records for the stage dumps of the -info levels.
#include "grounding/dump.h"

#include <cstdio>

#include "base/fatal.h"
#include "grounding/inst_pre.h"
#include "grounding/split.h"
#include "pddl/pddl.h"

namespace {

// Prints "(null)" in place of a missing name, so printf is never handed a null for %s.
const char* or_null(const char* s) { return s != nullptr ? s : "(null)"; }

void print_type_name(int t) {
  // Out-of-range type indices print as (null) instead of indexing gtype_names.
  if (t < 0 || t >= gnum_types) {
    printf("(null)");
    return;
  }
  printf("%s", or_null(gtype_names[t]));
}

void print_plain_or_unary(int t) {
  // A type whose gpredicate_to_type entry is not -1 is printed by its predicate's name; the bound
  // check keeps t inside that table.
  if (t >= 0 && t < MAX_TYPES && gpredicate_to_type[t] != -1) {
    printf("UNARY INERTIA TYPE (%s)", gpredicates[gpredicate_to_type[t]]);
  } else {
    print_type_name(t);
  }
}

void print_facts(const Fact* a, int n) {
  for (int i = 0; i < n; i++) {
    print_Fact(&a[i]);
    printf("\n");
  }
}

// One line per parameter of the operator with the constant bound to it.
void print_bound_parameters(const Operator* op, const int32_t* inst_table) {
  for (int i = 0; i < op->num_vars; i++) {
    // A constant index outside 0 to gnum_constants - 1 prints as (null).
    int c = inst_table[i];
    printf("\nx%d = %s of type ", i, c >= 0 && c < gnum_constants ? or_null(gconstants[c]) : "(null)");
    print_type_description(op->var_types[i]);
  }
}

}  // namespace

void print_type_description(int t) {
  // Falls back to the plain or unary form when t is out of range, is a unary inertia type, or has
  // -1 intersected types. Otherwise it lists the component types joined by "and", and each of them
  // may itself print as unary.
  if (t < 0 || t >= MAX_TYPES || gpredicate_to_type[t] != -1 || gnum_intersected_types[t] == -1) {
    print_plain_or_unary(t);
    return;
  }
  printf("INTERSECTED TYPE (");
  for (int i = 0; i < gnum_intersected_types[t]; i++) {
    if (i > 0) printf(" and ");
    print_plain_or_unary(gintersected_types[t][i]);
  }
  printf(")");
}

void print_NormOperator(const NormOperator* n) {
  const Operator* op = n->operator_;
  printf("\n\n----------------Operator %s, normalized form--------------\n", op->name);
  for (int i = 0; i < n->num_vars; i++) {
    printf("\nx%d of type ", i);
    print_type_description(n->var_types[i]);
  }
  printf("\n\n%d vars removed from original operator:", n->num_removed_vars);
  // Removed parameters keep their index k in the operator's own names and types, and the type
  // constraint left on each is printed with them.
  for (int i = 0; i < n->num_removed_vars; i++) {
    int k = n->removed_params[i];
    printf("\nx%d (%s) of type ", k, or_null(op->var_names[k]));
    print_type_name(op->var_types[k]);
    printf(", type constraint ");
    print_type_description(n->type_removed_vars[i]);
  }
  printf("\nPreconds:\n");
  print_facts(n->preconds, n->num_preconds);
  printf("\n\nEffects:");
  int i = 0;
  for (const NormEffect* e = n->effects; e != nullptr; e = e->next, i++) {
    printf("\n\neffect %d, parameters %d", i, e->num_vars);
    for (int j = 0; j < e->num_vars; j++) {
      // Effect parameters are numbered after the operator's, so with 3 operator variables the
      // first effect variable prints as x3.
      printf("\nx%d of type ", n->num_vars + j);
      print_type_description(e->var_types[j]);
    }
    printf("\nConditions\n");
    print_facts(e->conditions, e->num_conditions);
    printf("\nAdds\n");
    print_facts(e->adds, e->num_adds);
    printf("\nDels\n");
    print_facts(e->dels, e->num_dels);
  }
}

void print_MixedOperator(const MixedOperator* m) {
  const Operator* op = m->operator_;
  printf("\n\n----------------Operator %s, mixed form--------------\n", op->name);
  print_bound_parameters(op, m->inst_table);
  printf("\nPreconds:\n");
  print_facts(m->preconds, m->num_preconds);
  printf("\n\nEffects:");
  int n = 0;
  for (const Effect* e = m->effects; e != nullptr; e = e->next, n++) {
    printf("\n\neffect %d, parameters %d", n, e->num_vars);
    // Stops at MAX_VARS even when num_vars is larger.
    for (int j = 0; j < e->num_vars && j < MAX_VARS; j++) {
      printf("\nx%d of type ", op->num_vars + j);
      print_type_name(e->var_types[j]);
    }
    print_effect_body(e);
  }
}

void print_PseudoAction(const PseudoAction* p) {
  const Operator* op = p->operator_;
  printf("\n\n----------------Pseudo Action %s--------------\n", op->name);
  print_bound_parameters(op, p->inst_table);
  printf("\nPreconds:\n");
  print_facts(p->preconds, p->num_preconds);
  printf("\n\nEffects:");
  int n = 0;
  // Pseudo action effects carry no parameter list, so only their conditions, adds and deletes are
  // printed.
  for (const PseudoActionEffect* e = p->effects; e != nullptr; e = e->next, n++) {
    printf("\n\neffect %d", n);
    printf("\n\nConditions\n");
    print_facts(e->conditions, e->num_conditions);
    printf("\nAdds\n");
    print_facts(e->adds, e->num_adds);
    printf("\nDels\n");
    print_facts(e->dels, e->num_dels);
  }
}
