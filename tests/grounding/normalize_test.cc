/*
 * Unit tests of the formula normaliser on a small world: the fixture declares one type of three
 * objects, predicates that differ in how actions may change them, and two initial facts. Each test
 * parses formulas with wff, runs one rewrite and compares wff_text or node fields. Rewrites read
 * shared globals such as ggoal, RvR and lmax_set, so SetUp calls reset_world before each test.
 * Numeric comparisons are built by hand as PlNode trees through fn_head, comparison and wrap, and
 * death tests check the message and exit status with which a run stops.
 */
#include "grounding/normalize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/settings.h"
#include "grounding/inst_pre.h"
#include "pddl/pddl.h"
#include "grounding/wff_support.h"
#include "pddl/memory.h"
#include "support/expect_fatal.h"

namespace {

// Types T = {A, B, C}; P and Q fluent; S static with S(A) initially true;
// R never added, never true; E deleted only, E(B) true initially.
class Normalize : public testing::Test {
 protected:
  void SetUp() override {
    reset_world();
    world_type("T", {"A", "B", "C"});
    world_type("EMPTY", {});
    world_pred("P", {"T"});
    world_pred("Q", {"T"});
    world_pred("S", {"T"}, false, false);
    world_pred("R", {"T"}, false, false);
    world_pred("E", {"T"}, false, true);
    // Z has no arguments, so its only instance is the atom (Z).
    world_pred("Z", {});
    world_initial({"(S A)", "(E B)"});
  }
};
using NormalizeDeathTest = Normalize;

// Among the cases: (or (R A) (P B)) drops R because R is never true; E(B) is kept because E can be
// deleted; the exists case keeps only the A copy since S holds for A alone; repeated negated atoms
// are not merged, nor are copies of one atom with different time markers, which wff_text does not
// print.
TEST_F(Normalize, RewritesToNormalForm) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // static atoms decided by the initial state and the inertia flags
      {"(and (S A) (P A))", "(P A)"},
      {"(and (S B) (P A))", "false"},
      {"(or (R A) (P B))", "(P B)"},
      {"(and (E B) (P A))", "(and (E B) (P A))"},
      {"(and (S ?0) (P A))", "(and (S ?0) (P A))"},
      // equalities
      {"(= ?0 ?0)", "true"},
      {"(= A B)", "false"},
      {"(= ?0 A)", "(= ?0 A)"},
      {"(not (= A A))", "false"},
      // negations pushed down
      {"(not (not (and (P A) (Q A))))", "(and (P A) (Q A))"},
      {"(not (and (P A) (or (Q A) (Q B))))", "(or (not (P A)) (and (not (Q A)) (not (Q B))))"},
      // quantifiers expanded in member order, the last member's copy first
      {"(forall ?0 T (P ?0))", "(and (P C) (P B) (P A))"},
      {"(exists ?0 T (and (S ?0) (P ?0)))", "(P A)"},
      {"(forall ?0 T (exists ?1 T (and (P ?0) (Q ?1))))",
       "(and (or (and (P C) (Q C)) (and (P C) (Q B)) (and (P C) (Q A)))"
       " (or (and (P B) (Q C)) (and (P B) (Q B)) (and (P B) (Q A)))"
       " (or (and (P A) (Q C)) (and (P A) (Q B)) (and (P A) (Q A))))"},
      // flattening, repeated and complementary atoms
      {"(and (and (P A) (Q A)) (P B))", "(and (P A) (Q A) (P B))"},
      {"(and (P A) (P A) (Q A))", "(and (P A) (Q A))"},
      {"(and (P A) (not (P A)))", "false"},
      {"(or (P A) (not (P A)))", "true"},
      {"(and (not (P A)) (not (P A)))", "(and (not (P A)) (not (P A)))"},
      {"(and (P A)@-1 (P A)@-2)", "(and (P A) (P A))"},
      {"(and (Z) (Z))", "(Z)"},
  };
  // normalized returns the text of the rewritten formula; the input is printed on failure.
  for (const Case& c : cases) EXPECT_EQ(normalized(c.in), c.out) << c.in;
}

// A conjunction left with one condition becomes that condition, time marker
// included: an at-end condition beside a static one stays at end.
TEST_F(Normalize, SingleConditionLeftKeepsItsTimeMarker) {
  // In the first input S(A) is true and drops out of the and; in the second R(A) is never true and
  // drops out of the or. Each leaves (P A) with its own marker, -2 or -3.
  for (const char* in : {"(and (S A)@-1 (P A)@-2)", "(or (R A)@-1 (P A)@-3)"}) {
    WffNode* w = wff(in);
    simplify_wff(&w);
    EXPECT_EQ(wff_text(w), "(P A)") << in;
    EXPECT_EQ(w->time_spec, std::string(in).find("@-2") != std::string::npos ? -2 : -3) << in;
  }
}

TEST_F(Normalize, UnusedQuantifierRemovedAndInnerVariablesRenumbered) {
  WffNode* w = wff("(forall ?0 T (exists ?1 T (and (P ?1) (Q ?1))))");
  remove_unused_vars_in_wff(&w);
  EXPECT_EQ(wff_text(w), "(exists ?0 T (and (P ?0) (Q ?0)))");
  // After renumbering ?1 no longer occurs and ?0 does; var_used_in_wff is given the variable in
  // complemented form, ~1 and ~0.
  EXPECT_FALSE(var_used_in_wff(~1, w));
  EXPECT_TRUE(var_used_in_wff(~0, w));
}

TEST_F(Normalize, CopyReversesChildrenAndKeepsAtomTimeMarker) {
  WffNode* w = wff("(and (P A)@-2 (not (Q B)@-3))");
  WffNode* c = copy_Wff(w);
  EXPECT_EQ(wff_text(c), "(and (not (Q B)) (P A))");
  // children->son is the atom under the not, which keeps -3; the P atom keeps -2 on both its fact
  // and its node.
  EXPECT_EQ(c->children->son->fact->time_spec, -3);
  EXPECT_EQ(c->children->next->fact->time_spec, -2);
  EXPECT_EQ(c->children->next->time_spec, -2);
}

// In the first case the distributed disjuncts come out with the or's last member first, and in
// each conjunction the member taken from the or precedes the other. An and with no or inside is
// left as it is, and nested ors are flattened.
TEST_F(Normalize, DisjunctiveNormalFormOrders) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"(and (P A) (or (Q A) (Q B)))", "(or (and (Q B) (P A)) (and (Q A) (P A)))"},
      {"(and (or (P A) (P B)) (or (Q A) (Q B)))",
       "(or (and (Q B) (P B)) (and (Q A) (P B)) (and (Q B) (P A)) (and (Q A) (P A)))"},
      {"(and (P A) (Q A))", "(and (P A) (Q A))"},
      {"(or (P A) (or (Q A) (Q B)))", "(or (P A) (Q A) (Q B))"},
  };
  for (const Case& c : cases) {
    WffNode* w = wff(c.in);
    dnf(&w);
    EXPECT_EQ(wff_text(w), c.out) << c.in;
  }
}

TEST_F(Normalize, LargeConjunctionGrowsChoiceVector) {
  std::string text = "(and (or (P A) (P B))";
  // One two-way or beside 1499 copies of (Q A) gives an and of 1500 members, the size the choice
  // vector is expected to grow to.
  for (int i = 0; i < 1499; i++) text += " (Q A)";
  text += ")";
  WffNode* w = wff(text);
  dnf(&w);
  EXPECT_EQ(lmax_set, 1500);
  ASSERT_EQ(w->connective, OR);
  int n = 0;
  for (WffNode* c = w->children; c != nullptr; c = c->next) n++;
  // Only the or offers more than one choice, so the DNF has 2 disjuncts.
  EXPECT_EQ(n, 2);
}

TEST_F(NormalizeDeathTest, QuantifierInDnfIsFatal) {
  WffNode* w = wff("(and (P A) (forall ?0 T (P ?0)))");
  // dnf expects quantifiers to be expanded already. The parentheses in the message are escaped, so
  // it is matched as a pattern.
  EXPECT_FATAL(dnf(&w), 1, "trying to put quantified formula into DNF! \\(ands down\\) debug me");
}

TEST_F(NormalizeDeathTest, FalseGoalEndsTheRun) {
  // (R B) is never true, so the goal simplifies to false and normalize_all_wffs stops the run with
  // status 1.
  ggoal = wff("(and (P A) (R B))");
  EXPECT_FATAL(normalize_all_wffs(), 1, "\nwq: goal can be simplified to FALSE. No plan will solve it\n");
}

TEST_F(Normalize, TrueGoalGoesOnAndOperatorsGetImpliedInequalities) {
  // S(A) is initially true and S is static, so the goal becomes CONST_TRUE and normalisation goes
  // on to the operators.
  ggoal = wff("(S A)");
  // MOVE adds and deletes P on two different parameters, and the test expects their inequality in
  // front of its precondition. NOOP adds Q but deletes P, so it gets none.
  Operator* op = world_operator("MOVE", {"T", "T"}, "(or (P ?0) (Q ?0))", {{"(P ?1)", "(not (P ?0))"}});
  Operator* plain = world_operator("NOOP", {"T"}, "(P ?0)", {{"(Q ?0)", "(not (P ?0))"}});
  normalize_all_wffs();
  EXPECT_EQ(ggoal->connective, CONST_TRUE);
  EXPECT_EQ(wff_text(op->preconds), "(and (not (= ?1 ?0)) (or (P ?0) (Q ?0)))");
  // With try_suspected_actions as the fixture leaves it, the added inequality atom is not marked
  // suspected.
  EXPECT_EQ(op->preconds->children->son->fact->suspected, 0);
  EXPECT_EQ(wff_text(plain->preconds), "(P ?0)");
}

TEST_F(Normalize, ImpliedInequalitiesAcrossEffectsAndSwitches) {
  RvR.try_suspected_actions = 1;
  // The add of (P ?0) and the two deletes of P sit in separate effect groups. Each delete yields
  // an inequality with ?0, the one with the constant first, and all of them go into the and before
  // (Q ?2).
  Operator* op = world_operator("SWAP", {"T", "T", "T"}, "(and (Q ?2))", {{"(P ?0)"}, {"(not (P ?1))"}, {"(not (P A))"}});
  add_implicit_preconds(op);
  EXPECT_EQ(wff_text(op->preconds), "(and (not (= ?0 A)) (not (= ?0 ?1)) (Q ?2))");
  // Setting try_suspected_actions marks the added inequality as suspected.
  EXPECT_EQ(op->preconds->children->son->fact->suspected, 1);

  // With same_objects set, no inequality is added even for the add and delete pattern that gave
  // one in MOVE.
  RvR.same_objects = 1;
  Operator* same = world_operator("SAME", {"T", "T"}, "(Q ?0)", {{"(P ?0)", "(not (P ?1))"}});
  add_implicit_preconds(same);
  EXPECT_EQ(wff_text(same->preconds), "(Q ?0)");
}

// A comparison tree (BIN_COMP (rel (- (F ?X)) (ASSIGN ...)))-like shapes.
PlNode* fn_head(const char* var) {
  // The head's token list is the function name F followed by one argument, which the tests read
  // back through atom->next->item.
  PlNode* h = new_PlNode(FN_HEAD);
  h->atom = new_TokenList();
  h->atom->item = copy_Token("F");
  h->atom->next = new_TokenList();
  h->atom->next->item = copy_Token(var);
  return h;
}

PlNode* comparison(int relation, PlNode* lhs, PlNode* rhs) {
  // The relation node hangs under BIN_COMP and holds lhs and rhs as siblings. lhs->next is
  // overwritten, so lhs must not already have a sibling.
  PlNode* c = new_PlNode(BIN_COMP);
  PlNode* r = new_PlNode(relation);
  c->children = r;
  r->children = lhs;
  lhs->next = rhs;
  return c;
}

PlNode* wrap(int connective, PlNode* child) {
  PlNode* n = new_PlNode(connective);
  n->children = child;
  return n;
}

TEST_F(Normalize, QuantifiedVariableReplacedInsideEveryNumericNode) {
  // (forall ?x (> (- (f ?x)) (- (f ?x) (f ?x)))): subtraction and unary minus
  // must receive the constant too, or the variable survives as a name.
  for (int outer : {MINUS, UMINUS, ASSIGN}) {
    // The outer node has two function heads as children and the comparison's right side is a
    // third, so all three positions are checked.
    PlNode* lhs = wrap(outer, fn_head("?V0"));
    lhs->children->next = fn_head("?V0");
    PlNode* c = comparison(GREATER_THAN, lhs, fn_head("?V0"));
    // The constant with index 1 is B here, as A, B and C are declared in that order.
    replace_var_with_const("?V0", 1, c);
    EXPECT_STREQ(lhs->children->atom->next->item, "B") << outer;
    EXPECT_STREQ(lhs->children->next->atom->next->item, "B") << outer;
    EXPECT_STREQ(lhs->next->atom->next->item, "B") << outer;
  }
}

TEST_F(Normalize, QuantifierOverComparisonRecordsBindings) {
  WffNode* w = wff("(forall ?0 T (P ?0))");
  WffNode* cmp = new_WffNode(BIN_COMP);
  // The forall's body is swapped for a comparison of (- (F ?V0)) with (F ?V0), so expansion has to
  // substitute inside a numeric node.
  cmp->comparison = comparison(LESS_THAN, wrap(MINUS, fn_head("?V0")), fn_head("?V0"));
  free_WffNode(w->son);
  w->son = cmp;
  expand_quantifiers_in_wff(&w, nullptr, -1, -1);
  ASSERT_EQ(w->connective, AND);
  WffNode* first = w->children;  // the copy for C
  ASSERT_EQ(first->connective, BIN_COMP);
  // The copy is marked checked and records the binding of ?V0 to constant 2, which is C. The path
  // children->children->children runs from the relation through the minus to the function head.
  EXPECT_EQ(first->checked, 1);
  ASSERT_NE(first->substitutions, nullptr);
  EXPECT_STREQ(first->substitutions->name, "?V0");
  EXPECT_EQ(first->substitutions->constant, 2);
  EXPECT_STREQ(first->comparison->children->children->children->atom->next->item, "C");
}

TEST_F(Normalize, NegatedComparisonsReverseTheirRelation) {
  struct Case {
    int in, out;
  } cases[] = {{LESS_THAN, GREATER_OR_EQUAL},
               {LESS_THAN_OR_EQUAL, GREATER_THAN},
               {GREATER_THAN, LESS_THAN_OR_EQUAL},
               {GREATER_OR_EQUAL, LESS_THAN}};
  for (const Case& c : cases) {
    WffNode* w = new_WffNode(NOT);
    w->son = new_WffNode(BIN_COMP);
    w->son->comparison = comparison(c.in, fn_head("A"), fn_head("B"));
    testing::internal::CaptureStdout();
    NOTs_down_in_wff(&w);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(w->connective, BIN_COMP);
    // Negation flips the relation and moves the bound to the other side: not < is >=, not <= is >,
    // and the reverse.
    EXPECT_EQ(w->comparison->children->connective, c.out);
  }
}

// a != b has no single opposite relation: it holds where a < b or a > b.
TEST_F(Normalize, NegatedEqualityIsBelowOrAbove) {
  WffNode* w = new_WffNode(NOT);
  w->son = new_WffNode(BIN_COMP);
  w->son->comparison = comparison(EQUAL, fn_head("A"), fn_head("B"));
  testing::internal::CaptureStdout();
  NOTs_down_in_wff(&w);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The single comparison becomes an or of a < and a > comparison, linked both ways, each with its
  // own comparison tree rather than a shared one.
  ASSERT_EQ(w->connective, OR);
  const WffNode* below = w->children;
  ASSERT_NE(below, nullptr);
  const WffNode* above = below->next;
  ASSERT_NE(above, nullptr);
  EXPECT_EQ(above->next, nullptr);
  EXPECT_EQ(above->prev, below);
  ASSERT_EQ(below->connective, BIN_COMP);
  ASSERT_EQ(above->connective, BIN_COMP);
  EXPECT_EQ(below->comparison->children->connective, LESS_THAN);
  EXPECT_EQ(above->comparison->children->connective, GREATER_THAN);
  EXPECT_NE(below->comparison, above->comparison);
}

TEST_F(NormalizeDeathTest, NegatedNonRelationIsFatal) {
  WffNode* w = new_WffNode(NOT);
  w->son = new_WffNode(BIN_COMP);
  w->son->comparison = comparison(PLUS, fn_head("A"), fn_head("B"));
  // PLUS is not a relation, so there is nothing to reverse and the run stops with status 1.
  EXPECT_FATAL(NOTs_down_in_wff(&w), 1, "Error: Invalid numeric action precondition.");
}

}  // namespace
