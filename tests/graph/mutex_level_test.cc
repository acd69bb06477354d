// Mutex tests of actions, no-ops and facts against a level, on a small
// durative fixture with split actions and on a derived-predicate fixture
// whose derived facts run past the words of the basic facts.
#include <gtest/gtest.h>

#include <sstream>

#include "base/bits.h"
#include "graph/mutex_level.h"
#include "grounding/connectivity.h"

#include "graph/graph_harness.h"

namespace {

// Actions: 0 (bake), 3 (check), 5 (move l1 l0), 6 (move l0 l1), and the
// split actions heat l1 (1; parts 7, 8), heat l0 (2; parts 9, 10) and work
// (4; parts 11, 12). Facts: 0 (at l1), 1 (busy), 5 (free), 6 (at l0).
const char* kPlantDomain = R"(
(define (domain plant)
  (:requirements :durative-actions :typing)
  (:types loc)
  (:predicates (at ?l - loc) (busy) (free) (done) (hot) (baked))
  (:durative-action move :parameters (?a ?b - loc) :duration (= ?duration 1)
    :condition (at start (at ?a))
    :effect (and (at start (not (at ?a))) (at end (at ?b))))
  (:durative-action work :parameters () :duration (= ?duration 2)
    :condition (at start (free))
    :effect (and (at start (busy)) (at end (not (busy))) (at start (not (free))) (at end (free))))
  (:durative-action check :parameters () :duration (= ?duration 1)
    :condition (at start (busy)) :effect (at end (done)))
  (:durative-action heat :parameters (?l - loc) :duration (= ?duration 3)
    :condition (at start (at ?l))
    :effect (and (at start (hot)) (at end (not (hot)))))
  (:durative-action bake :parameters () :duration (= ?duration 1)
    :condition (at end (hot)) :effect (at end (baked))))
)";

const char* kPlantProblem = R"(
(define (problem plant-1) (:domain plant) (:objects l0 l1 - loc)
  (:init (at l0) (free))
  (:goal (and (done) (baked) (at l1))))
)";

GraphRun plant(const std::string& script, const std::vector<std::string>& options = {}) {
  return run_graph_script(kPlantDomain, kPlantProblem, script, options);
}

std::vector<int> answers(const std::string& out) {
  std::vector<int> v;
  std::istringstream in(out);
  std::string eq;
  int x;
  while (in >> eq >> x) v.push_back(x);
  return v;
}

// check_mutex_action(a, 1) with action b at level 1, for a, b < n.
std::vector<int> action_matrix(int n, const std::vector<std::string>& options) {
  std::string script;
  for (int b = 0; b < n; b++) {
    script += "put " + std::to_string(b) + " 1\n";
    for (int a = 0; a < n; a++) script += "check_mutex_action " + std::to_string(a) + " 1\n";
    script += "take 1\n";
  }
  GraphRun r = plant(script, options);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return answers(r.out);
}

TEST(MutexAgainstALevel, ActionPairsAreSymmetricInBothMutexModes) {
  const int n = 7;  // the actions that are not split parts
  std::vector<int> matrix = action_matrix(n, {});
  ASSERT_EQ(matrix.size(), (size_t)(n * n));
  auto at = [&](int a, int b) { return matrix[(size_t)(b * n + a)]; };
  for (int a = 0; a < n; a++)
    for (int b = 0; b < n; b++) {
      EXPECT_TRUE(at(a, b) == -1 || at(a, b) == b) << a << " " << b;
      EXPECT_EQ(at(a, b) == -1, at(b, a) == -1) << "lower-triangular lookup of " << a << ", " << b;
    }
  EXPECT_EQ(at(3, 4), 4);   // work deletes at end what check needs at start
  EXPECT_EQ(at(6, 5), 5);   // the two moves delete each other's condition
  EXPECT_EQ(at(6, 6), 6);   // an action conflicts with itself
  EXPECT_EQ(at(0, 6), -1);  // bake and a move are independent
  EXPECT_EQ(at(3, 6), -1);
  // Computed on demand the answers are the same for pairs of different
  // actions.
  std::vector<int> on_demand = action_matrix(n, {"-lowmemory"});
  ASSERT_EQ(on_demand.size(), matrix.size());
  for (int a = 0; a < n; a++)
    for (int b = 0; b < n; b++)
      if (a != b) EXPECT_EQ(on_demand[(size_t)(b * n + a)], at(a, b)) << a << " at the level of " << b;
}

TEST(MutexAgainstALevel, SplitPartsFollowTheOrderingRelation) {
  // Every pair with a split part (the other action at level 1): the answer
  // is the ordering kind between them.
  std::string script;
  std::vector<std::pair<int, int>> pairs;
  for (int b = 0; b <= 12; b++)
    for (int a = 0; a <= 12; a++)
      if (a >= 7 || b >= 7) pairs.emplace_back(a, b);
  for (auto [a, b] : pairs)
    script += "put " + std::to_string(b) + " 1\ncheck_mutex_action " + std::to_string(a) + " 1\neconstraint " +
              std::to_string(b) + " 1 " + std::to_string(a) + " 1\nare_mutex_ops " + std::to_string(a) + " " +
              std::to_string(b) + "\ntake 1\n";
  GraphRun r = plant(script);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<int> v = answers(r.out);
  ASSERT_EQ(v.size(), pairs.size() * 3);
  int conflicts = 0;
  for (size_t i = 0; i < pairs.size(); i++) {
    auto [a, b] = pairs[i];
    int check = v[3 * i], order = v[3 * i + 1];
    EXPECT_EQ(check, order != 0 ? b : -1) << a << " at the level of " << b;
    if (check >= 0) conflicts++;
  }
  // Both answers occur among the pairs.
  EXPECT_GT(conflicts, 0);
  EXPECT_LT(conflicts, (int)pairs.size());
}

TEST(MutexAgainstALevel, NoOpsAgainstTheLevelsAction) {
  struct Case {
    int code;               // how the level's action touches (at l0)
    int plain, durative;
  };
  // move l0 l1 (6) at level 1 deletes (at l0) (6).
  const Case cases[] = {{0, 6, 6}, {1, 6, 6}, {2, 6, -1}, {3, 6, 6}, {4, 6, 6}, {5, 6, -1}};
  std::string script = "check_mutex_noop 6 1\ncheck_mutex_noop_durative 6 1\ncount_mutex_noop 6 1\n"
                       "count_mutex_action 5 1\ncount_mutex_noop_at_start 5 1\nput 6 1\n";
  for (const Case& c : cases)
    script += "overall 6 1 " + std::to_string(c.code) + "\ncheck_mutex_noop 6 1\ncheck_mutex_noop_durative 6 1\n";
  GraphRun r = plant(script);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<int> v = answers(r.out);
  ASSERT_EQ(v.size(), 5 + 2 * std::size(cases));
  EXPECT_EQ(std::vector<int>(v.begin(), v.begin() + 5), (std::vector<int>{-1, -1, 0, 0, 0})) << "empty level";
  for (size_t i = 0; i < std::size(cases); i++) {
    EXPECT_EQ(v[5 + 2 * i], cases[i].plain) << "code " << cases[i].code;
    EXPECT_EQ(v[6 + 2 * i], cases[i].durative) << "code " << cases[i].code;
  }
}

TEST(MutexAgainstALevel, CountsOverNeededAndTrueFacts) {
  // At level 1: move l0 l1 (6); (at l1) (0) needed and true, (free) (5)
  // needed but false, (busy) (1) true but not needed.
  GraphRun r = plant(R"(
put 6 1
need 0 1
true 0 1
need 5 1
true 1 1
count_mutex_noop 6 1          # the action, and (at l1)
count_mutex_noop 0 1          # the action only: it needs (at l0)
count_mutex_action 5 1
count_mutex_action 0 1
count_mutex_noop_at_start 5 1 # move l1 l0 deletes (at l1)
count_mutex_noop_at_start 0 1
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(answers(r.out), (std::vector<int>{2, 1, 1, 0, 1, 0}));
}

TEST(MutexAgainstALevel, NegativeFactsAreInternalErrors) {
  struct Case {
    const char* query;
    const char* name;
  };
  const Case cases[] = {{"check_mutex_noop -1 1", "\ncheck_mutex_noop_1"},
                        {"count_mutex_noop -1 1", "\ncheck_mutex_noop_1"},
                        {"check_mutex_noop_durative -1 1", "\ncheck_mutex_noop_durative_1"}};
  for (const Case& c : cases) {
    GraphRun r = plant(c.query);
    EXPECT_EQ(r.status, 1) << c.query;
    EXPECT_EQ(r.out,
              std::string("\n\nWarning:  The code contains a bug. \n   If the source code is not available, please "
                          "contact the authors of TAV.\n") +
                  c.name);
  }
}

// A tank filled by assignment (fill, from either pump), topped up and
// drained by increases and decreases that test nothing, and poured from by
// an action that tests the level.
const char* kTankDomain = R"(
(define (domain tank)
  (:requirements :typing :durative-actions :fluents)
  (:types tank pump glass)
  (:predicates (feeds ?p - pump ?t - tank) (holed ?t - tank) (empty ?g - glass) (filled ?g - glass))
  (:functions (level ?t - tank) (cap ?t - tank))
  (:durative-action fill :parameters (?t - tank ?p - pump) :duration (= ?duration 10)
    :condition (at start (feeds ?p ?t)) :effect (at end (assign (level ?t) (cap ?t))))
  (:durative-action top :parameters (?t - tank ?p - pump) :duration (= ?duration 2)
    :condition (at start (feeds ?p ?t)) :effect (at end (increase (level ?t) 1)))
  (:durative-action leak :parameters (?t - tank) :duration (= ?duration 3)
    :condition (at start (holed ?t)) :effect (at start (decrease (level ?t) 1)))
  (:durative-action pour :parameters (?t - tank ?g - glass) :duration (= ?duration 2)
    :condition (and (at start (>= (level ?t) 5)) (at start (empty ?g)))
    :effect (and (at start (decrease (level ?t) 5)) (at end (filled ?g)))))
)";
const char* kTankProblem = R"(
(define (problem tank-1) (:domain tank) (:objects t - tank p q - pump g - glass)
  (:init (feeds p t) (feeds q t) (holed t) (empty g) (= (level t) 0) (= (cap t) 5))
  (:goal (filled g)))
)";

TEST(MutexAgainstALevel, ChangesOfOneVariableCommuteOnlyWhenAdditive) {
  struct Case {
    const char* a;
    const char* b;
    int mutex;
  };
  const Case cases[] = {
      {"(fill t p)", "(fill t p)", 1},  // a copy of an assignment
      {"(fill t p)", "(fill t q)", 1},  // two assignments, nothing tested
      {"(fill t p)", "(top t p)", 1},   // an assignment and an increase
      {"(leak t)", "(fill t q)", 1},    // a decrease and an assignment
      {"(top t p)", "(top t p)", 0},    // copies of an increase commute
      {"(top t p)", "(top t q)", 0},
      {"(top t q)", "(leak t)", 0},
      {"(top t p)", "(pour t g)", 1},   // the pour tests the level
      {"(pour t g)", "(pour t g)", 1},
  };
  for (const char* mode : {"", "-lowmemory"}) {
    std::string script;
    for (const Case& c : cases)
      script += std::string("put ") + c.b + " 1\ncheck_mutex_action " + c.a + " 1\nare_mutex_ops " + c.a + " " +
                c.b + "\nare_mutex_ops " + c.b + " " + c.a + "\ntake 1\n";
    std::vector<std::string> options;
    if (*mode != '\0') options.push_back(mode);
    GraphRun r = run_graph_script(kTankDomain, kTankProblem, script, options);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<int> v = answers(r.out);
    ASSERT_EQ(v.size(), 3 * std::size(cases)) << r.out;
    for (size_t i = 0; i < std::size(cases); i++) {
      const std::string what = std::string(cases[i].a) + " " + cases[i].b + " " + mode;
      EXPECT_EQ(v[3 * i] >= 0, cases[i].mutex == 1) << what;
      EXPECT_EQ(v[3 * i + 1], cases[i].mutex) << what;
      EXPECT_EQ(v[3 * i + 2], cases[i].mutex) << what;
    }
  }
}

std::string lights_problem(int n) {
  std::string objects, goal;
  for (int i = 0; i < n; i++) {
    objects += " l" + std::to_string(i);
    goal += " (lit l" + std::to_string(i) + ")";
  }
  return "(define (problem lights-1) (:domain lights) (:objects" + objects +
         " - lamp) (:init (switch-ok)) (:goal (and" + goal + ")))";
}

TEST(MutexAgainstALevel, WithDerivedFactsOnlyTheBasicWordsAreCounted) {
  // 40 lamps: facts 0..39 (on ...) are basic, in words 0 and 1; the derived
  // (lit l0) is fact 40 (word 1), (lit l30) fact 70 (word 2).
  const char* domain = R"(
(define (domain lights) (:requirements :derived-predicates :typing) (:types lamp)
 (:predicates (on ?l - lamp) (lit ?l - lamp) (switch-ok))
 (:derived (lit ?l) (and (on ?l) (switch-ok)))
 (:action turn-on :parameters (?l - lamp) :precondition (switch-ok) :effect (on ?l)))
)";
  GraphRun r = run_graph_script(domain, lights_problem(40), R"(
ft_mutex 3 40
ft_mutex 3 70
ft_mutex 3 35
need 70 1
true 70 1
count_mutex_noop 3 1
need 35 1
true 35 1
need 40 1
true 40 1
count_mutex_noop 3 1
)");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(answers(r.out), (std::vector<int>{0, 2}));
}

}  // namespace

namespace {

TEST(MutexAgainstALevel, FactsOfTheRelaxedStateThatAnActionThreatens) {
  // 40 facts in two words. Needed: 1, 33; supported preconditions: 2, 34;
  // true: 1, 2, 33, 34, 35. Action 0 is mutex with 2, 33, 34, 35 and adds
  // 34 at end.
  int saved_block = gnum_ft_block;
  EfConn* saved_ef = gef_conn;
  gnum_ft_block = 2;
  uint32_t needed[2] = {1u << 1, 1u << 1};
  uint32_t supp[2] = {1u << 2, 1u << 2};
  uint32_t truth[2] = {(1u << 1) | (1u << 2), (1u << 1) | (1u << 2) | (1u << 3)};
  uint32_t row[2] = {1u << 2, (1u << 1) | (1u << 2) | (1u << 3)};
  int32_t adds[2] = {34, -3};
  EfConn act{};
  act.ft_mutex = row;
  act.A = adds;
  act.num_A = 2;
  gef_conn = &act;
  EXPECT_EQ(count_mutex_facts(-1, needed, supp, truth), 4);  // 1, 2, 33, 34
  EXPECT_EQ(count_mutex_facts(0, needed, supp, truth), 2);   // 2, 33 (34 is its own add, 35 not needed)
  gnum_ft_block = saved_block;
  gef_conn = saved_ef;
}

}  // namespace
