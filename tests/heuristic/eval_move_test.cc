// Move evaluations on hand-built action graphs (through the graph harness):
// the relaxed-plan evaluation of a move, the max-combined evaluation with
// its fact estimate, and the quick insertion estimates.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "heuristic/eval_move.h"
#include "heuristic/hvar.h"
#include "heuristic/insertion_estimate.h"
#include "heuristic/max_cost.h"

namespace {

// A lab: walk between two rooms, switch the light on at the start of a
// switch, work in a room while the light is on.
const char* kLabDomain = R"(
(define (domain lab)
  (:requirements :durative-actions :typing)
  (:types room)
  (:predicates (at ?r - room) (lit) (done ?r - room))
  (:durative-action move :parameters (?a ?b - room) :duration (= ?duration 2)
    :condition (at start (at ?a))
    :effect (and (at start (not (at ?a))) (at end (at ?b))))
  (:durative-action switch :parameters (?r - room) :duration (= ?duration 3)
    :condition (at start (at ?r))
    :effect (at start (lit)))
  (:durative-action work :parameters (?r - room) :duration (= ?duration 4)
    :condition (and (at start (at ?r)) (over all (lit)))
    :effect (at end (done ?r))))
)";

const char* kLabProblem = R"(
(define (problem lab-1) (:domain lab) (:objects r0 r1 - room)
  (:init (at r0))
  (:goal (done r1)))
)";

Inconsistence repaired{};

// The relaxed numeric state of the element's level, as the move choice
// prepares it before an evaluation.
void prepare(Neighbor* n, int action, int level, bool removal) {
  memset(n, 0, sizeof(*n));
  n->act_pos = action;
  n->act_level = level;
  n->constraint_type = removal ? C_T_REMOVE_ACTION : C_T_INSERT_ACTION;
  const size_t bytes = sizeof(float) * (size_t)gnum_comp_var;
  if (bytes > 0) {
    memcpy(Hvar.common_level_max_values, vectlevel[level]->numeric.values, bytes);
    memcpy(Hvar.common_level_min_values, vectlevel[level]->numeric.values, bytes);
  }
  Hvar.action = n;
}

void print_cost(const char* tag, const EvalCost& c, float result) {
  printf("= %s %.2f w %.2f n %d c %.2f t %.2f\n", tag, (double)result, (double)c.weight, c.num_actions,
         (double)c.act_cost, (double)c.act_time);
}

bool is_removal(const GraphArgs& a) { return a.size() > 3 && a.words[3] == "rem"; }

const bool registered =
    register_graph_command("ev_repair",
                           [](const GraphArgs& a) {
                             // ev_repair FACT LEVEL: the unsupported fact the step repairs.
                             repaired = Inconsistence{};
                             repaired.fact = a.fact(1);
                             repaired.level = &vectlevel[a.level(2)]->level;
                             repaired.kind = UNSUP_FACT;
                             repaired.action = -1;
                             Hvar.constr = &repaired;
                           }) &&
    register_graph_command("ev_set",
                           [](const GraphArgs& a) {
                             const std::string& k = a.words.at(1);
                             const int v = a.integer(2);
                             if (k == "solutions") RvR.num_solutions = v;
                             else if (k == "penalize") RvR.penalize_inconsistence = v;
                             else if (k == "relaxed_ins") RvR.relaxed_neighborhood_evaluation = v;
                             else if (k == "wprec") RvR.ins_weight_prec = (float)v;
                             else if (k == "tabu") RvR.tabu_act = v, RvR.tabu_length = v, num_try = 1;
                             else printf("= unknown %s\n", k.c_str());
                           }) &&
    register_graph_command("ev_dg",
                           [](const GraphArgs& a) {
                             static Neighbor n;
                             prepare(&n, a.action(1), a.level(2), is_removal(a));
                             dg_action_cost(&n);
                             print_cost("dg", n.cost, n.cost.weight);
                           }) &&
    register_graph_command("ev_max",
                           [](const GraphArgs& a) {
                             static Neighbor n;
                             prepare(&n, a.action(1), a.level(2), is_removal(a));
                             float r = max_action_cost(&n);
                             print_cost("max", n.cost, r);
                           }) &&
    register_graph_command("ev_fact",
                           [](const GraphArgs& a) {
                             // ev_fact FACT LEVEL REF: the max-combined fact estimate.
                             EvalCost out{};
                             out.act_cost = -1;  // shows whether the estimate wrote it
                             float r = compute_max_fact_cost(&vectlevel[a.level(2)]->fact[a.fact(1)], &out,
                                                             a.integer(3));
                             print_cost("fact", out, r);
                           }) &&
    register_graph_command("ev_ins", [](const GraphArgs& a) {
      EvalCost out{};
      float r = dg_insertion_action_cost(a.action(1), a.level(2), &out, FLT_MAX);
      print_cost("ins", out, r);
    });

GraphRun lab(const std::string& script) {
  (void)registered;
  return run_graph_script(kLabDomain, kLabProblem, "start 4\ninit\n" + script);
}

TEST(MoveEvaluation, RelaxedPlanEvaluationOfBareMoves) {
  // An insertion whose preconditions hold costs the action itself and ends
  // at start + duration; an action that adds the repaired fact at start is
  // rated by its start. A bare removal costs the credited action and, before
  // the first solution, the action entering the relaxed plan.
  GraphRun r = lab(R"(
ev_repair (lit) 1
ev_dg (move r0 r1) 0
ev_dg (switch r0) 0
insert (move r0 r1) 0
ev_dg (move r0 r1) 0 rem
ev_set solutions 1
ev_dg (move r0 r1) 0 rem
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= dg 1.00 w 1.00 n 1 c 1.00 t 2.00\n"
            "= dg 1.00 w 1.00 n 1 c 1.00 t 0.00\n"
            "= dg 2.00 w 2.00 n 2 c 0.00 t 0.00\n"
            "= dg 1.00 w 1.00 n 1 c -1.00 t 0.00\n");
}

TEST(MoveEvaluation, MaxCombinedEvaluation) {
  // (work r1) at level 1 needs (at r1) and (lit), both false there: each is
  // one achiever below with nothing left to repair (estimate 1), and the
  // second unsatisfied precondition adds 1; its end is the later achiever's
  // end (switch: 3) plus its own duration. A removal early in a restart is
  // scaled by the tabu penalty; the problem has durative actions, so it is
  // temporal and the removal's time is kept (0), as in the bare moves above.
  GraphRun r = lab(R"(
ev_max (move r0 r1) 0
ev_max (work r1) 1
insert (move r0 r1) 0
ev_set solutions 0
ev_max (move r0 r1) 0 rem
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= max 0.00 w 0.00 n 0 c 1.00 t 2.00\n"
            "= max 2.00 w 2.00 n 0 c 2.00 t 7.00\n"
            "= max 0.00 w 0.00 n 0 c -1.00 t 0.00\n");
}

TEST(MoveEvaluation, MaxCombinedFactEstimate) {
  // True and not above the reference: 0 with the node's time. False on level
  // 0: 0 and the record untouched. No achiever below and no no-op: MAXCOST.
  // (at r1) at level 1: one achiever at level 0 (move), nothing to repair.
  GraphRun r = lab(R"(
ev_fact (at r0) 0 0
ev_fact (lit) 0 0
ev_fact (done r1) 1 1
ev_fact (at r1) 1 1
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= fact 0.00 w 0.00 n 0 c 0.00 t 0.00\n"
            "= fact 0.00 w 0.00 n 0 c -1.00 t 0.00\n"
            "= fact 10000000.00 w 10000000.00 n 0 c 10000000.00 t 0.00\n"
            "= fact 1.00 w 1.00 n 0 c 1.00 t 2.00\n");
}

TEST(MoveEvaluation, QuickInsertionEstimates) {
  // Max-combined: the action alone (weight 1, its cost and duration); (lit)
  // comes from the start of a switch, so (work r0) can start at 0;
  // relaxed: weight 1, time 0, no counted actions. With the inconsistency
  // penalised, a candidate needing the repaired fact is refused (STOP), even
  // though the fact is reachable.
  GraphRun r = lab(R"(
ev_ins (switch r0) 0
ev_ins (work r0) 0
ev_set relaxed_ins 1
ev_ins (switch r0) 0
ev_ins (work r0) 0
ev_set relaxed_ins 0
ev_repair (lit) 0
ev_set penalize 1
ev_ins (work r0) 0
ev_set wprec 0
ev_ins (work r0) 0
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= ins 1.00 w 1.00 n 1 c 1.00 t 3.00\n"
            "= ins 2.00 w 2.00 n 2 c 2.00 t 4.00\n"
            "= ins 1.00 w 1.00 n 0 c 1.00 t 0.00\n"
            "= ins 2.00 w 2.00 n 1 c 2.00 t 0.00\n"
            "= ins 10000000.00 w 10000000.00 n 0 c 10000000.00 t 10000000.00\n"
            "= ins 1.00 w 1.00 n 1 c 1.00 t 4.00\n");
}

}  // namespace

namespace {

// A counter: inc and dec move x by one, boost raises it by two, use needs
// x >= 2.
const char* kCounterDomain = R"(
(define (domain counter)
  (:requirements :fluents)
  (:predicates (used))
  (:functions (x))
  (:action inc :parameters () :effect (increase (x) 1))
  (:action dec :parameters () :precondition (>= (x) 1) :effect (decrease (x) 1))
  (:action boost :parameters () :effect (increase (x) 2))
  (:action use :parameters () :precondition (>= (x) 2) :effect (used)))
)";

const char* kCounterProblem = R"(
(define (problem counter-1) (:domain counter)
  (:init (= (x) 1))
  (:goal (used)))
)";

// The weights printed by the ev_dg lines of a run.
std::vector<double> weights(const std::string& out) {
  std::vector<double> w;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    double v = 0;
    if (sscanf(line.c_str(), "= dg %lf", &v) == 1) w.push_back(v);
  }
  return w;
}

TEST(MoveEvaluation, NumericConditionsBrokenAboveTheMove) {
  // inc at 1 and use at 3 (x = 2 there). Inserting dec at 2 breaks use's
  // condition, which then needs support in the relaxed plan; so does
  // removing inc from 1. Without the checks only the move itself counts
  // (the exact support depends on the numeric achievers, hence only the
  // comparison).
  const std::string script = R"(start 5
init
insert (inc) 1
insert (use) 3
ev_repair (used) 5
ev_dg (dec) 2
ev_set solutions 1
ev_dg (inc) 1 rem
)";
  GraphRun with = run_graph_script(kCounterDomain, kCounterProblem, script);
  ASSERT_EQ(with.status, 0) << with.out << with.err;
  GraphRun without = run_graph_script(kCounterDomain, kCounterProblem, script,
                                      {"-no_negative_numeric_effects", "-no_action_remotion_negative_numeric_effects"});
  ASSERT_EQ(without.status, 0) << without.out << without.err;
  EXPECT_EQ(without.out,
            "= dg 1.00 w 1.00 n 1 c 1.00 t 1.00\n"
            "= dg 1.00 w 1.00 n 1 c -1.00 t 0.00\n");
  std::vector<double> w = weights(with.out), w0 = weights(without.out);
  ASSERT_EQ(w.size(), 2u) << with.out;
  EXPECT_GT(w[0], w0[0]) << with.out;
  EXPECT_GT(w[1], w0[1]) << with.out;
}

}  // namespace

namespace {

TEST(MoveEvaluation, MaxCombinedFactEstimateStaysLinearOnDeepGraphs) {
  // q(k) and r(k) each need both q(k-1) and r(k-1): without sharing the
  // estimates of a level, the estimate of q(30) at level 30 would visit
  // 2^30 nodes.
  const int n = 30;
  std::string objects, next;
  for (int i = 0; i <= n; i++) objects += " n" + std::to_string(i);
  for (int i = 0; i < n; i++) next += " (next n" + std::to_string(i) + " n" + std::to_string(i + 1) + ")";
  const std::string domain = R"(
(define (domain ladder)
  (:requirements :typing)
  (:types step)
  (:predicates (q ?s - step) (r ?s - step) (next ?a ?b - step))
  (:action mkq :parameters (?a ?b - step) :precondition (and (q ?a) (r ?a) (next ?a ?b)) :effect (q ?b))
  (:action mkr :parameters (?a ?b - step) :precondition (and (q ?a) (r ?a) (next ?a ?b)) :effect (r ?b)))
)";
  const std::string problem = "(define (problem ladder-1) (:domain ladder) (:objects" + objects +
                              " - step) (:init (q n0) (r n0)" + next + ") (:goal (q n" + std::to_string(n) + ")))";
  GraphRun r = run_graph_script(domain, problem,
                                "start " + std::to_string(n + 1) + "\nev_fact (q n" + std::to_string(n) + ") " +
                                    std::to_string(n) + " " + std::to_string(n) + "\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // One achiever per level, nothing mutex: the estimate counts one per level.
  EXPECT_EQ(r.out, "= fact 30.00 w 30.00 n 0 c 30.00 t 30.00\n");
}

}  // namespace

namespace {

TEST(MoveEvaluation, ManySupportedPreconditions) {
  // The list of supported preconditions of an inserted action grows beyond
  // its first size (250): an action with 300 that all hold is evaluated.
  std::string preds, pre, init, del;
  for (int i = 0; i < 300; i++) {
    preds += " (p" + std::to_string(i) + ")";
    del += " (not (p" + std::to_string(i) + "))";
    pre += " (p" + std::to_string(i) + ")";
    init += " (p" + std::to_string(i) + ")";
  }
  const std::string domain = "(define (domain wide) (:predicates" + preds +
                             " (g)) (:action big :parameters () :precondition (and" + pre + ") :effect (g))"
                             " (:action spoil :parameters () :effect (and" + del + ")))";
  const std::string problem = "(define (problem wide-1) (:domain wide) (:init" + init + ") (:goal (g)))";
  GraphRun r = run_graph_script(domain, problem, "start 2\ninit\nev_repair (g) 2\nev_dg (big) 0\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= dg 1.00 w 1.00 n 1 c 1.00 t 1.00\n");
}

}  // namespace

namespace {

TEST(MoveEvaluation, MaxCombinedCostsUnsatisfiedNumericPreconditions) {
  // use needs x >= 2 with x = 1 at level 1: one inc or one boost repairs it,
  // so the max-combined evaluation rates the insertion above an insertion of
  // dec, whose comparison x >= 1 holds; the estimate must not depend on what
  // an earlier relaxed-plan evaluation left behind.
  GraphRun r = run_graph_script(kCounterDomain, kCounterProblem, R"(start 3
init
ev_max (use) 1
ev_max (dec) 1
ev_repair (used) 3
ev_dg (dec) 0
ev_max (use) 1
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The achiever's cost and end time add to the move's own.
  EXPECT_EQ(r.out,
            "= max 1.00 w 1.00 n 0 c 2.00 t 2.00\n"
            "= max 0.00 w 0.00 n 0 c 1.00 t 1.00\n"
            "= dg 1.00 w 1.00 n 1 c 1.00 t 1.00\n"
            "= max 1.00 w 1.00 n 0 c 2.00 t 2.00\n");
}

}  // namespace
