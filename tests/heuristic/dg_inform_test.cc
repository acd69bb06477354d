// Reachability records per level: sorted lists with conditional records,
// lookups that walk down to the nearest level with a valid record and fall
// back on level -1, release and reuse of the pooled records.
#include <gtest/gtest.h>

#include "graph/graph_records.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "heuristic/dg_inform.h"
#include "reach_world.h"

namespace {

using namespace reach_world;

class LevelRecords : public ReachWorld {
 protected:
  // Levels 0..2; levels 0 and 1 hold an action, so the level below 2 with
  // an action is 1 and the one below 1 is 0. A fourth record (levels[3]) is
  // at hand for tests that open level 3.
  void SetUp() override {
    ReachWorld::SetUp();
    build(4, {{{0}, {1}, {}}, {{1}, {2}, {}}}, {0});
    run();
    for (int l = 0; l < 4; l++) {
      levels[l] = GraphLevel{};
      levels[l].level = l;
      levels[l].fact_vect = alloc_vect((size_t)gnum_ft_block);
      levels[l].fact = static_cast<FactNode*>(calloc((size_t)gnum_ft_conn + 1, sizeof(FactNode)));
      levels[l].action.position = -1;
      if (l < 3) vectlevel[l] = &levels[l];
    }
    levels[2].prev = &levels[1].level;
    levels[1].prev = &levels[0].level;
    RvR.num_vectlevel = 3;
    RvR.curr_plan_length = 2;
    RvR.cri_intermediate_levels = 1;
    note_level_layout_changed();
  }
  void TearDown() override {
    for (int l = 0; l < 4; l++) vectlevel[l] = nullptr;
    RvR.num_vectlevel = 0;
    note_level_layout_changed();
  }
  GraphLevel levels[4];
};

TEST_F(LevelRecords, ListsStaySortedAndConditionalOffersMustBeatTheUnconditionalOne) {
  int32_t* l1 = &levels[1].level;
  ASSERT_EQ(update_dg_fact_list(2, l1, 3, 1, -1, 0, 4.0f), 1);
  // Same count and cost as the unconditional record, or worse: rejected.
  EXPECT_EQ(update_dg_fact_list(2, l1, 3, 0, 1, 0, 4.0f), 0);
  EXPECT_EQ(update_dg_fact_list(2, l1, 4, 0, 1, 0, 1.0f), 0);
  // Better: stored in front of it.
  EXPECT_EQ(update_dg_fact_list(2, l1, 3, 0, 1, 0, 2.0f), 1);
  EXPECT_EQ(update_dg_fact_list(2, l1, 1, 0, 3, 0, 9.0f), 1);
  std::vector<std::pair<int, float>> order;
  for (dg_inform* r = levels[1].dg_facts[2]; r != nullptr; r = r->next_in_level)
    order.push_back({r->num_actions, r->cost});
  EXPECT_EQ(order, (std::vector<std::pair<int, float>>{{1, 9.0f}, {3, 2.0f}, {3, 4.0f}}));
  EXPECT_TRUE(test_bit(levels[1].dg_facts_vect, 2));

  // A new unconditional offer replaces the whole list.
  EXPECT_EQ(update_dg_fact_list(2, l1, 5, -1, -1, 0, 1.0f), 1);
  dg_inform* r = levels[1].dg_facts[2];
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->next_in_level, nullptr);
  // No achiever: MAXCOST actions and cost 1e7, not -1.
  EXPECT_EQ(r->num_actions, MAXCOST);
  EXPECT_FLOAT_EQ(r->cost, 1e7f);
  EXPECT_EQ(*r->level, 1);
}

TEST_F(LevelRecords, LookupSkipsFalseConditionsAndFallsBackOnLevelMinusOne) {
  int32_t* l1 = &levels[1].level;
  update_dg_fact_list(2, l1, 3, 1, -1, 0, 4.0f);
  update_dg_fact_list(2, l1, 1, 0, 3, 0, 1.0f);  // holds while fact 3 does
  levels[1].dg_computed = 1;
  dg_inform* out = nullptr;

  set_bit(levels[1].fact_vect, 3);
  EXPECT_EQ(get_dg_fact_cost(2, 2, &out), 1);
  EXPECT_EQ(out->num_actions, 1);

  // Fact 3 false at level 1: the conditional record is dropped, the
  // unconditional one answers.
  clear_bit(levels[1].fact_vect, 3);
  EXPECT_EQ(get_dg_fact_cost(2, 2, &out), 1);
  EXPECT_EQ(out->num_actions, 3);
  EXPECT_EQ(levels[1].dg_facts[2], out);

  // Above the plan's end the lookup starts at its end; below level 1
  // nothing is kept: level -1 and the result 0.
  EXPECT_EQ(get_dg_fact_cost(2, 50, &out), 1);
  EXPECT_EQ(get_dg_fact_cost(2, 1, &out), 0);
  EXPECT_EQ(out, Hvar.init_ri[2]);
  EXPECT_EQ(out->num_actions, 2);
  EXPECT_EQ(*out->level, -1);

  RvR.cri_intermediate_levels = 0;
  EXPECT_EQ(get_dg_fact_cost(2, 2, &out), 2);
  EXPECT_EQ(out, Hvar.init_ri[2]);
}

TEST_F(LevelRecords, ReleasedRecordsAreReusedAndReleasingTwiceIsHarmless) {
  Hvar.bit_vect_facts[0] = 0;
  set_bit(Hvar.bit_vect_facts, 1);
  set_bit(Hvar.bit_vect_facts, 2);
  Hvar.ri_num_actions[1] = 1;
  Hvar.ri_num_actions[2] = 0;
  levels[1].fact[2].w_is_true = 1;  // true there: kept although 0 actions
  set_computed_dg_costs(1);
  EXPECT_EQ(levels[1].dg_computed, 1);
  ASSERT_NE(levels[1].dg_facts[1], nullptr);
  ASSERT_NE(levels[1].dg_facts[2], nullptr);
  EXPECT_EQ(levels[1].dg_facts[0], nullptr);
  dg_inform* first = levels[1].dg_facts[1];
  dg_inform* second = levels[1].dg_facts[2];

  reset_computed_dg_costs(1);
  reset_computed_dg_costs(1);
  EXPECT_EQ(levels[1].dg_computed, 0);
  EXPECT_EQ(levels[1].dg_facts[1], nullptr);
  EXPECT_EQ(levels[1].dg_facts_vect[0], 0u);
  dg_inform* out = nullptr;
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 0);
  EXPECT_EQ(out, Hvar.init_ri[1]);

  dg_inform* a = calloc_dg_inform();
  dg_inform* b = calloc_dg_inform();
  EXPECT_TRUE((a == first && b == second) || (a == second && b == first));
  EXPECT_EQ(a->next_in_level, nullptr);
}

// A fact whose lists were all released and that is listed again, or whose
// list is replaced, is still found by the walk down the levels.
TEST_F(LevelRecords, LookupFindsFactsListedAgainAfterTheirListsWereReleased) {
  Hvar.bit_vect_facts[0] = 0;
  set_bit(Hvar.bit_vect_facts, 1);
  Hvar.ri_num_actions[1] = 1;
  set_computed_dg_costs(1);
  reset_computed_dg_costs(1);
  dg_inform* out = nullptr;
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 0);
  EXPECT_EQ(out, Hvar.init_ri[1]);

  update_dg_fact_list(1, &levels[0].level, 4, 0, -1, 0, 4.0f);
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 0);
  EXPECT_EQ(out, levels[0].dg_facts[1]);
  update_dg_fact_list(1, &levels[0].level, 3, 0, -1, 0, 2.0f);  // replaces the list
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 0);
  ASSERT_NE(out, Hvar.init_ri[1]);
  EXPECT_EQ(out->num_actions, 3);

  update_dg_fact_list(1, &levels[1].level, 2, 1, -1, 0, 1.0f);
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 1);
  EXPECT_EQ(out->num_actions, 2);
  levels[1].dg_computed = 1;
  reset_computed_dg_costs(1);
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 0);
  EXPECT_EQ(out->num_actions, 3);
}

// A lookup answers from the first level holding a list of the fact on its
// walk down the prev links, however the links are arranged, and follows the
// levels when they are rearranged (here by hand, as the level code does).
TEST_F(LevelRecords, LookupsFollowThePrevLinksAndTheirChanges) {
  levels[3].level = 3;
  vectlevel[3] = &levels[3];
  RvR.num_vectlevel = 4;
  RvR.curr_plan_length = 3;
  levels[3].prev = &levels[2].level;
  note_level_layout_changed();
  // The first lists of levels that were in the graph at the last lookup.
  dg_inform* out = nullptr;
  EXPECT_EQ(get_dg_fact_cost(1, 3, &out), 0);
  EXPECT_EQ(out, Hvar.init_ri[1]);
  update_dg_fact_list(1, &levels[0].level, 5, 0, -1, 0, 5.0f);
  update_dg_fact_list(1, &levels[1].level, 4, 0, -1, 0, 4.0f);
  update_dg_fact_list(1, &levels[2].level, 3, 1, -1, 0, 3.0f);
  dg_inform* r0 = levels[0].dg_facts[1];
  dg_inform* r1 = levels[1].dg_facts[1];
  dg_inform* r2 = levels[2].dg_facts[1];
  EXPECT_EQ(get_dg_fact_cost(1, 3, &out), 2);
  EXPECT_EQ(out, r2);

  struct Case {
    const char* links;   // prev of levels 1, 2, 3
    int32_t* prev[4];
    int from;
    int found;
    dg_inform* record;
  };
  int32_t* L0 = &levels[0].level;
  int32_t* L1 = &levels[1].level;
  int32_t* L2 = &levels[2].level;
  const Case cases[] = {
      {"each level's prev the one below", {nullptr, L0, L1, L2}, 3, 2, r2},
      {"each level's prev the one below", {nullptr, L0, L1, L2}, 2, 1, r1},
      {"level 2 skipped", {nullptr, L0, L1, L1}, 3, 1, r1},
      {"levels 1 and 2 skipped", {nullptr, L0, L0, L0}, 3, 0, r0},
      {"levels 1 and 2 skipped", {nullptr, L0, L0, L0}, 2, 0, r0},
      // Not the nearest lower level of the visited ones: 2 goes to 0 while
      // 3 goes through 1.
      {"walks that part", {nullptr, L0, L0, L1}, 3, 1, r1},
      {"walks that part", {nullptr, L0, L0, L1}, 2, 0, r0},
      {"no prev: level 0", {nullptr, nullptr, nullptr, nullptr}, 3, 0, r0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.links) + ", from level " + std::to_string(c.from));
    for (int l = 1; l < 4; l++) levels[l].prev = c.prev[l];
    note_level_layout_changed();
    EXPECT_EQ(get_dg_fact_cost(1, c.from, &out), c.found);
    EXPECT_EQ(out, c.record);
  }

  // Levels 1 and 2 trade places: the records go with them.
  levels[1].prev = L0;
  levels[2].prev = L1;
  levels[3].prev = L2;
  note_level_layout_changed();
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 1);
  vectlevel[1] = &levels[2];
  vectlevel[2] = &levels[1];
  levels[2].level = 1;
  levels[1].level = 2;
  levels[2].prev = L0;
  levels[1].prev = &levels[2].level;
  levels[3].prev = &levels[1].level;
  note_level_layout_changed();
  EXPECT_EQ(get_dg_fact_cost(1, 2, &out), 1);
  EXPECT_EQ(out, r2);
  EXPECT_EQ(get_dg_fact_cost(1, 3, &out), 2);
  EXPECT_EQ(out, r1);

  // A list released, and one started, while the levels stay as they are.
  levels[1].dg_computed = 1;
  reset_computed_dg_costs(2);
  EXPECT_EQ(get_dg_fact_cost(1, 3, &out), 1);
  EXPECT_EQ(out, r2);
  update_dg_fact_list(1, &levels[1].level, 2, 1, -1, 0, 2.0f);
  EXPECT_EQ(get_dg_fact_cost(1, 3, &out), 2);
  EXPECT_EQ(out, levels[1].dg_facts[1]);
  EXPECT_EQ(out->num_actions, 2);
}

TEST_F(LevelRecords, IntermediateRecordsKeepTheWorseCostOnEqualCountsWithinAStep) {
  RvR.cri_intermediate_levels = 2;
  RvR.total_num_try = 7;
  update_intermediate_reachab_inform(2, 1, 2, &levels[1].level, 3.0f, 1.0f);
  update_intermediate_reachab_inform(2, 1, 2, &levels[1].level, 5.0f, 1.0f);
  dg_inform* out = nullptr;
  EXPECT_EQ(get_dg_fact_cost(2, 2, &out), 2);
  EXPECT_FLOAT_EQ(out->cost, 5.0f);
  EXPECT_EQ(out->prev, Hvar.init_ri[2]);
  // Below its level the level -1 record answers.
  EXPECT_EQ(get_intermediate_reachab_inform(2, 0, &out), 0);
  EXPECT_EQ(out, Hvar.init_ri[2]);
}

// "-ri_list": each fact's heads form one chain down to the level -1 record;
// a lookup also considers better records of lower levels in the chain.
TEST_F(LevelRecords, ChainedRecordsAcrossLevels) {
  RvR.ri_list = 1;
  update_dg_fact_list(2, &levels[0].level, 3, 1, -1, 0, 3.0f);
  update_dg_fact_list(2, &levels[1].level, 4, 0, -1, 0, 4.0f);
  dg_inform* r0 = levels[0].dg_facts[2];
  dg_inform* r1 = levels[1].dg_facts[2];
  dg_inform* init = Hvar.init_ri[2];
  EXPECT_EQ(init->next, r0);
  EXPECT_EQ(r0->prev, init);
  EXPECT_EQ(r0->next, r1);
  EXPECT_EQ(r1->prev, r0);

  // From level 2 the list of level 1 answers first, but the record of level
  // 0 needs fewer actions.
  levels[0].dg_computed = levels[1].dg_computed = 1;
  dg_inform* out = nullptr;
  EXPECT_EQ(get_dg_fact_cost(2, 2, &out), 0);
  EXPECT_EQ(out, r0);

  // A better head at level 1 takes the old head's chain place.
  update_dg_fact_list(2, &levels[1].level, 2, 0, 3, 0, 1.0f);
  dg_inform* h = levels[1].dg_facts[2];
  EXPECT_EQ(h->related_fact, 3);
  EXPECT_EQ(h->prev, r0);
  EXPECT_EQ(r0->next, h);

  // Releasing level 0 joins its neighbours in the chain.
  reset_computed_dg_costs(0);
  EXPECT_EQ(init->next, h);
  EXPECT_EQ(h->prev, init);

  // The conditional head is stale at level 1: it hands its place to the
  // unconditional record, which answers.
  EXPECT_EQ(get_dg_fact_cost(2, 2, &out), 1);
  EXPECT_EQ(out, r1);
  EXPECT_EQ(levels[1].dg_facts[2], r1);
  EXPECT_EQ(r1->prev, init);
  EXPECT_EQ(init->next, r1);
}

// "-ri_list" at levels holding an action: a record is a stop of the chain
// only when the level's action is mutex with its fact, so a lookup through
// a level whose action leaves the fact alone still finds the better record
// below it.
TEST_F(LevelRecords, ChainStopsOnlyAtLevelsWhoseActionIsMutexWithTheFact) {
  RvR.ri_list = 1;
  levels[0].action.position = 0;
  levels[1].action.position = 1;
  levels[0].dg_computed = levels[1].dg_computed = 1;
  for (int f = 0; f < gnum_ft_conn; f++)
    if (gft_conn[f].ef_mutex == nullptr) gft_conn[f].ef_mutex = alloc_vect((size_t)gnum_ef_block);
  ASSERT_LT(check_mutex_noop(3, 1), 0);
  update_dg_fact_list(3, &levels[0].level, 1, 0, -1, 0, 1.0f);
  update_dg_fact_list(3, &levels[1].level, 4, 1, -1, 0, 4.0f);
  dg_inform* r0 = levels[0].dg_facts[3];
  dg_inform* r1 = levels[1].dg_facts[3];
  EXPECT_EQ(r0->stop, 0);
  EXPECT_EQ(r1->stop, 0);
  dg_inform* out = nullptr;
  EXPECT_EQ(get_dg_fact_cost(3, 2, &out), 0);
  EXPECT_EQ(out, r0);

  // Action 1 mutex with fact 3: the record stored at level 1 ends the walk.
  set_bit(gft_conn[3].ef_mutex, 1);
  ASSERT_EQ(check_mutex_noop(3, 1), 1);
  update_dg_fact_list(3, &levels[1].level, 4, 1, -1, 0, 4.0f);
  r1 = levels[1].dg_facts[3];
  EXPECT_EQ(r1->stop, 1);
  EXPECT_EQ(get_dg_fact_cost(3, 2, &out), 1);
  EXPECT_EQ(out, r1);
}

}  // namespace
