#include "grounding/relevant.h"

#include <gtest/gtest.h>

#include <string>

#include "grounding/ground_world.h"
#include "support/expect_fatal.h"
#include "support/run_tav.h"

namespace {

using ground_world::World;
using V = std::vector<int>;

class RelevantFacts : public World {
 protected:
  int at_a, at_b, free_b;

  // Two places A and B; (AT A) initially true and deleted by MOVE; (LINK A B)
  // static; (FREE B) never possibly true... unless made relevant.
  void SetUp() override {
    World::SetUp();
    symbols({"A", "B", "C"}, {{"AT", 1}, {"LINK", 2}, {"FREE", 1}, {"LIT", 1}});
    at_b = relevant({"AT", {"B"}});
    at_a = relevant({"AT", {"A"}});
    free_b = relevant({"FREE", {"B"}});
    static_fact({"LINK", {"A", "B"}});
    initial({"AT", {"A"}});
    initial({"FREE", {"B"}});
  }
};

// Static conditions vanish, fluent ones become indices, effects keep their
// order; deletes of facts that are never possibly true are dropped.
TEST_F(RelevantFacts, ActionsOverIndices) {
  Action* move = easy_action("MOVE", {"A", "B"}, {"A", "B"},
                             {{"AT", {"?0"}}, {"LINK", {"?0", "?1"}}},
                             {{{}, {{"AT", {"?1"}}}, {{"AT", {"?0"}}, {"LIT", {"C"}}}}});
  ggoal = atom_node({"AT", {"B"}});
  collect_relevant_facts();

  EXPECT_EQ(list(move->preconds, move->num_preconds), V({at_a}));
  ASSERT_EQ(move->num_effects, 1);
  EXPECT_EQ(list(move->effects[0].adds, move->effects[0].num_adds), V({at_b}));
  EXPECT_EQ(list(move->effects[0].dels, move->effects[0].num_dels), V({at_a}));
  EXPECT_EQ(lnum_effects, 1);
  EXPECT_EQ(list(ggoal_state.facts, ggoal_state.num_facts), V({at_b}));
  // ginitial is newest first: (FREE B), then (AT A).
  EXPECT_EQ(list(ginitial_state.facts, ginitial_state.num_facts), V({free_b, at_a}));
}

// Effect conditions: an equality is decided on its ground arguments, an atom
// that is never possibly true drops the effect, a static one is dropped.
TEST_F(RelevantFacts, EffectConditionsDecideTheEffect) {
  Action* a = easy_action("PAINT", {"A", "B"}, {"A", "B"}, {},
                          {{{{"=", {"?0", "?0"}}, {"LINK", {"?0", "?1"}}}, {{"AT", {"?1"}}}, {}},
                           {{{"!=", {"?0", "?0"}}}, {{"FREE", {"?1"}}}, {}},
                           {{{"LIT", {"?0"}}}, {{"FREE", {"?1"}}}, {}},
                           {{{"FREE", {"?1"}}}, {{"AT", {"?0"}}}, {}}});
  ggoal = atom_node({"AT", {"B"}});
  collect_relevant_facts();
  ASSERT_EQ(a->num_effects, 2);
  EXPECT_EQ(a->effects[0].num_conditions, 0);
  EXPECT_EQ(list(a->effects[0].adds, a->effects[0].num_adds), V({at_b}));
  EXPECT_EQ(list(a->effects[1].conditions, a->effects[1].num_conditions), V({free_b}));
  EXPECT_EQ(list(a->effects[1].adds, a->effects[1].num_adds), V({at_a}));
  EXPECT_EQ(lnum_effects, 2);
}

// A goal with a static atom keeps only the fluent one; a goal made of static
// atoms only is TRUE and ends the run.
TEST_F(RelevantFacts, GoalSimplification) {
  ggoal = junction(AND, {atom_node({"LINK", {"A", "B"}}), atom_node({"AT", {"B"}}), atom_node({"FREE", {"B"}})});
  create_final_goal_state();
  EXPECT_EQ(list(ggoal_state.facts, ggoal_state.num_facts), V({at_b, free_b}));
}

using RelevantFactsDeathTest = RelevantFacts;

TEST_F(RelevantFactsDeathTest, TrueGoalEndsTheRun) {
  ggoal = junction(AND, {atom_node({"LINK", {"A", "B"}})});
  EXPECT_FATAL(create_final_goal_state(), 1, "\nTAV: goal can be simplified to TRUE. The empty plan solves it\n\n");
}

TEST_F(RelevantFactsDeathTest, FalseGoalWritesTheNoSolutionFile) {
  TempDir dir;
  const std::string problem = dir.write("p01.pddl", "");
  snprintf(gcmd_line.fct_file_name, sizeof gcmd_line.fct_file_name, "%s", problem.c_str());
  ggoal = junction(AND, {atom_node({"AT", {"B"}}), atom_node({"LIT", {"C"}})});
  EXPECT_FATAL(create_final_goal_state(), 1,
               "\nGoals of the planning problem can not be reached.\nPlease try to run with "
               "'-inst_with_contraddicting_objects'\n\n");
  const std::string plan = read_file(dir.path + "/plan_p01.pddl_1.SOL");
  EXPECT_NE(plan.find("\n; Problem " + problem), std::string::npos) << plan;
  EXPECT_NE(plan.find("\n; Search time 0.00"), std::string::npos);
  EXPECT_EQ(plan.substr(plan.size() - 12), "\nno solution");

  RvR.same_objects = 1;
  ggoal = atom_node({"LIT", {"C"}});
  EXPECT_FATAL(create_final_goal_state(), 1,
               "\nTAV: create_final_goal_state\\(\\): goal can be simplified to FALSE.\n    No plan will solve it\n\n");
}

// (AT B) or ((FREE B) and (AT A)): a new fact after all others, one
// artificial action per disjunct in front of the actions, the goal is the
// new fact alone.
TEST_F(RelevantFacts, DisjunctiveGoal) {
  Action* move = hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  ggoal = junction(OR, {atom_node({"AT", {"B"}}), junction(AND, {atom_node({"FREE", {"B"}}), atom_node({"AT", {"A"}})})});
  collect_relevant_facts();
  const int g = 3;
  ASSERT_EQ(gnum_relevant_facts, 4);
  EXPECT_EQ(grelevant_facts[g].predicate, FACT_GOAL_REACHED);
  EXPECT_EQ(list(ggoal_state.facts, ggoal_state.num_facts), V({g}));
  ASSERT_EQ(gnum_actions, 3);
  Action* first = gactions;
  Action* second = first->next;
  EXPECT_EQ(second->next, move);
  EXPECT_EQ(list(first->preconds, first->num_preconds), V({free_b, at_a}));
  EXPECT_EQ(list(second->preconds, second->num_preconds), V({at_b}));
  EXPECT_EQ(list(first->effects[0].adds, first->effects[0].num_adds), V({g}));
  EXPECT_EQ(lnum_effects, 3);
}

// The pseudo fact of a disjunctive goal also comes behind relevant facts
// that fill the first size of their table.
TEST_F(RelevantFactsDeathTest, DisjunctiveGoalBehindAFullTable) {
  while (gnum_relevant_facts < MAX_RELEVANT_FACTS) add_goal_reached_fact();
  ggoal = junction(OR, {atom_node({"AT", {"B"}}), atom_node({"FREE", {"B"}})});
  create_final_goal_state();
  ASSERT_EQ(gnum_relevant_facts, MAX_RELEVANT_FACTS + 1);
  EXPECT_EQ(grelevant_facts[MAX_RELEVANT_FACTS].predicate, FACT_GOAL_REACHED);
  EXPECT_EQ(list(ggoal_state.facts, ggoal_state.num_facts), V({MAX_RELEVANT_FACTS}));
  EXPECT_EQ(list(gactions->next->preconds, gactions->next->num_preconds), V({at_b}));
  EXPECT_EQ(list(gactions->preconds, gactions->num_preconds), V({free_b}));
}

// The initial and goal arrays hold MAX_STATE facts; one more is refused
// with the capacity message instead of overflowing.
TEST_F(RelevantFactsDeathTest, StateCapacities) {
  ginitial = nullptr;
  for (int i = 0; i < MAX_STATE; i++) initial({"AT", {"B"}});
  create_final_initial_state();
  EXPECT_EQ(ginitial_state.num_facts, MAX_STATE);
  ginitial_state.num_facts = 0;
  initial({"AT", {"B"}});
  EXPECT_FATAL(create_final_initial_state(), 1, "\ntoo many initial facts! increase MAX_STATE\\(10000\\)\n\n");
}

// A goal of more atoms than the goal state holds.
class LargeGoal : public World {};
using LargeGoalDeathTest = LargeGoal;

TEST_F(LargeGoalDeathTest, GoalStateCapacity) {
  std::vector<std::string> names;
  for (int i = 0; i < 101; i++) names.push_back("C" + std::to_string(i));
  int t = add_type("OBJ");
  for (const std::string& n : names) add_type_member(t, add_constant(n.c_str()));
  add_dummy_predicate();
  int p = add_predicate("LINK");
  add_predicate_arg_type(p, "OBJ");
  add_predicate_arg_type(p, "OBJ");
  init_bit_table(&lpos, 101 * 101 * 2, 2);
  init_bit_table(&nlneg, 101 * 101 * 2, 2);
  init_bit_table(&luse, 101 * 101 * 2, 2);
  for (int r = 0; r < 2; r++) {
    init_bit_table_row(r, 101 * 101 * 2, lpos);
    init_bit_table_row(r, 101 * 101 * 2, nlneg);
    init_bit_table_row(r, 101 * 101 * 2, luse);
  }
  std::vector<WffNode*> atoms;
  for (int i = 0; i <= MAX_STATE; i++) {
    ground_world::Atom a{"LINK", {names[i / 101], names[i % 101]}};
    relevant(a);
    atoms.push_back(atom_node(a));
  }
  ggoal = junction(AND, atoms);
  EXPECT_FATAL(create_final_goal_state(), 1, "\ntoo many goal facts! increase MAX_STATE\\(10000\\)\n\n");
}

// Derived rules: a rule whose preconditions are static makes its head
// static (it joins ginitial and disappears from conditions), and this
// propagates through a chain of rules.
class DerivedFacts : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    symbols({"A", "B"}, {{"ON", 1}, {"ABOVE", 1}, {"HIGH", 1}});
    gpredicates_type[1] = -1;
    gpredicates_type[2] = 1;
    gpredicates_type[3] = 1;
    RvR.derived_predicates = 1;
  }
};

TEST_F(DerivedFacts, StaticRuleBodiesMakeStaticHeads) {
  static_fact({"ON", {"A"}});
  int above_a = relevant({"ABOVE", {"A"}});
  int high_a = relevant({"HIGH", {"A"}});
  int on_b = relevant({"ON", {"B"}});
  hard_action(&gdpactions, "HIGH", {"A"}, {{"ABOVE", {"A"}}}, {{{}, {{"HIGH", {"A"}}}, {}}});
  hard_action(&gdpactions, "ABOVE", {"A"}, {{"ON", {"A"}}}, {{{}, {{"ABOVE", {"A"}}}, {}}});
  Action* use = hard_action(&gactions, "USE", {"A"}, {{"HIGH", {"A"}}, {"ON", {"B"}}}, {{{}, {{"ON", {"B"}}}, {}}});
  (void)above_a;
  (void)high_a;
  ggoal = atom_node({"ON", {"B"}});
  collect_relevant_facts();
  int in_initial = 0;
  for (Facts* f = ginitial; f != nullptr; f = f->next) in_initial++;
  EXPECT_EQ(in_initial, 2);
  // After the reordering the ordinary fact comes first.
  EXPECT_EQ(grelevant_facts[0].predicate, 1);
  EXPECT_EQ(list(use->preconds, use->num_preconds), V({0}));
  EXPECT_EQ(on_b, 2);
  EXPECT_EQ(list(ggoal_state.facts, ggoal_state.num_facts), V({0}));
}

// Derived facts end up behind all ordinary facts, and the hash finds every
// fact at its new position.
TEST_F(DerivedFacts, DerivedFactsMoveToTheEnd) {
  std::vector<ground_world::Atom> atoms = {{"HIGH", {"A"}}, {"ON", {"A"}}, {"ABOVE", {"B"}},
                                           {"ON", {"B"}},   {"HIGH", {"B"}}, {"ABOVE", {"A"}}};
  for (const auto& a : atoms) relevant(a);
  optimize_dp_facts_position();
  EXPECT_EQ(grelevant_facts[0].predicate, 1);
  EXPECT_EQ(grelevant_facts[1].predicate, 1);
  for (int i = 2; i < 6; i++) EXPECT_NE(grelevant_facts[i].predicate, 1) << i;
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(retrieve_fact_index(grelevant_facts[i].predicate, fact_address(&grelevant_facts[i]), nullptr), i);
  }
}

}  // namespace
