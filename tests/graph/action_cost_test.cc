// Cost and duration of actions at a level: stored costs with the floor,
// costs and durations re-evaluated on a level's numeric values, the
// rounding of durations, and non-durative domains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_harness.h"
#include "grounding/connectivity.h"
#include "support/run_tav.h"

namespace {

// The index printed by "print names" / "print cvars" for a name; -1 none.
int index_in(const std::string& out, const std::string& kind, const std::string& name) {
  size_t at = out.find(" " + name + " ");
  while (at != std::string::npos) {
    size_t line = out.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    std::string head = "= " + kind + " ";
    if (out.compare(line, head.size(), head) == 0) return atoi(out.c_str() + line + head.size());
    at = out.find(" " + name + " ", at + 1);
  }
  return -1;
}
int action_by_name_in(const std::string& out, const std::string& name) { return index_in(out, "action", name); }
int cvar_by_name_in(const std::string& out, const std::string& name) { return index_in(out, "cvar", name); }

// Actions: 0 inflate (raises the price), 1 buy-var (costs the price),
// 2 refund (-3), 3 gift (nothing), 4 buy (2). Composite variable 3 is the
// price.
const char* kCostDomain = R"(
(define (domain costs)
  (:requirements :fluents)
  (:predicates (a) (b) (c) (d) (inflated))
  (:functions (price) (total-cost))
  (:action buy :parameters () :effect (and (a) (increase (total-cost) 2)))
  (:action gift :parameters () :effect (b))
  (:action refund :parameters () :effect (and (c) (decrease (total-cost) 3)))
  (:action buy-var :parameters () :effect (and (d) (increase (total-cost) (price))))
  (:action inflate :parameters () :effect (and (inflated) (increase (price) 1))))
)";

const char* kCostProblem = R"(
(define (problem costs-1) (:domain costs)
  (:init (= (price) 5) (= (total-cost) 0))
  (:goal (and (a) (b) (c) (d) (inflated)))
  (:metric minimize (total-cost)))
)";

TEST(ActionCost, StoredAndLevelDependentCosts) {
  GraphRun r = run_graph_script(kCostDomain, kCostProblem, R"(
cost 4 0
cost 2 0                 # lowering a minimised metric: negative, unchanged
cost 1 0                 # the price at level 0
stored_cost 3 0
cost 3 1                 # a stored 0 costs the floor
cost -1 0
value 3 1 7.5
print values
cost 1 1
value 3 1 -0.1
cost 1 1                 # a change of -0.1 is stored as +0.1
value 3 1 -0.1000005
cost 1 1
value 3 1 0
cost 1 1
print values
)");
  ASSERT_EQ(r.status, 0) << r.out << r.prefix;
  EXPECT_EQ(r.out,
            "= 2.0000 floor 0\n"
            "= -3.0000 floor 0\n"
            "= 5.0000 floor 0\n"
            "= 0.1000 floor 1\n"
            "= 0.0000 floor 0\n"
            "= values 0.0000 0.0000 0.0000 5.0000 0.0000 0.0000 1.0000 3.0000 2.0000\n"
            "= 7.5000 floor 0\n"
            "= 0.1000 floor 0\n"
            "= 0.1000 floor 0\n"
            "= 0.1000 floor 1\n"
            "= values 0.0000 0.0000 0.0000 5.0000 0.0000 0.0000 1.0000 3.0000 2.0000\n");
}

// Actions: the duration of go is a third of len, which load raises.
const char* kTripDomain = R"(
(define (domain trip)
  (:requirements :durative-actions :fluents)
  (:predicates (there) (loaded))
  (:functions (len))
  (:durative-action go :parameters () :duration (= ?duration (/ (len) 3))
    :condition (at start (loaded)) :effect (at end (there)))
  (:durative-action load :parameters () :duration (= ?duration 2.5)
    :effect (and (at end (loaded)) (at end (increase (len) 1)))))
)";

const char* kTripProblem = R"(
(define (problem trip-1) (:domain trip)
  (:init (= (len) 1))
  (:goal (there)))
)";

TEST(ActionCost, DurationsAreReEvaluatedAndRoundedOnTheLevel) {
  GraphRun names = run_graph_script(kTripDomain, kTripProblem, "print names\nprint cvars\n");
  ASSERT_EQ(names.status, 0) << names.out << names.prefix;
  // The indices of the actions and of len, as this fixture grounds them.
  int go = action_by_name_in(names.out, "(GO)");
  int load = action_by_name_in(names.out, "(LOAD)");
  int len = cvar_by_name_in(names.out, "(LEN)");
  ASSERT_GE(go, 0) << names.out;
  struct Case {
    const char* len;
    const char* want;
  };
  const Case cases[] = {{"1", "0.3333"}, {"2", "0.6667"}, {"3.00016", "1.0001"}, {"3.00014", "1.0000"}};
  std::string script = "print values\ntime " + std::to_string(load) + " 1\n";
  std::string want_tail;
  for (const Case& c : cases) {
    script += "value " + std::to_string(len) + " 1 " + c.len + "\ntime " + std::to_string(go) + " 1\n";
    want_tail += std::string("= ") + c.want + "\n";
  }
  script += "print values\n";
  GraphRun r = run_graph_script(kTripDomain, kTripProblem, script);
  ASSERT_EQ(r.status, 0) << r.out << r.prefix;
  size_t first = r.out.find('\n');
  std::string values = r.out.substr(0, first + 1);
  EXPECT_EQ(r.out, values + "= 2.5000\n" + want_tail + values);
}

// surge raises the price at its start and, at its end, pays the price and
// resets it: the payment reads the price after the start effects (6), not
// the reset one, whatever the order of the end effects.
const char* kSurgeDomain = R"(
(define (domain surge)
  (:requirements :durative-actions :fluents)
  (:predicates (done))
  (:functions (price) (total-cost))
  (:durative-action surge :parameters () :duration (= ?duration 1)
    :effect (and (at start (increase (price) 1)) (at end (assign (price) 0))
                 (at end (increase (total-cost) (* 2 (price)))) (at end (done)))))
)";

const char* kSurgeProblem = R"(
(define (problem surge-1) (:domain surge)
  (:init (= (price) 5) (= (total-cost) 0))
  (:goal (done))
  (:metric minimize (+ (total-cost) 1)))
)";

TEST(ActionCost, EndEffectsReadTheValuesAfterTheStartEffects) {
  GraphRun names = run_graph_script(kSurgeDomain, kSurgeProblem, "print names\nprint cvars\n");
  ASSERT_EQ(names.status, 0) << names.out << names.prefix;
  const int surge = action_by_name_in(names.out, "(SURGE)");
  const int price = cvar_by_name_in(names.out, "(PRICE)");
  ASSERT_GE(surge, 0) << names.out;
  ASSERT_GE(price, 0) << names.out;
  const std::string a = std::to_string(surge), p = std::to_string(price);
  GraphRun r = run_graph_script(kSurgeDomain, kSurgeProblem,
                                "print values\ncost " + a + " 0\nvalue " + p + " 1 2\ncost " + a + " 1\nprint values\n");
  ASSERT_EQ(r.status, 0) << r.out << r.prefix;
  // The current values are the same before and after the evaluations.
  const std::string values = r.out.substr(0, r.out.find('\n') + 1);
  EXPECT_EQ(r.out, values + "= 12.0000 floor 0\n= 6.0000 floor 0\n" + values);
}

TEST(ActionCost, WithoutDurativeActionsEveryActionLastsOne) {
  std::string dir = source_dir() + "/examples/strips/";
  GraphRun r = run_graph_script(read_file(dir + "domain.pddl"), read_file(dir + "problem.pddl"),
                                "time 14 0\nduration 14 7.5\ntime 14 3\ntime -1 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "= 1.0000\n= 1.0000\n= 0.0000\n");
}

TEST(ActionCost, RoundingToFourDecimalsIsHalfUp) {
  // The float nearest to 0.00005 lies just below it and rounds down.
  struct Case {
    float in, want;
  };
  const Case cases[] = {{2.5f, 2.5f},          {1.0f / 3, 0.3333f},  {2.0f / 3, 0.6667f},
                        {1.0000501f, 1.0001f}, {1.0000499f, 1.0f},   {0.00005f, 0.0f}, {0.0000501f, 0.0001f},
                        {0.0f, 0.0f},          {1234.56789f, 1234.5679f}};
  for (const Case& c : cases) EXPECT_EQ(round_to_four_decimals(c.in), c.want) << c.in;
  // Values without a count of 1/10000 in 64 bits come back unchanged
  // instead of overflowing the conversion.
  EXPECT_EQ(round_to_four_decimals(INFINITY), INFINITY);
  EXPECT_EQ(round_to_four_decimals(-INFINITY), -INFINITY);
  EXPECT_TRUE(std::isnan(round_to_four_decimals(NAN)));
  EXPECT_EQ(round_to_four_decimals(1e30f), 1e30f);
}

TEST(ActionCost, StoredCostAndDurationByOptimizationMode) {
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  EfConn* saved = gef_conn;
  EfConn acts[2] = {};
  gef_conn = acts;
  RvR.durative_actions = 1;
  struct Case {
    int optimize;
    float stored;
    float cost;
    int floor;
    float time;
  };
  const Case cases[] = {
      {1, 0.0f, 0.1f, 1, 0.0f},  {1, 4.0f, 4.0f, 0, 4.0f},   {1, -2.0f, -2.0f, 0, -2.0f},
      {2, 0.0f, 0.1f, 1, 0.0f},  {2, -2.0f, 0.1f, 1, 0.0f},  {2, 4.0f, 4.0f, 0, 4.0f},
      {0, 4.0f, 1.0f, 0, 1.0f},  {3, -2.0f, 1.0f, 0, 1.0f},
  };
  for (const Case& c : cases) {
    RvR.optimize = c.optimize;
    acts[1].cost = acts[1].duration = c.stored;
    int32_t floor = -1;
    EXPECT_EQ(get_action_cost(1, -1, &floor), c.cost) << c.optimize << " " << c.stored;
    EXPECT_EQ(floor, c.floor) << c.optimize << " " << c.stored;
    EXPECT_EQ(get_action_cost(1, -1, nullptr), c.cost);
    EXPECT_EQ(get_action_time(1, -1), c.time) << c.optimize << " " << c.stored;
  }
  gef_conn = saved;
}

}  // namespace
