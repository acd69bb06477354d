/*
 * Holds the out-of-line halves of the level mutex tests: the answer when the inline
 * check_mutex_action falls through, the fatal report of a negative fact, and the mutex counts used
 * by the heuristic's ratings.
 */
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

// Set bits of a word.
int bits_of(uint32_t w) { return __builtin_popcount(w); }

bool is_split_part(int a) {
  int m = gef_conn[a].split_mark;
  return m == SPLIT_MARK_START || m == SPLIT_MARK_END;
}

}  // namespace

void mutex_test_of_negative_fact(const char* where) {
  tav_fatal(stdout, 1,
            "\n\nWarning:  The code contains a bug. \n   If the source code is not available, please contact the "
            "authors of TAV.\n%s",
            where);
}

// check_mutex_action for the action b at the level, when the inline test
// does not answer.
int check_mutex_action_of(int a, int b, int l) {
  if (a < 0 || b < 0) return -1;
  bool conflict;
  // Split parts are tested first, so their ordering relation wins over the mode; otherwise a
  // non-zero mutex_mode uses are_mutex_ops instead of the bit table.
  if (is_split_part(a) || is_split_part(b))
    conflict = Econstraint_type(b, l, a, l) != 0;
  else if (RvR.mutex_mode != 0)
    conflict = are_mutex_ops(b, a) != 0;
  else
    conflict = ef_ef_mutex_bit(a, b);
  return conflict ? b : -1;
}

int count_mutex_action(int a, int l) {
  int b = vectlevel[l]->action.position;
  if (a < 0 || b < 0) return 0;
  // Unlike check_mutex_action_of, this asks are_mutex_ops whatever the mode or split marks.
  return are_mutex_ops(b, a) ? 1 : 0;
}

int count_mutex_facts(int a, const uint32_t* needed, const uint32_t* supp_preconds, const uint32_t* true_facts) {
  int n = 0;
  for (int w = 0; w < gnum_ft_block; w++) {
    uint32_t x = needed[w] | supp_preconds[w];
    if (x == 0) continue;
    x &= true_facts[w];
    if (x == 0) continue;
    // A negative action skips the filtering and counts every needed true fact.
    if (a >= 0) {
      x &= gef_conn[a].ft_mutex[w];
      if (x == 0) continue;
      for (int i = 0; i < gef_conn[a].num_A; i++) {
        int f = gef_conn[a].A[i];
        // f >> 5 is the word and f & 31 the bit: fact 37 clears bit 5 of word 1.
        if (f >= 0 && (f >> 5) == w) x &= ~(1u << (f & 31));
      }
    }
    n += bits_of(x);
  }
  return n;
}
