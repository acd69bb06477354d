/*
 * Converts the fact lists of actions into compact arrays of 32-bit words that have at least one
 * bit set, each tagged with its word index. For operators with conditional effects, it also lists,
 * for each condition fact, the conditional effects that test it. create_all_min_array rebuilds
 * these for every action and operator. The static scratch vector is shared and must be zero again
 * after each compression.
 */
#include "model/action_blocks.h"

#include <cstdint>
#include <cstdlib>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "grounding/connectivity.h"
#include "base/bits.h"

static const char* const kModule = "action_blocks";

// scratch holds NUMINTS words, so every fact word must fit.
static void check_numints() {
  if (gnum_ft_block > NUMINTS) tav_capacity_exceeded("for the facts", "NUMINTS");
}

// Scratch vector, all zero between calls.
static uint32_t scratch[NUMINTS];

// Compresses the non-negative entries of `list` into a fresh block array.
static FactBlock* compress(const int32_t* list, int count, int* num_blocks) {
  // The first pass merges facts into scratch and counts the distinct words. The second pass emits
  // them in increasing word order and zeroes each one. Example: facts 3, 35, 40 give block 0 with
  // bit 3 and block 1 with bits 3 and 8.
  int words = 0;
  for (int i = 0; i < count; i++) {
    const int f = list[i];
    if (f < 0) continue;
    const int w = f >> 5;
    if (scratch[w] == 0) words++;
    scratch[w] |= 1u << (f & 31);
  }
  FactBlock* blocks = tav_alloc<FactBlock>(words, kModule, __LINE__);
  int n = 0;
  for (int w = 0; w < NUMINTS && n < words; w++) {
    if (scratch[w] == 0) continue;
    blocks[n].block = static_cast<int16_t>(w);
    blocks[n].bits = static_cast<int32_t>(scratch[w]);
    n++;
    scratch[w] = 0;
  }
  *num_blocks = n;
  return blocks;
}

void create_min_array(int ef) {
  check_numints();
  EfConn* e = &gef_conn[ef];
  int n = 0;
  // Any earlier array is freed first, so rebuilding does not leak.
  free(e->pc_blocks);
  e->pc_blocks = compress(e->PC, e->num_PC, &n);
  e->num_pc_blocks = static_cast<int16_t>(n);
  free(e->add_blocks);
  e->add_blocks = compress(e->A, e->num_A, &n);
  e->num_add_blocks = static_cast<int16_t>(n);
}

void create_min_cond_array(int op) {
  check_numints();
  OpConn* o = &gop_conn[op];
  if (o->num_I == 0) return;

  // Union of the condition facts of the action's conditional effects.
  int total = 0;
  for (int i = 0; i < o->num_I; i++) total += gcondef_conn[o->I[i]].num_PC;
  int32_t* all = tav_alloc<int32_t>(total, kModule, __LINE__);
  int k = 0;
  for (int i = 0; i < o->num_I; i++) {
    const CondEfConn& c = gcondef_conn[o->I[i]];
    for (int j = 0; j < c.num_PC; j++) all[k++] = c.PC[j];
  }
  int n = 0;
  free(o->cond_pc_blocks);
  o->cond_pc_blocks = compress(all, k, &n);
  o->num_cond_pc_blocks = n;
  free(all);

  // t is the number of distinct condition facts; each fact's effect list is given capacity t.
  int t = 0;
  for (int b = 0; b < n; b++) t += count_bit1(static_cast<uint32_t>(o->cond_pc_blocks[b].bits));
  o->cond_fact_users = tav_alloc<CondFactUse>(t, kModule, __LINE__);
  int u = 0;
  for (int b = 0; b < n; b++) {
    const uint32_t bits = static_cast<uint32_t>(o->cond_pc_blocks[b].bits);
    for (int bit = 0; bit < 32; bit++) {
      if (!(bits & (1u << bit))) continue;
      CondFactUse* use = &o->cond_fact_users[u++];
      use->fact = 32 * o->cond_pc_blocks[b].block + bit;
      use->cond_effects = tav_alloc<int32_t>(t, kModule, __LINE__);
      use->num = 0;
    }
  }
  // Condition facts with a negative index were dropped by compress, so no entry matches them and
  // they are skipped.
  for (int i = 0; i < o->num_I; i++) {
    const CondEfConn& c = gcondef_conn[o->I[i]];
    for (int j = 0; j < c.num_PC; j++) {
      for (int x = 0; x < t; x++) {
        CondFactUse* use = &o->cond_fact_users[x];
        if (use->fact != c.PC[j]) continue;
        if (use->num < t) use->cond_effects[use->num++] = o->I[i];
        break;
      }
    }
  }
}

void create_all_min_array() {
  for (int i = 0; i < gnum_ef_conn; i++) {
    cpu_limit_poll();
    create_min_array(i);
  }
  for (int j = 0; j < gnum_op_conn; j++) {
    cpu_limit_poll();
    create_min_cond_array(j);
  }
}
