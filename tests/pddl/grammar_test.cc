// The domain grammar: the records and trees it builds, and the choices it
// makes where productions overlap.
#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"
#include "pddl/reader_support.h"

namespace {

// Each test starts from cleared reader globals and default settings, and clears the globals again
// afterwards, because load_domain_text adds to whatever lists are already there.
class DomainGrammar : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_reader_globals();
    gcmd_line = {};
  }
  void TearDown() override { reset_reader_globals(); }

  // Shape of the precondition of a one-action domain.
  static std::string precondition(const std::string& gd) {
    reset_reader_globals();
    // Resetting inside each helper lets one test read many one-action domains. The action declares
    // ?x and ?y so that the goal descriptions in the cases can use them.
    load_domain_text(domain_with("(:action a :parameters (?x ?y) :precondition " + gd + ")"));
    return shape(gloaded_ops->preconds);
  }
  // Shape of the effect of a one-action domain.
  static std::string effect(const std::string& e) {
    reset_reader_globals();
    load_domain_text(domain_with("(:action a :effect " + e + ")"));
    // Effects are read without parameters, yet variables such as ?x stay as written in the atoms.
    return shape(gloaded_ops->effects);
  }
  // Shape of the effect of a durative action.
  static std::string timed_effect(const std::string& e) {
    reset_reader_globals();
    load_domain_text(domain_with("(:durative-action a :effect " + e + ")"));
    return shape(gloaded_ops->effects);
  }
  // A timed condition written alone comes back unwrapped, for example AT_START(ATOM[P]).
  static std::string timed_condition(const std::string& c) {
    reset_reader_globals();
    load_domain_text(domain_with("(:durative-action a :condition " + c + ")"));
    return shape(gloaded_ops->preconds);
  }
  // Durations are always wrapped in an AND, whatever was written.
  static std::string duration(const std::string& d) {
    reset_reader_globals();
    load_domain_text(domain_with("(:durative-action a :duration " + d + ")"));
    return shape(gloaded_ops->duration);
  }
};

// A domain with only a name leaves every declaration list empty and the derived count at zero. The
// name is stored in upper case.
TEST_F(DomainGrammar, EmptyDomain) {
  load_domain_text("(define (domain d))");
  EXPECT_STREQ(gdomain_name, "D");
  EXPECT_EQ(gparse_types, nullptr);
  EXPECT_EQ(gparse_constants, nullptr);
  EXPECT_EQ(gparse_predicates, nullptr);
  EXPECT_EQ(gparse_functions, nullptr);
  EXPECT_EQ(gloaded_ops, nullptr);
  EXPECT_EQ(gderived_predicates, nullptr);
  EXPECT_EQ(gnum_derived_predicates, 0);
}

TEST_F(DomainGrammar, Declarations) {
  load_domain_text(domain_with(
      "(:requirements :strips :typing)\n"
      "(:types old)\n"
      "(:types a b - t c d - (either t u) e)\n"
      "(:constants k1 k2 - a k3)\n"
      "(:predicates (p ?x ?y - t ?z) (q))\n"
      "(:functions (f ?x - a) - number (g))\n"
      "(:predicates (r ?v - (either a b)))\n"));
  // A later :types section replaces an earlier one, so OLD is gone. A type after a dash applies to
  // every name back to the previous dash, and names with no type get OBJECT.
  EXPECT_EQ(typed_list_text(gparse_types), "A:T B:T C:(T|U) D:(T|U) E:OBJECT");
  EXPECT_EQ(typed_list_text(gparse_constants), "K1:A K2:A K3:OBJECT");
  ASSERT_NE(gparse_predicates, nullptr);
  EXPECT_STREQ(gparse_predicates->name, "P");
  // Parameter types are recorded only as text here; type_index keeps the constructor's -1 after
  // parsing.
  EXPECT_EQ(typed_list_text(gparse_predicates->args), "?X:T ?Y:T ?Z:OBJECT");
  EXPECT_EQ(gparse_predicates->args->type_index, -1);
  ASSERT_NE(gparse_predicates->next, nullptr);
  EXPECT_STREQ(gparse_predicates->next->name, "Q");
  EXPECT_EQ(gparse_predicates->next->args, nullptr);
  // Unlike :types, a second :predicates section is appended after the first, so R follows P and Q.
  ASSERT_NE(gparse_predicates->next->next, nullptr);
  EXPECT_STREQ(gparse_predicates->next->next->name, "R");
  EXPECT_EQ(typed_list_text(gparse_predicates->next->next->args), "?V:(A|B)");
  EXPECT_EQ(gparse_predicates->next->next->next, nullptr);
  ASSERT_NE(gparse_functions, nullptr);
  // The "- number" result type on F is accepted and leaves its argument list as declared.
  EXPECT_STREQ(gparse_functions->name, "F");
  EXPECT_EQ(typed_list_text(gparse_functions->args), "?X:A");
  ASSERT_NE(gparse_functions->next, nullptr);
  EXPECT_STREQ(gparse_functions->next->name, "G");
}

// The :precondition and :vars keywords may repeat in any order. A later precondition replaces an
// earlier one, while :vars lists accumulate.
TEST_F(DomainGrammar, OperatorsAreKeptNewestFirst) {
  load_domain_text(domain_with(
      "(:action first :parameters (?a - t ?b) :vars (?c) :effect (p) :precondition (q) "
      " :precondition (r) :vars (?d - u))\n"
      "(:derived (dp ?x - t ?y) (p ?x))\n"
      "(:durative-action second :parameters () :duration (= ?duration 1))\n"
      "(:derived (= ?u) (q ?u))\n"
      "(:action third)\n"));
  ASSERT_NE(gloaded_ops, nullptr);
  EXPECT_STREQ(gloaded_ops->name, "THIRD");
  ASSERT_NE(gloaded_ops->next, nullptr);
  EXPECT_STREQ(gloaded_ops->next->name, "SECOND");
  // Derived rules go to a separate list, so only the three actions make up gloaded_ops, newest
  // first.
  PlOperator* first = gloaded_ops->next->next;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_STREQ(first->name, "FIRST");
  // :vars names are appended to typed_params after the parameters, but only :parameters count in
  // num_real_params.
  EXPECT_EQ(first->num_real_params, 2);
  EXPECT_EQ(typed_list_text(first->typed_params), "?A:T ?B:OBJECT ?C:OBJECT ?D:U");
  EXPECT_EQ(shape(first->preconds), "ATOM[R]");  // a later one replaces an earlier
  EXPECT_EQ(shape(first->effects), "ATOM[P]");
  EXPECT_EQ(first->duration, nullptr);
  EXPECT_EQ(first->kind, KIND_ACTION);
  EXPECT_EQ(gloaded_ops->preconds, nullptr);
  EXPECT_EQ(gloaded_ops->num_real_params, 0);

  EXPECT_EQ(gnum_derived_predicates, 2);
  ASSERT_NE(gderived_predicates, nullptr);
  // Derived rules are also kept newest first, and a rule on "=" is stored under the name EQ.
  EXPECT_STREQ(gderived_predicates->name, "EQ");
  PlOperator* dp = gderived_predicates->next;
  ASSERT_NE(dp, nullptr);
  EXPECT_STREQ(dp->name, "DP");
  EXPECT_EQ(dp->num_real_params, 0);
  EXPECT_EQ(typed_list_text(dp->typed_params), "?X:T ?Y:OBJECT");
  // A derived rule's head becomes its effect atom and its body becomes its precondition. The
  // head's arguments become the parameters, but none of them count as real.
  EXPECT_EQ(shape(dp->effects), "ATOM[DP ?X ?Y]");
  EXPECT_EQ(shape(dp->preconds), "ATOM[P ?X]");
  EXPECT_EQ(dp->kind, KIND_ACTION);
}

TEST_F(DomainGrammar, SecondLoadAppendsUnlessCleared) {
  // Without a reset between the loads, both the predicates and the operators exist twice.
  // load_front_end clears the parser globals between its two loads for this reason.
  std::string text = domain_with("(:predicates (p)) (:action a)");
  load_domain_text(text);
  load_domain_text(text);
  ASSERT_NE(gparse_predicates, nullptr);
  ASSERT_NE(gparse_predicates->next, nullptr);
  ASSERT_NE(gloaded_ops, nullptr);
  EXPECT_NE(gloaded_ops->next, nullptr);
}

// imply is rewritten to OR(NOT a, b). An "=" whose first argument is a variable, or that has no
// arguments, is the EQ atom. One that starts with a name or a function term is a numeric
// comparison, and bare names in it become zero-argument function heads, as in (= a b).
TEST_F(DomainGrammar, GoalDescriptions) {
  const struct {
    const char* gd;
    const char* tree;
  } cases[] = {
      {"(p ?x b)", "ATOM[P ?X B]"},
      {"(and)", "AND"},
      {"(and (p) (not (q ?x)))", "AND(ATOM[P],NOT(ATOM[Q ?X]))"},
      {"(or (p) (q))", "OR(ATOM[P],ATOM[Q])"},
      {"(not (and (p)))", "NOT(AND(ATOM[P]))"},
      {"(imply (p) (q))", "OR(NOT(ATOM[P]),ATOM[Q])"},
      {"(forall (?z - t) (p ?z))", "ALL{?Z:T}(ATOM[P ?Z])"},
      {"(exists (?z ?w) (p ?z))", "EX{?Z:OBJECT ?W:OBJECT}(ATOM[P ?Z])"},
      // "=" as an atom or as a comparison
      {"(= ?x ?y)", "ATOM[EQ ?X ?Y]"},
      {"(= ?x b)", "ATOM[EQ ?X B]"},
      {"(=)", "ATOM[EQ]"},
      {"(not (= ?x ?y))", "NOT(ATOM[EQ ?X ?Y])"},
      {"(= (f) 3)", "BIN_COMP(EQUAL(FN_HEAD[F],ATOM[3]))"},
      {"(= a b)", "BIN_COMP(EQUAL(FN_HEAD[A],FN_HEAD[B]))"},
      // comparisons and expressions
      {"(> (f ?x) 1.5)", "BIN_COMP(GREATER_THAN(FN_HEAD[F ?X],ATOM[1.5]))"},
      {"(< f -2)", "BIN_COMP(LESS_THAN(FN_HEAD[F],ATOM[-2]))"},
      {"(>= (- (f)) (- 3 (g)))",
       "BIN_COMP(GREATER_OR_EQUAL(F_EXP(UMINUS(FN_HEAD[F])),F_EXP(MINUS(ATOM[3],FN_HEAD[G]))))"},
      {"(<= (+ 1 2) (* (/ a 4) b))",
       "BIN_COMP(LESS_THAN_OR_EQUAL(F_EXP(PLUS(ATOM[1],ATOM[2])),"
       "F_EXP(MUL(F_EXP(DIV(FN_HEAD[A],ATOM[4])),FN_HEAD[B]))))"},
  };
  // Numbers and function heads stand as plain leaves, while each compound numeric term is wrapped
  // in F_EXP, so (- (f)) becomes F_EXP(UMINUS(FN_HEAD[F])).
  for (const auto& c : cases) EXPECT_EQ(precondition(c.gd), c.tree) << c.gd;
}

// Effects have no comparison production, so (= a b) under not is the EQ atom here. Assignment
// operators take the function head first and the value second.
TEST_F(DomainGrammar, Effects) {
  const struct {
    const char* effect;
    const char* tree;
  } cases[] = {
      {"(and)", "AND"},
      {"(and (p) (not (q)))", "AND(ATOM[P],NOT(ATOM[Q]))"},
      {"(forall (?z) (when (p ?z) (q ?z)))", "ALL{?Z:OBJECT}(WHEN(ATOM[P ?Z],ATOM[Q ?Z]))"},
      {"(assign (f ?x) 3)", "ASSIGN(FN_HEAD[F ?X],ATOM[3])"},
      {"(increase (f) (g))", "INCREASE(FN_HEAD[F],FN_HEAD[G])"},
      {"(decrease f 1)", "DECREASE(FN_HEAD[F],ATOM[1])"},
      // no comparison can stand in an effect: "=" is always an atom there
      {"(not (= a b))", "NOT(ATOM[EQ A B])"},
      {"(scale-up (f) 2)", "SCALE_UP(FN_HEAD[F],ATOM[2])"},
      {"(scale-down (f) (* 2 (g)))", "SCALE_DOWN(FN_HEAD[F],F_EXP(MUL(ATOM[2],FN_HEAD[G])))"},
  };
  for (const auto& c : cases) EXPECT_EQ(effect(c.effect), c.tree) << c.effect;
}

// Timed parts inside a duration keep no content: (at start (= ?duration 2)) leaves an empty AND
// beside the real constraint.
TEST_F(DomainGrammar, DurativeActions) {
  EXPECT_EQ(duration("(= ?duration (dur ?x))"),
            "AND(DURATION_CONSTRAINT(EQUAL(DURATION_VAR,FN_HEAD[DUR ?X])))");
  EXPECT_EQ(duration("(and (<= ?duration 5) (at start (= ?duration 2)))"),
            "AND(DURATION_CONSTRAINT(LESS_THAN_OR_EQUAL(DURATION_VAR,ATOM[5])),AND)");
  EXPECT_EQ(duration("(at end (>= ?duration 1))"), "AND(AND)");

  EXPECT_EQ(timed_condition("(at start (p))"), "AT_START(ATOM[P])");
  EXPECT_EQ(timed_condition("(and (at start (p)) (over all (q)) (at end (> (f) 0)))"),
            "AND(AT_START(ATOM[P]),OVER_ALL(ATOM[Q]),"
            "AT_END(BIN_COMP(GREATER_THAN(FN_HEAD[F],ATOM[0]))))");

  // In values, ?duration at any depth becomes F_EXP(DURATION_VAR), unlike the bare DURATION_VAR of
  // duration constraints. #t alone is TIME_VAR, and a product holding #t is wrapped in F_EXP_T
  // rather than F_EXP.
  const struct {
    const char* effect;
    const char* tree;
  } cases[] = {
      {"(and)", "AND"},
      {"(and (at start (not (p))) (at end (and (q) (r))))",
       "AND(AT_START(NOT(ATOM[P])),AT_END(AND(ATOM[Q],ATOM[R])))"},
      // continuous effects
      {"(increase (fuel) (* 2 #t))", "INCREASE(FN_HEAD[FUEL],F_EXP_T(MUL(ATOM[2],TIME_VAR)))"},
      {"(increase (fuel) #t)", "INCREASE(FN_HEAD[FUEL],TIME_VAR)"},
      {"(decrease (fuel) (* #t (rate)))", "DECREASE(FN_HEAD[FUEL],F_EXP_T(MUL(TIME_VAR,FN_HEAD[RATE])))"},
      // ?duration in assignment values
      {"(at end (decrease (fuel) (- ?duration 1)))",
       "AT_END(DECREASE(FN_HEAD[FUEL],F_EXP(MINUS(F_EXP(DURATION_VAR),ATOM[1]))))"},
      {"(at start (assign (f) (* ?duration (+ ?duration 1))))",
       "AT_START(ASSIGN(FN_HEAD[F],F_EXP(MUL(F_EXP(DURATION_VAR),"
       "F_EXP(PLUS(F_EXP(DURATION_VAR),ATOM[1]))))))"},
      {"(at start (increase (f) (- ?duration)))",
       "AT_START(INCREASE(FN_HEAD[F],F_EXP(UMINUS(F_EXP(DURATION_VAR)))))"},
      {"(at end (increase (f) (- 2)))", "AT_END(INCREASE(FN_HEAD[F],F_EXP(UMINUS(ATOM[2]))))"},
      {"(at end (increase (f) (* (g) 2)))",
       "AT_END(INCREASE(FN_HEAD[F],F_EXP(MUL(FN_HEAD[G],ATOM[2]))))"},
      // ?duration as any operand, at any depth
      {"(at end (increase (water) (* (rate ?p) ?duration)))",
       "AT_END(INCREASE(FN_HEAD[WATER],F_EXP(MUL(FN_HEAD[RATE ?P],F_EXP(DURATION_VAR)))))"},
      {"(at end (increase (f) (* 2 ?duration)))",
       "AT_END(INCREASE(FN_HEAD[F],F_EXP(MUL(ATOM[2],F_EXP(DURATION_VAR)))))"},
      {"(at end (increase (f) (* (- ?duration) 2)))",
       "AT_END(INCREASE(FN_HEAD[F],F_EXP(MUL(F_EXP(UMINUS(F_EXP(DURATION_VAR))),ATOM[2]))))"},
      {"(at start (decrease (f) (/ (+ (g) ?duration) (- 4 ?duration))))",
       "AT_START(DECREASE(FN_HEAD[F],F_EXP(DIV(F_EXP(PLUS(FN_HEAD[G],F_EXP(DURATION_VAR))),"
       "F_EXP(MINUS(ATOM[4],F_EXP(DURATION_VAR)))))))"},
      {"(assign (f) ?duration)", "ASSIGN(FN_HEAD[F],F_EXP(DURATION_VAR))"},
      {"(scale-up (f) (/ ?duration 2))",
       "SCALE_UP(FN_HEAD[F],F_EXP(DIV(F_EXP(DURATION_VAR),ATOM[2])))"},
      {"(forall (?z) (at end (p ?z)))", "ALL{?Z:OBJECT}(AT_END(ATOM[P ?Z]))"},
      {"(when (at start (p)) (at end (q)))", "WHEN(AT_START(ATOM[P]),AT_END(ATOM[Q]))"},
  };
  for (const auto& c : cases) EXPECT_EQ(timed_effect(c.effect), c.tree) << c.effect;
}

TEST_F(DomainGrammar, LongListsNeedADeepParseStack) {
  // Right-recursive lists keep one stack entry per unfinished element; more
  // than the parser's default limit must still be read.
  std::string preds = "(:predicates";
  for (int i = 0; i < 30000; i++) preds += " (p" + std::to_string(i) + ")";
  preds += ")";
  load_domain_text(domain_with(preds));
  int n = 0;
  // Counting along next shows that every entry is kept, and P0 at the head shows the list stays in
  // declaration order.
  for (TypedListList* p = gparse_predicates; p != nullptr; p = p->next) n++;
  EXPECT_EQ(n, 30000);
  EXPECT_STREQ(gparse_predicates->name, "P0");
}

}  // namespace
