/*
 * Implements the planner's bit structures: flat zero-filled word arrays, dense and
 * lower-triangular matrices each carved from one data block, and the sparse two-level BitTable.
 * Every allocation goes through bits_calloc, which ends the run with status 1 when memory is
 * exhausted. A BitTable gets its geometry from init_bit_table_const through init_bit_table, which
 * also allocates the empty row pointers. Rows come from init_bit_table_row or the first insertion,
 * and insert, delete, check and get_bit_table_block all split a position with the same shift and
 * mask fields.
 */
#include "base/bits.h"

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"

int gnum_ft_block = 0;
int gnum_ef_block = 0;
int gnum_dp_block = 0;
int gnum_block_compvar = 0;

namespace {

// The out-of-memory frame of the bit structures. Running out of memory is a
// failure of the run, so the status is 1.
[[noreturn]] void bits_out_of_memory(int site) {
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "inst_utils", site,
            "\nTAV:  sorry, I ran out of memory!\n");
}

void* bits_calloc(size_t count, size_t size, int site) {
  // A zero count is raised to one so calloc gets a nonzero request, and a null result can only
  // mean failure.
  if (count == 0) count = 1;
  void* p = calloc(count, size);
  if (p == nullptr) bits_out_of_memory(site);
  return p;
}

// Number of block pointers of a row of `row_size` bits.
inline uint64_t row_blocks(uint64_t row_size, int bit_shift) {
  // Example: row_size 100 with bit_shift 5 gives 3 + 1 = 4 pointers, covering bits 0..127. The +1
  // keeps bit == row_size in range, which the inserts accept.
  return (row_size >> bit_shift) + 1;
}

}  // namespace

uint32_t* alloc_vect(size_t n) {
  return static_cast<uint32_t*>(bits_calloc(n, sizeof(uint32_t), 4465));
}

void reset_bitarray(uint32_t* vect, size_t n) {
  if (n > 0) memset(vect, 0, n * sizeof(uint32_t));
}

uint32_t** alloc_matrix(size_t rows, size_t words) {
  uint32_t** m = static_cast<uint32_t**>(bits_calloc(rows, sizeof(uint32_t*), 4466));
  // Rejects a rows * words product that would overflow size_t before it is computed, treating it
  // as out of memory.
  if (rows > 0 && words > SIZE_MAX / sizeof(uint32_t) / rows) bits_out_of_memory(4467);
  uint32_t* data = static_cast<uint32_t*>(bits_calloc(rows * words, sizeof(uint32_t), 4467));
  // Row 0 starts at data itself, which is the pointer free_matrix later hands to free.
  for (size_t i = 0; i < rows; i++) m[i] = data + i * words;
  // With no rows the data block hangs on nothing; keep it reachable through
  // row 0 of the one-element pointer array so free_matrix releases it.
  if (rows == 0) m[0] = data;
  return m;
}

void free_matrix(uint32_t** matrix) {
  if (matrix == nullptr) return;
  // matrix[0] is taken to be the start of the shared data block, true for both alloc_matrix and
  // alloc_tri_matrix, so row 0 must never be repointed.
  if (matrix[0] != nullptr) free(matrix[0]);
  free(matrix);
}

size_t tri_matrix_words(size_t n) {
  size_t q = n >> 5, r = n & 31;
  // Sums (i >> 5) + 1 over the rows. Example n = 40: q = 1, r = 8 gives 2 * 24 = 48, which is 32
  // rows of one word plus 8 rows of two.
  return (q + 1) * (16 * q + r);
}

uint32_t** alloc_tri_matrix(size_t n) {
  uint32_t** m = static_cast<uint32_t**>(bits_calloc(n, sizeof(uint32_t*), 4468));
  uint32_t* data = static_cast<uint32_t*>(bits_calloc(tri_matrix_words(n), sizeof(uint32_t), 4469));
  size_t start = 0;
  for (size_t i = 0; i < n; i++) {
    m[i] = data + start;
    // Row i has just enough words for bits 0..i, so only j <= i may be set in row i.
    start += (i >> 5) + 1;
  }
  if (n == 0) m[0] = data;
  return m;
}

int init_bit_table_const(uint64_t size, int* bit_shift, int* bit_mask, int* words_per_block) {
  int l = 0;
  // Floor of log2(size) computed in floating point; sizes 0 and 1 give 0.
  if (size > 1) l = static_cast<int>(log(static_cast<double>(size)) / log(2.0));
  int shift = l / 2;
  // Blocks cover 2^shift bits, about the square root of size, never fewer than 32. Example: size
  // 2^20 gives l 20, shift 10, 32 words per block, mask 1023, word_shift 5. Size 1000 gives l 9,
  // shift 4 raised to 5, one word, mask 31, word_shift 0.
  if (shift <= 4) shift = 5;
  int wpb = static_cast<int>(((UINT64_C(1) << shift) - 1) >> 5) + 1;
  *bit_shift = shift;
  *words_per_block = wpb;
  *bit_mask = wpb * 32 - 1;
  // wpb is a power of two, so this loop gives its exact log2.
  int word_shift = 0;
  while ((1 << word_shift) < wpb) word_shift++;
  return word_shift;
}

void init_bit_table(BitTable* table, uint64_t size, size_t num_rows) {
  int shift, mask, wpb;
  int word_shift = init_bit_table_const(size, &shift, &mask, &wpb);
  table->size = size;
  table->bit_shift = shift;
  table->bit_mask = mask;
  table->words_per_block = wpb;
  table->word_shift = word_shift;
  table->word_mask = (1 << word_shift) - 1;
  // Zero-filled, so every row starts absent and reads as all zeros.
  table->rows = static_cast<uint32_t***>(bits_calloc(num_rows, sizeof(uint32_t**), 4470));
}

uint64_t init_bit_table_row(int row, uint64_t row_size, BitTable table) {
  uint64_t n = row_blocks(row_size, table.bit_shift);
  // The table is a copy, but rows points to the shared array, so the stored row is seen by every
  // copy.
  table.rows[row] = static_cast<uint32_t**>(bits_calloc(n, sizeof(uint32_t*), 4471));
  return n;
}

void insert_bit_in_bit_table(int row, uint64_t bit, BitTable table) {
  // A bit beyond the column count would land outside the row's block array.
  if (bit > table.size) {
    tav_fatal(stdout, 1, "\nInternal error: bit %" PRIu64 " outside a bit table of %" PRIu64 " bits\n",
              bit, table.size);
  }
  uint32_t** blocks = table.rows[row];
  if (blocks == nullptr) {
    // A row not yet made gets row_blocks(size) pointers, enough for every bit up to size.
    blocks = static_cast<uint32_t**>(
        bits_calloc(row_blocks(table.size, table.bit_shift), sizeof(uint32_t*), 4472));
    table.rows[row] = blocks;
  }
  // Example with shift 10: bit 2500 is in block 2. Its in-block position is 452, which is word 14,
  // bit 4.
  uint64_t b = bit >> table.bit_shift;
  if (blocks[b] == nullptr) {
    blocks[b] = static_cast<uint32_t*>(bits_calloc(table.words_per_block, sizeof(uint32_t), 4473));
  }
  uint64_t in_block = bit & static_cast<uint64_t>(table.bit_mask);
  // bit & 31 equals in_block & 31, because bit_mask keeps the low five bits.
  blocks[b][in_block >> 5] |= 1u << (bit & 31);
}

void delete_bit_from_bit_table(int row, uint64_t bit, BitTable table) {
  uint32_t** blocks = table.rows[row];
  // Deleting from an absent row or block, or past size, is a no-op that allocates nothing.
  if (blocks == nullptr || bit > table.size) return;
  uint32_t* block = blocks[bit >> table.bit_shift];
  if (block == nullptr) return;
  uint64_t in_block = bit & static_cast<uint64_t>(table.bit_mask);
  block[in_block >> 5] &= ~(1u << (bit & 31));
}

int check_bit_in_bit_table(int row, uint64_t bit, BitTable table) {
  uint32_t** blocks = table.rows[row];
  if (blocks == nullptr || bit > table.size) return 0;
  const uint32_t* block = blocks[bit >> table.bit_shift];
  if (block == nullptr) return 0;
  uint64_t in_block = bit & static_cast<uint64_t>(table.bit_mask);
  return (block[in_block >> 5] >> (bit & 31)) & 1u;
}

uint32_t get_bit_table_block(int row, uint64_t word_index, BitTable table) {
  uint32_t** blocks = table.rows[row];
  if (blocks == nullptr) return 0;
  // Example with 32 words per block: word 70 is block 2, word 6, which holds bits 2240..2271.
  uint64_t b = word_index >> table.word_shift;
  // Block indices past the last pointer of a table-sized row read as 0 instead of going beyond the
  // array.
  if (b > (table.size >> table.bit_shift)) return 0;
  const uint32_t* block = blocks[b];
  if (block == nullptr) return 0;
  return block[word_index & static_cast<uint64_t>(table.word_mask)];
}
