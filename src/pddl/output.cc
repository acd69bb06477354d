/*
 * Prints parse-tree records as indented text on standard output. print_PlNode prints one node with
 * everything below it but never its next sibling: each printed form ends with a newline, and a
 * parent lays out its children itself, putting indent blanks before each continuation line and
 * handing the children a larger indent. Unary and binary kinds close with a parenthesis three
 * blanks further in, while AND and OR put the connective's word at the start of each further
 * member. print_plops puts the pieces together per operator: parameters through print_FactList,
 * then the precondition and effect trees.
 */
#include "pddl/output.h"

#include <cstdio>

#include "base/fatal.h"

namespace {

void blanks(int n) {
  for (int i = 0; i < n; i++) putchar(' ');
}

// The words of an atom, separated by single blanks.
void print_words(const TokenList* atom) {
  // A word without text prints as nothing, yet its blank separator still shows.
  printf("%s", atom->item != nullptr ? atom->item : "");
  for (const TokenList* t = atom->next; t != nullptr; t = t->next)
    printf(" %s", t->item != nullptr ? t->item : "");
}

// Label, first child, closing parenthesis.
void print_unary(const char* label, const PlNode* node, int indent) {
  printf("%s", label);
  // Only the first child is printed, and its first line follows the label on the same line.
  print_PlNode(node->children, indent + 4);
  blanks(indent + 3);
  printf(")\n");
}

// Label, the two operands, closing parenthesis.
void print_binary(const char* label, const PlNode* node, int indent) {
  printf("%s", label);
  print_PlNode(node->children, indent + 4);
  blanks(indent + 3);
  // The second operand is the first child's next sibling; when it is missing the call prints
  // "none".
  print_PlNode(node->children != nullptr ? node->children->next : nullptr, indent + 4);
  blanks(indent + 3);
  printf(")\n");
}

// AND and OR: the members one per line, each after the connective's word.
void print_junction(const char* first, const char* word, const PlNode* node, int indent) {
  // An AND of (P A) and (Q) at indent 0 prints "A(  (P A)", then "AND (Q)", then ")", each on its
  // own line.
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
  // "none" stands in when the quantifier has neither variable list nor atom, or a part of it lacks
  // text; only the first variable is printed.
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
    // A missing node, such as an absent operand or condition, prints "none" on its own line.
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
      // A negated atom stays on one line, as "NOT (P A)"; a negated compound gets the
      // parenthesised block.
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
    // MINUS and UMINUS print alike, so a node with a single child shows "none" as its second
    // operand.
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
    case F_EXP_T: print_unary("F_EXP_T ( ", node, indent); break;
    case DURATION_CONSTRAINT: print_unary("DURATION_CONSTRAINT ( ", node, indent); break;
    case TIME_VAR:
      printf("TIME_VAR");
      blanks(indent + 3);
      printf("\n");
      break;
    // The literal, then the number node of its time.
    case TIMED_FACT: print_binary("TIMED_FACT ( ", node, indent); break;
    case WHEN:
      printf("IF   ");
      // The extra 5 blanks match the width of "IF   " and "THEN ", so the continuation lines of
      // condition and effect line up under their first lines.
      print_PlNode(node->children, indent + 5);
      blanks(indent);
      printf("THEN ");
      print_PlNode(node->children != nullptr ? node->children->next : nullptr, indent + 5);
      blanks(indent);
      printf("ENDIF\n");
      break;
    default:
      // The marker reaches standard output before tav_fatal's message, so a dump cut short ends
      // with it.
      printf("\n***** ERROR ****");
      tav_fatal(stdout, 1, "\nprint_plnode: %d > Wrong Node specifier\n", node->connective);
  }
}

void print_FactList(const FactList* list, const char* sep, const char* word_sep) {
  for (const FactList* f = list; f != nullptr; f = f->next) {
    // The separator goes before every list but the first: lists (A B) and (C) with sep "\n" and
    // word_sep " : " print "A : B" and "C" on two lines.
    if (f != list) printf("%s", sep);
    if (f->item == nullptr) {
      // A list without words prints "empty" and still gets a separator before the next list.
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
  // An empty operator list prints "none" and then a count of 0.
  if (list == nullptr) printf("none\n");
  for (const PlOperator* o = list; o != nullptr; o = o->next) {
    count++;
    printf("\nOPERATOR ");
    printf("%s", o->name != nullptr ? o->name : "");
    printf("\nparameters: (%d real)\n", o->num_real_params);
    // With sep "\n" and word_sep " : " each parameter prints on its own line as its words joined
    // by " : ".
    print_FactList(o->params, "\n", " : ");
    printf("\n\npreconditions:\n");
    print_PlNode(o->preconds, 0);
    printf("effects:\n");
    print_PlNode(o->effects, 0);
    printf("\n-----\n");
  }
  // The count is the number of operators printed in the loop above.
  printf("\nAnzahl der Operatoren: %d\n", count);
}
