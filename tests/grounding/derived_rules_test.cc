/*
 * Runs create_final_derived_predicates on small rule worlds built by make_world and checks what it
 * leaves behind: the gdp_conn records, the per-fact rule lists in gft_conn, the fact types, the
 * block and base counters, and the RvR flags. Each rule is written as {preconditions, adds,
 * deletes} over the fact enum below. Every test rebuilds the world before calling create, so no
 * state carries from one test to the next. create captures standard output so that the printed
 * rule count can be compared as text.
 */
#include "grounding/derived_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "grounding/rule_world.h"

namespace {

using rule_world::list_of;
using rule_world::make_world;
using V = std::vector<int>;

// The order of this enum matters. The first test expects gnum_base_ft_conn to equal D1, which is
// the four facts A, B, NQ and C placed before the first derived head. E comes after the heads and
// is still expected to stay ordinary.
enum { A, B, NQ, C, D1, D2, D3, E, ND1, NUM_FACTS };

std::string create() {
  // Capture has to start before the call, so that the rule-count line is returned here rather than
  // printed.
  testing::internal::CaptureStdout();
  create_final_derived_predicates();
  return testing::internal::GetCapturedStdout();
}

TEST(DerivedRules, RecordsAndFactLists) {
  // There are five rules. The fourth has empty preconditions, adds and deletes, and is expected to
  // get no record, so the kept rules take ids 0 to 3 and the fifth rule becomes record 3.
  make_world(NUM_FACTS, {{{A, NQ}, {D1, A}, {ND1, B}},  // only the first add and delete count
                         {{B}, {D1}, {}},
                         {{D1, C}, {D2}, {}},
                         {{}, {}, {}},  // head always true: no record
                         {{D2, NQ}, {D3}, {}}});
  EXPECT_EQ(create(), "\nNumber of rules               :       4");

  ASSERT_EQ(gnum_dp_conn, 4);
  EXPECT_EQ(gdp_conn[0].id, 0);
  EXPECT_EQ(gdp_conn[3].id, 3);
  EXPECT_EQ(list_of(gdp_conn[0].PC, gdp_conn[0].num_PC), V({A, NQ}));
  EXPECT_EQ(gdp_conn[0].add, D1);
  EXPECT_EQ(gdp_conn[0].del, ND1);
  EXPECT_EQ(gdp_conn[1].del, -1);
  EXPECT_EQ(gdp_conn[3].add, D3);
  // The record keeps a pointer back to its rule. Record 3 is the fifth node of gdpactions because
  // the fourth node was skipped.
  EXPECT_EQ(gdp_conn[3].rule, gdpactions->next->next->next->next);

  // D1 is added by rule 0 and by rule 1, and the list holds the newer id first.
  EXPECT_EQ(list_of(gft_conn[D1].dp_A, gft_conn[D1].num_dp_A), V({1, 0}));  // later rule first
  // NQ is a precondition of rule 0 and of the fifth rule, which is record 3.
  EXPECT_EQ(list_of(gft_conn[NQ].dp_PC, gft_conn[NQ].num_dp_PC), V({3, 0}));
  EXPECT_EQ(list_of(gft_conn[D1].dp_PC, gft_conn[D1].num_dp_PC), V({2}));
  EXPECT_EQ(list_of(gft_conn[ND1].dp_D, gft_conn[ND1].num_dp_D), V({0}));
  EXPECT_EQ(gft_conn[A].num_dp_A, 0);
  EXPECT_EQ(gft_conn[A].dp_A, nullptr);

  for (int f : {D1, D2, D3, ND1}) EXPECT_EQ(gft_conn[f].fact_type, FT_DERIVED) << f;
  for (int f : {A, B, NQ, C, E}) EXPECT_EQ(gft_conn[f].fact_type, FT_ORDINARY) << f;
  EXPECT_EQ(gnum_base_ft_conn, D1);
  EXPECT_EQ(gnum_base_ft_block, 1);
  EXPECT_EQ(gnum_dp_block, 1);
  EXPECT_EQ(RvR.derived_predicates, 1);
  // No action needs a derived fact.
  EXPECT_EQ(RvR.derived_preds_in_preconds, 0);
  EXPECT_EQ(RvR.fast_best_action_evaluation, 0);
}

TEST(DerivedRules, DerivedPreconditionOfAnActionSetsTheFlags) {
  // Either a rule head (D2) or a deleted fact (ND1) that is given an action precondition use
  // through num_PC must raise both flags.
  for (int needed : {D2, ND1}) {
    make_world(NUM_FACTS, {{{A, NQ}, {D1}, {ND1}}, {{D1, C}, {D2}, {}}});
    gft_conn[needed].num_PC = 1;
    create();
    EXPECT_EQ(RvR.derived_preds_in_preconds, 1) << needed;
    EXPECT_EQ(RvR.fast_best_action_evaluation, 1) << needed;
  }
}

TEST(DerivedRules, NoKeptRule) {
  make_world(NUM_FACTS, {{{A}, {}, {}}, {{B}, {}, {}}});
  // No rule adds or deletes anything, so no fact becomes derived. Every fact counts as a base
  // fact, and one rule block is still reported.
  EXPECT_EQ(create(), "\nNumber of rules               :       0");
  EXPECT_EQ(gnum_dp_conn, 0);
  EXPECT_EQ(RvR.derived_predicates, 0);
  EXPECT_EQ(gnum_base_ft_conn, NUM_FACTS);
  EXPECT_EQ(gnum_dp_block, 1);
}

TEST(DerivedRules, RuleBlockCount) {
  // Thirty-two identical rules all add D1. The block count is expected to rise from 1 to 2, and
  // dp_A starts with 31 because the newest rule comes first.
  std::vector<rule_world::Rule> rules(32, {{A}, {D1}, {}});
  make_world(NUM_FACTS, rules);
  create();
  EXPECT_EQ(gnum_dp_block, 2);
  EXPECT_EQ(gft_conn[D1].num_dp_A, 32);
  EXPECT_EQ(gft_conn[D1].dp_A[0], 31);
}

}  // namespace
