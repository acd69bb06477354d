#include <gtest/gtest.h>

#include "grounding/inst_easy.h"
#include "inst_support.h"

using namespace inst_test;
using V_ = std::vector<std::string>;

namespace {

NormOperator* ops[4];

void ground(NormOperator* r, EasyTemplate** list, int* num) {
  ops[0] = r;
  int count = 1;
  multiply_easy_effect_parameters(ops, &count);
  multiply_easy_op_parameters(ops, &count, list, num);
}

// Static conditions are unified with the initial facts: one template per
// matching fact, newest first; fluent preconditions stay, static ones go.
TEST(EasyTemplates, StaticPreconditionsUnifyWithInitialFacts) {
  World w({"A", "B", "C"});
  int road = w.pred("ROAD", 2, false, false);
  int at = w.pred("AT", 1, true, true);
  w.fact(road, {"A", "B"});
  w.fact(road, {"B", "C"});
  w.publish();
  NormOperator* r = norm_op("MOVE", 2, w.obj, {make_fact(at, {V(0)}), make_fact(road, {V(0), V(1)})});
  add_effect(r, {make_fact(at, {V(1)})}, {make_fact(at, {V(0)})});
  ground(r, &geasy_templates, &gnum_easy_templates);
  EXPECT_EQ(bindings(geasy_templates), (V_{"B C", "A B"}));
  EXPECT_EQ(gnum_easy_templates, 2);
  ASSERT_EQ(r->num_preconds, 1);
  EXPECT_EQ(r->preconds[0].predicate, at);
}

// A parameter standing twice in one static condition takes the same
// constant at both places: (ROAD ?x ?x) is not met by (ROAD A B).
TEST(EasyTemplates, RepeatedParameterInStaticConditionMustAgree) {
  World w({"A", "B", "C"});
  int road = w.pred("ROAD", 2, false, false);
  w.fact(road, {"A", "B"});
  w.fact(road, {"C", "C"});
  w.publish();
  NormOperator* r = norm_op("LOOP", 1, w.obj, {make_fact(road, {V(0), V(0)})});
  ground(r, &geasy_templates, &gnum_easy_templates);
  EXPECT_EQ(bindings(geasy_templates), (V_{"C"}));

  // The same in the derived-rule mode and in an effect condition.
  World w2({"A", "B", "C"});
  road = w2.pred("ROAD", 2, false, false);
  int mark = w2.pred("MARK", 1, true, false);
  w2.fact(road, {"A", "B"});
  w2.fact(road, {"C", "C"});
  w2.publish();
  r = norm_op("LOOPS", 0, w2.obj, {});
  add_effect(r, {make_fact(mark, {V(0)})}, {}, {make_fact(road, {V(0), V(0)})}, {w2.obj});
  derived_analisys = true;
  ground(r, &geasy_dp_templates, &gnum_easy_dp_templates);
  derived_analisys = false;
  ASSERT_NE(r->effects, nullptr);
  EXPECT_EQ(r->effects->next, nullptr);
  EXPECT_EQ(r->effects->adds[0].args[0], w2.c["C"]);
  EXPECT_EQ(r->effects->num_conditions, 0);
}

// Inequalities between parameters drop or set aside equal bindings; an
// inequality to a constant removes it from the candidates. Rule parameters
// may share a constant; an inequality of the rule still separates them, an
// implied one sets nothing aside.
TEST(EasyTemplates, InequalitiesAndSuspectedBindings) {
  struct Case {
    int ineq;  // 0 none, 1 normal, 2 suspected, 3 to constant A, 4 derived rule,
               // 5 and 6 the same pair explicit and implied (both orders),
               // 7 derived rule with an inequality, 8 derived rule with an implied one
    V_ normal;
    V_ suspected;
  };
  const std::vector<Case> cases = {
      {0, {"C C", "C B", "C A", "B C", "B B", "B A", "A C", "A B", "A A"}, {}},
      {1, {"C B", "C A", "B C", "B A", "A C", "A B"}, {}},
      {2, {"C B", "C A", "B C", "B A", "A C", "A B"}, {"C C", "B B", "A A"}},
      {3, {"C C", "C B", "C A", "B C", "B B", "B A"}, {}},
      {4, {"C C", "C B", "C A", "B C", "B B", "B A", "A C", "A B", "A A"}, {}},
      // An explicit inequality is never weakened by an implied one.
      {5, {"C B", "C A", "B C", "B A", "A C", "A B"}, {}},
      {6, {"C B", "C A", "B C", "B A", "A C", "A B"}, {}},
      {7, {"C B", "C A", "B C", "B A", "A C", "A B"}, {}},
      {8, {"C C", "C B", "C A", "B C", "B B", "B A", "A C", "A B", "A A"}, {}},
  };
  for (const Case& k : cases) {
    World w({"A", "B", "C"});
    w.publish();
    NormOperator* r = norm_op("PAIR", 2, w.obj, {});
    if (k.ineq == 1 || k.ineq == 2 || k.ineq == 7 || k.ineq == 8)
      add_inequality(r, V(0), V(1), k.ineq == 2 || k.ineq == 8);
    if (k.ineq == 3) add_inequality(r, w.c["A"], V(0), false);
    if (k.ineq == 5 || k.ineq == 6) {
      add_inequality(r, V(0), V(1), k.ineq == 6);
      add_inequality(r, V(1), V(0), k.ineq == 5);
    }
    derived_analisys = k.ineq == 4 || k.ineq == 7 || k.ineq == 8;
    ground(r, &geasy_templates, &gnum_easy_templates);
    derived_analisys = false;
    EXPECT_EQ(bindings(geasy_templates), k.normal) << "case " << k.ineq;
    EXPECT_EQ(bindings(gsuspected_easy_templates), k.suspected) << "case " << k.ineq;
    for (EasyTemplate* t = gsuspected_easy_templates; t; t = t->next) EXPECT_TRUE(t->suspected);
    for (EasyTemplate* t = geasy_templates; t; t = t->next) EXPECT_FALSE(t->suspected);
  }
}

// A forall effect becomes one parameter-free effect per member (with a
// static condition, per matching initial fact); decided equalities settle.
TEST(EasyTemplates, EffectParametersAreGround) {
  World w({"A", "B", "C"});
  int lit = w.pred("LIT", 1, true, false);
  int wire = w.pred("WIRE", 1, false, false);
  w.fact(wire, {"A"});
  w.fact(wire, {"C"});
  w.publish();
  NormOperator* r = norm_op("SWITCH", 0, w.obj, {});
  add_effect(r, {make_fact(lit, {V(0)})}, {}, {}, {w.obj});
  add_effect(r, {make_fact(lit, {V(0)})}, {}, {make_fact(wire, {V(0)})}, {w.obj});
  add_effect(r, {make_fact(lit, {V(0)})}, {}, {make_fact(FACT_EQ, {V(0), w.c["B"]})}, {w.obj});
  ground(r, &geasy_templates, &gnum_easy_templates);
  std::vector<int> got;
  for (NormEffect* e = r->effects; e; e = e->next) {
    EXPECT_EQ(e->num_vars, 0);
    EXPECT_EQ(e->num_conditions, 0);
    got.push_back(e->adds[0].args[0]);
  }
  // Effects are ground in list order (the equality one first, as
  // add_effect puts each new effect in front) and every instance goes to
  // the front, so the last effect's instances come first.
  const int A = w.c["A"], B = w.c["B"], C = w.c["C"];
  EXPECT_EQ(got, (std::vector<int>{C, B, A, C, A, B}));
  EXPECT_EQ(gnum_easy_templates, 1);
}

// A parameter of a type without members yields no template.
TEST(EasyTemplates, EmptyTypeGivesNoTemplate) {
  World w({"A"});
  int empty = add_type("NONE");
  w.publish();
  NormOperator* r = norm_op("NOTHING", 1, empty, {});
  ground(r, &geasy_templates, &gnum_easy_templates);
  EXPECT_EQ(gnum_easy_templates, 0);
  EXPECT_EQ(geasy_templates, nullptr);
}

// The constants of parameters removed by equalities are kept apart from the
// bindings of the remaining parameters, and every declared parameter maps
// to its removal or to the record parameter it became.
TEST(EasyTemplates, RemovedParametersKeepTheirConstants) {
  World w({"A", "B", "C"});
  w.publish();
  NormOperator* r = norm_op("FIX", 3, w.obj, {});
  // ?x1 = B removed first (then ?x2 became ?x1), then ?x1 (was ?x2) = C.
  r->removed_vars[0] = 1;
  r->removed_vars[1] = 1;
  r->num_removed_vars = 2;
  r->num_vars = 1;
  r->inst_table[1] = w.c["C"];  // the second removal overwrote the first
  r->inst_table[0] = -1;
  ops[0] = r;
  park_removed_constants(ops, 1);
  r->inst_table[1 + 0] = w.c["B"];  // what a clean-up keeping both would store
  int32_t map[MAX_VARS];
  operator_parameter_map(r, map);
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], ~0);
  EXPECT_EQ(map[2], ~1);
  int count = 1;
  multiply_easy_op_parameters(ops, &count, &geasy_templates, &gnum_easy_templates);
  EXPECT_EQ(bindings(geasy_templates), (V_{"C", "B", "A"}));
  EXPECT_EQ(removed_constant(r, 0), w.c["B"]);
  EXPECT_EQ(removed_constant(r, 1), w.c["C"]);
}

}  // namespace
