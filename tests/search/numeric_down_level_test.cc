// The insertion moves of a numeric inconsistency: at the comparison's level,
// or, with the lower-level neighbourhood switched on, at the lower level where
// the insertion rates best, on a small numeric problem through the graph
// harness.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/plan_change.h"
#include "grounding/names.h"
#include "heuristic/eval_cost.h"
#include "search/neighborhood.h"
#include "search/repair_moves.h"

namespace {

// The tank fills only at (at-a); going back there from (at-b) needs a key
// made in two steps, so refuelling after (go-b) costs three more actions
// than refuelling before it.
const char* kDomain = R"(
(define (domain tank)
  (:requirements :fluents)
  (:predicates (at-a) (at-b) (loaded) (k1) (key))
  (:functions (fuel))
  (:action load :parameters () :precondition (at-a) :effect (loaded))
  (:action go-b :parameters () :precondition (at-a) :effect (and (at-b) (not (at-a))))
  (:action make-k1 :parameters () :precondition (at-b) :effect (k1))
  (:action make-key :parameters () :precondition (k1) :effect (key))
  (:action go-a :parameters () :precondition (and (at-b) (key)) :effect (and (at-a) (not (at-b))))
  (:action refuel :parameters () :precondition (at-a) :effect (increase (fuel) 5)))
)";

const char* kProblem = R"(
(define (problem tank-1) (:domain tank)
  (:init (at-a) (= (fuel) 0))
  (:goal (and (loaded) (at-b) (>= (fuel) 5))))
)";

const bool registered = register_graph_command("nd", [](const GraphArgs& a) {
  // nd FLAG: the moves of the first numeric inconsistency, with the lower
  // levels off (0) or on (1).
  RvR.numeric_neighbors_in_down_levels = (uint8_t)a.integer(1);
  if (RvR.num_unsup_num_fact < 1) {
    printf("= none\n");
    return;
  }
  const int n = define_neighborhood_for_numeric_actions(unsup_num_fact[0], 1);
  printf("= %d:", n);
  char name[NAME_BUF_SIZE];
  for (int i = 0; i < num_neighborhood; i++)
    printf(" %s%s@%d", neighb_vect[i]->constraint_type == C_T_REMOVE_ACTION ? "-" : "",
           print_op_name_string(neighb_vect[i]->act_pos, name), neighb_vect[i]->act_level);
  printf("\n");
});

TEST(NumericNeighbourhood, InsertionGoesToTheLowerLevelWhereItRatesBest) {
  (void)registered;
  GraphRun r = run_graph_script(kDomain, kProblem, R"(
start 3
init
insert (load) 0
insert (go-b) 1
nd 0
nd 1
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // At the goal level the refuel needs the way back; below (go-b) it needs
  // nothing, and it still makes the comparison true at the goal.
  EXPECT_EQ(r.out, "= 1: (REFUEL)@3\n= 1: (REFUEL)@1\n") << r.out;
}

}  // namespace
