/*
 * Checks that the compressed fact sets of effects and operators keep only the non-zero 32-bit
 * words of a fact set, in word order, as a word index plus its bits, with negative (numeric)
 * entries left out. It also checks that more fact words than NUMINTS is fatal with exit code 1.
 * two_groups sets the shared globals for both tests: 200 facts in 7 words and two effects.
 */
#include "model/action_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/fatal.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "support/expect_fatal.h"

namespace {

using Blocks = std::vector<std::pair<int, uint32_t>>;

int32_t* ints(const std::vector<int>& v) {
  // Copies the values into a tav_alloc array, as the code under test expects.
  int32_t* a = tav_alloc<int32_t>(v.size(), "test", 0);
  for (size_t i = 0; i < v.size(); i++) a[i] = v[i];
  return a;
}

Blocks blocks_of(const FactBlock* b, int n) {
  Blocks out;
  for (int i = 0; i < n; i++) out.push_back({b[i].block, static_cast<uint32_t>(b[i].bits)});
  return out;
}

void two_groups() {
  gnum_ft_conn = 200;
  gnum_ft_block = 200 / 32 + 1;
  gnum_ef_conn = 2;
  gef_conn = tav_alloc<EfConn>(2, "test", 0);
  gnum_op_conn = 2;
  gop_conn = tav_alloc<OpConn>(2, "test", 0);
  // Numeric entries (negative) are left out; 31 and 32 straddle a word.
  gef_conn[0].PC = ints({33, 0, -2, 35, 199, 31});
  gef_conn[0].num_PC = 6;
  gef_conn[0].A = ints({-4});
  gef_conn[0].num_A = 1;
  gef_conn[1].A = ints({64, 95});
  gef_conn[1].num_A = 2;
}

TEST(CompressedSets, OnlyNonZeroWordsInOrder) {
  two_groups();
  create_all_min_array();
  EXPECT_EQ(blocks_of(gef_conn[0].pc_blocks, gef_conn[0].num_pc_blocks),
            Blocks({{0, 0x80000001u}, {1, (1u << 1) | (1u << 3)}, {6, 1u << 7}}));
  EXPECT_EQ(gef_conn[0].num_add_blocks, 0);
  // Effect 0's only add entry is negative, so the set is empty but still allocated.
  EXPECT_NE(gef_conn[0].add_blocks, nullptr);
  EXPECT_EQ(gef_conn[1].num_pc_blocks, 0);
  // 64 and 95 are bits 0 and 31 of word 2.
  EXPECT_EQ(blocks_of(gef_conn[1].add_blocks, gef_conn[1].num_add_blocks), Blocks({{2, 0x80000001u}}));
  // Rebuilding gives the same sets: the scratch vector is left clean.
  create_min_array(1);
  create_min_array(0);
  EXPECT_EQ(gef_conn[0].num_pc_blocks, 3);
  EXPECT_EQ(blocks_of(gef_conn[1].add_blocks, gef_conn[1].num_add_blocks), Blocks({{2, 0x80000001u}}));
  EXPECT_EQ(gop_conn[0].num_cond_pc_blocks, 0);
}

TEST(CompressedSetsDeathTest, TooManyFactWords) {
  two_groups();
  gnum_ft_block = NUMINTS;
  create_min_array(0);  // 1024 words still fit
  gnum_ft_block = NUMINTS + 1;
  EXPECT_FATAL(create_min_array(0), 1,
               "Size of the array for the facts exceeded.\n   TAV should be recompiled with a higher "
               "value for the parameter NUMINTS.");
  EXPECT_FATAL(create_min_cond_array(0), 1, "NUMINTS");
}

}  // namespace
