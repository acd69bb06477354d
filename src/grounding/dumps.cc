#include "grounding/dumps.h"

#include <cstdio>

#include "driver/fatal.h"
#include "pddl/pddl.h"
#include "grounding/upstream.h"
#include "pddl/output.h"

static void blanks(int n) {
  for (int i = 0; i < n; i++) putchar(' ');
}

static void print_arg(int code) {
  if (code >= 0) {
    printf("%s", code < gnum_constants && gconstants[code] != nullptr ? gconstants[code] : "?");
  } else {
    printf("x%d", ~code);
  }
}

void print_Fact(Fact* f) {
  switch (f->predicate) {
    case FACT_GOAL_REACHED:
      printf("GOAL-REACHED");
      return;
    case FACT_EQ:
    case FACT_NEQ:
      printf(f->predicate == FACT_EQ ? "=(" : "!=(");
      print_arg(f->args[0]);
      printf(" ");
      print_arg(f->args[1]);
      printf(")");
      return;
    default:
      break;
  }
  printf("%s(", gpredicates[f->predicate]);
  for (int i = 0; i < garity[f->predicate]; i++) {
    if (i > 0) printf(" ");
    print_arg(f->args[i]);
  }
  printf(")");
}

static const char* type_name(int t) {
  if (t < 0 || t >= gnum_types || gtype_names[t] == nullptr) return "NULL";
  return gtype_names[t];
}

static void print_simple_type(int t) {
  if (t >= 0 && t < MAX_TYPES && gtype_names[t] == nullptr && gpredicate_to_type[t] >= 0)
    printf("UNARY INERTIA TYPE (%s)", gpredicates[gpredicate_to_type[t]]);
  else
    printf("%s", type_name(t));
}

void print_type_description(int t) {
  // A named type is neither inferred nor an intersection.
  if (t >= 0 && t < MAX_TYPES && gtype_names[t] == nullptr && gnum_intersected_types[t] > 0) {
    printf("INTERSECTED TYPE (");
    const int n = gnum_intersected_types[t] < MAX_TYPE_INTERSECTIONS ? gnum_intersected_types[t]
                                                                     : MAX_TYPE_INTERSECTIONS;
    for (int i = 0; i < n; i++) {
      if (i > 0) printf(" and ");
      print_simple_type(gintersected_types[t][i]);
    }
    printf(")");
    return;
  }
  print_simple_type(t);
}

// ---------------------------------------------------------------------------

static void wff_error(int connective) {
  printf("\n***** ERROR ****");
  tav_fatal(stdout, 1, "\nprint_Wff: %d > Wrong Node specifier\n", connective);
}

void print_Wff(WffNode* w, int indent) {
  if (w == nullptr) {
    printf("none\n");
    return;
  }
  switch (w->connective) {
    case CONST_TRUE:
      printf("(TRUE)\n");
      return;
    case CONST_FALSE:
      printf("(FALSE)\n");
      return;
    case ATOM:
      if (w->fact != nullptr) print_Fact(w->fact);
      if (w->complemented_predicate != -1) printf(" - translation NOT");
      printf("\n");
      return;
    case NOT:
      if (w->son != nullptr && w->son->connective == ATOM) {
        printf("NOT ");
        print_Wff(w->son, indent + 4);
      } else {
        printf("NOT(");
        print_Wff(w->son, indent + 4);
        blanks(indent + 3);
        printf(")\n");
      }
      return;
    case AND:
    case OR: {
      const bool is_and = w->connective == AND;
      printf(is_and ? "A(  " : "O(  ");
      print_Wff(w->children, indent + 4);
      if (w->children != nullptr) {
        for (WffNode* c = w->children->next; c != nullptr; c = c->next) {
          if (c->prev == nullptr) {
            tav_fatal(stdout, 1, "\nprev in AND not correctly set!\n\n");
          }
          blanks(indent);
          printf(is_and ? "AND " : "OR ");
          print_Wff(c, indent + 4);
        }
      }
      blanks(indent);
      printf(")\n");
      return;
    }
    case ALL:
    case EX:
      if (w->connective == ALL)
        printf("ALL x%d (%s): %s\n", w->var, w->var_name != nullptr ? w->var_name : "", type_name(w->var_type));
      else
        printf("EX  x%d (%s) : %s\n", w->var, w->var_name != nullptr ? w->var_name : "", type_name(w->var_type));
      blanks(indent);
      printf("(   ");
      print_Wff(w->son, indent + 4);
      blanks(indent);
      printf(")\n");
      return;
    default:
      wff_error(w->connective);
  }
}

// Effect literals: "NOT " for a delete, a line feed for an add, then the atom.
static void print_literals(Literal* l) {
  for (; l != nullptr; l = l->next) {
    printf(l->negated ? "\nNOT " : "\n");
    print_Fact(&l->fact);
  }
}

void print_Operator(Operator* o) {
  printf("\n\n----------------Operator %s, translated form, step 1--------------\n", o->name);
  for (int i = 0; i < o->num_vars && i < MAX_VARS; i++) {
    printf("\nx%d (%s) of type %s, removed ? %s", i, o->var_names[i] != nullptr ? o->var_names[i] : "",
           type_name(o->var_types[i]), o->removed[i] ? "YES" : "NO");
  }
  printf("\ntotal params %d, real params %d\n", o->num_vars, o->num_real_params);
  printf("\nPreconds:\n");
  print_Wff(o->preconds, 0);
  printf("\n\nEffects:");
  int n = 0;
  for (Effect* e = o->effects; e != nullptr; e = e->next, n++) {
    printf("\n\neffect %d, parameters %d", n, e->num_vars);
    for (int j = 0; j < e->num_vars && j < MAX_VARS; j++) {
      printf("\nx%d (%s) of type %s", o->num_vars + j, e->var_names[j] != nullptr ? e->var_names[j] : "",
             type_name(e->var_types[j]));
    }
    printf("\nConditions\n");
    print_Wff(e->conditions, 0);
    printf("\nEffect Literals");
    print_literals(e->effects);
  }
}

static void print_fact_lines(Fact* facts, int n) {
  for (int i = 0; i < n; i++) {
    print_Fact(&facts[i]);
    printf("\n");
  }
}

void print_NormOperator(NormOperator* n) {
  const Operator* o = n->operator_;
  printf("\n\n----------------Operator %s, normalized form--------------\n", o->name);
  for (int i = 0; i < n->num_vars && i < MAX_VARS; i++) {
    printf("\nx%d of type ", i);
    print_type_description(n->var_types[i]);
  }
  printf("\n\n%d vars removed from original operator:", n->num_removed_vars);
  for (int i = 0; i < n->num_removed_vars && i < MAX_VARS; i++) {
    const int v = n->removed_vars[i];
    const bool ok = v >= 0 && v < MAX_VARS;
    printf("\nx%d (%s) of type %s, type constraint ", v,
           ok && o->var_names[v] != nullptr ? o->var_names[v] : "", ok ? type_name(o->var_types[v]) : "NULL");
    print_type_description(n->type_removed_vars[i]);
  }
  printf("\nPreconds:\n");
  print_fact_lines(n->preconds, n->num_preconds);
  printf("\n\nEffects:");
  int k = 0;
  for (NormEffect* e = n->effects; e != nullptr; e = e->next, k++) {
    printf("\n\neffect %d, parameters %d", k, e->num_vars);
    for (int j = 0; j < e->num_vars && j < MAX_VARS; j++) {
      printf("\nx%d of type ", n->num_vars + j);
      print_type_description(e->var_types[j]);
    }
    printf("\nConditions\n");
    print_fact_lines(e->conditions, e->num_conditions);
    printf("\nAdds\n");
    print_fact_lines(e->adds, e->num_adds);
    printf("\nDels\n");
    print_fact_lines(e->dels, e->num_dels);
  }
}

// Parameter lines of a bound operator: number, constant, type.
static void print_bound_params(const Operator* o, const int32_t* inst) {
  for (int i = 0; i < o->num_vars && i < MAX_VARS; i++) {
    printf("\nx%d = %s of type ", i, inst[i] >= 0 && inst[i] < gnum_constants ? gconstants[inst[i]] : "?");
    print_type_description(o->var_types[i]);
  }
}

void print_MixedOperator(MixedOperator* m) {
  const Operator* o = m->operator_;
  printf("\n\n----------------Operator %s, mixed form--------------\n", o->name);
  print_bound_params(o, m->inst_table);
  printf("\nPreconds:\n");
  print_fact_lines(m->preconds, m->num_preconds);
  printf("\n\nEffects:");
  int n = 0;
  for (Effect* e = m->effects; e != nullptr; e = e->next, n++) {
    printf("\n\neffect %d, parameters %d", n, e->num_vars);
    for (int j = 0; j < e->num_vars && j < MAX_VARS; j++)
      printf("\nx%d of type %s", o->num_vars + j, type_name(e->var_types[j]));
    printf("\nConditions\n");
    print_Wff(e->conditions, 0);
    printf("\nEffect Literals");
    print_literals(e->effects);
  }
}

void print_PseudoAction(PseudoAction* p) {
  const Operator* o = p->operator_;
  printf("\n\n----------------Pseudo Action %s--------------\n", o->name);
  print_bound_params(o, p->inst_table);
  printf("\nPreconds:\n");
  print_fact_lines(p->preconds, p->num_preconds);
  printf("\n\nEffects:");
  int n = 0;
  for (PseudoActionEffect* e = p->effects; e != nullptr; e = e->next, n++) {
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

void print_Action(Action* a) {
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
    ActionEffect* e = &a->effects[i];
    printf("\n\neffect %d", i);
    printf("\n\nConditions\n");
    print_ft_lines(e->conditions, e->num_conditions);
    printf("\nAdds\n");
    print_ft_lines(e->adds, e->num_adds);
    printf("\nDels\n");
    print_ft_lines(e->dels, e->num_dels);
  }
}
