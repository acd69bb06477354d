#include "grounding/negative.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "grounding/inst_pre.h"
#include "grounding/overlap.h"
#include "pddl/pddl.h"
#include "grounding/wff_support.h"
#include "support/expect_fatal.h"

namespace {

std::string literals_text(const Effect* e) {
  std::string s;
  for (const Literal* l = e->effects; l != nullptr; l = l->next) {
    if (!s.empty()) s += " ";
    s += l->negated ? "(not " + fact_text(l->fact) + ")" : fact_text(l->fact);
  }
  return s;
}

std::string ginitial_text() {
  std::string s;
  for (Facts* f = ginitial; f != nullptr; f = f->next) s += (s.empty() ? "" : " ") + fact_text(*f->fact);
  return s;
}

// T = {A, B}; P(T) fluent with P(A) initially; Q(T, T) fluent; W static.
class Negative : public testing::Test {
 protected:
  void SetUp() override {
    reset_world();
    world_type("T", {"A", "B"});
    p = world_pred("P", {"T"});
    q = world_pred("Q", {"T", "T"});
    w = world_pred("W", {"T"}, false, false);
    z = world_pred("Z", {});
    world_initial({"(P A)", "(Q A B)", "(W B)"});
  }
  int p, q, w, z;
};
using NegativeDeathTest = Negative;

TEST_F(Negative, ComplementsNumberedByFirstOccurrenceAndEffectsMirrored) {
  ggoal = wff("(and (P A) (not (Q A A)))");
  Operator* op = world_operator("GO", {"T", "T"}, "(and (not (P ?0)) (not (Q ?0 ?1)) (not (= ?0 ?1)))",
                                {{"(Q ?0 ?1)", "(P ?1)", "(not (P ?0))"}});
  int before = gnum_predicates;
  translate_negative_preconds();
  ASSERT_EQ(gnum_predicates, before + 2);
  int not_q = before, not_p = before + 1;
  EXPECT_STREQ(gpredicates[not_q], "NOT-Q");
  EXPECT_STREQ(gpredicates[not_p], "NOT-P");
  EXPECT_EQ(garity[not_q], 2);
  EXPECT_EQ(wff_text(ggoal), "(and (P A) (NOT-Q A A))");
  EXPECT_EQ(ggoal->children->next->complemented_predicate, q);
  EXPECT_EQ(wff_text(op->preconds), "(and (NOT-P ?0) (NOT-Q ?0 ?1) (not (= ?0 ?1)))");
  EXPECT_EQ(literals_text(op->effects),
            "(not (NOT-Q ?0 ?1)) (Q ?0 ?1) (not (NOT-P ?1)) (P ?1) (NOT-P ?0) (not (P ?0))");
  EXPECT_TRUE(gis_added[not_p] && gis_deleted[not_p]);
  EXPECT_TRUE(!gis_added[not_q] && gis_deleted[not_q]);
  // Closed-world complements, position 0 outermost; both can change.
  EXPECT_EQ(facts_text(ginitial_predicate[not_q], gnum_initial_predicate[not_q]),
            "(NOT-Q A A) (NOT-Q B A) (NOT-Q B B)");
  EXPECT_EQ(facts_text(ginitial_predicate[not_p], gnum_initial_predicate[not_p]), "(NOT-P B)");
  EXPECT_EQ(ginitial_text(), "(NOT-P B) (NOT-Q B B) (NOT-Q B A) (NOT-Q A A) (Q A B) (P A)");
}

TEST_F(Negative, StaticComplementStaysOutOfTheInitialStateAndZeroArity) {
  world_operator("LOOK", {"T"}, "(and (not (W ?0)) (not (Z)))", {{"(P ?0)"}});
  int before = gnum_predicates;
  int initial = gnum_initial;
  translate_negative_preconds();
  ASSERT_EQ(gnum_predicates, before + 2);
  EXPECT_EQ(facts_text(ginitial_predicate[before], gnum_initial_predicate[before]), "(NOT-W A)");
  EXPECT_EQ(facts_text(ginitial_predicate[before + 1], gnum_initial_predicate[before + 1]), "(NOT-Z)");
  EXPECT_EQ(gnum_initial, initial);

  gcmd_line.info_level = 108;
  testing::internal::CaptureStdout();
  translate_negative_preconds();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\n\nNOT-W: ---  STATIC\nNOT-W(A)"), std::string::npos) << out;
  EXPECT_NE(out.find("NOT-W(x0) - translation NOT"), std::string::npos);
}

// W becomes a derived predicate with the rule (W ?0) <- body over T, or over
// `type` when given.
Operator* make_rule(int w, const char* body, int type = -1) {
  RvR.derived_predicates = 1;
  gpredicates_type[w] = 1;
  Operator* rule = new_Operator(gpredicates[w], 1);
  rule->num_vars = 1;
  rule->var_types[0] = type >= 0 ? type : gpredicates_args_type[w][0];
  rule->kind = KIND_DERIVED_RULE;
  rule->preconds = wff(body);
  rule->effects = new_Effect();
  rule->effects->conditions = new_WffNode(CONST_TRUE);
  rule->effects->effects = new_Literal();
  rule->effects->effects->fact.predicate = w;
  rule->effects->effects->fact.args[0] = ~0;
  gderivedpred[gnum_derived_predicates++] = rule;
  gis_added[w] = true;
  return rule;
}

std::string rule_text(const Operator* rule) {
  return literals_text(rule->effects) + " <- " + wff_text(rule->preconds);
}

// The complement of a derived predicate is derived by a rule of its own,
// the negation of the predicate's rule bodies (its negated atoms translated
// in turn); the predicate's rules and the initial state stay as they were.
// A disjunction below a conjunction of that negation gets a rule of its own;
// a rule over a narrower type gives way to the bindings outside it; the
// complement of a recursive predicate is noted as possibly missing facts.
TEST_F(Negative, DerivedComplementHasARuleOfItsOwn) {
  struct Case {
    const char* name;
    const char* body;
    bool narrow;  // the rule's parameter runs over {A} only
    std::vector<std::string> new_rules;
    bool missed;
  } cases[] = {
      {"one atom", "(P ?0)", false, {"(NOT-W ?0) <- (NOT-P ?0)"}, false},
      {"disjunction of conjunctions", "(or (and (P ?0) (Q ?0 A)) (Z))", false,
       {"(NOT-W_1 ?0) <- (or (NOT-P ?0) (NOT-Q ?0 A))", "(NOT-W ?0) <- (and (NOT-W_1 ?0) (NOT-Z))"}, false},
      {"narrower parameter type", "(P ?0)", true, {"(NOT-W ?0) <- (or (NOT-P ?0) (= ?0 B))"}, false},
      {"recursive", "(or (P ?0) (and (Q ?0 A) (W A)))", false,
       {"(NOT-W_1 ?0) <- (or (NOT-Q ?0 A) (NOT-W A))", "(NOT-W ?0) <- (and (NOT-P ?0) (NOT-W_1 ?0))"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int narrow = c.narrow ? world_type("T1", {"A"}) : -1;
    Operator* rule = make_rule(w, c.body, narrow);
    world_operator("USE", {"T"}, "(not (W ?0))", {{"(P ?0)"}});
    const int n = gnum_predicates;
    const int rules = gnum_derived_predicates;
    translate_negative_preconds();
    EXPECT_EQ(wff_text(goperators[0]->preconds), "(NOT-W ?0)");
    EXPECT_EQ(literals_text(rule->effects), "(W ?0)");
    std::vector<std::string> made;
    for (int i = rules; i < gnum_derived_predicates; i++) {
      made.push_back(rule_text(gderivedpred[i]));
      const int head = gderivedpred[i]->effects->effects->fact.predicate;
      EXPECT_EQ(gpredicates_type[head], 1);
      EXPECT_EQ(gnum_initial_predicate[head], 0);
    }
    EXPECT_EQ(made, c.new_rules);
    EXPECT_EQ(std::string(gpredicates[n]).rfind("NOT-W", 0), 0u);
    for (Facts* f = ginitial; f != nullptr; f = f->next) EXPECT_EQ(gpredicates_type[f->fact->predicate], -1);
    EXPECT_EQ(derived_facts_missed() != nullptr, c.missed);
  }
}

// The rule of NOT-W negates W's body, whose atoms may already have
// complements: a negated atom takes the complement that exists, and the
// negation of a complement's atom is the atom it complements.
TEST_F(Negative, DerivedComplementReusesExistingComplements) {
  struct Case {
    const char* body;
    const char* rule;
  } cases[] = {
      {"(P ?0)", "(NOT-W ?0) <- (NOT-P ?0)"},
      {"(not (P ?0))", "(NOT-W ?0) <- (P ?0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    SetUp();
    make_rule(w, c.body);
    // NOT-P is made first, for GRAB.
    world_operator("GRAB", {"T"}, "(not (P ?0))", {{"(P ?0)"}});
    world_operator("USE", {"T"}, "(not (W ?0))", {{"(Z)"}});
    const int rules = gnum_derived_predicates;
    translate_negative_preconds();
    ASSERT_EQ(gnum_derived_predicates, rules + 1);
    EXPECT_EQ(rule_text(gderivedpred[rules]), c.rule);
    std::vector<std::string> made;
    for (int i = z + 1; i < gnum_predicates; i++) made.push_back(gpredicates[i]);
    EXPECT_EQ(made, (std::vector<std::string>{"NOT-P", "NOT-W"}));
    EXPECT_EQ(literals_text(goperators[0]->effects), "(not (NOT-P ?0)) (P ?0)");
  }
}

// A precondition (not (P ?x)) while only timed literals change P: NOT-P must
// change with them, or the condition would stay true after P becomes true.
TEST_F(Negative, TimedLiteralsMakeTheComplementChangeable) {
  gis_added[w] = true;  // W changes through a timed literal only
  RvR.timed_facts = 1;
  timed_wff = new_WffNode(TIMED_FACT);
  timed_wff->time = 5;
  timed_wff->children = wff("(W A)");
  timed_wff->next = new_WffNode(TIMED_FACT);
  timed_wff->next->time = 9;
  timed_wff->next->children = wff("(not (W B))");
  world_operator("USE", {"T"}, "(not (W ?0))", {{"(P ?0)"}});
  int n = gnum_predicates;
  int initial = gnum_initial;
  translate_negative_preconds();
  EXPECT_TRUE(gis_added[n]);
  EXPECT_TRUE(gis_deleted[n]);
  // The timed literal that makes W(A) true also makes NOT-W(A) false.
  EXPECT_EQ(wff_text(timed_wff->children), "(not (NOT-W A))");
  EXPECT_EQ(wff_text(timed_wff->children->next), "(W A)");
  EXPECT_EQ(wff_text(timed_wff->next->children), "(NOT-W B)");
  EXPECT_EQ(timed_wff->next->children->complemented_predicate, w);
  EXPECT_EQ(gnum_initial, initial + 1);
  EXPECT_EQ(fact_text(*ginitial->fact), "(NOT-W A)");
}

TEST_F(Negative, NegatedTimedLiteralAloneCreatesNothing) {
  RvR.timed_facts = 1;
  timed_wff = new_WffNode(TIMED_FACT);
  timed_wff->children = wff("(not (P A))");
  int n = gnum_predicates;
  translate_negative_preconds();
  EXPECT_EQ(gnum_predicates, n);
  EXPECT_EQ(wff_text(timed_wff->children), "(not (P A))");
}

TEST_F(NegativeDeathTest, ComplementTooLargeIsRefused) {
  world_type("BIG", {});
  int big = position_in_types_table("BIG");
  char name[16];
  for (int i = 0; i < 1000; i++) {
    snprintf(name, sizeof name, "K%d", i);
    add_type_member(big, add_constant(name));
  }
  int r = world_pred("R3", {"BIG", "BIG", "BIG"});
  (void)r;
  ggoal = wff("(not (R3 K0 K1 K2))");
  EXPECT_FATAL(translate_negative_preconds(), 1, "MAX_COMPLEMENT_FACTS");
}

TEST_F(NegativeDeathTest, PredicateCapacity) {
  ggoal = wff("(not (P A))");
  gnum_predicates = MAX_PREDICATES;
  EXPECT_FATAL(translate_negative_preconds(), 1,
               "\ntoo many predicates in translation! increase MAX_PREDICATES \\(currently 20000\\)\n");
}

TEST_F(NegativeDeathTest, QuantifierIsFatal) {
  ggoal = wff("(and (P A) (forall ?0 T (P ?0)))");
  EXPECT_FATAL(translate_negative_preconds(), 1, "translating NOT in quantified formula! debug me");
}

}  // namespace
