#include "base/bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/expect_fatal.h"

// Block counts of plain bit sets: one word more than needed on multiples of 32.
TEST(BitSets, WordCounts) {
  struct Case { size_t n, words; };
  for (Case c : std::vector<Case>{{0, 1}, {1, 1}, {31, 1}, {32, 2}, {33, 2}, {63, 2}, {64, 3}, {1000, 32}}) {
    EXPECT_EQ(bit_words(c.n), c.words) << "n=" << c.n;
  }
}

TEST(BitSets, BitLayoutAndCounting) {
  uint32_t* v = alloc_vect(bit_words(70));
  for (size_t i : {0, 5, 31, 32, 69}) set_bit(v, i);
  EXPECT_EQ(v[0], 0x80000021u);
  EXPECT_EQ(v[1], 0x1u);
  EXPECT_EQ(v[2], 1u << 5);
  EXPECT_TRUE(test_bit(v, 69));
  EXPECT_FALSE(test_bit(v, 68));
  clear_bit(v, 31);
  EXPECT_EQ(v[0], 0x21u);
  EXPECT_EQ(count_bit1(0xFFFFFFFFu), 32);
  EXPECT_EQ(count_bit1(0x80000001u), 2);
  EXPECT_EQ(count_bit1(0), 0);
  reset_bitarray(v, 2);
  EXPECT_EQ(v[0], 0u);
  EXPECT_EQ(v[1], 0u);
  EXPECT_EQ(v[2], 1u << 5);  // only the first n words are reset
  free(v);
  // A zero-length vector is still a valid block.
  uint32_t* z = alloc_vect(0);
  ASSERT_NE(z, nullptr);
  free(z);
}

TEST(BitMatrices, DenseRowsAreContiguousAndZero) {
  uint32_t** m = alloc_matrix(4, 3);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(m[i], m[0] + i * 3);
    for (int w = 0; w < 3; w++) EXPECT_EQ(m[i][w], 0u);
  }
  set_bit(m[3], 95);
  EXPECT_EQ(m[3][2], 0x80000000u);
  free_matrix(m);
  free_matrix(nullptr);
  free_matrix(alloc_matrix(0, 5));
}

// Triangular layout: row i has (i >> 5) + 1 words, rows without gaps, the
// block holds (q + 1)(16q + r) words.
TEST(BitMatrices, TriangularGeometry) {
  struct Case { size_t n, total; };
  for (Case c : std::vector<Case>{{1, 1}, {31, 31}, {32, 32}, {33, 34}, {64, 96}, {65, 99}, {100, 208}}) {
    EXPECT_EQ(tri_matrix_words(c.n), c.total) << "n=" << c.n;
    uint32_t** m = alloc_tri_matrix(c.n);
    size_t start = 0;
    for (size_t i = 0; i < c.n; i++) {
      ASSERT_EQ(m[i], m[0] + start) << "n=" << c.n << " row " << i;
      start += (i >> 5) + 1;
    }
    EXPECT_EQ(start, c.total);
    // The last word of the last row is inside the block (ASan checks it).
    m[c.n - 1][(c.n - 1) >> 5] = 0xFFFFFFFFu;
    free_matrix(m);
  }
}

TEST(BitTables, GeometryFromSize) {
  struct Case { uint64_t size; int shift, mask, wpb, word_shift; };
  std::vector<Case> cases = {
      {0, 5, 31, 1, 0},          {1, 5, 31, 1, 0},
      {1023, 5, 31, 1, 0},       {1024, 5, 31, 1, 0},
      {4096, 6, 63, 2, 1},       {1u << 20, 10, 1023, 32, 5},
      {(1u << 20) - 1, 9, 511, 16, 4},
      {UINT64_C(1) << 40, 20, (1 << 20) - 1, 1 << 15, 15},
  };
  for (const Case& c : cases) {
    int shift, mask, wpb;
    int ws = init_bit_table_const(c.size, &shift, &mask, &wpb);
    EXPECT_EQ(shift, c.shift) << "size=" << c.size;
    EXPECT_EQ(mask, c.mask) << "size=" << c.size;
    EXPECT_EQ(wpb, c.wpb) << "size=" << c.size;
    EXPECT_EQ(ws, c.word_shift) << "size=" << c.size;
  }
}

TEST(BitTables, SparseRowsInsertCheckDelete) {
  BitTable t;
  init_bit_table(&t, 1u << 20, 3);
  // Untouched rows read as zero and allocate nothing.
  EXPECT_EQ(check_bit_in_bit_table(1, 12345, t), 0);
  delete_bit_from_bit_table(1, 12345, t);
  EXPECT_EQ(get_bit_table_block(1, 7, t), 0u);
  EXPECT_EQ(t.rows[1], nullptr);

  const uint64_t bits[] = {0, 31, 32, 1023, 1024, 500000, 1u << 20};
  for (uint64_t b : bits) insert_bit_in_bit_table(1, b, t);
  for (uint64_t b : bits) EXPECT_EQ(check_bit_in_bit_table(1, b, t), 1) << b;
  EXPECT_EQ(check_bit_in_bit_table(1, 30, t), 0);
  EXPECT_EQ(check_bit_in_bit_table(2, 31, t), 0);
  // Only the blocks that received a bit exist.
  int blocks = 0;
  for (uint64_t i = 0; i <= (t.size >> t.bit_shift); i++) blocks += t.rows[1][i] != nullptr;
  EXPECT_EQ(blocks, 4);  // blocks 0, 1, 488, 1024

  // Word reads agree with the bit layout.
  EXPECT_EQ(get_bit_table_block(1, 0, t), 0x80000001u);
  EXPECT_EQ(get_bit_table_block(1, 1, t), 0x1u);
  EXPECT_EQ(get_bit_table_block(1, 31, t), 0x80000000u);
  EXPECT_EQ(get_bit_table_block(1, 500000 / 32, t), 1u << (500000 % 32));
  EXPECT_EQ(get_bit_table_block(1, 100, t), 0u);

  delete_bit_from_bit_table(1, 31, t);
  EXPECT_EQ(check_bit_in_bit_table(1, 31, t), 0);
  EXPECT_EQ(check_bit_in_bit_table(1, 0, t), 1);
  // Reads past the column count are zero, never out of the row.
  EXPECT_EQ(check_bit_in_bit_table(1, (1u << 20) + 5000, t), 0);
  EXPECT_EQ(get_bit_table_block(1, UINT64_C(1) << 40, t), 0u);
}

TEST(BitTables, RowSizedByCaller) {
  BitTable t;
  init_bit_table(&t, 1u << 20, 2);
  EXPECT_EQ(init_bit_table_row(0, 3000, t), 3000u / 1024 + 1);
  insert_bit_in_bit_table(0, 2999, t);
  EXPECT_EQ(check_bit_in_bit_table(0, 2999, t), 1);
}

TEST(BitTablesDeathTest, InsertPastColumnsIsAnInternalError) {
  BitTable t;
  init_bit_table(&t, 100, 1);
  EXPECT_FATAL(insert_bit_in_bit_table(0, 5000, t), 1, "bit 5000 outside a bit table of 100 bits");
}
