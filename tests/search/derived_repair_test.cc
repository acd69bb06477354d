// Repair of an unsupported derived goal without action tabu, through the
// graph harness: the moves go to a basic fact of the goal's rules, the need
// of that fact at its level stays where another action put it, an empty
// neighbourhood leaves the goal listed, and the final re-check of a graph
// without inconsistencies lists a false goal again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/plan_change.h"
#include "graph/restart.h"
#include "grounding/connectivity.h"
#include "heuristic/hvar.h"
#include "search/local_search.h"
#include "search/move_choice.h"
#include "search/neighborhood.h"
#include "search/search_checks.h"

namespace {

// "dr_init": the graph of the first restart, as the local search builds it.
void dr_init(const GraphArgs&) {
  allocate_data_for_local_search();
  RvR.goal_state = &ggoal_state;
  initialize(&ginitial_state, &ggoal_state, 0);
  num_try = 1;
  printf("= length %d unsup %d\n", RvR.curr_plan_length, RvR.num_unsup_fact);
}

// "dr_empty FACT LEVEL TABU": the move choice for the listed fact with an
// empty neighbourhood; prints its result and whether the fact is listed.
void dr_empty(const GraphArgs& a) {
  FactNode* node = &vectlevel[a.level(2)]->fact[a.fact(1)];
  RvR.tabu_act = (uint8_t)a.integer(3);
  if (node->false_position < 0) {
    printf("= not listed\n");
    return;
  }
  Inconsistence* inc = unsup_fact[node->false_position];
  Hvar.constr = inc;
  const int r = fix_unsup_fact(inc, 0);
  printf("= result %d listed %d\n", r, node->false_position >= 0 ? 1 : 0);
}

// "dr_unlist FACT LEVEL": the fact's entry taken off the list as a lost
// entry would be, whatever its truth.
void dr_unlist(const GraphArgs& a) {
  FactNode* node = &vectlevel[a.level(2)]->fact[a.fact(1)];
  const int pos = node->false_position;
  if (pos < 0) return;
  const int last = RvR.num_unsup_fact - 1;
  Inconsistence* removed = unsup_fact[pos];
  unsup_fact[pos] = unsup_fact[last];
  vectlevel[*unsup_fact[pos]->level]->fact[unsup_fact[pos]->fact].false_position = pos;
  unsup_fact[last] = removed;
  node->false_position = -1;
  RvR.num_unsup_fact--;
}

// "dr_recheck": the final re-check; prints the unsupported facts after it.
void dr_recheck(const GraphArgs&) {
  check_num_prec();
  printf("= unsup %d\n", RvR.num_unsup_fact);
}

// "dr_moves FACT LEVEL TABU": the neighbourhood of the listed fact under
// seeds 1 to 20, as the search step builds it; prints the smallest and
// largest number of moves and the needs that a neighbourhood took away
// ("level:fact" for each, from the first seed that took one).
void dr_moves(const GraphArgs& a) {
  const int f = a.fact(1), l = a.level(2);
  RvR.tabu_act = (uint8_t)a.integer(3);
  FactNode* node = &vectlevel[l]->fact[f];
  if (node->false_position < 0) {
    printf("= not listed\n");
    return;
  }
  Hvar.constr = unsup_fact[node->false_position];
  int least = 1 << 30, most = -1;
  std::string dropped;
  for (unsigned seed = 1; seed <= 20 && dropped.empty(); seed++) {
    std::vector<int> needs;
    for (int x = 0; x <= RvR.curr_plan_length; x++)
      for (int g = 0; g < gnum_ft_conn; g++) needs.push_back(vectlevel[x]->fact[g].w_is_goal);
    srandom(seed);
    const int n = define_neighborhood(node, 1);
    least = std::min(least, n);
    most = std::max(most, n);
    size_t i = 0;
    for (int x = 0; x <= RvR.curr_plan_length; x++)
      for (int g = 0; g < gnum_ft_conn; g++, i++)
        if (vectlevel[x]->fact[g].w_is_goal != needs[i]) dropped += " " + std::to_string(x) + ":" + std::to_string(g);
  }
  printf("= moves %d..%d dropped%s\n", least, most, dropped.empty() ? " none" : dropped.c_str());
}

const bool registered = register_graph_command("dr_init", dr_init) &&
                        register_graph_command("dr_moves", dr_moves) &&
                        register_graph_command("dr_empty", dr_empty) &&
                        register_graph_command("dr_unlist", dr_unlist) &&
                        register_graph_command("dr_recheck", dr_recheck);

// (d) holds while (a) does; (need-a) uses (a), (use-d) uses (d), so that
// derived facts appear in preconditions.
const char* kDomain = R"(
(define (domain relay-derived)
  (:requirements :strips :derived-predicates)
  (:predicates (base) (a) (done) (other) (d))
  (:derived (d) (a))
  (:action make-a :parameters () :precondition (base) :effect (a))
  (:action need-a :parameters () :precondition (a) :effect (done))
  (:action use-d :parameters () :precondition (d) :effect (other)))
)";
const char* kProblem = R"(
(define (problem relay-derived-1) (:domain relay-derived)
  (:init (base))
  (:goal (and (d) (done))))
)";

GraphRun relay(const std::string& script) {
  (void)registered;
  return run_graph_script(kDomain, kProblem, script);
}

// The plan: (need-a) at level 2, whose (a) is false there; the goal level
// is 4, where (d) is false and listed.
const char* kSetUp = R"(
fixpoint 4
dr_init
insert (need-a) 2
print lists
)";

TEST(DerivedRepair, TheGoalsMovesGoToItsRuleFactWithoutDroppingAnotherNeed) {
  // Without action tabu the moves for (d) support (a), at the goal level or
  // at level 2; the need that (need-a) puts on (a) at level 2 stays, under
  // every seed.
  GraphRun r = relay(std::string(kSetUp) + R"(
dr_moves (d) goal 0
print fact (a) 2
print lists
)");
  ASSERT_EQ(r.status, 0) << r.out << r.prefix << r.err;
  EXPECT_EQ(r.out,
            "= length 4 unsup 2\n"
            "= unsup_fact: 3@4 0@2\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n"
            "= moves 1..1 dropped none\n"
            "= fact goal 1 used 1 true 0 time -2.0000 noop goal 0 used 0\n"
            "= unsup_fact: 3@4 0@2\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n");
}

TEST(DerivedRepair, AnEmptyNeighbourhoodLeavesTheFalseDerivedGoalListed) {
  // With or without action tabu: the goal is still needed and false.
  GraphRun r = relay(std::string(kSetUp) + R"(
dr_empty (d) goal 0
dr_empty (d) goal 1
)");
  ASSERT_EQ(r.status, 0) << r.out << r.prefix << r.err;
  EXPECT_EQ(r.out.substr(r.out.find("= result")), "= result -1 listed 1\n= result -1 listed 1\n");
}

TEST(DerivedRepair, TheFinalRecheckListsAFalseDerivedGoalAgain) {
  // Both flaws lost their entries (the lists no longer match the graph,
  // so the harness checks are off): the re-check before a plan is
  // accepted lists the precondition and the false goal (d) again.
  GraphRun r = relay(std::string(kSetUp) + R"(
checks off
dr_unlist (d) goal
dr_unlist (a) 2
dr_recheck
print lists
)");
  ASSERT_EQ(r.status, 0) << r.out << r.prefix << r.err;
  EXPECT_EQ(r.out.substr(r.out.find("= unsup ")),
            "= unsup 2\n= unsup_fact: 0@2 3@4\n= treated_c_l:\n= unsup_num_fact:\n= unsup_tmd_facts:\n");
}

}  // namespace
