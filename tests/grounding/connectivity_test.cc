/*
 * Tests that build the connectivity graph from hand-made grounded actions. The Graph fixture gives
 * a World with objects A, B and C, a unary AT and a nullary CLEAR, the relevant facts and an
 * initial state. Each test then adds actions with hard_action and runs collect_relevant_facts
 * before build_connectivity_graph, either through finish or directly. The tests check the counts
 * and lists the build fills on both sides: groups (EfConn), operators (OpConn) and facts. They
 * also check the ordering of suspected and disjunctive-goal groups, the random keys, the
 * statistics output, the low-memory switch, the durative records and the fatal exits.
 */
#include "grounding/connectivity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "grounding/ground_world.h"
#include "grounding/names.h"
#include "grounding/plops.h"
#include "support/expect_fatal.h"

namespace {

using ground_world::World;
using V = std::vector<int>;

// Fixture shared by all tests here, including the death tests, which alias it.
class Graph : public World {
 protected:
  // Fact indices returned by relevant(), compared against the fact lists the build fills.
  int at_a, at_b, at_c, clear;

  void SetUp() override {
    World::SetUp();
    symbols({"A", "B", "C"}, {{"AT", 1}, {"CLEAR", 0}});
    at_a = relevant({"AT", {"A"}});
    at_b = relevant({"AT", {"B"}});
    at_c = relevant({"AT", {"C"}});
    clear = relevant({"CLEAR", {}});
    initial({"AT", {"A"}});
    // Zero keeps the build quiet; StatisticsLines sets it to 1 to capture the lines it prints.
    RvR.verbose = 0;
  }

  // Actions are listed newest first: make them in reverse order.
  void finish(std::vector<ground_world::Atom> goal) {
    std::vector<WffNode*> atoms;
    for (const auto& g : goal) atoms.push_back(atom_node(g));
    // A single goal atom is used as is; two or more are wrapped in one AND junction.
    ggoal = atoms.size() == 1 ? atoms[0] : junction(AND, atoms);
    collect_relevant_facts();
    build_connectivity_graph();
  }
};

TEST_F(Graph, GroupsAndFactLists) {
  // Action 1: two effects adding (AT C) twice; needs and adds CLEAR.
  hard_action(&gactions, "JUMP", {"B", "C"}, {{"AT", {"B"}}, {"CLEAR", {}}},
              {{{}, {{"AT", {"C"}}, {"CLEAR", {}}}, {{"AT", {"B"}}}}, {{}, {{"AT", {"C"}}}, {}}});
  // Action 0.
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  finish({{"AT", {"C"}}});

  // Four facts fit in one bit block, and with no suspected action the first suspected index equals
  // the group count, 2.
  ASSERT_EQ(gnum_op_conn, 2);
  ASSERT_EQ(gnum_ef_conn, 2);
  EXPECT_EQ(gnum_ft_conn, 4);
  EXPECT_EQ(gnum_ft_block, 1);
  EXPECT_EQ(gnum_ef_block, 1);
  EXPECT_EQ(gfirst_suspected_ef_conn, 2);
  EXPECT_EQ(gnum_condef_conn, 0);
  EXPECT_EQ(gnum_condft_conn, 4);
  EXPECT_EQ(gextended_ef_conn, 2);
  EXPECT_EQ(max_num_ftconn, 4);

  // MOVE was made last, so it is action 0 and JUMP is action 1.
  const EfConn& jump = gef_conn[1];
  EXPECT_EQ(jump.op, 1);
  EXPECT_EQ(list(jump.PC, jump.num_PC), V({at_b, clear}));
  EXPECT_EQ(list(jump.A, jump.num_A), V({at_c, clear}));  // (AT C) once
  EXPECT_EQ(list(jump.D, jump.num_D), V({at_b}));
  EXPECT_EQ(jump.num_I, 0);
  EXPECT_EQ(jump.position, 1);
  EXPECT_EQ(jump.split_mark, SPLIT_MARK_NONE);
  EXPECT_EQ(jump.sf, nullptr);
  EXPECT_NE(jump.plop, nullptr);
  EXPECT_EQ(list(gop_conn[1].E, gop_conn[1].num_E), V({1}));
  EXPECT_EQ(gop_conn[1].action->effects[1].ef_conn, 1);
  EXPECT_EQ(gop_conn[1].action->effects[0].condef_conn, -1);

  // (AT B) is needed by JUMP (group 1), added by MOVE (group 0) and deleted by JUMP again.
  EXPECT_EQ(list(gft_conn[at_b].PC, gft_conn[at_b].num_PC), V({1}));
  EXPECT_EQ(list(gft_conn[at_b].A, gft_conn[at_b].num_A), V({0}));
  EXPECT_EQ(list(gft_conn[at_b].D, gft_conn[at_b].num_D), V({1}));
  EXPECT_EQ(list(gft_conn[at_a].D, gft_conn[at_a].num_D), V({0}));
  // A propositional domain does not enter a group as adder of its own
  // precondition.
  EXPECT_EQ(list(gft_conn[clear].PC, gft_conn[clear].num_PC), V({1}));
  EXPECT_EQ(list(gft_conn[clear].A, gft_conn[clear].num_A), V{});
  // Positions match indices, only (AT C) is marked as a goal, and each key lies in [0,
  // FT_RAND_RANGE).
  for (int i = 0; i < gnum_ft_conn; i++) {
    EXPECT_EQ(gft_conn[i].position, i);
    EXPECT_EQ(gft_conn[i].fact_type, FT_ORDINARY);
    EXPECT_EQ(gft_conn[i].is_goal, i == at_c);
    EXPECT_GE(gft_conn[i].rand, 0);
    EXPECT_LT(gft_conn[i].rand, FT_RAND_RANGE);
  }
}

TEST_F(Graph, SelfSupportingAddWithNumericOrTemporalConstructs) {
  // Unlike GroupsAndFactLists, this flag makes KEEP, which needs and adds CLEAR, count as its
  // adder.
  RvR.pddl2_constructs = 1;
  hard_action(&gactions, "KEEP", {}, {{"CLEAR", {}}}, {{{}, {{"CLEAR", {}}}, {}}});
  finish({{"CLEAR", {}}});
  EXPECT_EQ(list(gft_conn[clear].A, gft_conn[clear].num_A), V({0}));
}

// Suspected actions get the tail groups and appear in no fact list.
TEST_F(Graph, SuspectedGroupsFormTheTail) {
  Action* s = hard_action(&gactions, "SWAP", {"C"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"C"}}}, {}}});
  s->suspected = 1;
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  finish({{"AT", {"B"}}});
  // Suspected groups start at index 1, after MOVE's. SWAP's condition (AT A) and its add (AT C)
  // leave it out of both fact lists.
  EXPECT_EQ(gfirst_suspected_ef_conn, 1);
  EXPECT_EQ(gef_conn[1].suspected, 1);
  EXPECT_EQ(gef_conn[0].suspected, 0);
  EXPECT_EQ(list(gft_conn[at_a].PC, gft_conn[at_a].num_PC), V({0}));
  EXPECT_EQ(list(gft_conn[at_c].A, gft_conn[at_c].num_A), V{});
}

// The artificial goal actions of a disjunctive goal come first; the pseudo
// fact is the only goal fact.
TEST_F(Graph, DisjunctiveGoalActionsComeFirst) {
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  ggoal = junction(OR, {atom_node({"AT", {"B"}}), atom_node({"AT", {"C"}})});
  collect_relevant_facts();
  build_connectivity_graph();
  // One artificial group for each disjunct, then MOVE's group; the pseudo goal fact takes the last
  // fact index.
  ASSERT_EQ(gnum_ef_conn, 3);
  const int g = gnum_ft_conn - 1;
  EXPECT_EQ(list(gef_conn[0].A, gef_conn[0].num_A), V({g}));
  EXPECT_EQ(list(gef_conn[1].A, gef_conn[1].num_A), V({g}));
  EXPECT_EQ(gef_conn[0].plop, nullptr);
  EXPECT_STREQ(gop_conn[2].action->name, "MOVE");
  for (int i = 0; i < gnum_ft_conn; i++) EXPECT_EQ(gft_conn[i].is_goal, i == g);
  // Association gives MOVE's group the KIND_ACTION mark, while the goal groups still have no
  // operator.
  associate_PlOperator_with_EfConn();
  EXPECT_EQ(gef_conn[0].plop, nullptr);
  EXPECT_EQ(gef_conn[2].split_mark, KIND_ACTION);
}

// The same seed draws the same keys; the keys are drawn right after seeding.
TEST_F(Graph, RandomKeysFollowTheSeed) {
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  finish({{"AT", {"B"}}});
  std::vector<int> first;
  for (int i = 0; i < gnum_ft_conn; i++) first.push_back(gft_conn[i].rand);
  // Rebuilding after srandom(1) must reproduce the keys of the first build.
  srandom(1);
  build_connectivity_graph();
  for (int i = 0; i < gnum_ft_conn; i++) EXPECT_EQ(gft_conn[i].rand, first[i]);
  // Reseeding with the fixture's seed and drawing once gives the first fact's key, so the keys are
  // the first draws after seeding.
  srandom(seed);
  EXPECT_EQ((int)(random() % FT_RAND_RANGE), first[0]);
}

TEST_F(Graph, StatisticsLines) {
  RvR.verbose = 1;
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  ggoal = atom_node({"AT", {"B"}});
  collect_relevant_facts();
  testing::internal::CaptureStdout();
  build_connectivity_graph();
  // The last line ends without a newline.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Number of actions             :       1\nNumber of conditional actions :       0\n"
            "Number of facts               :       4");
}

// Above 60000 groups the action mutexes switch to their low-memory mode.
TEST_F(Graph, LowMemoryModeAboveSixtyThousandGroups) {
  // Runs once at the threshold and once just above it; SetUp is run again so each round starts
  // from a fresh world.
  for (int n : {LOW_MEMORY_EF_CONN, LOW_MEMORY_EF_CONN + 1}) {
    SetUp();
    // Cleared first so the check sees whether this build sets the low-memory mode.
    RvR.mutex_mode = 0;
    static PseudoAction nop_template{};
    // Every NOP has one effect and is pushed at the head of gactions, as hard_action would.
    for (int i = 0; i < n; i++) {
      Action* a = new_Action();
      a->name = const_cast<char*>("NOP");
      a->pseudo_action = &nop_template;
      a->num_effects = 1;
      a->effects = tav_alloc<ActionEffect>(1, "test", __LINE__);
      a->next = gactions;
      gactions = a;
    }
    plop("NOP");
    // Set by hand because these actions bypass hard_action.
    gnum_actions = n;
    lnum_effects = n;
    build_connectivity_graph();
    EXPECT_EQ(gnum_ef_conn, n);
    EXPECT_EQ(RvR.mutex_mode, n > LOW_MEMORY_EF_CONN ? 1 : 0);
  }
}

// A durative operator's group gets its SpecialFacts record on the first
// count query, sized by the operator's counts; a plain one never does.
TEST_F(Graph, DurativeGroupsGetTheirSpecialLists) {
  // FLY is made first, so it ends up as group 1 and MOVE as group 0.
  PlOperator* o = plop("FLY", true);
  o->num_start_adds = 1;
  o->num_start_dels = 2;
  o->num_overall_preconds = 1;
  o->num_end_preconds = 0;
  o->num_other_effects = 3;
  hard_action(&gactions, "FLY", {"A"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {}}});
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  finish({{"AT", {"B"}}});
  EXPECT_EQ(gef_conn[0].sf, nullptr);
  ASSERT_NE(gef_conn[1].sf, nullptr);
  // Lists with a nonzero count are allocated and the zero-count end list stays null; the add count
  // starts at 0.
  EXPECT_NE(gef_conn[1].sf->A_start, nullptr);
  EXPECT_NE(gef_conn[1].sf->D_start, nullptr);
  EXPECT_NE(gef_conn[1].sf->PC_overall, nullptr);
  EXPECT_EQ(gef_conn[1].sf->PC_end, nullptr);
  EXPECT_EQ(gef_conn[1].sf->num_A_start, 0);
  // At-end effects read the operator's num_other_effects, 3; over-all preconditions read 1.
  EXPECT_EQ(get_num_of_effects_of(1, WHEN_AT_END, true), 3);
  EXPECT_EQ(get_num_of_preconds_of(1, WHEN_OVER_ALL), 1);
}

// An action whose effects all vanished gets an OpConn without a group; the
// groups after it still name their own actions, and a rule without effects
// is left out of the derived closure.
TEST_F(Graph, ActionsAndRulesWithoutEffects) {
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {{"AT", {"A"}}}}});
  hard_action(&gactions, "IDLE", {"C"}, {{"AT", {"A"}}}, {{{{"AT", {"C"}}}, {{"CLEAR", {}}}, {}}});
  hard_action(&gdpactions, "EMPTY", {}, {}, {});
  static_fact({"AT", {"C"}});
  ggoal = atom_node({"AT", {"B"}});
  collect_relevant_facts();
  build_connectivity_graph();
  ASSERT_EQ(gnum_op_conn, 2);
  // IDLE's condition is static, so its effect on CLEAR survives.
  EXPECT_EQ(gop_conn[0].num_E, 1);  // IDLE keeps its effect: (AT C) is static
  hard_action(&gactions, "NOTHING", {}, {}, {});
  collect_relevant_facts();
  build_connectivity_graph();
  // NOTHING adds an operator but no group: the two groups name operators 1 and 2, skipping
  // operator 0, which has no effects.
  ASSERT_EQ(gnum_op_conn, 3);
  EXPECT_EQ(gop_conn[0].num_E, 0);
  EXPECT_EQ(gnum_ef_conn, 2);
  EXPECT_EQ(gef_conn[0].op, 1);
  EXPECT_EQ(gef_conn[1].op, 2);
  char buf[NAME_BUF_SIZE];
  EXPECT_STREQ(print_op_name_string(1, buf), "(MOVE A B)");
}

using GraphDeathTest = Graph;

TEST_F(GraphDeathTest, ActionWithoutParsedOperator) {
  hard_action(&gactions, "MOVE", {"A", "B"}, {{"AT", {"A"}}}, {{{}, {{"AT", {"B"}}}, {}}});
  // Renaming the loaded operator leaves MOVE with no parsed operator of its name, so the build
  // exits with status 1.
  free(gloaded_pl2ops->name);
  gloaded_pl2ops->name = strdup("OTHER");
  ggoal = atom_node({"AT", {"B"}});
  collect_relevant_facts();
  EXPECT_FATAL(build_connectivity_graph(), 1, "\n\nop not found\\?!!!\n");
  // A timing argument of 3, outside the kinds the message names, also exits fatally.
  EXPECT_FATAL(get_num_of_preconds_of(0, 3), 1, "\n\nor AT_START neither AT_END neither OVER_ALL!!!\n");
}

}  // namespace
