#include "pddl/output.h"

#include <cstdio>

#include "driver/fatal.h"
#include "driver/utilities.h"
#include "grounding/connectivity.h"
#include "grounding/records.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "model/names.h"

namespace {

void blanks(int n) {
  for (int i = 0; i < n; i++) putchar(' ');
}

// The words of an atom, separated by single blanks.
void print_words(const TokenList* atom) {
  printf("%s", atom->item != nullptr ? atom->item : "");
  for (const TokenList* t = atom->next; t != nullptr; t = t->next)
    printf(" %s", t->item != nullptr ? t->item : "");
}

// Label, first child, closing parenthesis.
void print_unary(const char* label, const PlNode* node, int indent) {
  printf("%s", label);
  print_PlNode(node->children, indent + 4);
  blanks(indent + 3);
  printf(")\n");
}

// Label, the two operands, closing parenthesis.
void print_binary(const char* label, const PlNode* node, int indent) {
  printf("%s", label);
  print_PlNode(node->children, indent + 4);
  blanks(indent + 3);
  print_PlNode(node->children != nullptr ? node->children->next : nullptr, indent + 4);
  blanks(indent + 3);
  printf(")\n");
}

// AND and OR: the members one per line, each after the connective's word.
void print_junction(const char* first, const char* word, const PlNode* node, int indent) {
  printf("%s", first);
  print_PlNode(node->children, indent + 4);
  if (node->children != nullptr) {
    for (const PlNode* c = node->children->next; c != nullptr; c = c->next) {
      blanks(indent);
      printf("%s", word);
      print_PlNode(c, indent + 4);
    }
  }
  blanks(indent);
  printf(")\n");
}

// ALL and EX: the first variable with its type, then the body. After the
// quantifier normalisation the variable list is gone and the variable and
// its type stand in the node's atom.
void print_quantifier(const char* format, const PlNode* node, int indent) {
  const char* var = "none";
  const char* type = "none";
  if (node->quantified_vars != nullptr) {
    if (node->quantified_vars->name != nullptr) var = node->quantified_vars->name;
    if (node->quantified_vars->type != nullptr && node->quantified_vars->type->item != nullptr)
      type = node->quantified_vars->type->item;
  } else if (node->atom != nullptr) {
    if (node->atom->item != nullptr) var = node->atom->item;
    if (node->atom->next != nullptr && node->atom->next->item != nullptr)
      type = node->atom->next->item;
  }
  printf(format, var, type);
  blanks(indent);
  printf("(   ");
  print_PlNode(node->children, indent + 4);
  blanks(indent);
  printf(")\n");
}

}  // namespace

void print_PlNode(const PlNode* node, int indent) {
  if (node == nullptr) {
    printf("none\n");
    return;
  }
  switch (node->connective) {
    case CONST_TRUE:
      printf("(TRUE)\n");
      break;
    case CONST_FALSE:
      printf("(FALSE)\n");
      break;
    case ATOM:
      if (node->atom == nullptr) {
        printf("(empty)\n");
      } else {
        printf("(");
        print_words(node->atom);
        printf(")\n");
      }
      break;
    case NOT:
      if (node->children != nullptr && node->children->connective == ATOM) {
        printf("NOT ");
        print_PlNode(node->children, indent + 4);
      } else {
        print_unary("NOT(", node, indent);
      }
      break;
    case AND:
      print_junction("A(  ", "AND ", node, indent);
      break;
    case OR:
      print_junction("O(  ", "OR ", node, indent);
      break;
    case ALL:
      print_quantifier("ALL %s : %s\n", node, indent);
      break;
    case EX:
      print_quantifier("EX  %s : %s\n", node, indent);
      break;
    case NUM_EXP: print_unary("NUM_EXP(", node, indent); break;
    case F_EXP: print_unary("F_EXP ( ", node, indent); break;
    case BIN_COMP: print_unary("BIN_COMP(", node, indent); break;
    case AT_START: print_unary("AT_START ( ", node, indent); break;
    case AT_END: print_unary("AT_END ( ", node, indent); break;
    case OVER_ALL: print_unary("OVER_ALL ( ", node, indent); break;
    case MINIMIZE: print_unary("MINIMIZE ( ", node, indent); break;
    case MAXIMIZE: print_unary("MAXIMIZE ( ", node, indent); break;
    case METRIC: print_unary("METRIC ( ", node, indent); break;
    case LESS_THAN: print_binary("< (", node, indent); break;
    case LESS_THAN_OR_EQUAL: print_binary("<= (", node, indent); break;
    case EQUAL: print_binary("= (", node, indent); break;
    case GREATER_THAN: print_binary("> (", node, indent); break;
    case GREATER_OR_EQUAL: print_binary(">= (", node, indent); break;
    case MUL: print_binary("(* ", node, indent); break;
    case DIV: print_binary("(/ ", node, indent); break;
    case MINUS:
    case UMINUS: print_binary("(- ", node, indent); break;
    case PLUS: print_binary("(+ ", node, indent); break;
    case ASSIGN: print_binary("ASSIGN ( ", node, indent); break;
    case INCREASE: print_binary("INCREASE ( ", node, indent); break;
    case DECREASE: print_binary("DECREASE ( ", node, indent); break;
    case SCALE_UP: print_binary("SCALE_UP ( ", node, indent); break;
    case SCALE_DOWN: print_binary("SCALE_DOWN ( ", node, indent); break;
    case FN_HEAD:
      printf("FN_HEAD ( ");
      if (node->atom == nullptr) printf("empty");
      else print_words(node->atom);
      printf(")\n");
      break;
    case DURATION_VAR:
      printf("DURATION_VAR");
      blanks(indent + 3);
      printf("\n");
      break;
    case TOTAL_TIME:
      printf("TOTAL_TIME");
      print_PlNode(node->children, indent + 4);
      blanks(indent + 3);
      printf("\n");
      break;
    case WHEN:
      printf("IF   ");
      print_PlNode(node->children, indent + 5);
      blanks(indent);
      printf("THEN ");
      print_PlNode(node->children != nullptr ? node->children->next : nullptr, indent + 5);
      blanks(indent);
      printf("ENDIF\n");
      break;
    default:
      printf("\n***** ERROR ****");
      tav_fatal(stdout, 1, "\nprint_plnode: %d > Wrong Node specifier\n", node->connective);
  }
}

void print_FactList(const FactList* list, const char* sep, const char* word_sep) {
  for (const FactList* f = list; f != nullptr; f = f->next) {
    if (f != list) printf("%s", sep);
    if (f->item == nullptr) {
      printf("empty");
      continue;
    }
    printf("%s", f->item->item != nullptr ? f->item->item : "");
    for (const TokenList* t = f->item->next; t != nullptr; t = t->next)
      printf("%s%s", word_sep, t->item != nullptr ? t->item : "");
  }
}

void print_plops(const PlOperator* list) {
  int count = 0;
  if (list == nullptr) printf("none\n");
  for (const PlOperator* o = list; o != nullptr; o = o->next) {
    count++;
    printf("\nOPERATOR ");
    printf("%s", o->name != nullptr ? o->name : "");
    printf("\nparameters: (%d real)\n", o->num_real_params);
    print_FactList(o->params, "\n", " : ");
    printf("\n\npreconditions:\n");
    print_PlNode(o->preconds, 0);
    printf("effects:\n");
    print_PlNode(o->effects, 0);
    printf("\n-----\n");
  }
  printf("\nAnzahl der Operatoren: %d\n", count);
}

// ---------------------------------------------------------------------------
// Integer-encoded records

namespace {

const char* name_or_null(const char* s) { return s != nullptr ? s : "(null)"; }

const char* type_name(int t) {
  return t >= 0 && t < MAX_TYPES ? name_or_null(gtype_names[t]) : "(null)";
}

void print_arg(int code) {
  if (code >= 0) {
    printf("%s", code < gnum_constants ? gconstants[code] : "?");
  } else {
    printf("x%d", ~code);
  }
}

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
      printf(w->connective == ALL ? "ALL x%d (%s): %s\n" : "EX  x%d (%s) : %s\n", w->var,
             name_or_null(w->var_name), type_name(w->var_type));
      blanks(indent);
      printf("(   ");
      print_Wff(w->son, indent + 4);
      blanks(indent);
      printf(")\n");
      break;
    default:
      printf("\n***** ERROR ****");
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
    print_cvar_tree(-fact, -1);
    return;
  }
  print_Fact(&grelevant_facts[fact]);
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
  if (RvR.actions_split && action >= gnum_op_conn) action = action_of_ef_conn(action);
  const Action* a = gop_conn[action].action;
  if (a->norm_operator == nullptr && a->pseudo_action == nullptr) {
    printf("REACH-GOAL");
    return;
  }
  printf("%s", a->name);
  for (int i = 0; i < a->num_name_vars && i < MAX_VARS; i++) printf(" %s", gconstants[a->name_inst_table[i]]);
}
