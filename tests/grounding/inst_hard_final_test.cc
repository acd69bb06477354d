#include <gtest/gtest.h>

#include "inst_support.h"
#include "pddl/pddl.h"
#include "support/expect_fatal.h"

using namespace inst_test;
using V_ = std::vector<std::string>;

namespace {

WffNode* atom(int predicate, std::initializer_list<int> args) {
  WffNode* w = new_WffNode(ATOM);
  w->fact = new_Fact();
  *w->fact = make_fact(predicate, args);
  return w;
}

WffNode* junction(int connective, std::initializer_list<WffNode*> children) {
  WffNode* w = new_WffNode(connective);
  WffNode* prev = nullptr;
  for (WffNode* c : children) {
    if (prev) prev->next = c;
    else w->children = c;
    c->prev = prev;
    prev = c;
  }
  return w;
}

Operator* hard_op(const char* name, std::vector<int> types, WffNode* pre, std::vector<Literal*> lits,
                  WffNode* cond = nullptr) {
  Operator* o = new_Operator(name, static_cast<int>(types.size()));
  o->num_vars = static_cast<int>(types.size());
  for (size_t i = 0; i < types.size(); i++) o->var_types[i] = types[i];
  o->preconds = pre;
  Effect* e = new_Effect();
  e->conditions = cond != nullptr ? cond : new_WffNode(CONST_TRUE);
  for (Literal* l : lits) {
    l->next = e->effects;
    e->effects = l;
  }
  o->effects = e;
  return o;
}

Literal* lit(bool negated, int predicate, std::initializer_list<int> args) {
  Literal* l = new_Literal();
  l->negated = negated;
  l->fact = make_fact(predicate, args);
  return l;
}

Operator* hard_ops[4];

// (and (p ?x) (or (q ?x) (r ?x))) with p static: one record per disjunct for
// the ?x that p holds for, each with the three disjunction atoms; an unused
// parameter takes the first member of its type only (a true effect
// condition counts as using every parameter, so the effect here has one).
TEST(HardTemplates, DisjunctsBecomeRecords) {
  World w({"A", "B", "C"});
  int p = w.pred("P", 1, false, false);
  int q = w.pred("Q", 1, true, false);
  int r = w.pred("R", 1, true, false);
  int s = w.pred("S", 1, true, false);
  w.fact(p, {"A"});
  w.publish();
  WffNode* pre = junction(AND, {atom(p, {V(0)}), junction(OR, {atom(q, {V(0)}), atom(r, {V(0)})})});
  hard_ops[0] = hard_op("H", {w.obj, w.obj}, pre, {lit(false, s, {V(0)})}, atom(q, {V(0)}));
  ghard_operators = hard_ops;
  gnum_hard_operators = 1;
  build_hard_action_templates();
  EXPECT_FALSE(hard_ops[0]->removed[0]);
  EXPECT_TRUE(hard_ops[0]->removed[1]);
  ASSERT_EQ(gnum_hard_templates, 2);
  EXPECT_EQ(gnum_hard_mixed_operators, 2);
  const int A = w.c["A"];
  // The instantiated disjunction lists its children in reverse, (r A) then
  // (q A); records are made in that order and listed newest first.
  std::vector<int> pre_preds;
  for (int i = 0; i < 2; i++) {
    PseudoAction* t = ghard_templates[i];
    EXPECT_EQ(t->inst_table[0], A);
    EXPECT_EQ(t->inst_table[1], A);
    ASSERT_EQ(t->num_preconds, 1);
    pre_preds.push_back(t->preconds[0].predicate);
    EXPECT_EQ(t->num_or_preconds, 3);
    ASSERT_EQ(t->num_effects, 1);
    EXPECT_EQ(t->effects->adds[0].predicate, s);
    EXPECT_EQ(t->effects->adds[0].args[0], A);
    ASSERT_EQ(t->effects->num_conditions, 1);
    EXPECT_EQ(t->effects->conditions[0].predicate, q);
  }
  EXPECT_EQ(pre_preds, (std::vector<int>{q, r}));
}

// An unused parameter of a type without members gives no binding, so the
// operator yields no record at all.
TEST(HardTemplates, UnusedParameterOfEmptyTypeGivesNoRecord) {
  World w({"A"});
  int none = add_type("NONE");
  int s = w.pred("S", 1, true, false);
  int q = w.pred("Q", 1, true, false);
  w.publish();
  hard_ops[0] = hard_op("H", {w.obj, none}, atom(q, {V(0)}), {lit(false, s, {V(0)})}, atom(q, {V(0)}));
  ghard_operators = hard_ops;
  gnum_hard_operators = 1;
  build_hard_action_templates();
  EXPECT_TRUE(hard_ops[0]->removed[1]);
  EXPECT_EQ(gnum_hard_templates, 0);
}

// Rule parameters run over every member of their types, also where two of
// them share a constant: (link a a) holds when (q a) does.
TEST(HardTemplates, RuleParametersMayShareAConstant) {
  World w({"A", "B", "C"});
  int link = w.pred("LINK", 2, true, false);
  int q = w.pred("Q", 1, true, false);
  w.publish();
  WffNode* pre = junction(OR, {atom(q, {V(0)}), atom(q, {V(1)})});
  hard_ops[0] = hard_op("LINK", {w.obj, w.obj}, pre, {lit(false, link, {V(0), V(1)})});
  ghard_derivedpred = hard_ops;
  gnum_hard_derivedpred = 1;
  build_hard_derived_predicates_templates();
  // 6 pairs of two constants with two disjuncts each; 3 pairs of one
  // constant, whose two disjuncts are one.
  EXPECT_EQ(gnum_hard_dp_templates, 15);
  int repeated = 0;
  for (int i = 0; i < gnum_hard_dp_templates; i++)
    repeated += ghard_dp_templates[i]->inst_table[0] == ghard_dp_templates[i]->inst_table[1];
  EXPECT_EQ(repeated, 3);
}

// ---- Reachability ------------------------------------------------------------

struct MoveWorld {
  World w{"A", "B", "C"};
  int road, at;
  NormOperator* recs[2];
  MoveWorld(bool suspected_self_moves) {
    road = w.pred("ROAD", 2, false, false);
    at = w.pred("AT", 1, true, true);
    w.fact(at, {"A"});
    w.fact(road, {"A", "B"});
    w.fact(road, {"B", "C"});
    if (suspected_self_moves) {
      w.fact(road, {"A", "A"});
      w.fact(road, {"C", "C"});
    }
    w.publish();
    NormOperator* r = norm_op("MOVE", 2, w.obj, {make_fact(at, {V(0)}), make_fact(road, {V(0), V(1)})});
    add_effect(r, {make_fact(at, {V(1)})}, {make_fact(at, {V(0)})});
    add_inequality(r, V(0), V(1), true);
    recs[0] = r;
    geasy_operators = recs;
    gnum_easy_operators = 1;
    goperators[0] = r->operator_;
    gnum_operators = 1;
  }
};

// The fixpoint fires each template once, newest action first; new atoms are
// numbered as they become possibly true, deleted initial facts at
// convergence; the action names are what plans are made of.
TEST(Reachability, GroundActionsAndRelevantFacts) {
  MoveWorld m(false);
  build_easy_action_templates();
  build_hard_action_templates();
  perform_reachability_analysis();
  EXPECT_EQ(action_names(gactions), (V_{"MOVE B C", "MOVE A B"}));
  EXPECT_EQ(gnum_actions, 2);
  EXPECT_EQ(relevant_names(), (V_{"AT B", "AT C", "AT A"}));
  EXPECT_EQ(gnum_pp_facts, 3 + 1);
  EXPECT_EQ(gactions->num_effects, 1);
  // AT A is deleted: no longer never-false; ROAD A B stays static.
  EXPECT_FALSE(check_bit_in_bit_table(m.at, fact_address(&grelevant_facts[2]), nlneg));
  Fact road_ab = make_fact(m.road, {m.w.c["A"], m.w.c["B"]});
  EXPECT_TRUE(check_bit_in_bit_table(m.road, fact_address(&road_ab), nlneg));
  EXPECT_EQ(retrieve_fact_index(m.at, fact_address(&grelevant_facts[1]), nullptr), 1);
  Fact at_x = make_fact(m.road, {m.w.c["C"], m.w.c["A"]});
  EXPECT_EQ(retrieve_fact_index(m.road, fact_address(&at_x), nullptr), -1);
}

// Suspected templates (bindings that break a suspected inequality) fire
// only after the first convergence, and only when trying them is on; the
// actions made before the switch then come first.
TEST(Reachability, SuspectedTemplatesSwitch) {
  for (bool try_them : {true, false}) {
    MoveWorld m(true);
    RvR.try_suspected_actions = try_them;
    build_easy_action_templates();
    EXPECT_EQ(gnum_suspected_easy_templates, 2);
    build_hard_action_templates();
    perform_reachability_analysis();
    if (try_them) {
      EXPECT_EQ(action_names(gactions), (V_{"MOVE B C", "MOVE A B", "MOVE A A", "MOVE C C"}));
      EXPECT_NE(susp_a_idx, nullptr);
      EXPECT_NE(susp_t_idx, nullptr);
      EXPECT_EQ(gsuspected_easy_templates, nullptr);
      int suspected = 0;
      for (Action* a = gactions; a; a = a->next) suspected += a->suspected;
      EXPECT_EQ(suspected, 2);
    } else {
      EXPECT_EQ(action_names(gactions), (V_{"MOVE B C", "MOVE A B"}));
      EXPECT_EQ(susp_a_idx, nullptr);
      EXPECT_EQ(susp_t_idx, nullptr);
    }
  }
}

// Timed literals: one relevant fact per atom, possibly true, never-false
// cleared, also for a negative literal; a rule without preconditions makes
// its head never false.
TEST(Reachability, TimedLiteralsAndUnconditionalRules) {
  World w({"A", "B"});
  int vis = w.pred("VISIBLE", 1, true, true);
  int lit_p = w.pred("LIT", 1, true, false);
  w.fact(vis, {"A"});
  w.publish();
  auto timed = [&](bool negative, const char* c) {
    WffNode* t = new_WffNode(TIMED_FACT);
    WffNode* a = atom(vis, {w.c[c]});
    if (negative) {
      WffNode* n = new_WffNode(NOT);
      n->son = a;
      a = n;
    }
    t->children = a;
    return t;
  };
  timed_wff = timed(false, "B");
  timed_wff->next = timed(true, "B");
  timed_wff->next->next = timed(true, "A");
  RvR.timed_facts = 1;
  NormOperator* rule = norm_op("LIT", 0, w.obj, {});
  add_effect(rule, {make_fact(lit_p, {w.c["A"]})}, {});
  NormOperator* rules[1] = {rule};
  geasy_derivedpred = rules;
  gnum_easy_derivedpred = 1;
  RvR.derived_predicates = 1;
  build_easy_derived_predicates_templates();
  perform_reachability_analysis();
  EXPECT_EQ(relevant_names(), (V_{"VISIBLE B", "VISIBLE A", "LIT A"}));
  for (int i = 0; i < 2; i++) {
    EXPECT_TRUE(check_bit_in_bit_table(vis, fact_address(&grelevant_facts[i]), lpos));
    EXPECT_FALSE(check_bit_in_bit_table(vis, fact_address(&grelevant_facts[i]), nlneg));
  }
  EXPECT_TRUE(check_bit_in_bit_table(lit_p, fact_address(&grelevant_facts[2]), nlneg));
  EXPECT_EQ(gnum_dp_actions, 1);
  EXPECT_EQ(RvR.derived_predicates, 1);
}

// Atoms of arity 3 over 2000 constants have addresses beyond 32 bits and
// stay apart in the hash.
TEST(FactHash, WideAddressesDoNotCollide) {
  World w({"A"});
  int p = w.pred("TRIPLE", 3, true, false);
  gnum_constants = 2000;
  init_facts_hash();
  Fact f1 = make_fact(p, {1999, 1999, 1999});
  Fact f2 = make_fact(p, {1999, 1998, 1999});
  EXPECT_GT(fact_address(&f1), UINT64_C(1) << 31);
  add_relevant_fact(p, f1.args, fact_address(&f1));
  add_relevant_fact(p, f2.args, fact_address(&f2));
  EXPECT_EQ(retrieve_fact_index(p, fact_address(&f1), nullptr), 0);
  EXPECT_EQ(retrieve_fact_index(p, fact_address(&f2), nullptr), 1);
  Fact f3 = make_fact(p, {0, 0, 0});
  FactHashEntry* e = reinterpret_cast<FactHashEntry*>(1);
  EXPECT_EQ(retrieve_fact_index(p, fact_address(&f3), &e), -1);
  EXPECT_EQ(e, nullptr);
}

// The relevant-fact table grows past its first size; the facts keep their
// atoms and their hash entries as it moves.
TEST(FactHash, TableGrowsPastItsFirstSize) {
  World w({"A"});
  int p = w.pred("TRIPLE", 3, true, false);
  gnum_constants = 40;
  init_facts_hash();
  const int n = 2 * MAX_RELEVANT_FACTS + 7;
  for (int i = 0; i < n; i++) {
    Fact f = make_fact(p, {i / 1600, i / 40 % 40, i % 40});
    ASSERT_EQ(add_relevant_fact(p, f.args, fact_address(&f)), i);
  }
  EXPECT_EQ(gnum_relevant_facts, n);
  for (int i : {0, MAX_RELEVANT_FACTS - 1, MAX_RELEVANT_FACTS, n - 1}) {
    const Fact& f = grelevant_facts[i];
    EXPECT_EQ(f.predicate, p);
    EXPECT_EQ(f.args[0] * 1600 + f.args[1] * 40 + f.args[2], i);
    EXPECT_EQ(retrieve_fact_index(p, fact_address(&f), nullptr), i);
  }
}

using FactTablesDeathTest = testing::Test;

// A row size beyond 64 bits ends the run.
TEST(FactTablesDeathTest, Capacities) {
  EXPECT_FATAL(
      {
        World w({"A"});
        int p = w.pred("WIDE", 16, true, false);
        gnum_constants = 2000;
        fact_table_row_size(p);
      },
      1, "Predicate WIDE has too many possible ground atoms \\(16 arguments over 2000 constants\\)");
}

}  // namespace
