#include "model/derivedpred.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "grounding/derived_rules.h"
#include "grounding/rule_world.h"

namespace {

using V = std::vector<int>;

// Base facts A, B, C and NQ (the complement of Q, kept by the actions);
// chained rules with negation:
//   D1 :- A, NQ     D1 :- B     D2 :- D1, C     D3 :- D2, NQ
enum { A, B, NQ, C, D1, D2, D3, NUM_FACTS };
const int kBase[] = {A, B, NQ, C};

class DerivedEval : public testing::Test {
 protected:
  void SetUp() override {
    rule_world::make_world(NUM_FACTS, {{{A, NQ}, {D1}, {}}, {{B}, {D1}, {}}, {{D1, C}, {D2}, {}},
                                       {{D2, NQ}, {D3}, {}}});
    testing::internal::CaptureStdout();
    create_final_derived_predicates();
    testing::internal::GetCapturedStdout();
  }

  // The fixpoint by hand.
  static std::set<int> expected_derived(const uint32_t* v) {
    const bool a = test_bit(v, A), b = test_bit(v, B), nq = test_bit(v, NQ), c = test_bit(v, C);
    const bool d1 = (a && nq) || b, d2 = d1 && c, d3 = d2 && nq;
    std::set<int> s;
    if (d1) s.insert(D1);
    if (d2) s.insert(D2);
    if (d3) s.insert(D3);
    return s;
  }
  static std::set<int> derived_in(const uint32_t* v) {
    std::set<int> s;
    for (int f : {D1, D2, D3})
      if (test_bit(v, f)) s.insert(f);
    return s;
  }
  // Derived facts of a full evaluation from scratch on a copy of `v`.
  static std::set<int> full_from_scratch(const uint32_t* v) {
    uint32_t copy[1] = {v[0]};
    int32_t* counters = nullptr;
    initialize_dp_num_prec_vector(&counters);
    calc_all_derived_predicates_from(counters, copy, 1, nullptr);
    free(counters);
    return derived_in(copy);
  }
  static std::set<int> entries(const int32_t* list, int n) { return std::set<int>(list, list + n); }
};

TEST_F(DerivedEval, FullEvaluationReachesTheFixpoint) {
  for (int state = 0; state < 16; state++) {
    uint32_t v[1] = {0};
    for (int i = 0; i < 4; i++)
      if (state & (1 << i)) set_bit(v, kBase[i]);
    int32_t* counters = nullptr;
    initialize_dp_num_prec_vector(&counters);
    int32_t* list = nullptr;
    const int n = calc_all_derived_predicates_from(counters, v, 1, &list);
    const std::set<int> want = expected_derived(v);
    EXPECT_EQ(derived_in(v), want) << state;
    EXPECT_EQ(entries(list, n), want) << state;  // all were false before
    // Counters are those of the final fact set.
    for (int r = 0; r < gnum_dp_conn; r++) {
      int missing = 0;
      for (int k = 0; k < gdp_conn[r].num_PC; k++) missing += !test_bit(v, gdp_conn[r].PC[k]);
      EXPECT_EQ(counters[r], missing) << state << " rule " << r;
    }
    free(list);
    free(counters);
  }
}

TEST_F(DerivedEval, IncrementalAgreesWithFullAfterEveryChange) {
  uint32_t v[1] = {0};
  int32_t* counters = nullptr;
  initialize_dp_num_prec_vector(&counters);
  calc_all_derived_predicates_from(counters, v, 1, nullptr);

  // Every base fact switched on and off in a fixed pseudo-random order,
  // through all 16 base states and back.
  srand(7);
  for (int step = 0; step < 200; step++) {
    const int f = kBase[rand() % 4];
    const bool on = !test_bit(v, f);
    const std::set<int> before = derived_in(v);
    int32_t* list = nullptr;
    // The caller announces the change, then makes it.
    const int n = calc_new_derived_predicates_from(f, counters, v, on ? 1 : 0, &list);
    if (on)
      set_bit(v, f);
    else
      clear_bit(v, f);
    const std::set<int> after = derived_in(v);
    ASSERT_EQ(after, expected_derived(v)) << "step " << step;
    ASSERT_EQ(after, full_from_scratch(v)) << "step " << step;
    // The change list holds exactly the net changes.
    std::set<int> diff;
    for (int d : {D1, D2, D3})
      if (before.count(d) != after.count(d)) diff.insert(after.count(d) ? d : ~d);
    ASSERT_EQ(entries(list, n), diff) << "step " << step;
    free(list);
  }
  free(counters);
}

TEST_F(DerivedEval, FactStillDerivedByAnotherRuleIsNotReported) {
  uint32_t v[1] = {0};
  for (int f : {A, NQ, B, C}) set_bit(v, f);
  int32_t* counters = nullptr;
  initialize_dp_num_prec_vector(&counters);
  calc_all_derived_predicates_from(counters, v, 1, nullptr);
  ASSERT_EQ(derived_in(v), std::set<int>({D1, D2, D3}));

  // A goes: rule 0 stops, but rule 1 still derives D1.
  int32_t* list = nullptr;
  EXPECT_EQ(calc_new_derived_predicates_from(A, counters, v, 0, &list), 0);
  free(list);  // D1 went off and on again: an empty list
  list = nullptr;
  clear_bit(v, A);
  EXPECT_EQ(derived_in(v), std::set<int>({D1, D2, D3}));
  EXPECT_EQ(counters[0], 1);
  EXPECT_EQ(counters[2], 0);
  EXPECT_EQ(review_list, nullptr);

  // NQ goes: D3 loses its only rule.
  EXPECT_EQ(calc_new_derived_predicates_from(NQ, counters, v, 0, &list), 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], ~D3);
  free(list);
  free(counters);
}

TEST_F(DerivedEval, AnnouncedChangeAlreadyMadeDoesNothing) {
  uint32_t v[1] = {0};
  set_bit(v, B);
  int32_t* counters = nullptr;
  initialize_dp_num_prec_vector(&counters);
  int32_t* list = nullptr;
  EXPECT_EQ(calc_new_derived_predicates_from(B, counters, v, 1, &list), 0);
  EXPECT_EQ(calc_new_derived_predicates_from(A, counters, v, 0, &list), 0);
  EXPECT_EQ(calc_new_derived_predicates_from(-3, counters, v, 1, &list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(counters[1], 1);
  free(counters);
}

TEST_F(DerivedEval, ScratchEvaluationReportsAWronglySetFact) {
  uint32_t v[1] = {0};
  set_bit(v, C);
  set_bit(v, D2);
  set_bit(v, B);
  set_bit(v, D1);
  int32_t* counters = nullptr;
  int32_t* list = nullptr;
  const int n = calc_all_derived_predicates_from(counters, v, 1, &list);
  // D1 and D2 are set rightly: derived again, no entries.
  EXPECT_EQ(n, 0);
  free(list);

  uint32_t w[1] = {0};
  set_bit(w, D3);
  set_bit(w, D1);
  list = nullptr;
  const int m = calc_all_derived_predicates_from(counters, w, 1, &list);
  EXPECT_EQ(entries(list, m), std::set<int>({~D1, ~D3}));
  EXPECT_EQ(derived_in(w), std::set<int>());
  free(list);
}

TEST_F(DerivedEval, NoDerivedPredicatesIsANoOp) {
  RvR.derived_predicates = 0;
  uint32_t v[1] = {0};
  set_bit(v, B);
  int32_t* counters = nullptr;
  initialize_dp_num_prec_vector(&counters);
  int32_t* list = nullptr;
  EXPECT_EQ(calc_all_derived_predicates_from(counters, v, 1, &list), 0);
  EXPECT_EQ(calc_new_derived_predicates_from(A, counters, v, 1, &list), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_FALSE(test_bit(v, D1));
  free(counters);
}

TEST(DerivedEvalLists, LongChangeListKeepsEveryEntry) {
  // 25 facts F0..F24 each derived from base fact X.
  std::vector<rule_world::Rule> rules;
  for (int i = 0; i < 25; i++) rules.push_back({{0}, {1 + i}, {}});
  rule_world::make_world(26, rules);
  testing::internal::CaptureStdout();
  create_final_derived_predicates();
  testing::internal::GetCapturedStdout();
  uint32_t v[1] = {1u};
  int32_t* counters = nullptr;
  int32_t* list = nullptr;
  const int n = calc_all_derived_predicates_from(counters, v, 1, &list);
  ASSERT_EQ(n, 25);
  for (int i = 0; i < 25; i++) EXPECT_EQ(list[i], 1 + i);
  free(list);
  int32_t* counters2 = nullptr;
  initialize_dp_num_prec_vector(&counters2);
  for (int r = 0; r < 25; r++) counters2[r] = 0;
  list = nullptr;
  EXPECT_EQ(calc_new_derived_predicates_from(0, counters2, v, 0, &list), 25);
  for (int i = 0; i < 25; i++) EXPECT_EQ(list[i], ~(1 + i));
  free(list);
}

TEST(DerivedEvalLists, RuleDeletingAFact) {
  // D :- X, deleting ND (its complement).
  enum { X, D, ND };
  rule_world::make_world(3, {{{X}, {D}, {ND}}});
  testing::internal::CaptureStdout();
  create_final_derived_predicates();
  testing::internal::GetCapturedStdout();
  uint32_t v[1] = {0};
  set_bit(v, ND);
  int32_t* counters = nullptr;
  initialize_dp_num_prec_vector(&counters);
  int32_t* list = nullptr;
  EXPECT_EQ(calc_new_derived_predicates_from(X, counters, v, 1, &list), 2);
  EXPECT_EQ(std::set<int>(list, list + 2), std::set<int>({D, ~ND}));
  free(list);
  set_bit(v, X);
  list = nullptr;
  EXPECT_EQ(calc_new_derived_predicates_from(X, counters, v, 0, &list), 2);
  EXPECT_EQ(std::set<int>(list, list + 2), std::set<int>({~D, ND}));
  free(list);
  clear_bit(v, X);
  // Full evaluation: the rule fires and takes ND away.
  set_bit(v, X);
  list = nullptr;
  const int n = calc_all_derived_predicates_from(counters, v, 0, &list);
  EXPECT_EQ(std::set<int>(list, list + n), std::set<int>({D, ~ND}));
  free(list);
  free(counters);
}

// The relaxed plan announces facts on a vector whose counters were copied
// from a level, not counted on the vector itself. The update must give the
// fact set, counters and deriving rules of the plain recursive walk: a fact
// is entered when it is not in the set, each rule counter crossing 0 fires
// its rule after the entered fact's counters are all down, depth first.
TEST(DerivedEvalLists, VectorUpdateWithCountersOfAnotherSetFollowsTheWalk) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    srand(seed);
    const int base = 12, num = 40;
    std::vector<rule_world::Rule> rules;
    for (int r = 0; r < 70; r++) {
      std::vector<int> body;
      for (int k = 1 + rand() % 3; k > 0; k--) body.push_back(rand() % num);
      rules.push_back({body, {base + rand() % (num - base)}, {}});
    }
    rule_world::make_world(num, rules);
    testing::internal::CaptureStdout();
    create_final_derived_predicates();
    testing::internal::GetCapturedStdout();

    // Counters of a random set; the vector starts from another one.
    std::vector<int32_t> counters(gnum_dp_conn), want_counters;
    std::vector<uint32_t> v(gnum_ft_block, 0u), want;
    for (int r = 0; r < gnum_dp_conn; r++) {
      counters[r] = 0;
      for (int k = 0; k < gdp_conn[r].num_PC; k++) counters[r] += rand() % 3 == 0;
    }
    for (int f = 0; f < num; f++)
      if (rand() % 5 == 0) set_bit(v.data(), f);
    want_counters = counters;
    want = v;
    std::vector<int> want_rule(num, -7);
    std::function<void(int, int)> walk = [&](int g, int rule) {
      if (test_bit(want.data(), g)) return;
      if (gft_conn[g].fact_type == FT_DERIVED) {
        want_rule[g] = rule;
        set_bit(want.data(), g);
      }
      std::vector<int> crossed;
      for (int i = 0; i < gft_conn[g].num_dp_PC; i++)
        if (--want_counters[gft_conn[g].dp_PC[i]] == 0) crossed.push_back(gft_conn[g].dp_PC[i]);
      for (int q : crossed) walk(gdp_conn[q].add, q);
    };
    // A call that announces nothing sizes used_rules for this world.
    calc_new_derived_predicates_from(-1, counters.data(), v.data(), 1, nullptr);
    for (int f = base; f < num; f++) used_rules[f] = -7;
    for (int step = 0; step < 8; step++) {
      const int a = rand() % num;
      calc_new_derived_predicates_from(a, counters.data(), v.data(), 1, nullptr);
      set_bit(v.data(), a);
      walk(a, -1);
      set_bit(want.data(), a);
      ASSERT_EQ(v, want) << "seed " << seed << " step " << step;
      ASSERT_EQ(counters, want_counters) << "seed " << seed << " step " << step;
      for (int f = base; f < num; f++) ASSERT_EQ(used_rules[f], want_rule[f]) << "seed " << seed << " fact " << f;
    }
  }
}

}  // namespace
