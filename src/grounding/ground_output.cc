/*
 * Prints the integer-encoded grounding records in readable form: atoms, formula trees, operators
 * and effects, and the names of ground facts and actions. print_Fact is the leaf printer the
 * others build on; print_Wff recurses over the formula tree with a growing indent, and
 * print_Operator combines both through print_effect_body.
 */
#include "grounding/ground_output.h"

#include <cstdio>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "grounding/names.h"
#include "grounding/records.h"
#include "pddl/output.h"

namespace {

void blanks(int n) {
  for (int i = 0; i < n; i++) putchar(' ');
}

const char* name_or_null(const char* s) { return s != nullptr ? s : "(null)"; }

const char* type_name(int t) {
  // Out-of-range type indices and unnamed types print as (null) instead of indexing past the name
  // table.
  return t >= 0 && t < MAX_TYPES ? name_or_null(gtype_names[t]) : "(null)";
}

// Nonnegative codes are constant indices, printed as ? beyond gnum_constants; negative codes are
// variables ~n, printed as xn, so -1 prints x0.
void print_arg(int code) {
  if (code >= 0) {
    printf("%s", code < gnum_constants ? gconstants[code] : "?");
  } else {
    printf("x%d", ~code);
  }
}

// The first child follows the opening word on the same line; each later child gets its own line at
// indent, led by word; a later child with no prev link is fatal.
void wff_junction(const char* first, const char* word, const WffNode* w, int indent) {
  printf("%s", first);
  print_Wff(w->children, indent + 4);
  if (w->children != nullptr) {
    for (const WffNode* c = w->children->next; c != nullptr; c = c->next) {
      if (c->prev == nullptr) tav_fatal(stdout, 1, "\nprev in AND not correctly set!\n\n");
      blanks(indent);
      printf("%s", word);
      print_Wff(c, indent + 4);
    }
  }
  blanks(indent);
  printf(")\n");
}

}  // namespace

void print_Fact(const Fact* f) {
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
  for (int i = 0; i < garity[f->predicate] && i < MAX_ARITY; i++) {
    if (i > 0) printf(" ");
    print_arg(f->args[i]);
  }
  printf(")");
}

void print_Wff(const WffNode* w, int indent) {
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
      // A negated atom prints on one line; any other negated formula is wrapped in parentheses.
      if (w->son != nullptr && w->son->connective == ATOM) {
        printf("NOT ");
        print_Wff(w->son, indent + 4);
      } else {
        printf("NOT(");
        print_Wff(w->son, indent + 4);
        blanks(indent + 3);
        printf(")\n");
      }
      break;
    case AND:
      wff_junction("A(  ", "AND ", w, indent);
      break;
    case OR:
      wff_junction("O(  ", "OR ", w, indent);
      break;
    case ALL:
    case EX:
      // ALL and EX print their variable number, name and type on one line, then the body in
      // parentheses at indent.
      printf(w->connective == ALL ? "ALL x%d (%s): %s\n" : "EX  x%d (%s) : %s\n", w->var,
             name_or_null(w->var_name), type_name(w->var_type));
      blanks(indent);
      printf("(   ");
      print_Wff(w->son, indent + 4);
      blanks(indent);
      printf(")\n");
      break;
    case BIN_COMP:
      // The comparison keeps its parsed form: printed as the parse-tree
      // dumps print it.
      print_PlNode(w->comparison, indent);
      break;
    case TIMED_FACT:
      printf("TIMED_FACT ( %f ", w->time);
      // The children of a timed fact are listed one per line, with no joining word.
      print_Wff(w->children, indent + 4);
      if (w->children != nullptr) {
        for (const WffNode* c = w->children->next; c != nullptr; c = c->next) {
          blanks(indent + 4);
          print_Wff(c, indent + 4);
        }
      }
      blanks(indent + 3);
      printf(")\n");
      break;
    default:
      printf("\n***** ERROR ****");
      // An unknown connective ends the run.
      tav_fatal(stdout, 1, "\nprint_Wff: %d > Wrong Node specifier\n", w->connective);
  }
}

void print_effect_body(const Effect* e) {
  printf("\nConditions\n");
  print_Wff(e->conditions, 0);
  printf("\nEffect Literals");
  for (const Literal* l = e->effects; l != nullptr; l = l->next) {
    printf(l->negated ? "\nNOT " : "\n");
    print_Fact(&l->fact);
  }
}

void print_Operator(const Operator* op) {
  printf("\n\n----------------Operator %s, translated form, step 1--------------\n",
         name_or_null(op->name));
  for (int i = 0; i < op->num_vars; i++) {
    printf("\nx%d (%s) of type %s, removed ? %s", i, name_or_null(op->var_names[i]),
           type_name(op->var_types[i]), op->removed[i] ? "YES" : "NO");
  }
  printf("\ntotal params %d, real params %d\n", op->num_vars, op->num_real_params);
  printf("\nPreconds:\n");
  print_Wff(op->preconds, 0);
  printf("\n\nEffects:");
  int n = 0;
  for (const Effect* e = op->effects; e != nullptr; e = e->next, n++) {
    printf("\n\neffect %d, parameters %d", n, e->num_vars);
    for (int j = 0; j < e->num_vars && j < MAX_VARS; j++) {
      // Effect parameters are numbered after the operator's, so with 3 operator parameters the
      // first effect parameter prints as x3.
      printf("\nx%d (%s) of type %s", op->num_vars + j, name_or_null(e->var_names[j]),
             type_name(e->var_types[j]));
    }
    print_effect_body(e);
  }
}

// ---------------------------------------------------------------------------
// Names of ground facts and actions.

void print_ft_name(int fact) {
  if (fact < 0) {
    // A negative index -k names numeric comparison k, whose expression tree is printed instead of
    // an atom.
    print_cvar_tree(-fact, -1);
    return;
  }
  print_Fact(&relevant_fact_atom(fact));
}

void print_op_name(int action) {
  if (action == -1) {
    printf("UNREACHEABLE\n");
    return;
  }
  if (action == -2) {
    printf("INITIAL_ACTION\n");
    return;
  }
  // With split actions, indices from gnum_op_conn up are first mapped through action_of_ef_conn.
  if (RvR.actions_split && action >= gnum_op_conn) action = action_of_ef_conn(action);
  const Action* a = gop_conn[action].action;
  // An action with neither a normalized operator nor a pseudo action is the artificial goal
  // action.
  if (a->norm_operator == nullptr && a->pseudo_action == nullptr) {
    printf("REACH-GOAL");
    return;
  }
  printf("%s", a->name);
  for (int i = 0; i < a->num_name_vars && i < MAX_VARS; i++) printf(" %s", gconstants[a->name_inst_table[i]]);
}
