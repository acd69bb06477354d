// Split durative groups, the suspected groups set aside around splitting and
// the pruning of folded numeric conditions on hand-built effect groups, and
// the internal error of the numeric model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/settings.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "model/durations.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "grounding/plops.h"
#include "grounding/records.h"
#include "model/prune.h"
#include "support/expect_fatal.h"

namespace {

int32_t* list_of(std::vector<int> v) {
  int32_t* p = static_cast<int32_t*>(calloc(v.size() + 1, sizeof(int32_t)));
  std::copy(v.begin(), v.end(), p);
  return p;
}

std::vector<int> entries(const int32_t* list, int n) { return std::vector<int>(list, list + n); }

class SplitPrune : public testing::Test {
 protected:
  int true_cmp = 0;   // a comparison folded to true
  int false_cmp = 0;  // a comparison folded to false

  void SetUp() override {
    RvR = {};
    initialize_preset_values();
    allocate_after_parser();
    reset_cvar_hash_table();
    reset_cvar_hash_table_effects();
    gnum_comp_var = 3;
    true_cmp = fold(GREATER_THAN_OP, 1.0f);
    false_cmp = fold(LESS_THAN_OP, 0.0f);

    gnum_ft_conn = gextended_ft_conn = max_num_ftconn = 4;
    gft_conn = static_cast<FtConn*>(calloc(gnum_ft_conn, sizeof(FtConn)));
    gnum_ft_block = 1;
    gnum_ef_conn = gextended_ef_conn = max_num_efconn = 1;
    gef_conn = static_cast<EfConn*>(calloc(1, sizeof(EfConn)));
    gnum_ef_block = 1;
  }

  int fold(int op, float value) {
    int k = gnum_comp_var++;
    gcomp_var[k].op = FIX_NUMBER;
    gcomp_var[k].orig_op = op;
    gcomp_var[k].first_op = gcomp_var[k].second_op = -1;
    gcomp_var[k].position = k;
    gcomp_var_value[k] = value;
    return k;
  }

  // A durative group: at-start conditions pc, over-all conditions overall,
  // at-start add 1 deleted again at end.
  void durative_group(std::vector<int> pc, std::vector<int> overall) {
    EfConn* e = &gef_conn[0];
    e->PC = list_of(pc);
    e->num_PC = (int)pc.size();
    e->A = list_of({2});
    e->num_A = 1;
    e->D = list_of({1});
    e->num_D = 1;
    e->sf = new_SpecialFacts();
    e->sf->A_start = list_of({1});
    e->sf->num_A_start = 1;
    e->sf->PC_overall = list_of(overall);
    e->sf->num_PC_overall = (int)overall.size();
    e->split_mark = SPLIT_MARK_NONE;
    e->start_part = e->end_part = -1;
    gft_conn[1].PC = list_of({7});  // another group needs fact 1 at its start
    gft_conn[1].num_PC = 1;
  }
};

using SplitPruneDeathTest = SplitPrune;

TEST_F(SplitPrune, PartsOfASplitGroup) {
  durative_group({0}, {3});
  gef_conn[0].duration = 2.0f;
  split_actions();
  ASSERT_EQ(gextended_ef_conn, 3);
  ASSERT_EQ(gextended_ft_conn, 5);
  const EfConn& g = gef_conn[0];
  EXPECT_EQ(g.split_mark, SPLIT_MARK_ORIGINAL);
  const EfConn& s = gef_conn[g.start_part];
  const EfConn& t = gef_conn[g.end_part];
  EXPECT_EQ(s.split_mark, SPLIT_MARK_START);
  EXPECT_EQ(t.split_mark, SPLIT_MARK_END);
  EXPECT_EQ(s.op, 0);
  EXPECT_EQ(t.op, 0);
  // START adds the at-start add and the link fact; END needs and deletes it.
  EXPECT_EQ(entries(s.A, s.num_A), (std::vector<int>{1, 4}));
  EXPECT_EQ(entries(s.PC, s.num_PC), (std::vector<int>{0}));
  EXPECT_EQ(entries(t.PC, t.num_PC), (std::vector<int>{4}));
  EXPECT_EQ(entries(t.sf->D_start, t.sf->num_D_start), (std::vector<int>{4}));
  EXPECT_EQ(entries(t.sf->PC_overall, t.sf->num_PC_overall), (std::vector<int>{3}));
  EXPECT_EQ(entries(t.A, t.num_A), (std::vector<int>{2}));
  EXPECT_FLOAT_EQ(t.duration, 2.0f);
  EXPECT_FLOAT_EQ(s.duration, 0.0f);
  const FtConn& link = gft_conn[4];
  EXPECT_EQ(link.fact_type, FT_SPLIT_PRECOND);
  EXPECT_EQ(entries(link.PC, link.num_PC), (std::vector<int>{g.end_part}));
  EXPECT_EQ(entries(link.A, link.num_A), (std::vector<int>{g.start_part}));
  EXPECT_EQ(link.num_D, 0);
  EXPECT_TRUE(RvR.actions_split);
}

// The parts keep their own condition lists: removing a true folded
// comparison from one group leaves no stale or duplicated entry in another.
TEST_F(SplitPrune, FoldedConditionsOfSplitParts) {
  durative_group({-true_cmp, 0}, {-true_cmp, 3});
  split_actions();
  clean_numeric_preconditions();
  const EfConn& g = gef_conn[0];
  const EfConn& s = gef_conn[g.start_part];
  const EfConn& t = gef_conn[g.end_part];
  EXPECT_EQ(entries(g.PC, g.num_PC), (std::vector<int>{0}));
  EXPECT_EQ(entries(s.PC, s.num_PC), (std::vector<int>{0}));
  EXPECT_EQ(entries(g.sf->PC_overall, g.sf->num_PC_overall), (std::vector<int>{3}));
  EXPECT_EQ(entries(t.sf->PC_overall, t.sf->num_PC_overall), (std::vector<int>{3}));
  EXPECT_NE(g.level, -1);
}

TEST_F(SplitPrune, FalseFoldedConditionDisablesTheGroup) {
  durative_group({0, -false_cmp}, {});
  for (int f : {0, 2}) {
    FtConn* ft = &gft_conn[f];
    ft->PC = list_of({0});
    ft->num_PC = f == 0 ? 1 : 0;
    ft->A = list_of({0});
    ft->num_A = f == 2 ? 1 : 0;
  }
  clean_numeric_preconditions();
  EXPECT_EQ(gef_conn[0].level, -1);
  EXPECT_EQ(gft_conn[0].num_PC, 0);
  EXPECT_EQ(gft_conn[2].num_A, 0);
  remove_unappliable_actions();
  EXPECT_TRUE(test_bit(gis_not_appliable, 0));
}

// A suspected group set aside while group 0 is split comes back behind the
// two parts, and every reference to it follows: its operator's action list,
// its effect's group, the fact lists and its bit among the numeric actions;
// the parts that take its old index inherit none of them.
TEST_F(SplitPrune, SuspectedGroupKeepsItsReferencesBehindTheParts) {
  durative_group({0}, {3});
  gef_conn = static_cast<EfConn*>(realloc(gef_conn, 2 * sizeof(EfConn)));
  gef_conn[1] = EfConn{};
  EfConn& susp = gef_conn[1];
  susp.op = 1;
  susp.PC = list_of({0});
  susp.num_PC = 1;
  susp.A = list_of({2});
  susp.num_A = 1;
  susp.D = list_of({3});
  susp.num_D = 1;
  susp.position = 1;
  susp.suspected = 1;
  susp.split_mark = SPLIT_MARK_NONE;
  susp.start_part = susp.end_part = -1;
  gnum_ef_conn = gextended_ef_conn = max_num_efconn = 2;
  gfirst_suspected_ef_conn = 1;
  gft_conn[0].PC = list_of({1});
  gft_conn[0].num_PC = 1;
  gft_conn[2].A = list_of({1});
  gft_conn[2].num_A = 1;
  gft_conn[3].D = list_of({1});
  gft_conn[3].num_D = 1;
  gnum_op_conn = 2;
  gop_conn = static_cast<OpConn*>(calloc(2, sizeof(OpConn)));
  for (int j = 0; j < 2; j++) {
    Action* a = static_cast<Action*>(calloc(1, sizeof(Action)));
    a->effects = static_cast<ActionEffect*>(calloc(1, sizeof(ActionEffect)));
    a->num_effects = 1;
    a->effects[0].ef_conn = j;
    gop_conn[j].action = a;
    gop_conn[j].E = list_of({j});
    gop_conn[j].num_E = 1;
  }
  RvR.bit_vect_numeric_actions = alloc_ef_set();
  set_bit(RvR.bit_vect_numeric_actions, 1);

  ASSERT_EQ(set_aside_suspected_ef_conns(), 1);
  split_actions();
  set_num_ef_conn(gextended_ef_conn);
  gnum_ft_conn = gextended_ft_conn;
  restore_suspected_ef_conns();

  ASSERT_EQ(gnum_ef_conn, 4);
  EXPECT_EQ(gfirst_suspected_ef_conn, 3);
  EXPECT_EQ(gef_conn[0].start_part, 1);
  EXPECT_EQ(gef_conn[0].end_part, 2);
  EXPECT_EQ(gef_conn[3].op, 1);
  EXPECT_EQ(gef_conn[3].position, 3);
  EXPECT_EQ(gef_conn[3].suspected, 1);
  EXPECT_EQ(gop_conn[0].E[0], 0);
  EXPECT_EQ(gop_conn[1].E[0], 3);
  EXPECT_EQ(gop_conn[1].action->effects[0].ef_conn, 3);
  EXPECT_EQ(entries(gft_conn[0].PC, gft_conn[0].num_PC), (std::vector<int>{3}));
  EXPECT_EQ(entries(gft_conn[2].A, gft_conn[2].num_A), (std::vector<int>{3}));
  EXPECT_EQ(entries(gft_conn[3].D, gft_conn[3].num_D), (std::vector<int>{3}));
  // The linking fact names the parts.
  EXPECT_EQ(entries(gft_conn[4].PC, gft_conn[4].num_PC), (std::vector<int>{2}));
  EXPECT_EQ(entries(gft_conn[4].A, gft_conn[4].num_A), (std::vector<int>{1}));
  EXPECT_FALSE(test_bit(RvR.bit_vect_numeric_actions, 1));
  EXPECT_FALSE(test_bit(RvR.bit_vect_numeric_actions, 2));
  EXPECT_TRUE(test_bit(RvR.bit_vect_numeric_actions, 3));
}

TEST_F(SplitPruneDeathTest, EffectNodeAmongExpressions) {
  gcomp_var[true_cmp].op = INCREASE_OP;
  EXPECT_FATAL(add_composite_vars(0, 0), 1, "ERROR in file inst_utils:[0-9]+ ; ERRORE PARTE NUMERICA");
}

}  // namespace
