// The graph of a restart through the graph harness: goals entered at the
// goal level, initial facts carried upward, the length chosen by the stored
// plan and the restart number; the goal capacity.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/makespan.h"
#include "graph/restart.h"
#include "search/local_search.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "restart_init R": the graph of restart R from the problem's states;
// prints the goal level and the unsupported goals.
void restart_init(const GraphArgs& a) {
  allocate_data_for_local_search();  // as the driver does before any search
  initialize(&ginitial_state, &ggoal_state, a.integer(1));
  printf("= length %d unsup %d mode %d\n", RvR.curr_plan_length, RvR.num_unsup_fact, RvR.restart_init_mode);
}

// "restart_stored L": a solution of L levels is stored.
void restart_stored(const GraphArgs& a) {
  RvR.num_solutions = 1;
  RvR.stored_plan_length = a.integer(1);
}

// "compress_times": re-times the plan from a fresh ordering matrix and
// prints the makespan and each plan action's level and end time.
void compress_times(const GraphArgs&) {
  const float makespan = compress_plan();
  printf("= makespan %.4f", makespan);
  for (int l = 0; l < RvR.curr_plan_length; l++)
    if (vectlevel[l]->action.position >= 0) printf(" %d:%.4f", l, vectlevel[l]->action.time_f);
  printf("\n");
}

const bool registered = register_graph_command("restart_init", restart_init) &&
                        register_graph_command("restart_stored", restart_stored) &&
                        register_graph_command("compress_times", compress_times);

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

// The goals of a restart are as many as the problem has: 250 and 300 fact
// goals are all entered as needs at the goal level.
TEST(RestartGraph, EntersEveryGoal) {
  const char* domain = R"(
(define (domain many)
  (:predicates (ready) (done ?o))
  (:action finish :parameters (?o) :precondition (ready) :effect (done ?o)))
)";
  for (int goals : {250, 300}) {
    GraphRun r = run_graph_script(domain, many_goals_problem(goals), "restart_init 0\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "= length 1 unsup " + std::to_string(goals) + " mode 3\n");
  }
}

// Compression of a plan inserted one action per level (as the best-first
// plan is): the two rovers' drives and samples do not depend on each other,
// so both drives end at 5 and both samples at 7 whatever their levels.
TEST(RestartGraph, CompressionRetimesFromTheOrderings) {
  const std::string root = TAV_SOURCE_DIR "/examples/durative/";
  GraphRun r = run_graph_script(read_text(root + "domain.pddl"), read_text(root + "problem.pddl"), R"(
restart_init 0
insert (drive r1 base crater) 0
insert (sample r1 crater) 1
insert (drive r2 base ridge) 2
insert (sample r2 ridge) 3
compress_times
)");
  ASSERT_EQ(r.status, 0) << r.out << r.prefix << r.err;
  EXPECT_NE(r.out.find("= makespan 7.0000 0:5.0000 1:7.0000 2:5.0000 3:7.0000\n"), std::string::npos) << r.out;
}

}  // namespace
