// Plan changes on PDDL fixtures through the graph harness: the script
// commands that enter goals and initial facts, insert and remove actions
// and make random legal moves, the need and truth check run after every
// command, and the scenarios of the plan-change entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/state.h"
#include "graph/action_cost.h"
#include "graph/graph_harness.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "graph/propagation.h"
#include "graph/time.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/derivedpred.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "plan_world.h"
#include "support/run_tav.h"

namespace {

GraphLevel* L(int l) { return vectlevel[l]; }

// Set by "init": from then on the graph is one that plan changes keep
// sound (the other harness scripts build graphs by hand).
bool entered = false;

// Goals needed at the goal level and initial facts carried upward, as a
// restart enters them (the harness has made the initial facts true at
// level 0 only).
void enter_goals_and_initial_facts() {
  if (RvR.input_plan_act_left == nullptr)
    RvR.input_plan_act_left = static_cast<int32_t*>(calloc((size_t)gnum_ef_conn + 1, sizeof(int32_t)));
  clear_remove_act_chains();
  num_try = -2000;
  const int g = RvR.curr_plan_length;
  GraphLevel* goal = L(g);
  int fact_goals = 0;
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    const int e = ggoal_state.facts[i];
    if (e < 0) {
      const int c = -e;
      set_num_need(goal->numeric, c, 1);
      set_comparison_used(goal->numeric, c, 1);
      if (g - 1 >= 0) backward_numeric_precond_propagation(c, g - 1, 1);
      if (!is_num_prec_satisfied(c, g)) insert_unsup_numeric_fact(c, g);
      continue;
    }
    FactNode* node = &goal->fact[e];
    node->w_is_goal = 1;
    node->w_is_used = 1;
    insert_unsup_fact(node);
    set_bit(goal->prec_vect, (size_t)e);
    set_bit(goal->false_crit_vect, (size_t)e);
    backward_precond_propagation(node);
    fact_goals++;
  }
  goal->num_prec = fact_goals;
  RvR.num_false_needed = fact_goals;
  if (RvR.temporal_problem) RvR.noop_time_propagation = 1;
  GraphLevel* zero = L(0);
  // The harness made the initial facts true at level 0 without the derived
  // facts; they are entered again as a restart enters them.
  for (int i = 0; i < ginitial_state.num_facts; i++) {
    const int f = ginitial_state.facts[i];
    zero->fact[f].w_is_true = 0;
    clear_bit(zero->fact_vect, (size_t)f);
  }
  for (int i = 0; i < ginitial_state.num_facts; i++) {
    const int f = ginitial_state.facts[i];
    FactNode* node = &zero->fact[f];
    node->w_is_true = 1;
    calc_new_derived_predicates(f, 0, 1, nullptr);
    set_bit(zero->fact_vect, (size_t)f);
    if (node->w_is_goal > 0) {
      set_bit(zero->true_crit_vect, (size_t)f);
      clear_bit(zero->false_crit_vect, (size_t)f);
    }
    if (RvR.timed_facts && gft_conn[f].fact_type == FT_TIMED) continue;
    forward_noop_propagation(f, 0);
    node->time_f = 0.0f;
    node->action_f = nullptr;
    if (RvR.temporal_problem) forward_noop_propagation_time(&zero->noop[f]);
  }
  num_try = 1;
  entered = true;
}

void print_plan() {
  printf("= plan");
  char buf[NAME_BUF_SIZE];
  for (const auto& [l, a] : plan_world::plan()) printf(" %d:%s", l, print_op_name_string(a, buf));
  printf("\n");
}

// Plain replay of the plan from the initial facts, compared with the facts
// true at each level.
void print_replay() {
  std::vector<int> initial(ginitial_state.facts, ginitial_state.facts + ginitial_state.num_facts);
  const auto want = plan_world::replay(initial);
  const auto got = plan_world::truths();
  for (size_t l = 0; l < want.size(); l++)
    if (want[l] != got[l]) {
      printf("= replay differs at level %zu\n", l);
      return;
    }
  printf("= replay ok\n");
}

// Random legal moves: a removal of a plan action, or an insertion of an
// applicable action at any level (levels are opened as needed), while the
// plan stays within `room` levels above the starting length.
void random_moves(unsigned seed, int moves, int line) {
  srandom(seed);
  const int room = RvR.curr_plan_length + 10;
  for (int m = 0; m < moves; m++) {
    const auto p = plan_world::plan();
    const bool remove_one = !p.empty() && (random() % 3 == 0 || RvR.curr_plan_length >= room);
    if (getenv("TAV_RANDOM_TRACE") != nullptr) print_plan();
    if (remove_one) {
      const auto& [l, a] = p[(size_t)random() % p.size()];
      if (getenv("TAV_RANDOM_TRACE") != nullptr) printf("= move %d: remove %d at %d\n", m, a, l);
      insert_remove_action(a, l, C_T_REMOVE_ACTION, 1);
    } else {
      int a = -1;
      for (int tries = 0; tries < 100 && a < 0; tries++) {
        const int c = (int)(random() % gnum_ef_conn);
        if (gef_conn[c].level >= 0) a = c;
      }
      if (a < 0) continue;
      const int l = (int)(random() % (RvR.curr_plan_length + 1));
      if (getenv("TAV_RANDOM_TRACE") != nullptr) printf("= move %d: insert %d at %d\n", m, a, l);
      insert_remove_action(a, l, C_T_INSERT_ACTION, 1);
    }
    run_graph_checks(line, "random move " + std::to_string(m));
  }
}

std::string kept_snapshot;

// Needs and truths agree with the nodes (plan_world::check).
std::vector<std::string> check_needs_and_truths() {
  std::vector<std::string> bad;
  if (!entered) return bad;
  std::istringstream in(plan_world::check(true));
  for (std::string line; std::getline(in, line);) bad.push_back(line);
  return bad;
}

const bool registered =
    register_graph_command("init", [](const GraphArgs&) { enter_goals_and_initial_facts(); }) &&
    register_graph_command("insert",
                           [](const GraphArgs& a) {
                             insert_remove_action(a.action(1), a.level(2), C_T_INSERT_ACTION, 1);
                           }) &&
    register_graph_command("remove",
                           [](const GraphArgs& a) {
                             const int l = a.level(1);
                             insert_remove_action(L(l)->action.position, l, C_T_REMOVE_ACTION, 1);
                           }) &&
    register_graph_command("nextstep", [](const GraphArgs& a) { RvR.remove_act_next_step = a.integer(1); }) &&
    register_graph_command("random",
                           [](const GraphArgs& a) { random_moves((unsigned)a.integer(1), a.integer(2), a.line); }) &&
    register_graph_command("plan", [](const GraphArgs&) { print_plan(); }) &&
    register_graph_command("traced",
                           [](const GraphArgs& a) {
                             // traced N insert ACTION LEVEL | traced N remove LEVEL: the change
                             // with the search traces at level N (names are read first).
                             const bool ins = a.words.at(2) == "insert";
                             const int l = a.level(ins ? 4 : 3);
                             const int act = ins ? a.action(3) : L(l)->action.position;
                             RvR.info_search = a.integer(1);
                             RvR.verbose = 1;
                             insert_remove_action(act, l, ins ? C_T_INSERT_ACTION : C_T_REMOVE_ACTION, 1);
                             RvR.info_search = 0;
                             fflush(stdout);
                             printf("\n");
                           }) &&
    register_graph_command("clear",
                           [](const GraphArgs&) {
                             for (const auto& [l, a] : plan_world::plan())
                               if (vectlevel[l]->action.position == a)
                                 insert_remove_action(a, l, C_T_REMOVE_ACTION, 1);
                           }) &&
    register_graph_command("replay_facts", [](const GraphArgs&) { print_replay(); }) &&
    register_graph_command("flaws",
                           [](const GraphArgs&) {
                             printf("= flaws %d %d %d\n", RvR.num_unsup_fact, RvR.num_treated_c_l,
                                    RvR.num_unsup_num_fact);
                           }) &&
    register_graph_command("quality",
                           [](const GraphArgs&) {
                             printf("= cost %.4f quality %.4f\n", (double)RvR.curr_plan_cost,
                                    (double)RvR.curr_plan_quality);
                           }) &&
    register_graph_command("numneeds",
                           [](const GraphArgs& a) {
                             // Needs of the k-th numeric goal's comparison at every level.
                             int k = a.integer(1), c = -1;
                             for (int i = 0; i < ggoal_state.num_facts && c < 0; i++)
                               if (ggoal_state.facts[i] < 0 && k-- == 0) c = -ggoal_state.facts[i];
                             printf("= numneeds");
                             for (int l = 0; l <= RvR.curr_plan_length; l++) printf(" %d", L(l)->numeric.w_is_goal[c]);
                             printf("\n");
                           }) &&
    register_graph_command("endtime",
                           [](const GraphArgs&) {
                             float latest = 0.0f;
                             for (const auto& [l, a] : plan_world::plan()) latest = std::max(latest, L(l)->action.time_f);
                             printf("= latest end %.4f quality %.4f\n", (double)latest, (double)RvR.curr_plan_quality);
                           }) &&
    register_graph_command("keep", [](const GraphArgs&) { kept_snapshot = plan_world::snapshot(); }) &&
    register_graph_command("same",
                           [](const GraphArgs&) {
                             const std::string now = plan_world::snapshot();
                             if (now == kept_snapshot) {
                               printf("= same\n");
                               return;
                             }
                             // The first line that differs, for the failure message.
                             std::istringstream a(kept_snapshot), b(now);
                             std::string la, lb, level;
                             while (std::getline(a, la) && std::getline(b, lb)) {
                               if (la[0] == 'L') level = la;
                               if (la != lb) break;
                             }
                             printf("= differs %s: %s / %s\n", level.c_str(), la.c_str(), lb.c_str());
                           }) &&
    register_graph_check("needs", check_needs_and_truths);

GraphRun courier(const std::string& script) {
  (void)registered;
  return run_graph_script(example_text("strips/domain.pddl"), example_text("strips/problem.pddl"), script);
}

TEST(PlanChangeScript, CourierPlanMoveByMoveReachesNoFlawAndReplaysThePlan) {
  EXPECT_SCRIPT_OUT(courier(R"(
init
flaws
insert (pick box hall) 0
insert (move hall kitchen) 1
insert (drop box kitchen) 2
insert (pick letter kitchen) 3
insert (move kitchen hall) 4
insert (move hall office) 5
flaws
insert (drop letter office) goal
plan
flaws
replay_facts
quality
)"),
                    "= flaws 2 0 0\n"
                    "= flaws 1 0 0\n"
                    "= plan 0:(PICK BOX HALL) 1:(MOVE HALL KITCHEN) 2:(DROP BOX KITCHEN) 3:(PICK LETTER KITCHEN) "
                    "4:(MOVE KITCHEN HALL) 5:(MOVE HALL OFFICE) 6:(DROP LETTER OFFICE)\n"
                    "= flaws 0 0 0\n"
                    "= replay ok\n"
                    "= cost 7.0000 quality 7.0000\n");
}

TEST(PlanChangeScript, TracesOfInsertionRemovalAndCascade) {
  EXPECT_SCRIPT_OUT(courier(R"(
init
insert (pick box hall) 0
insert (move hall kitchen) 1
traced 1 insert (drop box kitchen) 2
traced 2 remove 2
)"),
                    "\n\n 0 *** INSERT ACTION: level 2   action 7 : DROP BOX KITCHEN duration 1.00 "
                    "  num_try 1 total_num_try 0\n"
                    // The cascade in queue order (its own header only after the first step).
                    "\n\n 0 *** REMOVE ACTION: level 2   action 7 : DROP BOX KITCHEN"
                    "\n\n 0 *** REMOVE ACTION: level 0   action 12 : PICK BOX HALL"
                    "\n\n 0 *** REMOVE ACTION: level 1   action 14 : MOVE HALL KITCHEN\n");
}

TEST(PlanChangeScript, CourierRoundTripsAndCascades) {
  EXPECT_SCRIPT_OUT(courier(R"(
init
insert (pick box hall) 0
insert (move hall kitchen) 1
insert (drop box kitchen) 2
keep
insert (move kitchen hall) 3     # an unsupported detour above the plan
remove 3
same
insert (pick letter kitchen) 4
remove 4
same
remove 1                         # the drop loses its room, the pick stays needed
plan
insert (move hall kitchen) 1
same
remove 2                         # nothing needs the pick and the move any more
plan
)"),
                    "= same\n"
                    "= same\n"
                    "= plan 0:(PICK BOX HALL) 2:(DROP BOX KITCHEN)\n"
                    "= same\n"
                    "= plan\n");
}

TEST(PlanChangeScript, RandomMovesOnTheCourier) {
  for (const char* flag : {"0", "1"}) {
    GraphRun r = courier(std::string("init\nnextstep ") + flag + "\nrandom 7 300\nrandom 8 300\nflaws\n");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

TEST(PlanChangeScript, RandomMovesOnNumericAndDurativeFixtures) {
  (void)registered;
  for (const char* fixture : {"numeric", "durative"}) {
    const std::string dir = std::string(fixture) + "/";
    GraphRun r = run_graph_script(example_text(dir + "domain.pddl"), example_text(dir + "problem.pddl"),
                                  "init\nvalue_checks on\nrandom 11 300\nnextstep 1\nrandom 12 300\nclear\nflaws\nquality\n");
    EXPECT_EQ(r.status, 0) << fixture << r.out << r.err;
    // Without actions the goals are the only flaws, and the plan costs
    // nothing (its total time is 0 again).
    EXPECT_EQ(r.out, "= flaws " + std::string(fixture[0] == 'n' ? "1" : "2") + " 0 0\n= cost 0.0000 quality 0.0000\n")
        << fixture;
  }
}

// A derived goal with two rules through the front end: D holds with A, or
// with B and C. USE-D needs D, so D is kept at every level.
const char kDerivedDomain[] = R"(
(define (domain derived)
  (:requirements :strips :derived-predicates)
  (:predicates (a) (b) (c) (d) (on))
  (:derived (d) (or (a) (and (b) (c))))
  (:action make-a :parameters () :precondition (on) :effect (a))
  (:action make-b :parameters () :precondition (on) :effect (b))
  (:action make-c :parameters () :precondition (on) :effect (c))
  (:action kill-a :parameters () :precondition (a) :effect (not (a)))
  (:action use-d :parameters () :precondition (d) :effect (on)))
)";
const char kDerivedProblem[] = R"(
(define (problem derived-1)
  (:domain derived)
  (:init (on))
  (:goal (d)))
)";

TEST(PlanChangeScript, DerivedGoalWithTwoRules) {
  (void)registered;
  EXPECT_SCRIPT_OUT(run_graph_script(kDerivedDomain, kDerivedProblem, R"(
start 5
init
flaws
insert (make-a) 1
flaws
insert (make-b) 0
insert (make-c) 2
insert (kill-a) 3
flaws
plan
random 4 300
)"),
                    "= flaws 1 0 0\n"
                    "= flaws 0 0 0\n"
                    // D still holds through B and C; the need it had put on A
                    // crosses the delete: a threat.
                    "= flaws 0 1 0\n"
                    "= plan 0:(MAKE-B) 1:(MAKE-A) 2:(MAKE-C) 3:(KILL-A)\n");
}

// Round trips restore numeric values and times as well.
TEST(PlanChangeScript, RoundTripsRestoreValuesAndTimes) {
  (void)registered;
  EXPECT_SCRIPT_OUT(run_graph_script(example_text("numeric/domain.pddl"), example_text("numeric/problem.pddl"), R"(
start 6
init
insert (drive north south) 0
keep
insert (refuel south) 1
remove 1
same
insert (drive south east) 1
remove 1
same
)"),
                    "= same\n= same\n");
  EXPECT_SCRIPT_OUT(run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"), R"(
start 6
init
insert (drive r1 base ridge) 0
insert (sample r1 ridge) 1
keep
insert (drive r2 base crater) 2
remove 2
same
insert (sample r2 base) 2
remove 2
same
)"),
                    "= same\n= same\n");
}

// In a temporal problem with a metric on total time the plan's quality
// follows the latest end time after every change.
TEST(PlanChangeScript, TotalTimeQualityFollowsTheLatestEnd) {
  (void)registered;
  EXPECT_SCRIPT_OUT(run_graph_script(example_text("durative/domain.pddl"), example_text("durative/problem.pddl"), R"(
init
insert (drive r1 base ridge) 0
endtime
insert (sample r1 ridge) 1
endtime
insert (drive r2 base crater) 0
endtime
remove 2
endtime
)"),
                    "= latest end 5.0000 quality 5.0000\n"
                    "= latest end 7.0000 quality 7.0000\n"
                    "= latest end 7.0000 quality 7.0000\n"
                    "= latest end 5.0000 quality 5.0000\n");
}

// A counter that must reach 3, raised by one, and reset by an assignment.
const char kCounterDomain[] = R"(
(define (domain counter)
  (:requirements :fluents)
  (:predicates (ready))
  (:functions (x) (total-cost))
  (:action inc :parameters () :precondition (ready)
    :effect (and (increase (x) 1) (increase (total-cost) 1)))
  (:action reset :parameters () :precondition (ready)
    :effect (and (assign (x) 0) (increase (total-cost) 2)))
  (:action refund :parameters () :precondition (ready)
    :effect (decrease (total-cost) 0.1)))
)";
const char kCounterProblem[] = R"(
(define (problem counter-3)
  (:domain counter)
  (:init (ready) (= (x) 0) (= (total-cost) 0))
  (:goal (>= (x) 3))
  (:metric minimize (total-cost)))
)";

GraphRun counter(const std::string& script) {
  (void)registered;
  return run_graph_script(kCounterDomain, kCounterProblem, script);
}

TEST(PlanChangeScript, NumericCounterGoalAndAnAssignmentThatCutsOffNeeds) {
  EXPECT_SCRIPT_OUT(counter(R"(
start 5
init
flaws
numneeds 0
insert (inc) 1
insert (inc) 2
flaws
insert (inc) 3
flaws
quality
insert (reset) 0
numneeds 0
flaws
insert (reset) 4
numneeds 0
flaws
remove 4
numneeds 0
flaws
)"),
                    "= flaws 0 0 1\n"
                    "= numneeds 1 1 1 1 1 1\n"
                    "= flaws 0 0 1\n"
                    "= flaws 0 0 0\n"
                    "= cost 3.0000 quality 3.0000\n"
                    // The reset at 0 adds no flaw; the needs below it stop there.
                    "= numneeds 0 1 1 1 1 1\n"
                    "= flaws 0 0 0\n"
                    // A reset at 4 makes the goal false and cuts every need below.
                    "= numneeds 0 0 0 0 0 1\n"
                    "= flaws 0 0 1\n"
                    "= numneeds 0 1 1 1 1 1\n"
                    "= flaws 0 0 0\n");
}

// Costs re-evaluated on the values of the level (the cost of buy is the
// price, which raise changes): removal takes away what insertion added, and
// a metric change of -0.1 costs +0.1 both ways.
const char kPriceDomain[] = R"(
(define (domain prices)
  (:requirements :fluents)
  (:predicates (open) (bought))
  (:functions (price) (total-cost))
  (:action raise :parameters () :precondition (open)
    :effect (increase (price) 1))
  (:action buy :parameters () :precondition (open)
    :effect (and (bought) (increase (total-cost) (price))))
  (:action refund :parameters () :precondition (open)
    :effect (decrease (total-cost) 0.1)))
)";
const char kPriceProblem[] = R"(
(define (problem prices-1)
  (:domain prices)
  (:init (open) (= (price) 1) (= (total-cost) 0))
  (:goal (bought))
  (:metric minimize (total-cost)))
)";

TEST(PlanChangeScript, PlanCostDoesNotDriftOverRoundTrips) {
  (void)registered;
  EXPECT_SCRIPT_OUT(run_graph_script(kPriceDomain, kPriceProblem, R"(
start 4
init
insert (buy) 2
quality
insert (raise) 0     # buy now costs 2 where it stands
quality
remove 2             # takes away the 1 it added
quality
remove 0
quality
insert (refund) 1
quality
remove 1
quality
random 3 200
clear
quality
)"),
                    "= cost 1.0000 quality 1.0000\n"
                    "= cost 1.1000 quality 2.0000\n"  // raise: floor cost, no metric change
                    "= cost 0.1000 quality 0.0000\n"
                    "= cost 0.0000 quality 0.0000\n"
                    "= cost 0.1000 quality -0.1000\n"  // a metric change of -0.1 costs +0.1
                    "= cost 0.0000 quality 0.0000\n"
                    "= cost 0.0000 quality 0.0000\n");
}

}  // namespace
