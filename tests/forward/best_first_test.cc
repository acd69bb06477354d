// Relaxed fixpoint heuristic, successor function and best-first search on
// small hand-built connectivity graphs.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/settings.h"
#include "forward/fixpoint.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "model/mutex.h"
#include "model/numeric_model.h"
#include "pddl/pddl.h"
#include "support/expect_fatal.h"
#include "support/model_lists.h"

namespace {

using List = std::vector<int32_t>;

// One action: at-start conditions and end effects, the durative lists, and
// its operator.
struct Act {
  int op;
  List pc, add, del;
  List overall = {}, end = {}, add_start = {}, del_start = {};
  bool durative = false;
};

class ForwardWorld : public testing::Test {
 protected:
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    gnum_comp_var = 0;
    gcomp_var = nullptr;
    ginitial_state = State{init_facts, 0, nullptr};
    ggoal_state = State{goal_facts, 0, nullptr};
    max_state_facts = 0;
  }

  // Builds facts 0 .. num_facts - 1 and the actions; the fact lists hold the
  // users of every condition kind in PC and the at-start and at-end adders
  // in A, in action order, as the graph builder makes them.
  void build(int num_facts, const std::vector<Act>& acts, const List& init, const List& goals) {
    int num_ops = 0;
    for (const Act& a : acts) num_ops = std::max(num_ops, a.op + 1);
    gnum_ft_conn = num_facts;
    gnum_ef_conn = (int)acts.size();
    gnum_op_conn = num_ops;
    gft_conn = static_cast<FtConn*>(calloc((size_t)num_facts + 1, sizeof(FtConn)));
    gef_conn = static_cast<EfConn*>(calloc(acts.size() + 1, sizeof(EfConn)));
    gop_conn = static_cast<OpConn*>(calloc((size_t)num_ops + 1, sizeof(OpConn)));
    std::vector<List> pc((size_t)num_facts), adders((size_t)num_facts), ops((size_t)num_ops);
    for (size_t i = 0; i < acts.size(); i++) {
      const Act& x = acts[i];
      EfConn& e = gef_conn[i];
      e.op = x.op;
      set_action_lists(e, x.pc, x.add, x.del);
      e.I = copy_list({});
      e.position = (int)i;
      if (x.durative) {
        e.sf = special_facts(x.overall, x.end, x.add_start, x.del_start);
      }
      for (const List* l : {&x.pc, &x.overall, &x.end})
        for (int f : *l)
          if (f >= 0 && (pc[(size_t)f].empty() || pc[(size_t)f].back() != (int)i)) pc[(size_t)f].push_back((int)i);
      for (const List* l : {&x.add, &x.add_start})
        for (int f : *l)
          if (f >= 0) adders[(size_t)f].push_back((int)i);
      ops[(size_t)x.op].push_back((int)i);
    }
    for (int f = 0; f < num_facts; f++) {
      FtConn& ft = gft_conn[f];
      ft.position = f;
      ft.rand = (int32_t)(1 + 7919 * f % 100003);
      ft.PC = copy_list(pc[(size_t)f]);
      ft.num_PC = (int)pc[(size_t)f].size();
      ft.A = copy_list(adders[(size_t)f]);
      ft.num_A = (int)adders[(size_t)f].size();
    }
    for (int o = 0; o < num_ops; o++) {
      gop_conn[o].E = copy_list(ops[(size_t)o]);
      gop_conn[o].num_E = (int)ops[(size_t)o].size();
    }
    set_state(&ginitial_state, init);
    set_state(&ggoal_state, goals);
    for (int g : goals)
      if (g >= 0) gft_conn[g].is_goal = 1;
    max_state_facts = num_facts;
  }

  static void set_state(State* s, const List& facts) {
    s->num_facts = (int)facts.size();
    for (size_t i = 0; i < facts.size(); i++) s->facts[i] = facts[i];
  }

  int h(const List& state, const List& goals) {
    State s{state_facts, 0, nullptr}, g{goal_scratch, 0, nullptr};
    set_state(&s, state);
    set_state(&g, goals);
    return get_1P(&s, &g);
  }

  static std::set<int> in_plan_actions() { return std::set<int>(gin_plan_E, gin_plan_E + gnum_in_plan_E); }

  List applicable(const List& state) {
    State s{state_facts, 0, nullptr};
    set_state(&s, state);
    get_A(&s);
    return List(gA, gA + gnum_A);
  }

  List successor(const List& state, int op, int* new_goal = nullptr) {
    State s{state_facts, 0, nullptr};
    set_state(&s, state);
    State* d = new_State(gnum_ft_conn);
    const int g = result_to_dest(d, &s, op);
    if (new_goal != nullptr) *new_goal = g;
    return List(d->facts, d->facts + d->num_facts);
  }

  static List plan() { return List(gplan_ops, gplan_ops + gnum_plan_ops); }

  int32_t init_facts[64] = {};
  int32_t goal_facts[64] = {};
  int32_t state_facts[64] = {};
  int32_t goal_scratch[64] = {};
};

// ---- Heuristic --------------------------------------------------------------

TEST_F(ForwardWorld, RelaxedPlanLengths) {
  build(11,
        {
            {0, {0}, {1}, {0}},     // 0: 0 -> 1 (deletes ignored)
            {1, {1}, {2}, {}},      // 1: 1 -> 2, listed first among 2's achievers
            {2, {0}, {3}, {}},      // 2: 0 -> 3
            {3, {3}, {2}, {}},      // 3: 3 -> 2, as difficult as action 1
            {4, {0}, {4, 1}, {}},   // 4: adds 4 and, on the way, 1
            {5, {0}, {6}, {}},      // 5, 6: one operator used at two steps
            {5, {6}, {7}, {}},      //
            {6, {0}, {8}, {}},      // 7, 8: one operator, two actions, one step
            {6, {0}, {9}, {}},      //
            {7, {}, {10}, {}},      // 9: no precondition
        },
        {0}, {2});
  EXPECT_EQ(h({0}, {2}), 2);
  EXPECT_EQ(in_plan_actions(), (std::set<int>{0, 1}));  // the first of equal achievers
  EXPECT_EQ(h({2}, {2}), 0);
  EXPECT_EQ(h({0}, {5}), -1);  // no action adds 5
  EXPECT_EQ(h({0}, {4, 1}), 1);  // 1 comes with the achiever of 4
  EXPECT_EQ(h({0}, {7}), 2);     // operator 5 at steps 1 and 2
  EXPECT_EQ(h({0}, {8, 9}), 1);  // operator 6 twice in one step
  EXPECT_EQ(h({}, {10}), 1);
  EXPECT_EQ(h({}, {1}), -1);
  // Evaluations are independent of each other: repeat the first.
  EXPECT_EQ(h({0}, {2}), 2);
}

TEST_F(ForwardWorld, ApplicableOperators) {
  build(5,
        {
            {0, {1}, {2}, {}},
            {1, {0}, {3}, {}},
            {2, {0, 1}, {4}, {}},
            {1, {0, 4}, {2}, {}},  // second action of operator 1: not applicable
            {3, {}, {4}, {}},      // no precondition: always applicable
            {4, {2}, {4}, {}},
        },
        {0}, {4});
  // Operators in the order their first action became applicable: action 1
  // when fact 0 is reached, actions 0 and 2 when fact 1 is, then the
  // actions without preconditions.
  EXPECT_EQ(applicable({0, 1}), (List{1, 0, 2, 3}));
  EXPECT_EQ(applicable({}), (List{3}));
  EXPECT_EQ(applicable({2}), (List{4, 3}));
}

TEST_F(ForwardWorld, DurativeConditionsCountInTheFixpoint) {
  Act drive{0, {0}, {2}, {}};
  drive.durative = true;
  drive.overall = {1};
  drive.end = {3};
  drive.del_start = {0};
  // A fact needed over all and at end stands in both lists; the fact's list
  // names the action once.
  Act twice{2, {}, {4}, {}};
  twice.durative = true;
  twice.overall = {1};
  twice.end = {1};
  build(5, {drive, {1, {0}, {3}, {}}, twice}, {0, 1}, {2});
  EXPECT_EQ(h({0, 1}, {2}), 2);  // the at-end condition 3 needs action 1 first
  EXPECT_EQ(h({0}, {2}), -1);    // the over-all condition is never reached
  EXPECT_EQ(h({1}, {4}), 1);
  EXPECT_EQ(applicable({0, 1, 3}), (List{1, 2, 0}));
  EXPECT_EQ(applicable({0, 1}), (List{1, 2}));
}

// The fixpoint reads the conditions an action has now. The timed facts have
// left the actions' lists for the time windows, while the facts' lists
// still name the actions; and the parts of split actions belong to no
// operator.
TEST_F(ForwardWorld, ConditionsTakenOutAndSplitPartsStayOutOfTheFixpoint) {
  Act deliver{1, {}, {3}, {}};  // needs 1 over all and the timed fact 2 at end
  deliver.durative = true;
  deliver.overall = {1};
  deliver.end = {2};
  Act part{0, {}, {3}, {}};  // a start part: its op field names its split action
  build(4, {{0, {0}, {1}, {}}, deliver, part}, {0, 2}, {3});
  gef_conn[1].sf->num_PC_end = 0;  // the timed fact taken out
  gop_conn[0].num_E = 1;           // the part is no action of operator 0
  EXPECT_EQ(h({0, 2}, {3}), 2);    // 1 first, then deliver
  EXPECT_EQ(in_plan_actions(), (std::set<int>{0, 1}));
  EXPECT_EQ(h({2}, {3}), -1);
  EXPECT_EQ(applicable({2}), (List{}));
  EXPECT_EQ(applicable({0, 1}), (List{0, 1}));
}

// A numeric goal counts as reached only when it holds initially and no
// numeric effect can change it; otherwise no plan could be trusted to reach
// it, so the goals are unreachable.
TEST_F(ForwardWorld, NumericGoals) {
  struct Case {
    float initial;
    bool effect_on_variable;
    int expected;
  } cases[] = {{1.0f, false, 1}, {0.0f, false, -1}, {1.0f, true, -1}};
  for (const Case& c : cases) {
    build(2, {{0, {0}, {1}, {}}}, {0}, {1, -1});
    // Node 0: a variable, node 1: (> node0 node2), node 2: a number.
    gnum_comp_var = 3;
    gcomp_var = static_cast<CompositeNumVar*>(calloc(3, sizeof(CompositeNumVar)));
    gcomp_var[0] = CompositeNumVar{};
    gcomp_var[0].op = VARIABLE_OP;
    gcomp_var[0].first_op = 0;
    gcomp_var[0].second_op = -1;
    gcomp_var[1].op = GREATER_THAN_OP;
    gcomp_var[1].first_op = 0;
    gcomp_var[1].second_op = 2;
    gcomp_var[2].op = FIX_NUMBER;
    gcomp_var[2].first_op = gcomp_var[2].second_op = -1;
    static float values[3];
    values[0] = 5.0f;
    values[1] = c.initial;
    values[2] = 1.0f;
    ginitial_state.values = values;
    if (c.effect_on_variable) {
      gef_conn[0].num_numeric_effects = 1;
      gef_conn[0].numeric_effects = static_cast<DescNumEff*>(calloc(1, sizeof(DescNumEff)));
      gef_conn[0].numeric_effects[0].lval = 0;
    }
    EXPECT_EQ(h({0}, {1, -1}), c.expected) << c.initial << " " << c.effect_on_variable;
    testing::internal::CaptureStdout();
    const bool found = do_best_first_search();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(found, c.expected != -1);
    ginitial_state.values = nullptr;
  }
}

// ---- Successor function -------------------------------------------------------

TEST_F(ForwardWorld, SuccessorStates) {
  Act durative{1, {0}, {3}, {}};
  durative.durative = true;
  durative.overall = {2};  // added by the action itself at start
  durative.add_start = {2};
  durative.del_start = {0};
  Act keeps{3, {4}, {4}, {}};  // deletes 4 at start and adds it again at end
  keeps.durative = true;
  keeps.del_start = {4};
  build(6,
        {
            {0, {0}, {1}, {}},  // operator 0: adds 1 ...
            {0, {0}, {}, {1}},  // ... and another of its actions deletes it
            durative,
            {2, {5}, {1}, {}},  // not enabled in the states below
            keeps,
            {4, {0}, {1, 4}, {4}},  // deletes and adds 4 at the same time
        },
        {0, 4}, {3});
  EXPECT_EQ(successor({0, 4}, 0), (List{0, 4}));  // the other action's delete wins
  EXPECT_EQ(successor({0, 4}, 4), (List{0, 4, 1}));  // its own add wins
  int goal = -2;
  EXPECT_EQ(successor({4, 0}, 1, &goal), (List{4, 3, 2}));  // end adds before start adds
  EXPECT_EQ(goal, 3);
  EXPECT_EQ(successor({0, 4}, 2, &goal), (List{0, 4}));
  EXPECT_EQ(goal, -1);
  EXPECT_EQ(successor({0, 4}, 3), (List{0, 4}));
}

// ---- Search -------------------------------------------------------------------

// Two routes of equal value: the one generated first is expanded first.
TEST_F(ForwardWorld, SearchExpandsEqualValuesInOrderOfGeneration) {
  build(4,
        {
            {0, {0}, {1}, {}},
            {1, {0}, {2}, {}},
            {2, {1}, {3}, {}},
            {3, {2}, {3}, {}},
        },
        {0}, {3});
  testing::internal::CaptureStdout();
  ASSERT_TRUE(do_best_first_search());
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(plan(), (List{0, 2}));
  EXPECT_EQ(out, "\nadvancing to distance :    2\n                           1\n                           0");
}

TEST_F(ForwardWorld, SearchEndsAtGoalsOfTheInitialStateAndOnUnreachableGoals) {
  build(3, {{0, {0}, {1}, {}}}, {0, 1}, {1});
  testing::internal::CaptureStdout();
  gnum_plan_ops = 7;
  ASSERT_TRUE(do_best_first_search());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nadvancing to distance :    0");
  EXPECT_EQ(gnum_plan_ops, 0);

  build(3, {{0, {0}, {1}, {}}}, {0}, {2});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(do_best_first_search());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n\nbest first search space empty! problem proven unsolvable.\n\n");
}

// An emptied space proves the problem unsolvable only when the model holds
// all of it; otherwise the message names what the model leaves out. Each
// world has an unreachable goal (fact 2).
TEST_F(ForwardWorld, EmptySpaceProvesOnlyWhatTheModelHolds) {
  const std::string none = "\n\nbest first search space empty! problem proven unsolvable.\n\n";
  const std::string prefix = "\n\nbest first search space empty! no plan found (this search does not model ";
  struct Case {
    const char* name;
    std::vector<Act> acts;
    List goals;
    int timed_literals;
    std::string out;
    int dropped_suspected = 0;  // suspected actions the grounding set aside
  } cases[] = {
      {"plain", {{0, {0}, {1}, {}}}, {2}, 0, none},
      {"durative", {{0, {0}, {1}, {}, {}, {}, {}, {}, true}}, {2}, 0,
       prefix + "durative actions running together).\n\n"},
      {"numeric condition", {{0, {0}, {1}, {}}, {0, {0, -1}, {2}, {}}}, {2}, 0,
       prefix + "numeric conditions).\n\n"},
      {"numeric over-all condition", {{0, {0}, {1}, {}}, {0, {0}, {2}, {}, {-1}, {}, {}, {}, true}}, {2}, 0,
       prefix + "durative actions running together and numeric conditions).\n\n"},
      {"numeric goal", {{0, {0}, {1}, {}}}, {1, -1}, 0, prefix + "numeric conditions).\n\n"},
      {"timed literals", {{0, {0}, {1}, {}}}, {2}, 2, prefix + "the time windows of timed literals).\n\n"},
      {"all", {{0, {0}, {1}, {}, {}, {-1}, {}, {}, true}}, {2}, 1,
       prefix + "durative actions running together, the time windows of timed literals and numeric conditions).\n\n"},
      // Grounding set suspected actions aside since the goals were
      // reachable without them; a plan may need one all the same.
      {"suspected actions set aside", {{0, {0}, {1}, {}}}, {2}, 0,
       prefix + "the suspected actions that grounding set aside).\n\n", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build(3, c.acts, {0}, c.goals);
    gnum_tmd_init_fcts = c.timed_literals;
    gnum_dropped_suspected_ef_conns = c.dropped_suspected;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(do_best_first_search());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    gnum_tmd_init_fcts = 0;
    gnum_dropped_suspected_ef_conns = 0;
  }
}

// Many operator orders reach the same state: each state is evaluated once.
// The random keys near the top of the int range make the state key wrap.
TEST_F(ForwardWorld, DuplicateStatesAreEvaluatedOnce) {
  // Operators 0..2 add facts 0..2 while fact 4 holds; operator 3 needs all
  // three, adds 5 and deletes 4, which the goal needs and nothing adds back.
  std::vector<Act> acts;
  for (int i = 0; i < 3; i++) acts.push_back({i, {4}, {i}, {}});
  acts.push_back({3, {0, 1, 2}, {5}, {4}});
  build(6, acts, {4}, {5, 4});
  for (int f = 0; f < 6; f++) gft_conn[f].rand = INT32_MAX - 3 * f;
  const int start = gevaluated_states;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(do_best_first_search());
  const std::string out = testing::internal::GetCapturedStdout();
  // The 8 subsets of {0,1,2} with 4, and the dead end {0,1,2,5}.
  EXPECT_EQ(gevaluated_states - start, 9);
  EXPECT_NE(out.find("best first search space empty!"), std::string::npos) << out;
}

TEST(BestFirstPlan, LongerThanTheLimitEndsTheRun) {
  std::vector<BfsNode> chain(MAX_BFS_PLAN_LENGTH + 2);
  chain[0].op = -1;
  for (size_t i = 1; i < chain.size(); i++) {
    chain[i].op = (int)i;
    chain[i].parent = &chain[i - 1];
  }
  extract_plan(&chain[MAX_BFS_PLAN_LENGTH]);
  EXPECT_EQ(gnum_plan_ops, MAX_BFS_PLAN_LENGTH);
  EXPECT_EQ(gplan_ops[0], 1);
  EXPECT_EQ(gplan_ops[MAX_BFS_PLAN_LENGTH - 1], MAX_BFS_PLAN_LENGTH);
  EXPECT_FATAL(extract_plan(&chain[MAX_BFS_PLAN_LENGTH + 1]), 1, "increase MAX_PLAN_LENGTH! currently 3000");
}

}  // namespace
