#include "graph/mutex_level.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "graph/ordering.h"
#include "graph/graph_records.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "base/bits.h"
#include "model/mutex.h"

namespace {

// Words of the fact sets that the counts cover: the basic facts only when
// derived facts exist.
int counted_fact_words() { return RvR.derived_predicates ? gnum_base_ft_block : gnum_ft_block; }

// Set bits of a word.
int bits_of(uint32_t w) { return __builtin_popcount(w); }

// Set bits of a double word, without a library call.
inline int bits_of64(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return (int)((x * 0x0101010101010101ull) >> 56);
}

inline uint64_t pair_at(const uint32_t* v, int w) {
  uint64_t x;
  memcpy(&x, v + w, sizeof x);
  return x;
}

// Needed and true facts of level l that are in `row`. Most words of the
// needed set are empty: they are read two at a time.
int count_needed_true_in(const GraphLevel* lev, const uint32_t* row) {
  int n = 0;
  const int words = counted_fact_words();
  const uint32_t* prec = lev->prec_vect;
  const uint32_t* fact = lev->fact_vect;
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
    if (x != 0) n += bits_of(x);
  }
  return n;
}

[[noreturn]] void negative_fact(const char* where) {
  tav_fatal(stdout, 1,
            "\n\nWarning:  The code contains a bug. \n   If the source code is not available, please contact the "
            "authors of TAV.\n%s",
            where);
}

bool is_split_part(int a) {
  int m = gef_conn[a].split_mark;
  return m == SPLIT_MARK_START || m == SPLIT_MARK_END;
}

}  // namespace

// check_mutex_action for the action b at the level, when the inline test
// does not answer.
int check_mutex_action_of(int a, int b, int l) {
  if (a < 0 || b < 0) return -1;
  bool conflict;
  if (is_split_part(a) || is_split_part(b))
    conflict = Econstraint_type(b, l, a, l) != 0;
  else if (RvR.mutex_mode != 0)
    conflict = are_mutex_ops(b, a) != 0;
  else
    conflict = ef_ef_mutex_bit(a, b);
  return conflict ? b : -1;
}

int check_mutex_noop(int f, int l) {
  if (f < 0) negative_fact("\ncheck_mutex_noop_1");
  int b = vectlevel[l]->action.position;
  if (b >= 0 && test_bit(gft_conn[f].ef_mutex, (size_t)b)) return b;
  return -1;
}

int check_mutex_noop_durative(int f, int l) {
  if (f < 0) negative_fact("\ncheck_mutex_noop_durative_1");
  int code = vectlevel[l]->noop[f].w_is_overall;
  if (code == ADD_START_DEL_END || code == NADD_DEL) return -1;
  int b = vectlevel[l]->action.position;
  if (b >= 0 && test_bit(gft_conn[f].ef_mutex, (size_t)b)) return b;
  return -1;
}

int count_mutex_action(int a, int l) {
  int b = vectlevel[l]->action.position;
  if (a < 0 || b < 0) return 0;
  return are_mutex_ops(b, a) ? 1 : 0;
}

int count_mutex_noop(int f, int l) {
  if (f < 0) negative_fact("\ncheck_mutex_noop_1");
  const GraphLevel* lev = vectlevel[l];
  int b = lev->action.position;
  int n = (b >= 0 && test_bit(gft_conn[f].ef_mutex, (size_t)b)) ? 1 : 0;
  return n + count_needed_true_in(lev, gft_conn[f].ft_mutex);
}

int count_mutex_noop_at_start(int a, int l) {
  if (a < 0) return 0;
  return count_needed_true_in(vectlevel[l], gef_conn[a].ft_mutex);
}

int count_mutex_facts(int a, const uint32_t* needed, const uint32_t* supp_preconds, const uint32_t* true_facts) {
  int n = 0;
  for (int w = 0; w < gnum_ft_block; w++) {
    uint32_t x = needed[w] | supp_preconds[w];
    if (x == 0) continue;
    x &= true_facts[w];
    if (x == 0) continue;
    if (a >= 0) {
      x &= gef_conn[a].ft_mutex[w];
      if (x == 0) continue;
      for (int i = 0; i < gef_conn[a].num_A; i++) {
        int f = gef_conn[a].A[i];
        if (f >= 0 && (f >> 5) == w) x &= ~(1u << (f & 31));
      }
    }
    n += bits_of(x);
  }
  return n;
}
