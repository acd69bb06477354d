/*
 * Checks how operators are split into easy and hard ones and how the easy records are normalized.
 * split_domain sorts each operator by whether its precondition is in disjunctive normal form, and
 * make_norm_operator turns an easy operator into one NormOperator per disjunct.
 * cleanup_easy_domain then resolves equalities, merges or removes parameters and drops empty or
 * duplicate parts. encode_easy_unaries_as_types replaces static unary preconditions by
 * intersection types. Each test builds its world in SetUp and compares records through their
 * printed text, so the order of facts and effects is part of every expectation.
 */
#include "grounding/split.h"

#include <gtest/gtest.h>

#include <string>

#include "base/settings.h"
#include "grounding/dump.h"
#include "grounding/inst_pre.h"
#include "pddl/pddl.h"
#include "grounding/wff_support.h"
#include "pddl/memory.h"
#include "support/expect_fatal.h"

namespace {

// Prints an effect as "[conditions | adds | dels]", so empty parts show as blanks between the
// bars, as in "[ | (Q ?0) | ]".
std::string effect_text(const NormEffect* e) {
  return "[" + facts_text(e->conditions, e->num_conditions) + " | " + facts_text(e->adds, e->num_adds) +
         " | " + facts_text(e->dels, e->num_dels) + "]";
}

// Prints the name, the variable count, the preconditions, then each effect in the order of its
// next chain.
std::string record_text(const NormOperator* n) {
  std::string s = std::string(n->operator_->name) + " vars " + std::to_string(n->num_vars) + ": " +
                  facts_text(n->preconds, n->num_preconds);
  for (const NormEffect* e = n->effects; e != nullptr; e = e->next) s += " " + effect_text(e);
  return s;
}

// T = {A, B, C}, U = {B, C, D}; P, Q, R fluent; unary statics RED and BIG.
class Split : public testing::Test {
 protected:
  // T and U share B and C, so merging a T parameter with a U parameter leaves the type {B, C}.
  // EMPTY has no members, for the cleanup test that drops records. The indices of RED and BIG are
  // kept for infer.
  void SetUp() override {
    reset_world();
    world_type("T", {"A", "B", "C"});
    world_type("U", {"B", "C", "D"});
    world_type("EMPTY", {});
    world_pred("P", {"T"});
    world_pred("Q", {"T"});
    world_pred("R", {"T"});
    red = world_pred("RED", {"T"}, false, false);
    big = world_pred("BIG", {"T"}, false, false);
    world_pred("N", {"T", "T"});
    world_initial({});
  }
  // Inferred types of the static unary predicates.
  void infer(int pred, const std::vector<const char*>& members) {
    // A type made with a null name holds just the given members. The two maps are set in both
    // directions, linking the predicate and its type, and encode_easy_unaries_as_types reads them.
    int t = world_type(nullptr, members);
    gtype_to_predicate[pred] = t;
    gpredicate_to_type[t] = pred;
  }
  int red, big;
};
using SplitDeathTest = Split;

// HARD has a disjunction under a conjunction, which is not DNF, so it is the only hard operator.
// The three easy records are the two disjuncts of EASY plus NEQ; the (false) precondition of NEVER
// yields no record.
TEST_F(Split, EasyAndHardOperatorsAndTheirRecords) {
  Operator* hard = world_operator("HARD", {"T"}, "(and (P ?0) (or (Q ?0) (R ?0)))", {{"(Q ?0)"}});
  Operator* easy = world_operator("EASY", {"T"}, "(or (and (P ?0) (Q ?0)) (R ?0))", {{"(Q ?0)"}, {"(not (P ?0))"}});
  world_operator("NEVER", {"T"}, "(false)", {{"(P ?0)"}});
  world_operator("NEQ", {"T", "T"}, "(not (= ?0 ?1))", {{"(P ?0)"}});
  split_domain();
  EXPECT_TRUE(hard->hard);
  EXPECT_FALSE(easy->hard);
  ASSERT_EQ(gnum_hard_operators, 1);
  EXPECT_EQ(ghard_operators[0], hard);
  ASSERT_EQ(gnum_easy_operators, 3);
  // Each disjunct has its own copy of both effects, newest effect first.
  EXPECT_EQ(record_text(geasy_operators[0]), "EASY vars 1: (P ?0) (Q ?0) [ |  | (P ?0)] [ | (Q ?0) | ]");
  EXPECT_EQ(record_text(geasy_operators[1]), "EASY vars 1: (R ?0) [ |  | (P ?0)] [ | (Q ?0) | ]");
  // Distinct pointers show that the effects are copied for each disjunct, not shared between
  // records.
  EXPECT_NE(geasy_operators[0]->effects, geasy_operators[1]->effects);
  // The second EASY record carries every atom of the whole disjunction in or_preconds, while NEQ,
  // which has no disjunction, carries none.
  EXPECT_EQ(facts_text(geasy_operators[1]->or_preconds, geasy_operators[1]->num_or_preconds),
            "(P ?0) (Q ?0) (R ?0)");
  EXPECT_EQ(record_text(geasy_operators[2]), "NEQ vars 2: (!= ?0 ?1) [ | (P ?0) | ]");
  EXPECT_EQ(geasy_operators[2]->num_or_preconds, 0);
  // Splitting alone creates no intersection types, so every entry stays at -1.
  for (int t = 0; t < MAX_TYPES; t++) ASSERT_EQ(gnum_intersected_types[t], -1);
}

// The precondition is only a numeric comparison. The record gets no logical preconditions but
// keeps the numeric ones together with their substitution variable ?X.
TEST_F(Split, NumericOnlyPreconditionAndClassificationTable) {
  Operator* op = world_operator("NUM", {}, "", {{"(P A)"}});
  op->preconds = new_WffNode(BIN_COMP);
  op->preconds->comparison = new_PlNode(BIN_COMP);
  op->preconds->substitutions = new_VarList("?X", 0);
  split_domain();
  ASSERT_EQ(gnum_easy_operators, 1);
  EXPECT_EQ(geasy_operators[0]->num_preconds, 0);
  EXPECT_NE(geasy_operators[0]->numeric_preconds, nullptr);
  EXPECT_STREQ(geasy_operators[0]->numeric_precond_vars->name, "?X");

  // is_dnf returns the number of disjuncts: 1 for (true), an atom or a conjunction, 0 for an empty
  // or, and 3 for the three-way or. It returns -1 where a negated non-equality atom sits inside an
  // and, or where an or is nested under an and.
  struct Case {
    const char* formula;
    int disjuncts;
  } cases[] = {{"(true)", 1}, {"(P A)", 1}, {"(and (P A) (not (= ?0 A)))", 1}, {"(or)", 0},
               {"(or (P A) (and (Q A) (R A)) (not (= ?0 A)))", 3}, {"(and (P A) (not (P B)))", -1},
               {"(or (P A) (and (Q A) (or (R A) (P B))))", -1}};
  for (const Case& c : cases) EXPECT_EQ(is_dnf(wff(c.formula)), c.disjuncts) << c.formula;
}

TEST_F(SplitDeathTest, UnexpectedFormsAreFatal) {
  // At the top level, a negated atom other than an equality, or a quantifier, is fatal instead of
  // giving -1.
  EXPECT_FATAL(is_dnf(wff("(not (P A))")), 1, "NOT with non eq - son in presimplified formula. debug me");
  EXPECT_FATAL(is_dnf(wff("(forall ?0 T (P ?0))")), 1, "checking quantifier for dnf. debug me");
}

// Info level 109 makes split_domain print the normalized form of easy operators, the first
// translated form of hard ones, and a closing list of both sections.
TEST_F(Split, SplitDumpShowsBothSections) {
  world_operator("EASY", {"T"}, "(P ?0)", {{"(Q ?0)"}});
  world_operator("HARD", {"T"}, "(and (P ?0) (or (Q ?0) (R ?0)))", {{"(Q ?0)"}});
  gcmd_line.info_level = 109;
  testing::internal::CaptureStdout();
  split_domain();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("\nEASY:\n\n\n----------------Operator EASY, normalized form--------------\n"
                     "\nx0 of type T\n\n0 vars removed from original operator:\nPreconds:\nP(x0)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\n\n\nHARD:\n\n\n----------------Operator HARD, translated form, step 1"),
            std::string::npos);
  EXPECT_NE(out.find("\n\nDP splitted operators are:\n\nEASY:\n\n\n\nHARD:\n"), std::string::npos);
}

// Marks the operator as easy and normalizes it into a local array, returning only the first
// record, so it suits preconditions with a single disjunct.
NormOperator* easy_record(const char* name, const std::vector<const char*>& types, const std::string& pre,
                          const std::vector<std::vector<std::string>>& effects) {
  Operator* op = world_operator(name, types, pre, effects);
  op->hard = false;
  NormOperator* array[8];
  int n = 0;
  make_norm_operator(op, array, &n);
  return array[0];
}

// In FIX, (= ?1 B) fixes ?1 to B, so it leaves the parameters and B is written into the effect.
// The old ?2 becomes ?1, giving 3 - 1 = 2 vars. The inequality moves to the inequalities list and
// keeps the suspected flag set on preconds[3]. In FIX2 the constant is on the left of the equality
// and is handled the same way.
TEST_F(Split, CleanupResolvesEqualitiesAndSetsInequalitiesAside) {
  NormOperator* fix = easy_record("FIX", {"T", "T", "T"}, "(and (P ?0) (= ?1 B) (Q ?2) (not (= ?0 ?2)))",
                                  {{"(N ?1 ?2)"}});
  fix->preconds[3].suspected = 1;
  NormOperator* fix2 = easy_record("FIX2", {"T", "T"}, "(and (= C ?0) (P ?1))", {{"(N ?0 ?1)"}});
  NormOperator* ops[] = {fix, fix2};
  int n = 2;
  cleanup_easy_domain(ops, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(record_text(fix), "FIX vars 2: (P ?0) (Q ?1) [ | (N B ?1) | ]");
  ASSERT_NE(fix->inequalities, nullptr);
  EXPECT_EQ(fact_text(*fix->inequalities->fact), "(!= ?0 ?1)");
  EXPECT_EQ(fix->inequalities->fact->suspected, 1);
  EXPECT_EQ(fix->num_removed_vars, 1);
  EXPECT_EQ(fix->removed_vars[0], 1);
  EXPECT_EQ(fix->removed_params[0], 1);
  EXPECT_EQ(record_text(fix2), "FIX2 vars 1: (P ?0) [ | (N C ?0) | ]");
  // Names: declared parameters from the record's own map.
  int32_t binding[MAX_VARS] = {0, 2};
  EXPECT_EQ(norm_param_constant(fix, binding, 0), 0);
  EXPECT_EQ(norm_param_constant(fix, binding, 1), position_in_constants_table("B"));
  EXPECT_EQ(norm_param_constant(fix, binding, 2), 2);
  // The live bindings keep their table to themselves.
  EXPECT_EQ(fix->inst_table[0], -1);
  EXPECT_EQ(fix->inst_table[1], -1);
}

// (= ?x ?y) makes one parameter of two: the merged-away one leaves the
// parameter list (no enumeration over its type) and names follow its partner.
TEST_F(Split, MergedParameterFollowsItsPartner) {
  // (= ?1 ?0) merges ?1 into ?0, so 3 parameters become 2, and the merged one's type is cut down
  // to T ∩ U = {B, C}.
  NormOperator* m = easy_record("MERGE", {"T", "U", "T"}, "(and (= ?1 ?0) (P ?1) (Q ?2))", {{"(N ?0 ?2)"}});
  NormOperator* ops[] = {m};
  int n = 1;
  cleanup_easy_domain(ops, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(record_text(m), "MERGE vars 2: (P ?0) (Q ?1) [ | (N ?0 ?1) | ]");
  // The remaining parameter must lie in T and in U.
  int t = m->var_types[0];
  ASSERT_EQ(gtype_size[t], 2);
  EXPECT_STREQ(gconstants[gtype_consts[t][0]], "B");
  EXPECT_STREQ(gconstants[gtype_consts[t][1]], "C");
  // Parameters 0 and 1 both take binding[0] = 1, because the merged one follows its partner;
  // parameter 2 takes binding[1] = 0.
  int32_t binding[MAX_VARS] = {1, 0};
  EXPECT_EQ(norm_param_constant(m, binding, 0), 1);
  EXPECT_EQ(norm_param_constant(m, binding, 1), 1);
  EXPECT_EQ(norm_param_constant(m, binding, 2), 0);
}

// Two disjuncts of one operator: only one of them fixes ?0; each record
// keeps its own removals and numbering.
TEST_F(Split, RemovalsAreKeptPerDisjunct) {
  // Only the first disjunct fixes ?0 to A, so its record keeps one variable while the second keeps
  // two. The removal is stored in the record, not in op->removed.
  Operator* op = world_operator("TWO", {"T", "T"}, "(or (and (= ?0 A) (P ?1)) (and (Q ?0) (P ?1)))", {{"(N ?0 ?1)"}});
  op->hard = false;
  NormOperator* ops[4];
  int n = 0;
  make_norm_operator(op, ops, &n);
  ASSERT_EQ(n, 2);
  cleanup_easy_domain(ops, &n);
  EXPECT_EQ(record_text(ops[0]), "TWO vars 1: (P ?0) [ | (N A ?0) | ]");
  EXPECT_EQ(record_text(ops[1]), "TWO vars 2: (Q ?0) (P ?1) [ | (N ?0 ?1) | ]");
  EXPECT_FALSE(op->removed[0]);
  // For ops[0], parameter 0 is A (index 0 here) whatever the binding holds, and parameter 1 takes
  // b0[0] = 2. For ops[1], both parameters come straight from b1.
  int32_t b0[MAX_VARS] = {2};
  int32_t b1[MAX_VARS] = {1, 2};
  EXPECT_EQ(norm_param_constant(ops[0], b0, 0), 0);
  EXPECT_EQ(norm_param_constant(ops[0], b0, 1), 2);
  EXPECT_EQ(norm_param_constant(ops[1], b1, 0), 1);
  EXPECT_EQ(norm_param_constant(ops[1], b1, 1), 2);
}

// A record over the member-less EMPTY type can never be instantiated, so it is dropped and DUP
// moves to ops[0]. The repeated (P ?0) and (R ?0) collapse to one each. The effect condition that
// equals a precondition disappears, and the unused effect parameter is removed, bringing num_vars
// to 0.
TEST_F(Split, CleanupDropsEmptyTypesDuplicatesAndUnusedEffectParameters) {
  NormOperator* empty = easy_record("EMPTY", {"EMPTY"}, "(P A)", {{"(Q A)"}});
  NormOperator* dup = easy_record("DUP", {"T"}, "(and (P ?0) (Q ?0) (P ?0))", {{"(R ?0)", "(R ?0)"}});
  Effect* e = dup->operator_->effects;
  (void)e;
  // An effect parameter that nothing uses, and an effect condition equal to
  // a precondition.
  NormEffect* ne = dup->effects;
  ne->num_vars = 1;
  ne->var_types[0] = position_in_types_table("T");
  ne->conditions = new_Fact();
  ne->conditions[0] = dup->preconds[1];
  ne->num_conditions = 1;
  NormOperator* ops[] = {empty, dup};
  int n = 2;
  cleanup_easy_domain(ops, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(ops[0], dup);
  EXPECT_EQ(record_text(dup), "DUP vars 1: (P ?0) (Q ?0) [ | (R ?0) | ]");
  EXPECT_EQ(dup->effects->num_vars, 0);
}

// RED = {A, B} and BIG = {B, C}, so T ∩ RED ∩ BIG = {B}, made from 3 component types. A2 names BIG
// before RED yet gets the same type, so exactly one new type is created. ?1, restricted only by
// RED, takes RED's own type because that type lies inside T.
TEST_F(Split, UnaryStaticsBecomeIntersectionTypes) {
  infer(red, {"A", "B"});
  infer(big, {"B", "C"});
  int types_before = gnum_types;
  NormOperator* a = easy_record("A1", {"T", "T"}, "(and (RED ?0) (P ?0) (BIG ?0) (RED ?1))", {{"(Q ?0)"}});
  NormOperator* b = easy_record("A2", {"T"}, "(and (BIG ?0) (RED ?0))", {{"(Q ?0)"}});
  NormOperator* ops[] = {a, b};
  int n = 2;
  encode_easy_unaries_as_types(ops, &n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(facts_text(a->preconds, a->num_preconds), "(P ?0)");
  int both = a->var_types[0];
  EXPECT_EQ(gnum_types, types_before + 1);
  EXPECT_EQ(gnum_intersected_types[both], 3);
  ASSERT_EQ(gtype_size[both], 1);
  EXPECT_STREQ(gconstants[gtype_consts[both][0]], "B");
  EXPECT_EQ(b->var_types[0], both);
  // RED's type lies inside T: no new type.
  EXPECT_EQ(a->var_types[1], gtype_to_predicate[red]);
  testing::internal::CaptureStdout();
  print_type_description(both);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "INTERSECTED TYPE (T and UNARY INERTIA TYPE (RED) and UNARY INERTIA TYPE (BIG))");
}

// {A} ∩ {C} is empty, so no instance of the record exists and n drops to 0.
TEST_F(Split, EmptyIntersectionDropsTheRecord) {
  infer(red, {"A"});
  infer(big, {"C"});
  NormOperator* a = easy_record("NONE", {"T"}, "(and (RED ?0) (BIG ?0))", {{"(Q ?0)"}});
  NormOperator* ops[] = {a};
  int n = 1;
  encode_easy_unaries_as_types(ops, &n);
  EXPECT_EQ(n, 0);
}

// Ten unary statics plus T make 11 component types, one more than the intersection limit of 10.
TEST_F(SplitDeathTest, TooManyComponentTypes) {
  std::string pre = "(and";
  for (int i = 0; i < 10; i++) {
    std::string name = "U" + std::to_string(i);
    int p = world_pred(name.c_str(), {"T"}, false, false);
    infer(p, {"A", "B"});
    pre += " (" + name + " ?0)";
  }
  pre += ")";
  NormOperator* a = easy_record("MANY", {"T"}, pre, {{"(Q ?0)"}});
  NormOperator* ops[] = {a};
  int n = 1;
  EXPECT_FATAL(encode_easy_unaries_as_types(ops, &n), 1,
               "\nincrease MAX_TYPE_INTERSECTIONS \\(currently 10\\)\n");
}

// An equality between two constants is expected to be gone before cleanup and is fatal here.
TEST_F(SplitDeathTest, TwoConstantsInEquality) {
  NormOperator* a = easy_record("EQ", {"T"}, "(and (= A B) (P ?0))", {{"(Q ?0)"}});
  NormOperator* ops[] = {a};
  int n = 1;
  EXPECT_FATAL(cleanup_easy_domain(ops, &n), 1, "two constants in equality of easy precond. debug me");
}

}  // namespace
