// Tuples of basic facts that derive a fact, on small derived-rule domains:
// their enumeration (also through recursive and mutually recursive rules),
// the cheapest tuple, the achiever chosen for it and the bound of the
// achiever list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/graph_harness.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "heuristic/cri_levels.h"
#include "search/derived_support.h"
#include "support/run_tav.h"

namespace {

std::string fact_name(int f) {
  char buf[NAME_BUF_SIZE];
  return print_ft_name_string(f, buf);
}

std::string tuple_text(const GdpTuple* t, int size) {
  std::vector<std::string> names;
  for (int i = 0; i < size; i++) names.push_back(fact_name(t->facts[i]));
  std::sort(names.begin(), names.end());
  std::string s = "{";
  for (size_t i = 0; i < names.size(); i++) s += (i ? " " : "") + names[i];
  return s + "}";
}

// "= tuples N: {..} {..}" with the tuples sorted by size, then by text.
void print_store(int n) {
  std::vector<std::string> all;
  for (int s = 0; s <= gdp_path.max_size; s++)
    for (const GdpTuple* t = gdp_path.tuples[s]; t != nullptr; t = t->next) all.push_back(tuple_text(t, s));
  std::stable_sort(all.begin(), all.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), ' ') < std::count(b.begin(), b.end(), ' ') ||
           (std::count(a.begin(), a.end(), ' ') == std::count(b.begin(), b.end(), ' ') && a < b);
  });
  printf("= tuples %d:", n);
  for (const auto& s : all) printf(" %s", s.c_str());
  printf("\n");
}

const bool registered =
    register_graph_command("gdp_fill",
                           [](const GraphArgs& a) {
                             // gdp_fill FACT LEVEL [PRUNE]: fills the search's store.
                             RvR.dp_pruning = a.size() > 3 ? (uint8_t)a.integer(3) : 0;
                             verify_cri_until_level(a.level(2));
                             print_store(create_gdp_path_for(a.fact(1), a.level(2), -1, &gdp_path));
                           }) &&
    register_graph_command("gdp_best",
                           [](const GraphArgs& a) {
                             int size = -1;
                             const GdpTuple* t = dg_choose_best_tuple(&gdp_path, &size, a.level(1));
                             printf("= best %s\n", t == nullptr ? "none" : tuple_text(t, size).c_str());
                           }) &&
    register_graph_command("gdp_act",
                           [](const GraphArgs& a) {
                             int b = -2, bl = -2;
                             const int r = choose_best_action_for_derived_predicate(&gdp_path, a.fact(1), a.level(2),
                                                                                    &b, &bl, a.level(2));
                             char buf[NAME_BUF_SIZE];
                             printf("= act %d %s %d\n", r, b >= 0 ? print_op_name_string(b, buf) : "none", bl);
                           }) &&
    register_graph_command("gdp_rated",
                           [](const GraphArgs& a) {
                             // gdp_rated LEVEL: the quick rating, then the full one over the levels.
                             const int l = a.level(1);
                             int size = -1, bd = -1, lo = -1;
                             float bc = FLT_MAX;
                             const GdpTuple* t = choose_best_facts_set_fast(&gdp_path, &size, l, l, &bc, &bd);
                             printf("= fast %s %.0f\n", t ? tuple_text(t, size).c_str() : "none", bc);
                             t = choose_best_tuple_and_level(&gdp_path, &size, l, &lo);
                             printf("= rated %s %d\n", t ? tuple_text(t, size).c_str() : "none", lo);
                           }) &&
    register_graph_command("gdp_supp_full", [](const GraphArgs& a) {
      // Achievers of FACT appended to a list that has one free entry left.
      std::vector<int> list(MAX_NUM_ACTIONS_LIST + 1, -7);
      list[MAX_NUM_ACTIONS_LIST] = MAX_NUM_ACTIONS_LIST - 1;
      const int f = a.fact(1);
      search_for_act_to_supp(&f, 1, list.data(), a.level(2));
      printf("= supp %d %s\n", list[MAX_NUM_ACTIONS_LIST], list[MAX_NUM_ACTIONS_LIST - 1] >= 0 ? "set" : "free");
    });

// D holds with A, or with B and C.
const char kTwoRules[] = R"(
(define (domain derived)
  (:requirements :strips :derived-predicates)
  (:predicates (a) (b) (c) (d) (on))
  (:derived (d) (or (a) (and (b) (c))))
  (:action make-a :parameters () :precondition (on) :effect (a))
  (:action make-b :parameters () :precondition (on) :effect (b))
  (:action make-b2 :parameters () :precondition (on) :effect (b))
  (:action make-c :parameters () :precondition (on) :effect (c))
  (:action use-d :parameters () :precondition (d) :effect (not (on))))
)";
const char kTwoRulesProblem[] = R"(
(define (problem derived-1) (:domain derived) (:init (on)) (:goal (d)))
)";

// Reachability along open links: a rule that uses itself.
const char kRecursive[] = R"(
(define (domain reach)
  (:requirements :strips :derived-predicates)
  (:types node)
  (:predicates (start ?x - node) (open ?x ?y - node) (r ?x - node) (on))
  (:derived (r ?x) (or (start ?x) (exists (?y - node) (and (r ?y) (open ?y ?x)))))
  (:action connect :parameters (?x ?y - node) :precondition (on) :effect (open ?x ?y))
  (:action lose :parameters (?x - node) :precondition (start ?x) :effect (not (start ?x))))
)";
const char kRecursiveProblem[] = R"(
(define (problem reach-1) (:domain reach)
  (:objects n1 n2 n3 - node)
  (:init (on) (start n1))
  (:goal (r n3)))
)";

// P and Q derive each other.
const char kMutual[] = R"(
(define (domain mutual)
  (:requirements :strips :derived-predicates)
  (:predicates (p) (q) (base) (other) (on))
  (:derived (p) (or (q) (base)))
  (:derived (q) (or (p) (other)))
  (:action make-base :parameters () :precondition (on) :effect (base))
  (:action make-other :parameters () :precondition (on) :effect (other)))
)";
const char kMutualProblem[] = R"(
(define (problem mutual-1) (:domain mutual) (:init (on)) (:goal (p)))
)";

TEST(DerivedSupport, TuplesOfTwoRulesAndTheirAchievers) {
  (void)registered;
  const GraphRun r = run_graph_script(kTwoRules, kTwoRulesProblem, R"(
start 3
gdp_fill (d) 0
gdp_act (d) 0
gdp_supp_full (b) 0
gdp_fill (d) 1
gdp_rated 1
gdp_fill (d) 0 1
init
insert (make-a) 0
gdp_fill (d) 1
gdp_best 1
)");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "= tuples 2: {(a )} {(b ) (c )}\n"
            "= act 1 (MAKE-A) 0\n"
            // Two achievers of B, one free entry: the list stops when full.
            "= supp 5000 set\n"
            "= tuples 2: {(a )} {(b ) (c )}\n"
            // One action supports A, two B and C.
            "= fast {(a )} 1\n"
            "= rated {(a )} 1\n"
            // Under tuple-cost pruning {B C} costs no more than twice {A}.
            "= tuples 2: {(a )} {(b ) (c )}\n"
            // A holds at level 1: that rule is complete at once, and the
            // empty tuple is taken before any other.
            "= tuples 2: {} {(b ) (c )}\n"
            "= best {}\n");
}

TEST(DerivedSupport, RecursiveRulesTerminate) {
  (void)registered;
  GraphRun r = run_graph_script(kRecursive, kRecursiveProblem, "start 3\ngdp_fill (r n3) 0\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= tuples 2: {(open n1 n3)} {(open n1 n2) (open n2 n3)}\n");
  r = run_graph_script(kMutual, kMutualProblem, "start 3\ngdp_fill (p) 0\ngdp_fill (q) 0\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= tuples 2: {(base )} {(other )}\n= tuples 2: {(base )} {(other )}\n");
}

// D holds with A (one action away) or with B (three actions away).
const char kFarRule[] = R"(
(define (domain far)
  (:requirements :strips :derived-predicates)
  (:predicates (a) (b) (x) (y) (d) (on))
  (:derived (d) (or (a) (b)))
  (:action make-a :parameters () :precondition (on) :effect (a))
  (:action make-y :parameters () :precondition (on) :effect (y))
  (:action make-x :parameters () :precondition (y) :effect (x))
  (:action make-b :parameters () :precondition (x) :effect (b)))
)";
const char kFarProblem[] = R"(
(define (problem far-1) (:domain far) (:init (on)) (:goal (d)))
)";

// The cheaper tuple is chosen; pruning drops the one above twice its cost.
TEST(DerivedSupport, CheapestTupleAndPruning) {
  (void)registered;
  const GraphRun r = run_graph_script(kFarRule, kFarProblem, "start 3\ngdp_fill (d) 0\ngdp_best 0\ngdp_fill (d) 0 1\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "= tuples 2: {(a )} {(b )}\n= best {(a )}\n= tuples 1: {(a )}\n");
}

}  // namespace
