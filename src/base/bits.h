// Bit sets, dense and lower-triangular bit matrices and the sparse two-level
// bit table.
//
// Layout shared by every bit set of the planner: element i is bit (i & 31),
// least significant first, of 32-bit word (i >> 5). A set over n elements
// has n / 32 + 1 words (one word more than needed when n is a multiple of 32).
#pragma once

#include <cstddef>
#include <cstdint>

// Words of a bit set over n elements: n / 32 + 1.
inline size_t bit_words(size_t n) { return (n >> 5) + 1; }

inline void set_bit(uint32_t* vect, size_t i) { vect[i >> 5] |= 1u << (i & 31); }
inline void clear_bit(uint32_t* vect, size_t i) { vect[i >> 5] &= ~(1u << (i & 31)); }
inline bool test_bit(const uint32_t* vect, size_t i) { return (vect[i >> 5] >> (i & 31)) & 1u; }

// Word counts of the common sets (facts, effect groups, derived-predicate
// rules, composite numeric variables). Whoever changes a count recomputes its
// word count with bit_words().
extern int gnum_ft_block;
extern int gnum_ef_block;
extern int gnum_dp_block;
extern int gnum_block_compvar;

// Zero-filled array of n 32-bit words (a valid block also for n == 0).
// Exhausted memory prints the out-of-memory frame and ends the run.
uint32_t* alloc_vect(size_t n);
// Sets the first n words to zero.
void reset_bitarray(uint32_t* vect, size_t n);
// Number of 1 bits of a word (0 to 32).
inline int count_bit1(uint32_t word) { return __builtin_popcount(word); }

// Dense matrix: `rows` row pointers into one zero-filled block of
// rows * words words; row i starts at word i * words.
uint32_t** alloc_matrix(size_t rows, size_t words);
// Frees the data block (when row 0 is set) and the row pointers; null is ignored.
void free_matrix(uint32_t** matrix);
// Lower-triangular matrix of n rows: row i has (i >> 5) + 1 words, rows
// follow each other without gaps in one zero-filled block. A symmetric
// relation of i and j is bit min(i, j) of row max(i, j).
uint32_t** alloc_tri_matrix(size_t n);
// Total words of alloc_tri_matrix(n): (q + 1) * (16 q + r), q = n >> 5, r = n & 31.
size_t tri_matrix_words(size_t n);

// Two-level sparse bit table: one row per entity, each row an array of block
// pointers, each block words_per_block zero-filled words. Rows and blocks
// are allocated on first insertion and never freed; a missing row or block
// reads as zeros. Passed by value; `rows` is shared by all copies.
struct BitTable {
  uint64_t size;         // bit positions per row (column count)
  int32_t words_per_block;
  int32_t bit_shift;     // block of bit b is b >> bit_shift (never below 5)
  int32_t bit_mask;      // position of bit b inside its block is b & bit_mask
  int32_t word_shift;    // block of word w is w >> word_shift
  int32_t word_mask;     // word inside its block is w & word_mask
  uint32_t*** rows;      // one pointer per row, owner-allocated zero-filled
};

// Geometry of rows of `size` bits: fills bit_shift, bit_mask and
// words_per_block and returns word_shift.
int init_bit_table_const(uint64_t size, int* bit_shift, int* bit_mask, int* words_per_block);
// Convenience: fills every field of `table` for rows of `size` bits and
// allocates `num_rows` empty row pointers.
void init_bit_table(BitTable* table, uint64_t size, size_t num_rows);
// Allocates the block-pointer array of one row sized for `row_size` bits,
// (row_size >> bit_shift) + 1 pointers, stores it and returns its length.
uint64_t init_bit_table_row(int row, uint64_t row_size, BitTable table);
void insert_bit_in_bit_table(int row, uint64_t bit, BitTable table);
void delete_bit_from_bit_table(int row, uint64_t bit, BitTable table);
int check_bit_in_bit_table(int row, uint64_t bit, BitTable table);
// Word `word_index` of a row (bits 32 * word_index .. + 31), 0 when absent.
uint32_t get_bit_table_block(int row, uint64_t word_index, BitTable table);
