// Printers of the parse-tree records.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "pddl/memory.h"
#include "grounding/ground_output.h"
#include "pddl/output.h"
#include "pddl/reader_support.h"

namespace {

// Runs body in a child process so that a printer which exits the program only ends the child. The
// child's exit status must be 0, and its standard error is shown if it is not. Returns what the
// child wrote to standard output.
std::string printed(const std::function<void()>& body) {
  ChildRun r = run_in_child(body);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

// Output of print_PlNode for the precondition / effect of a parsed action.
std::string printed_action(const std::string& action_items, bool effect, int indent) {
  // Each call resets the reader globals and loads a fresh domain that holds the single action a.
  // That way gloaded_ops points at that action, and its precondition or effect tree is printed at
  // the given indent.
  return printed([&] {
    reset_reader_globals();
    load_domain_text(domain_with("(:action a " + action_items + ")"));
    print_PlNode(effect ? gloaded_ops->effects : gloaded_ops->preconds, indent);
  });
}

TEST(PrintPlNode, Formulas) {
  // A null tree prints just "none", whatever the indent.
  EXPECT_EQ(printed([] { print_PlNode(nullptr, 4); }), "none\n");
  EXPECT_EQ(printed_action(":precondition (and (p ?x a) (not (q)) (r))", false, 0),
            "A(  (P ?X A)\n"
            "AND NOT (Q)\n"
            "AND (R)\n"
            ")\n");
  // An empty or has no children, so its body prints "none". The indent of 2 comes back on the
  // closing bracket line.
  EXPECT_EQ(printed_action(":precondition (or)", false, 2), "O(  none\n  )\n");
  EXPECT_EQ(printed_action(":precondition (not (or (p)))", false, 1),
            "NOT(O(  (P)\n"
            "     )\n"
            "    )\n");
  // The untyped ?z is printed with the type OBJECT. The body of each quantifier is set one level
  // deeper inside its own bracket lines.
  EXPECT_EQ(printed_action(":precondition (forall (?x - t ?y) (exists (?z) (p)))", false, 0),
            "ALL ?X : T\n"
            "(   EX  ?Z : OBJECT\n"
            "    (   (P)\n"
            "    )\n"
            ")\n");
  EXPECT_EQ(printed_action(":effect (when (p) (q))", true, 2),
            "IF   (P)\n"
            "  THEN (Q)\n"
            "  ENDIF\n");
}

TEST(PrintPlNode, Expressions) {
  // The unary minus of (- 2) prints "none" in place of its absent second operand.
  EXPECT_EQ(printed_action(":precondition (>= (f ?x) (- 2))", false, 0),
            "BIN_COMP(>= (FN_HEAD ( F ?X)\n"
            "       F_EXP ( (- (2)\n"
            "               none\n"
            "               )\n"
            "           )\n"
            "       )\n"
            "   )\n");
  // Each nesting level of the assignment, the function term and the product adds its own closing
  // bracket line at a growing indent.
  EXPECT_EQ(printed_action(":effect (increase (f) (* 2 (g)))", true, 0),
            "INCREASE ( FN_HEAD ( F)\n"
            "   F_EXP ( (* (2)\n"
            "           FN_HEAD ( G)\n"
            "           )\n"
            "       )\n"
            "   )\n");
  // These nodes are built by hand, so they have no parsed children. ATOM and FN_HEAD print "empty"
  // for the missing content, and the lone TOTAL_TIME under MINIMIZE is followed by "none".
  EXPECT_EQ(printed([] {
              PlNode* t = new_PlNode(TOTAL_TIME);
              PlNode* m = new_PlNode(MINIMIZE);
              m->children = t;
              PlNode* metric = new_PlNode(METRIC);
              metric->children = m;
              print_PlNode(metric, 0);
              print_PlNode(new_PlNode(DURATION_VAR), 1);
              print_PlNode(new_PlNode(CONST_TRUE), 0);
              print_PlNode(new_PlNode(CONST_FALSE), 0);
              print_PlNode(new_PlNode(ATOM), 0);
              print_PlNode(new_PlNode(FN_HEAD), 0);
            }),
            "METRIC ( MINIMIZE ( TOTAL_TIMEnone\n"
            "           \n"
            "       )\n"
            "   )\n"
            "DURATION_VAR    \n"
            "(TRUE)\n"
            "(FALSE)\n"
            "(empty)\n"
            "FN_HEAD ( empty)\n");
}

// Every kind of node the readers make has a printed form: continuous
// effects, duration constraints and timed literals too.
TEST(PrintPlNode, TimedKinds) {
  // These kinds come only from durative and continuous constructs, so the trees are built by hand.
  // The children of MUL and TIMED_FACT are linked through next, and each sibling is printed on its
  // own line.
  EXPECT_EQ(printed([] {
              // (* #t 2) of a continuous effect.
              PlNode* t = new_PlNode(F_EXP_T);
              t->children = new_PlNode(MUL);
              t->children->children = new_PlNode(TIME_VAR);
              t->children->children->next = new_PlNode(CONST_TRUE);
              print_PlNode(t, 0);
              PlNode* c = new_PlNode(DURATION_CONSTRAINT);
              c->children = new_PlNode(DURATION_VAR);
              print_PlNode(c, 0);
              PlNode* tf = new_PlNode(TIMED_FACT);
              tf->children = new_PlNode(CONST_TRUE);
              tf->children->next = new_PlNode(CONST_FALSE);
              print_PlNode(tf, 0);
            }),
            "F_EXP_T ( (* TIME_VAR           \n"
            "       (TRUE)\n"
            "       )\n"
            "   )\n"
            "DURATION_CONSTRAINT ( DURATION_VAR       \n"
            "   )\n"
            "TIMED_FACT ( (TRUE)\n"
            "   (FALSE)\n"
            "   )\n");
}

// Node kinds 13 and 27 have no printed form. print_PlNode writes an error banner with the kind
// number to standard output and exits with status 1, which is why each run needs a child process.
TEST(PrintPlNode, NodeWithoutPrintedFormEndsTheRun) {
  for (int c : {13, 27}) {
    ChildRun r = run_in_child([&] { print_PlNode(new_PlNode(c), 0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n***** ERROR ****\nprint_plnode: " + std::to_string(c) +
                         " > Wrong Node specifier\n");
  }
}

TEST(PrintPlops, OperatorsAndCount) {
  // A null list prints "none" and then the operator count line with 0.
  EXPECT_EQ(printed([] { print_plops(nullptr); }), "none\n\nAnzahl der Operatoren: 0\n");
  std::string out = printed([] {
    reset_reader_globals();
    // Two actions are loaded. In the printed list B comes before A, so gloaded_ops starts at the
    // action defined last and gloaded_ops->next is a.
    load_domain_text(domain_with("(:action a :parameters (?x) :effect (p ?x)) (:action b)"));
    FactList* params = new_FactList();
    params->item = new_TokenList();
    params->item->item = copy_Token("?X");
    params->item->next = new_TokenList();
    params->item->next->item = copy_Token("OBJECT");
    params->next = new_FactList();
    params->next->item = new_TokenList();
    params->next->item->item = copy_Token("?Y");
    // Gives action a a hand-made parameter list: ?X with the type token OBJECT, and ?Y with no
    // type token. Both entries are printed, while the "(1 real)" count stays the one from parsing.
    gloaded_ops->next->params = params;
    print_plops(gloaded_ops);
  });
  EXPECT_EQ(out,
            "\nOPERATOR B\nparameters: (0 real)\n\n\npreconditions:\nnone\neffects:\nnone\n\n-----\n"
            "\nOPERATOR A\nparameters: (1 real)\n?X : OBJECT\n?Y\n\npreconditions:\nnone\n"
            "effects:\n(P ?X)\n\n-----\n"
            "\nAnzahl der Operatoren: 2\n");
}

}  // namespace
