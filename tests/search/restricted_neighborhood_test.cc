// The restricted neighbourhood of an unsupported fact (candidate insertions
// kept by their quick insertion estimates) and the lookahead of the move
// choice among tied moves, on a small planning problem through the graph
// harness.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "heuristic/eval_cost.h"
#include "heuristic/hvar.h"
#include "heuristic/insertion_estimate.h"
#include "search/move_choice.h"
#include "search/neighborhood.h"

namespace {

// The goal has achievers of different quick estimates from the initial
// state: two that need only (base) (estimate 1), one that needs (q) one
// action away (2), one that needs (p3) three actions away (4). (other)
// needs (s) and (s2), which (spoil-goal) deletes.
const char* kDomain = R"(
(define (domain relay)
  (:predicates (base) (p1) (p2) (p3) (q) (goal) (s) (s2) (other))
  (:action make-p1 :parameters () :precondition (base) :effect (p1))
  (:action make-p2 :parameters () :precondition (p1) :effect (p2))
  (:action make-p3 :parameters () :precondition (p2) :effect (p3))
  (:action make-q :parameters () :precondition (base) :effect (q))
  (:action direct-goal :parameters () :precondition (base) :effect (goal))
  (:action spoil-goal :parameters () :precondition (base)
    :effect (and (goal) (not (s)) (not (s2))))
  (:action via-q :parameters () :precondition (q) :effect (goal))
  (:action via-p3 :parameters () :precondition (p3) :effect (goal))
  (:action make-s :parameters () :precondition (base) :effect (s))
  (:action make-s2 :parameters () :precondition (base) :effect (s2))
  (:action finish :parameters () :precondition (and (s) (s2)) :effect (other)))
)";

const char* kProblem = R"(
(define (problem relay-1) (:domain relay)
  (:init (base) (s) (s2))
  (:goal (and (goal) (other))))
)";

void set_option(const std::string& k, int v) {
  if (k == "lcut") RvR.lcut_neighb = v;
  else if (k == "lpar") RvR.lpar_cut_neighb = v;
  else if (k == "hcut") RvR.hcut_neighb = v;
  else if (k == "hpar") RvR.hpar_cut_neighb = v;
  else if (k == "ncut") RvR.ncut_neighb = v;
  else if (k == "npar") RvR.npar_cut_neighb = v;
  else if (k == "lookahead") RvR.extended_effects_evaluation = v;
  else if (k == "heuristic") RvR.heuristic = v;
  else printf("= unknown %s\n", k.c_str());
}

// Points the search step's record at the unsupported fact of (fact, level).
Inconsistence* repaired_entry(int fact, int level) {
  FactNode* node = &vectlevel[level]->fact[fact];
  if (node->false_position < 0) return nullptr;
  Inconsistence* e = unsup_fact[node->false_position];
  Hvar.constr = e;
  return e;
}

void print_move(const Neighbor* n) {
  char name[NAME_BUF_SIZE];
  printf(" %s%s@%d", n->constraint_type == C_T_REMOVE_ACTION ? "-" : "", print_op_name_string(n->act_pos, name),
         n->act_level);
}

const bool registered =
    register_graph_command("rn_set", [](const GraphArgs& a) { set_option(a.words.at(1), a.integer(2)); }) &&
    register_graph_command("rn_fresh",
                           [](const GraphArgs&) {
                             // As after a graph reset: no action removed lately.
                             for (int a = 0; a < gnum_ef_conn; a++) gef_conn[a].tabu_step = -2000;
                           }) &&
    register_graph_command("rn_tabu",
                           [](const GraphArgs& a) {
                             // rn_tabu ACTION: removed from the plan at this step.
                             RvR.tabu_act = 1;
                             RvR.tabu_length = 5;
                             gef_conn[a.action(1)].tabu_step = RvR.total_num_try;
                           }) &&
    register_graph_command("rn",
                           [](const GraphArgs& a) {
                             // rn FACT LEVEL: the neighbourhood of the search step, in order.
                             const int f = a.fact(1), l = a.level(2);
                             repaired_entry(f, l);
                             const int n = define_restricted_neighborhood(&vectlevel[l]->fact[f], 1);
                             printf("= %d:", n);
                             for (int i = 0; i < num_neighborhood; i++) print_move(neighb_vect[i]);
                             printf("\n");
                           }) &&
    register_graph_command("rn_est",
                           [](const GraphArgs& a) {
                             EvalCost out{};
                             const float v = dg_insertion_action_cost(a.action(1), a.level(2), &out, 0.0f);
                             printf("= est %.2f w %.2f c %.2f t %.2f\n", v, out.weight, out.act_cost, out.act_time);
                           }) &&
    register_graph_command("rn_min", [](const GraphArgs& a) {
      // rn_min FACT LEVEL: the moves tied for the best value.
      const int f = a.fact(1), l = a.level(2);
      Inconsistence* e = repaired_entry(f, l);
      const int n = define_restricted_neighborhood(&vectlevel[l]->fact[f], 1);
      int ties = 0, listed = 0;
      const float best = find_min(e, pos_temp_vect, n, &ties, &listed);
      printf("= best %.2f ties", best);
      for (int i = 0; i < ties; i++) print_move(neighb_vect[pos_temp_vect[i]]);
      printf(" listed %d\n", listed);
    });

GraphRun relay(const std::string& script) {
  (void)registered;
  return run_graph_script(kDomain, kProblem, "start 5\ninit\nrn_fresh\n" + script);
}

TEST(RestrictedNeighbourhood, CutRulesKeepTheCheapAchieversAndTheBestComesLast) {
  // Default cuts: every achiever's best level only, the (p3) route (4) is
  // more than 3 times the best (1); the first of the equally cheap
  // achievers (the achievers are listed (via-p3) (via-q) (spoil-goal)
  // (direct-goal)) is the best and comes last. Without the high cut the (p3)
  // route joins; a factor of 1 keeps only the cheapest; the count cut of 1
  // keeps one candidate after sorting by estimate, which is the best itself.
  GraphRun r = relay(R"(
rn (goal) goal
rn_set hcut 0
rn (goal) goal
rn_set hcut 1
rn_set hpar 1
rn (goal) goal
rn_set hpar 3
rn_set ncut 1
rn_set npar 1
rn (goal) goal
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= 3: (VIA-Q)@5 (DIRECT-GOAL)@5 (SPOIL-GOAL)@5\n"
            "= 4: (VIA-P3)@5 (VIA-Q)@5 (DIRECT-GOAL)@5 (SPOIL-GOAL)@5\n"
            "= 2: (DIRECT-GOAL)@5 (SPOIL-GOAL)@5\n"
            "= 1: (SPOIL-GOAL)@5\n");
}

TEST(RestrictedNeighbourhood, ATabuAchieverStaysACandidateButNeverTheBest) {
  GraphRun r = relay(R"(
rn_tabu (spoil-goal)
rn (goal) goal
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= 3: (VIA-Q)@5 (SPOIL-GOAL)@5 (DIRECT-GOAL)@5\n");
}

TEST(RestrictedNeighbourhood, LevelCutKeepsEachAchieversCheapestLevels) {
  // With (q) made at level 1, (via-q) costs 1 at the goal level and 2 at
  // level 1 (the only lower level holding an action that the achievers
  // reach): the level cut keeps only the goal level, and (via-q) there is
  // the best. (direct-goal) and (spoil-goal) cost 1 at both levels: one
  // candidate each, two with a tie allowance of 2. Without the level cut
  // every level is a candidate.
  GraphRun r = relay(R"(
insert (make-p1) 0
insert (make-q) 1
rn_set hcut 0
rn (goal) goal
rn_set lpar 2
rn (goal) goal
rn_set lpar 1
rn_set lcut 0
rn (goal) goal
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= 4: (VIA-P3)@5 (SPOIL-GOAL)@5 (DIRECT-GOAL)@5 (VIA-Q)@5\n"
            "= 6: (VIA-P3)@5 (SPOIL-GOAL)@5 (SPOIL-GOAL)@1 (DIRECT-GOAL)@5 (DIRECT-GOAL)@1 (VIA-Q)@5\n"
            "= 7: (VIA-P3)@5 (VIA-Q)@1 (SPOIL-GOAL)@5 (SPOIL-GOAL)@1 (DIRECT-GOAL)@5 (DIRECT-GOAL)@1 (VIA-Q)@5\n");
}

TEST(MoveLookahead, TiesAreRankedAgainByTheNeedsLeftOpen) {
  // (direct-goal) and (spoil-goal) tie for the goal; (spoil-goal) deletes
  // both conditions of (finish), so the needs left open after it cost more
  // and the lookahead keeps (direct-goal) alone, whichever tie comes first
  // (with (spoil-goal) in tabu it comes first, (direct-goal) being the best
  // candidate of the neighbourhood).
  GraphRun r = relay(R"(
rn_set hpar 1
rn_min (goal) goal
rn_set lookahead 1
rn_min (goal) goal
rn_tabu (spoil-goal)
rn (goal) goal
rn_min (goal) goal
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= best 2.00 ties (DIRECT-GOAL)@5 (SPOIL-GOAL)@5 listed 1\n"
            "= best 2.00 ties (DIRECT-GOAL)@5 listed 1\n"
            "= 2: (SPOIL-GOAL)@5 (DIRECT-GOAL)@5\n"
            "= best 2.00 ties (DIRECT-GOAL)@5 listed 1\n");
}

}  // namespace
