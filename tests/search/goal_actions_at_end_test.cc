// The goal actions of a disjunctive goal (one per disjunct, each adding the
// goal fact) stand for the goal, which holds at the end of the plan: the
// neighbourhoods insert them at the goal level only, above every action,
// and the re-check of a graph that looks finished removes one whose
// disjunct an action above it undid. On the counters problem through the
// graph harness.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "heuristic/hvar.h"
#include "search/neighborhood.h"
#include "search/search_checks.h"

namespace {

const char* kDomain = R"(
(define (domain counters)
  (:requirements :typing :fluents)
  (:types counter)
  (:functions (val ?c - counter) (total))
  (:action inc :parameters (?c - counter) :precondition (< (val ?c) 5)
    :effect (and (increase (val ?c) 1) (increase (total) 1)))
  (:action dec :parameters (?c - counter) :precondition (> (val ?c) 0)
    :effect (and (decrease (val ?c) 1) (decrease (total) 1))))
)";

const char* kProblem = R"(
(define (problem two-in-one-disjunct) (:domain counters)
  (:objects a b - counter)
  (:init (= (val a) 0) (= (val b) 0) (= (total) 0))
  (:goal (or (and (>= (val a) 2) (>= (val b) 3)) (< (total) 0))))
)";

// The goal fact of the disjunctive goal: the only goal.
int goal_fact() { return ggoal_state.facts[0]; }

// Every goal action has the same name; they are printed as G and the level.
void print_goal_action_moves() {
  int goal_moves = 0;
  printf("= goal actions at");
  for (int i = 0; i < num_neighborhood; i++) {
    const Neighbor* n = neighb_vect[i];
    if (!is_artificial_action(n->act_pos)) continue;
    goal_moves++;
    printf(" %d", n->act_level);
  }
  printf(" (%d)\n", goal_moves);
}

const bool registered =
    register_graph_command("ga_neighbors",
                           [](const GraphArgs& a) {
                             // ga_neighbors HEURISTIC: the insertions of goal actions offered
                             // for the goal fact at the goal level.
                             RvR.heuristic = a.integer(1);
                             for (int e = 0; e < gnum_ef_conn; e++) gef_conn[e].tabu_step = -2000;
                             const int g = RvR.curr_plan_length;
                             FactNode* node = &vectlevel[g]->fact[goal_fact()];
                             if (node->false_position >= 0) Hvar.constr = unsup_fact[node->false_position];
                             define_neighborhood(node, 1);
                             print_goal_action_moves();
                           }) &&
    register_graph_command("ga_goal_action",
                           [](const GraphArgs& a) {
                             // ga_goal_action N LEVEL: inserts the goal action of the
                             // disjunct with N conditions.
                             int found = -1;
                             for (int e = 0; e < gnum_ef_conn && found < 0; e++)
                               if (is_artificial_action(e) && gef_conn[e].num_PC == a.integer(1)) found = e;
                             insert_remove_action(found, a.level(2), C_T_INSERT_ACTION, 0);
                           }) &&
    register_graph_command("ga_recheck", [](const GraphArgs&) {
      // The re-check, then the goal actions left and the goal fact's state.
      check_num_prec();
      printf("= goal actions");
      for (int l = 0; l < RvR.curr_plan_length; l++)
        if (vectlevel[l]->action.w_is_used && is_artificial_action(vectlevel[l]->action.position)) printf(" @%d", l);
      const FactNode& g = vectlevel[RvR.curr_plan_length]->fact[goal_fact()];
      printf(", goal fact %s, %d fact and %d numeric inconsistencies\n",
             g.false_position >= 0 ? "unsupported" : "supported", RvR.num_unsup_fact, RvR.num_unsup_num_fact);
    });

GraphRun counters(const std::string& script) {
  (void)registered;
  return run_graph_script(kDomain, kProblem, "start 1\ninit\n" + script);
}

// With actions below the goal level, a goal action is offered at the goal
// level alone, by the plain and by the restricted neighbourhood.
TEST(GoalActionsAtEnd, NeighbourhoodsInsertGoalActionsAtTheGoalLevelOnly) {
  GraphRun r = counters(R"(
insert (inc a) 0
insert (inc a) 1
insert (inc b) 2
insert (dec b) 3
print levels
ga_neighbors 0
ga_neighbors 6
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= levels 5 goal 4 pool 0\n"
            "= goal actions at 4 4 (2)\n"
            "= goal actions at 4 4 (2)\n");
}

// The disjunct (a >= 2 and b >= 3) holds at the goal action's level; an
// action above it that takes b back to 2 undoes it: the re-check removes
// the goal action and leaves the goal fact to repair. Where the disjunct
// still holds at the goal level, the plan stands.
TEST(GoalActionsAtEnd, RecheckRemovesAGoalActionWhoseDisjunctALaterActionUndid) {
  const std::string plan = R"(
insert (inc a) 0
insert (inc a) 1
insert (inc b) 2
insert (inc b) 3
insert (inc b) 4
ga_goal_action 2 5
)";
  GraphRun undone = counters(plan + "insert (dec b) 6\nga_recheck\n");
  ASSERT_EQ(undone.status, 0) << undone.out << undone.err;
  EXPECT_EQ(undone.out, "= goal actions, goal fact unsupported, 1 fact and 0 numeric inconsistencies\n");

  GraphRun kept = counters(plan + "insert (inc a) 6\nga_recheck\n");
  ASSERT_EQ(kept.status, 0) << kept.out << kept.err;
  EXPECT_EQ(kept.out, "= goal actions @5, goal fact supported, 0 fact and 0 numeric inconsistencies\n");
}

}  // namespace
