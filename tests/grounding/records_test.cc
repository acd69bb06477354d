/*
 * Tests the symbol tables and the record constructors of grounding. Tables are filled through the
 * add functions and queried through the position_in lookups; membership and subtyping follow from
 * gis_member; fixed-size tables end the run when they overflow. The tests also cover fact equality
 * and the default values and copy rules of each record constructor. The fixture clears RvR and the
 * symbol tables before each test, so indices start at zero; the DeathTest alias lets gtest treat
 * those tests as death tests under the same setup.
 */
#include "grounding/records.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "support/expect_fatal.h"

namespace {

class SymbolTables : public testing::Test {
 protected:
  void SetUp() override {
    RvR = {};
    reset_symbol_tables();
  }
};
using SymbolTablesDeathTest = SymbolTables;

// Fills the tables the way the encoding reads the declarations: a constant
// once per type it belongs to, then DUMMYPRED, predicates, functions.
TEST_F(SymbolTables, ConstantsTypesPredicatesFunctions) {
  struct Decl { const char* constant; const char* type; };
  // A is declared twice under TRUCK. The repeat must not grow TRUCK, so TRUCK (index 0) holds only
  // A, and VEHICLE (index 1) holds A=0 and B=1.
  for (Decl d : std::vector<Decl>{{"A", "TRUCK"}, {"A", "VEHICLE"}, {"B", "VEHICLE"}, {"A", "TRUCK"}}) {
    int t = position_in_types_table(d.type);
    if (t == -1) t = add_type(d.type);
    int c = position_in_constants_table(d.constant);
    if (c == -1) c = add_constant(d.constant);
    add_type_member(t, c);
  }
  EXPECT_EQ(gnum_constants, 2);
  EXPECT_EQ(gnum_types, 2);
  EXPECT_EQ(gtype_size[0], 1);
  EXPECT_EQ(gtype_size[1], 2);
  // gis_member is indexed by constant first, then type.
  EXPECT_TRUE(gis_member[0][0] && gis_member[0][1] && gis_member[1][1]);
  EXPECT_FALSE(gis_member[1][0]);
  // Every member of TRUCK is in VEHICLE, but B is in VEHICLE and not in TRUCK, so the subtype
  // relation holds only one way.
  EXPECT_TRUE(is_subtype(0, 1));
  EXPECT_FALSE(is_subtype(1, 0));

  // The dummy predicate takes index 0, so AT becomes index 1.
  add_dummy_predicate();
  EXPECT_EQ(RvR.dummy_pred_index, 0);
  EXPECT_STREQ(gpredicates[0], "DUMMYPRED");
  EXPECT_EQ(garity[0], 0);

  // Each accepted argument type raises the arity by one. PLACE has no constants, so it is only
  // warned about and adds no argument: after three calls the arity is 2, with types TRUCK and
  // VEHICLE.
  int p = add_predicate("AT");
  add_predicate_arg_type(p, "TRUCK");
  testing::internal::CaptureStdout();
  add_predicate_arg_type(p, "PLACE");  // no constant of this type
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nWARNING: predicate AT is declared to use unknown or empty type PLACE\n\n");
  add_predicate_arg_type(p, "VEHICLE");
  EXPECT_EQ(garity[p], 2);
  EXPECT_EQ(gpredicates_args_type[p][0], 0);
  EXPECT_EQ(gpredicates_args_type[p][1], 1);
  EXPECT_EQ(gpredicates_type[p], -1);

  // The three internal functions take indices 0 to 2, so FUEL gets index 3.
  add_internal_functions();
  int f = add_function("FUEL");
  add_function_arg_type(f, "VEHICLE");
  EXPECT_STREQ(gfunctions[0], "DUMMY_VAR");
  EXPECT_STREQ(gfunctions[1], "INTERNAL-TOTAL-COST");
  EXPECT_STREQ(gfunctions[2], "TOTAL-TIME");
  EXPECT_EQ(f, 3);
  EXPECT_EQ(gfunarity[f], 1);

  // Lookups match equal strings as well as the same pointer.
  std::string at = "AT";
  // The lookup matches a different buffer with equal content as well as the table's own pointer.
  EXPECT_EQ(position_in_predicates_table(at.c_str()), p);
  EXPECT_EQ(position_in_predicates_table(gpredicates[p]), p);
  EXPECT_EQ(position_in_functions_table("FUEL"), f);
  EXPECT_EQ(position_in_constants_table("C"), -1);

  testing::internal::CaptureStdout();
  print_symbol_tables();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nconstant table:\n0 --> A\n1 --> B"
            "\n\ntypes table:\n0 --> TRUCK: 0 \n1 --> VEHICLE: 0 1 "
            "\n\npredicates table:\n  0 --> DUMMYPRED: \n  1 --> AT: TRUCK VEHICLE "
            "\n\nfunctions table:\n  0 --> DUMMY_VAR: \n  1 --> INTERNAL-TOTAL-COST: "
            "\n  2 --> TOTAL-TIME: \n  3 --> FUEL: VEHICLE \n\n");
}

// EMPTY has no members, so every one of its members trivially belongs to T.
TEST_F(SymbolTables, EmptyTypeIsSubtypeOfAll) {
  add_type("EMPTY");
  int t = add_type("T");
  add_type_member(t, add_constant("X"));
  EXPECT_TRUE(is_subtype(0, t));
}

TEST_F(SymbolTablesDeathTest, TwiceDeclaredNames) {
  add_dummy_predicate();
  add_internal_functions();
  // These names are already taken by the dummy predicate and the internal functions, so adding
  // them again exits with status 1; the function message also says "predicate".
  EXPECT_FATAL(add_predicate("DUMMYPRED"), 1, "\npredicate DUMMYPRED declared twice!\n\n");
  for (const char* f : {"TOTAL-TIME", "INTERNAL-TOTAL-COST", "DUMMY_VAR"}) {
    EXPECT_FATAL(add_function(f), 1, std::string("\npredicate ") + f + " declared twice!\n\n");
  }
}

// The constant table and the member lists of the types grow past their
// first sizes (2000): names, memberships and member lists stay intact, and a
// type made later starts with no member among all the constants.
TEST_F(SymbolTables, ConstantsAndMembersGrow) {
  const int t0 = add_type("T0");
  const int t1 = add_type("T1");
  // n passes MAX_CONSTANTS twice, so both tables must grow more than once.
  const int n = 2 * MAX_CONSTANTS + 100;
  for (int i = 0; i < n; i++) {
    const int c = add_constant(("C" + std::to_string(i)).c_str());
    ASSERT_EQ(c, i);
    add_type_member(t0, c);
    // Only the odd constants join T1, so with n even T1 ends with n/2 members and its last member
    // is n-1.
    if (i % 2 == 1) add_type_member(t1, c);
  }
  ASSERT_EQ(gnum_constants, n);
  EXPECT_EQ(gtype_size[t0], n);
  EXPECT_EQ(gtype_size[t1], n / 2);
  // The sampled indices straddle the first capacity boundary and the last constant.
  for (int i : {0, 1, MAX_CONSTANTS - 1, MAX_CONSTANTS, MAX_CONSTANTS + 1, n - 1}) {
    EXPECT_STREQ(gconstants[i], ("C" + std::to_string(i)).c_str());
    EXPECT_EQ(position_in_constants_table(("C" + std::to_string(i)).c_str()), i);
    EXPECT_TRUE(gis_member[i][t0]);
    EXPECT_EQ(gis_member[i][t1], i % 2 == 1);
    EXPECT_EQ(gtype_consts[t0][i], i);
  }
  EXPECT_EQ(gtype_consts[t1][gtype_size[t1] - 1], n - 1);
  add_type_member(t0, n - 1);  // already a member: nothing changes
  EXPECT_EQ(gtype_size[t0], n);
  // A type created after all n constants exist must have an all-false membership column.
  const int t2 = add_type("T2");
  for (int i = 0; i < n; i++) ASSERT_FALSE(gis_member[i][t2]) << i;
  // T1 holds only odd constants, all of which are in T0, so the subtype relation holds only from
  // T1 to T0.
  EXPECT_TRUE(is_subtype(t1, t0));
  EXPECT_FALSE(is_subtype(t0, t1));
}

// The tables of fixed size take exactly their capacity; one more ends the run.
TEST_F(SymbolTablesDeathTest, Capacities) {
  for (int i = 0; i < MAX_TYPES; i++) add_type(("T" + std::to_string(i)).c_str());
  EXPECT_FATAL(add_type("ONE-MORE"), 1, "too many types! increase MAX_TYPES \\(currently 50\\)");

  for (int i = 0; i < MAX_PREDICATES; i++) add_predicate(("P" + std::to_string(i)).c_str());
  EXPECT_FATAL(add_predicate("ONE-MORE"), 1,
               "too many predicates! increase MAX_PREDICATES \\(currently 20000\\)");

  // P5 at index 5 takes 16 arguments; the 17th ends the run.
  for (int i = 0; i < MAX_ARITY; i++) add_predicate_arg_type(5, "T1");
  EXPECT_EQ(garity[5], 16);
  EXPECT_FATAL(add_predicate_arg_type(5, "T1"), 1, "arity of P5 to high! increase MAX_ARITY \\(currently 16\\)");

  add_internal_functions();
  // The internal functions already fill indices 0 to 2, so the loop fills the table exactly to
  // MAX_FUNCTIONS.
  for (int i = 3; i < MAX_FUNCTIONS; i++) add_function(("F" + std::to_string(i)).c_str());
  for (int i = 0; i < MAX_ARITY; i++) add_function_arg_type(3, "T1");
  EXPECT_FATAL(add_function_arg_type(3, "T1"), 1, "arity of F3 to high!");
  EXPECT_FATAL(add_function("ONE-MORE"), 1,
               "too many functions! increase MAX_FUNCTIONS \\(currently 50\\)");
}

TEST_F(SymbolTables, IdenticalFact) {
  add_dummy_predicate();
  int p = add_predicate("P");
  add_type_member(add_type("T"), add_constant("A"));
  add_predicate_arg_type(p, "T");
  add_predicate_arg_type(p, "T");
  struct Case { int pred_a, pred_b; std::vector<int> args_a, args_b; int time_a, time_b; bool same; };
  // identical_fact compares the predicate, the time_spec and only the arguments within the arity.
  // P has arity 2, so a third argument is ignored, and the 0-ary predicate 0 ignores all
  // arguments. The FACT_EQ cases show that only the first two arguments count there.
  std::vector<Case> cases = {
      {p, p, {1, 2, 7}, {1, 2, 9}, -1, -1, true},    // beyond the arity nothing counts
      {p, p, {1, 2}, {1, 3}, -1, -1, false},
      {p, p, {1, 2}, {1, 2}, -1, -2, false},          // time markers differ
      {p, 0, {1, 2}, {1, 2}, -1, -1, false},
      {0, 0, {4}, {5}, -1, -1, true},                 // 0-ary
      {FACT_EQ, FACT_EQ, {1, -1, 3}, {1, -1, 4}, 0, 0, true},
      {FACT_NEQ, FACT_NEQ, {1, -1}, {1, -2}, 0, 0, false},
      {FACT_EQ, FACT_NEQ, {1, 2}, {1, 2}, 0, 0, false},
  };
  for (size_t i = 0; i < cases.size(); i++) {
    const Case& c = cases[i];
    // Value-initialised, so every argument not set by a case is 0.
    Fact a{}, b{};
    a.predicate = c.pred_a;
    b.predicate = c.pred_b;
    a.time_spec = static_cast<int16_t>(c.time_a);
    b.time_spec = static_cast<int16_t>(c.time_b);
    for (size_t j = 0; j < c.args_a.size(); j++) a.args[j] = c.args_a[j];
    for (size_t j = 0; j < c.args_b.size(); j++) b.args[j] = c.args_b[j];
    EXPECT_EQ(identical_fact(&a, &b), c.same) << "case " << i;
  }
}

TEST(GroundingRecords, ConstructorDefaults) {
  WffNode* w = new_WffNode(7);
  EXPECT_EQ(w->connective, 7);
  EXPECT_EQ(w->var, -1);
  EXPECT_EQ(w->var_type, -1);
  EXPECT_EQ(w->complemented_predicate, -1);
  EXPECT_EQ(w->time_spec, 0);
  EXPECT_EQ(new_Literal()->time_spec, -1);
  Facts* fs = new_Facts();
  ASSERT_NE(fs->fact, nullptr);
  EXPECT_EQ(fs->fact->predicate, 0);

  char name[] = "MOVE";
  Operator* o = new_Operator(name, 3);
  EXPECT_STREQ(o->name, "MOVE");
  // The name is copied into new storage, not aliased; a null name stays null.
  EXPECT_NE(o->name, name);  // own copy
  EXPECT_EQ(o->num_real_params, 3);
  EXPECT_TRUE(o->hard);
  EXPECT_EQ(o->kind, KIND_ACTION);
  EXPECT_EQ(new_Operator(nullptr, 0)->name, nullptr);

  o->num_vars = 3;
  o->var_types[0] = 4;
  o->var_types[1] = 5;
  o->var_types[2] = 6;
  o->var_types[3] = 9;  // beyond the parameters: not copied
  // For the first num_vars slots, inst_table is set to -1 and var_types is copied from the
  // operator; the slots beyond stay 0, so var_types[3]=9 is not carried over.
  NormOperator* n = new_NormOperator(o);
  EXPECT_EQ(n->operator_, o);
  EXPECT_EQ(n->num_vars, 3);
  for (int i = 0; i < MAX_VARS; i++) {
    EXPECT_EQ(n->inst_table[i], i < 3 ? -1 : 0) << i;
    EXPECT_EQ(n->var_types[i], i < 3 ? 4 + i : 0) << i;
  }
  n->suspected = true;
  // The template takes suspected from the normalized operator and starts with a zeroed inst_table.
  EasyTemplate* t = new_EasyTemplate(n);
  EXPECT_EQ(t->op, n);
  EXPECT_TRUE(t->suspected);
  for (int i = 0; i < MAX_VARS; i++) EXPECT_EQ(t->inst_table[i], 0);

  Effect* e = new_Effect();
  e->num_vars = 2;
  e->var_types[0] = 1;
  e->var_types[1] = 2;
  // Follows the same rule for an Effect: 2 variables give -1, -1, then 0.
  NormEffect* ne = new_NormEffect1(e);
  EXPECT_EQ(ne->num_vars, 2);
  EXPECT_EQ(ne->inst_table[0], -1);
  EXPECT_EQ(ne->inst_table[1], -1);
  EXPECT_EQ(ne->inst_table[2], 0);
  EXPECT_EQ(ne->var_types[1], 2);

  MixedOperator* m = new_MixedOperator(o);
  m->inst_table[0] = 11;
  m->inst_table[2] = 13;
  m->inst_table[3] = 99;  // not a parameter
  m->preconds = new_Fact();
  m->num_preconds = 1;
  // Copies inst_table only for the operator's 3 real parameters, so slot 3 stays 0, and shares the
  // preconds pointer with the mixed operator.
  PseudoAction* pa = new_PseudoAction(m);
  EXPECT_EQ(pa->operator_, o);
  EXPECT_EQ(pa->inst_table[0], 11);
  EXPECT_EQ(pa->inst_table[2], 13);
  EXPECT_EQ(pa->inst_table[3], 0);
  EXPECT_EQ(pa->preconds, m->preconds);  // shared, not copied
  EXPECT_EQ(pa->num_preconds, 1);
  EXPECT_EQ(pa->effects, nullptr);
  free_NormEffect(ne);
  free_NormOperator(n);
  free_single_EasyTemplate(t);
}

// new_NormEffect2 copies the adds into a new array with only the predicate and the arguments
// within the arity. time_spec and num_vars become 0 and conditions becomes null; FACT_NEQ keeps
// two arguments.
TEST(GroundingRecords, NormEffectCopyTakesOnlyPredicateAndArguments) {
  // Not a fixture test, so it resets the tables itself; Q lands at index 1, after DUMMYPRED.
  reset_symbol_tables();
  add_dummy_predicate();
  int p = add_predicate("Q");
  add_type_member(add_type("T"), add_constant("A"));
  add_predicate_arg_type(p, "T");
  NormEffect src{};
  Fact adds[2] = {};
  adds[0].predicate = p;
  adds[0].args[0] = 5;
  adds[0].args[1] = 6;  // beyond arity 1
  adds[0].time_spec = -2;
  adds[1].predicate = FACT_NEQ;
  adds[1].args[0] = -1;
  adds[1].args[1] = 3;
  src.adds = adds;
  src.num_adds = 2;
  src.num_vars = 4;
  NormEffect* c = new_NormEffect2(&src);
  ASSERT_NE(c->adds, adds);
  EXPECT_EQ(c->num_adds, 2);
  EXPECT_EQ(c->num_vars, 0);
  EXPECT_EQ(c->adds[0].args[0], 5);
  EXPECT_EQ(c->adds[0].args[1], 0);
  EXPECT_EQ(c->adds[0].time_spec, 0);
  EXPECT_EQ(c->adds[1].predicate, FACT_NEQ);
  EXPECT_EQ(c->adds[1].args[1], 3);
  EXPECT_EQ(c->conditions, nullptr);
  free_single_NormEffect(c);
}

TEST(GroundingRecords, PartialEffectReleaseKeepsLiterals) {
  Effect* e1 = new_Effect();
  Effect* e2 = new_Effect();
  e1->next = e2;
  e1->conditions = new_WffNode(1);
  e1->conditions->son = new_WffNode(2);
  e1->conditions->son->fact = new_Fact();
  e2->conditions = new_WffNode(3);
  e2->conditions->next = new_WffNode(4);
  Literal* l = new_Literal();
  l->fact.predicate = 3;
  e2->effects = l;
  // Releases the effect chain and its condition trees but not the effect literals, so l is still
  // readable and the test frees it with free.
  free_partial_Effect(e1);
  EXPECT_EQ(l->fact.predicate, 3);  // still usable (ASan would object otherwise)
  free(l);
  // The release functions accept null.
  free_WffNode(nullptr);
  free_Operator(nullptr);
  free_NormOperator(nullptr);
}

TEST(GroundingRecordsDeathTest, TooManyVariablesInARecord) {
  Operator* o = new_Operator("OP", 0);
  // One variable past MAX_VARS ends the run; exactly MAX_VARS is accepted, and its last slot is
  // set to -1.
  o->num_vars = MAX_VARS + 1;
  EXPECT_FATAL(new_NormOperator(o), 1, "TAV should be recompiled with a higher value for the parameter MAX_VARS");
  Effect* e = new_Effect();
  e->num_vars = MAX_VARS + 1;
  EXPECT_FATAL(new_NormEffect1(e), 1, "MAX_VARS");
  o->num_vars = MAX_VARS;
  EXPECT_EQ(new_NormOperator(o)->inst_table[MAX_VARS - 1], -1);
}

}  // namespace
