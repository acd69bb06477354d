#include "model/queries.h"

#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/timed.h"
#include "base/bits.h"
#include "model/graph_callbacks.h"
#include "model/heuristic_callbacks.h"

// A timed fact while timed literals are handled, as a condition of group
// `e`: its timed facts are in its windowed lists, except those of a goal
// action, which stay in its condition list (they must hold at the end).
static bool is_timed(const EfConn& e, int f) {
  return RvR.timed_facts && !e.artificial && f >= 0 && f < gnum_ft_conn && gft_conn[f].fact_type == FT_TIMED;
}

int is_fact_in_preconditions(int ef, int f) {
  if (ef < 0) return 0;
  const EfConn& e = gef_conn[ef];
  if (is_timed(e, f)) {
    const TimedPreconds* tp = e.timed_preconds;
    return tp == nullptr ? 0 : is_fact_in_list(tp->PC_start, tp->num_PC_start, f);
  }
  return is_fact_in_list(e.PC, e.num_PC, f);
}

int is_fact_in_preconditions_overall(int ef, int f) {
  if (ef < 0) return 0;
  const EfConn& e = gef_conn[ef];
  if (is_timed(e, f)) {
    const TimedPreconds* tp = e.timed_preconds;
    return tp == nullptr ? 0 : is_fact_in_list(tp->PC_overall, tp->num_PC_overall, f);
  }
  return e.sf == nullptr ? 0 : is_fact_in_list(e.sf->PC_overall, e.sf->num_PC_overall, f);
}

int is_fact_in_preconditions_end(int ef, int f) {
  if (ef < 0) return 0;
  const EfConn& e = gef_conn[ef];
  if (is_timed(e, f)) {
    const TimedPreconds* tp = e.timed_preconds;
    return tp == nullptr ? 0 : is_fact_in_list(tp->PC_end, tp->num_PC_end, f);
  }
  return e.sf == nullptr ? 0 : is_fact_in_list(e.sf->PC_end, e.sf->num_PC_end, f);
}

int fact_is_supported(int f, int level) {
  if (f < 0) return is_num_prec_satisfied(f, level);
  return test_bit(level_fact_vect(level), f) ? 1 : 0;
}

int is_fact_supported_in_relaxed_plan(int f) {
  if (f < 0) return is_num_prec_satisfied_in_common_level(f);
  return test_bit(relaxed_state_facts(), f) ? 1 : 0;
}
