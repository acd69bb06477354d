#include "grounding/dumps.h"

#include <cstdio>

#include "driver/fatal.h"
#include "pddl/pddl.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "pddl/output.h"

static const char* type_name(int t) {
  if (t < 0 || t >= gnum_types || gtype_names[t] == nullptr) return "NULL";
  return gtype_names[t];
}

// Effect literals: "NOT " for a delete, a line feed for an add, then the atom.
static void print_literals(const Literal* l) {
  for (; l != nullptr; l = l->next) {
    printf(l->negated ? "\nNOT " : "\n");
    print_Fact(&l->fact);
  }
}

static void print_fact_lines(const Fact* facts, int n) {
  for (int i = 0; i < n; i++) {
    print_Fact(&facts[i]);
    printf("\n");
  }
}

// Parameter lines of a bound operator: number, constant, type.
static void print_bound_params(const Operator* o, const int32_t* inst) {
  for (int i = 0; i < o->num_vars && i < MAX_VARS; i++) {
    printf("\nx%d = %s of type ", i, inst[i] >= 0 && inst[i] < gnum_constants ? gconstants[inst[i]] : "?");
    print_type_description(o->var_types[i]);
  }
}

void print_MixedOperator(const MixedOperator* m) {
  const Operator* o = m->operator_;
  printf("\n\n----------------Operator %s, mixed form--------------\n", o->name);
  print_bound_params(o, m->inst_table);
  printf("\nPreconds:\n");
  print_fact_lines(m->preconds, m->num_preconds);
  printf("\n\nEffects:");
  int n = 0;
  for (const Effect* e = m->effects; e != nullptr; e = e->next, n++) {
    printf("\n\neffect %d, parameters %d", n, e->num_vars);
    for (int j = 0; j < e->num_vars && j < MAX_VARS; j++)
      printf("\nx%d of type %s", o->num_vars + j, type_name(e->var_types[j]));
    printf("\nConditions\n");
    print_Wff(e->conditions, 0);
    printf("\nEffect Literals");
    print_literals(e->effects);
  }
}

void print_PseudoAction(const PseudoAction* p) {
  const Operator* o = p->operator_;
  printf("\n\n----------------Pseudo Action %s--------------\n", o->name);
  print_bound_params(o, p->inst_table);
  printf("\nPreconds:\n");
  print_fact_lines(p->preconds, p->num_preconds);
  printf("\n\nEffects:");
  int n = 0;
  for (const PseudoActionEffect* e = p->effects; e != nullptr; e = e->next, n++) {
    printf("\n\neffect %d", n);
    printf("\n\nConditions\n");
    print_fact_lines(e->conditions, e->num_conditions);
    printf("\nAdds\n");
    print_fact_lines(e->adds, e->num_adds);
    printf("\nDels\n");
    print_fact_lines(e->dels, e->num_dels);
  }
}

static void print_ft_lines(const int32_t* facts, int n) {
  for (int i = 0; i < n; i++) {
    print_ft_name(facts[i]);
    printf("\n");
  }
}

void print_Action(const Action* a) {
  if (a->norm_operator != nullptr || a->pseudo_action != nullptr) {
    printf("\n\nAction %s", a->name);
    for (int i = 0; i < a->num_name_vars && i < MAX_VARS; i++) printf(" %s", gconstants[a->name_inst_table[i]]);
  } else {
    printf("\n\nAction REACH-GOAL");
  }
  printf("\n\nPreconds:\n");
  print_ft_lines(a->preconds, a->num_preconds);
  printf("\n\nEffects:");
  for (int i = 0; i < a->num_effects; i++) {
    const ActionEffect* e = &a->effects[i];
    printf("\n\neffect %d", i);
    printf("\n\nConditions\n");
    print_ft_lines(e->conditions, e->num_conditions);
    printf("\nAdds\n");
    print_ft_lines(e->adds, e->num_adds);
    printf("\nDels\n");
    print_ft_lines(e->dels, e->num_dels);
  }
}
