// Mutex tests of an action, a no-op or a fact against a level of the action
// graph, from the mutex relations of the ground model.
#pragma once

#include <cstdint>

#include "base/bits.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "model/mutex.h"

// The action at level l when it conflicts with action a, else -1. For the
// start or end part of a split action the conflict is the ordering relation
// between the two actions. Inline for two plain actions in mutex mode 0,
// where the answer is a bit of the ground model's action mutex.
int check_mutex_action_of(int a, int b, int l);
inline int check_mutex_action(int a, int l) {
  if (a < 0) return -1;
  const int b = vectlevel[l]->action.position;
  if (b < 0) return -1;
  const int ma = gef_conn[a].split_mark;
  const int mb = gef_conn[b].split_mark;
  if (RvR.mutex_mode == 0 && ma != SPLIT_MARK_START && ma != SPLIT_MARK_END && mb != SPLIT_MARK_START &&
      mb != SPLIT_MARK_END)
    return ef_ef_mutex_bit(a, b) ? b : -1;
  return check_mutex_action_of(a, b, l);
}
// Ends the run with the internal-error message of a negative fact index
// given to a no-op test (`where` names the test).
[[noreturn]] void mutex_test_of_negative_fact(const char* where);

// The no-op tests and counts below are inline: the propagation walks and
// the ratings of the search ask them at every level they pass.

// The action at level l when it is mutex with fact f, else -1.
inline int check_mutex_noop(int f, int l) {
  if (f < 0) mutex_test_of_negative_fact("\ncheck_mutex_noop_1");
  const int b = vectlevel[l]->action.position;
  if (b >= 0 && ((gft_conn[f].ef_mutex[(size_t)b >> 5] >> (b & 31)) & 1u) != 0) return b;
  return -1;
}
// As check_mutex_noop, but -1 when the level's action adds f at start and
// deletes it at end, or deletes it only at end.
inline int check_mutex_noop_durative(int f, int l) {
  if (f < 0) mutex_test_of_negative_fact("\ncheck_mutex_noop_durative_1");
  const GraphLevel* lev = vectlevel[l];
  const int code = lev->noop[f].w_is_overall;
  if (code == ADD_START_DEL_END || code == NADD_DEL) return -1;
  const int b = lev->action.position;
  if (b >= 0 && ((gft_conn[f].ef_mutex[(size_t)b >> 5] >> (b & 31)) & 1u) != 0) return b;
  return -1;
}
// 1 when the action at level l is mutex with action a, else 0.
int count_mutex_action(int a, int l);

// Facts needed and true at the level that are in `row` (the basic facts
// only when derived facts exist). Most words of the needed set are empty:
// they are read two at a time.
inline int count_needed_true_in(const GraphLevel* lev, const uint32_t* row) {
  const int words = RvR.derived_predicates ? gnum_base_ft_block : gnum_ft_block;
  const uint32_t* prec = lev->prec_vect;
  const uint32_t* fact = lev->fact_vect;
  // The set bits of a double word, without a library call.
  const auto bits_of64 = [](uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return (int)((x * 0x0101010101010101ull) >> 56);
  };
  const auto pair_at = [](const uint32_t* v, int w) {
    uint64_t x;
    __builtin_memcpy(&x, v + w, sizeof x);
    return x;
  };
  int n = 0;
  int w = 0;
  for (; w + 1 < words; w += 2) {
    uint64_t x = pair_at(prec, w);
    if (x == 0) continue;
    x &= pair_at(fact, w);
    if (x == 0) continue;
    x &= pair_at(row, w);
    if (x != 0) n += bits_of64(x);
  }
  if (w < words) {
    const uint32_t x = prec[w] & fact[w] & row[w];
    if (x != 0) n += bits_of64(x);
  }
  return n;
}

// (1 when the action at l is mutex with f) + the facts needed and true at l
// that are mutex with f.
inline int count_mutex_noop(int f, int l) {
  if (f < 0) mutex_test_of_negative_fact("\ncheck_mutex_noop_1");
  const GraphLevel* lev = vectlevel[l];
  const int b = lev->action.position;
  const int n = (b >= 0 && ((gft_conn[f].ef_mutex[(size_t)b >> 5] >> (b & 31)) & 1u) != 0) ? 1 : 0;
  return n + count_needed_true_in(lev, gft_conn[f].ft_mutex);
}
// The facts needed and true at l that are mutex with action a.
inline int count_mutex_noop_at_start(int a, int l) {
  if (a < 0) return 0;
  return count_needed_true_in(vectlevel[l], gef_conn[a].ft_mutex);
}
// The facts of a relaxed state under evaluation (in `needed` or
// `supp_preconds`, and in `true_facts`; gnum_ft_block words each) that
// action a is mutex with, except those it adds at end; a negative a counts
// all of them. The heuristic passes its evaluation sets.
int count_mutex_facts(int a, const uint32_t* needed, const uint32_t* supp_preconds, const uint32_t* true_facts);
