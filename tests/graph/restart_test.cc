// The graph of a restart through the graph harness: goals entered at the
// goal level, initial facts carried upward, the length chosen by the stored
// plan and the restart number; the goal capacity.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/restart.h"

namespace {

// "restart_init R": the graph of restart R from the problem's states;
// prints the goal level and the unsupported goals.
void restart_init(const GraphArgs& a) {
  initialize(&ginitial_state, &ggoal_state, a.integer(1));
  printf("= length %d unsup %d mode %d\n", RvR.curr_plan_length, RvR.num_unsup_fact, RvR.restart_init_mode);
}

// "restart_stored L": a solution of L levels is stored.
void restart_stored(const GraphArgs& a) {
  RvR.num_solutions = 1;
  RvR.stored_plan_length = a.integer(1);
}

const bool registered =
    register_graph_command("restart_init", restart_init) && register_graph_command("restart_stored", restart_stored);

// Two rooms; the key is in hand from the start and never dropped, so its
// goal is supported by the initial state along the whole graph.
const char* kDomain = R"(
(define (domain rooms)
  (:predicates (at ?r) (link ?a ?b) (has-key) (seen ?r))
  (:action go :parameters (?a ?b) :precondition (and (at ?a) (link ?a ?b))
    :effect (and (not (at ?a)) (at ?b) (seen ?b))))
)";
const char* kProblem = R"(
(define (problem rooms-1) (:domain rooms) (:objects r1 r2 r3)
  (:init (at r1) (link r1 r2) (link r2 r3) (has-key))
  (:goal (and (seen r3) (has-key))))
)";

TEST(RestartGraph, GoalsInitialFactsAndLength) {
  GraphRun r = run_graph_script(kDomain, kProblem, R"(
restart_init 0
restart_stored 5
restart_init 1
restart_init 3
restart_init 4
)");
  ASSERT_EQ(r.status, 0) << r.out << r.prefix << r.err;
  // Only (seen r3) is unsupported; the stored length is used except at
  // every third restart; no stored plan list: nothing is inserted. Each
  // later restart completes the console's restart line ("-speed": ".").
  EXPECT_EQ(r.out,
            "= length 2 unsup 1 mode 3\n"
            ".\n= length 5 unsup 1 mode 5\n"
            ".\n= length 2 unsup 1 mode 3\n"
            ".\n= length 5 unsup 1 mode 5\n");
}

std::string many_goals_problem(int goals) {
  std::string objects, facts;
  for (int i = 0; i < goals; i++) {
    objects += " o" + std::to_string(i);
    facts += " (done o" + std::to_string(i) + ")";
  }
  return "(define (problem many) (:domain many) (:objects" + objects + ") (:init (ready)) (:goal (and" + facts +
         ")))";
}

TEST(RestartGraph, GoalCapacity) {
  const char* domain = R"(
(define (domain many)
  (:predicates (ready) (done ?o))
  (:action finish :parameters (?o) :precondition (ready) :effect (done ?o)))
)";
  GraphRun ok = run_graph_script(domain, many_goals_problem(250), "restart_init 0\n");
  EXPECT_EQ(ok.status, 0) << ok.out << ok.err;
  EXPECT_EQ(ok.out, "= length 1 unsup 250 mode 3\n");
  GraphRun over = run_graph_script(domain, many_goals_problem(251), "restart_init 0\n");
  EXPECT_EQ(over.status, 1) << over.out << over.err;
  EXPECT_NE(over.out.find("\n\nrux-d: increase MAX_GOALS( preset value: 250 )"), std::string::npos) << over.out;
}

}  // namespace
