#include "graph/time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/heuristic_callbacks.h"
#include "graph/ordering.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/plops.h"
#include "grounding/timed.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "model/queries.h"

int16_t prop_level_index[MAX_PLAN_LENGTH];
int num_shifted_act;

namespace {

bool trace(int above) { return RvR.info_search > above && RvR.verbose; }

// While insert_time_each_plan_action times the plan afresh, the fact
// records, the orderings and the durations change only through the timing
// here. The start s and the critical predecessor propagation_time gives an
// action come from a scan over its bounds: the times of its conditions at
// its level (less its duration for the at-end ones) and the ends of the
// actions ordered before it less their or its duration (durations not
// negative; no separation is added while timing); s rises only on a
// strictly greater bound, and the critical predecessor is the supporter of
// the bound that rose last. Between two timings of the action, a change of
// bounds that were below s before and are below s after leaves the first
// bound that reaches s and every larger one as they were, so the action
// would be timed again to the same start and predecessor: propagation_time
// would change nothing and return 0, and is skipped. A level is stale from
// the start of the timing until its action is timed, and again when a fact
// record of the level or the end of an action ordered before its action is
// written from or to a time not below the start its action had (a change of
// supporter at an unchanged time included). Timed conditions and the
// temporal orderings written while timing are not followed, so the skip
// holds only for problems without either.
bool retiming_plan = false;
uint8_t level_stale[MAX_PLAN_LENGTH + 1];
float level_start[MAX_PLAN_LENGTH + 1];

// The marks are kept only while the plan is timed afresh.
inline void mark_stale(int level) {
  if (retiming_plan && (unsigned)level <= (unsigned)MAX_PLAN_LENGTH) level_stale[level] = 1;
}
// A bound of the action of `level` went from `was` to `now`.
inline void bound_written(int level, float was, float now) {
  if (!retiming_plan || (unsigned)level > (unsigned)MAX_PLAN_LENGTH) return;
  if (!(was < level_start[level] && now < level_start[level])) level_stale[level] = 1;
}
inline void mark_timed(int level, float start, float d) {
  if (!retiming_plan || (unsigned)level > (unsigned)MAX_PLAN_LENGTH) return;
  level_stale[level] = d >= 0.0f ? 0 : 1;
  level_start[level] = start;
}

float duration(const ActionNode& n) { return get_action_time(n.position, *n.level); }

bool in_plan(const ActionNode& n) { return n.position >= 0 && n.w_is_used > 0; }

// The action needs the fact at its level: an at-start condition, or an
// over-all condition it does not add at start itself.
bool needs_fact_walk(int action, int f) {
  if (action < 0) return false;
  return is_fact_in_preconditions(action, f) ||
         (is_fact_in_preconditions_overall(action, f) && !is_fact_in_additive_effects_start(action, f));
}

// The time propagation asks, for every level a fact time climbs through,
// whether the level's action needs the fact and whether it adds it at start.
// Both answers come from the action's condition and effect lists, which do
// not change during the search; they are kept per action as two bit sets
// over the facts, built from the lists the first time the action is asked
// about. The sets are built for as many actions as a fixed memory budget
// holds; the actions beyond it are answered from the lists.
//
// rows[a] holds words_per_set words of needs (needs_fact_walk(a, f)) and as
// many of adds at start (is_fact_in_additive_effects_start(a, f)); null
// while not built. Every row covers row_facts facts.
std::vector<std::unique_ptr<uint64_t[]>> rows_store;
std::vector<const uint64_t*> rows;
int row_facts = 0;
// The action records the rows were read from: another model (tests build
// several in one process) starts them afresh.
const EfConn* rows_model = nullptr;
size_t words_per_set = 0;
size_t rows_bytes = 0;
constexpr size_t ROWS_BUDGET = (size_t)64 << 20;

[[gnu::noinline]] const uint64_t* build_action_fact_row(int a) {
  if (a < 0 || a >= gnum_ef_conn || RvR.num_ft_conn <= 0) return nullptr;
  if (row_facts != RvR.num_ft_conn || rows_model != gef_conn) {
    rows.clear();
    rows_store.clear();
    rows_bytes = 0;
    row_facts = RvR.num_ft_conn;
    rows_model = gef_conn;
    words_per_set = ((size_t)row_facts + 63) / 64;
  }
  if ((size_t)a >= rows.size()) {
    rows.resize((size_t)gnum_ef_conn, nullptr);
    rows_store.resize((size_t)gnum_ef_conn);
  }
  if (rows[(size_t)a] != nullptr) return rows[(size_t)a];
  if (rows_bytes + 16 * words_per_set > ROWS_BUDGET) return nullptr;
  rows_bytes += 16 * words_per_set;
  std::unique_ptr<uint64_t[]> row(new uint64_t[2 * words_per_set]());
  uint64_t* needs = row.get();
  uint64_t* adds = row.get() + words_per_set;
  // A fact outside every one of these lists is neither needed nor added at
  // start; for the facts in them the lists themselves give the answers.
  const EfConn& e = gef_conn[a];
  auto enter = [&](const int32_t* list, int count) {
    if (list == nullptr) return;
    for (int i = 0; i < count; i++) {
      const int f = list[i];
      if (f < 0 || f >= row_facts) continue;
      if (needs_fact_walk(a, f)) needs[(size_t)f >> 6] |= 1ull << (f & 63);
      if (is_fact_in_additive_effects_start(a, f)) adds[(size_t)f >> 6] |= 1ull << (f & 63);
    }
  };
  enter(e.PC, e.num_PC);
  if (e.sf != nullptr) {
    enter(e.sf->PC_overall, e.sf->num_PC_overall);
    enter(e.sf->A_start, e.sf->num_A_start);
  }
  if (e.timed_preconds != nullptr) {
    enter(e.timed_preconds->PC_start, e.timed_preconds->num_PC_start);
    enter(e.timed_preconds->PC_overall, e.timed_preconds->num_PC_overall);
  }
  rows[(size_t)a] = row.get();
  rows_store[(size_t)a] = std::move(row);
  return rows[(size_t)a];
}

// The row of action a (a >= 0), null when a has none.
[[gnu::always_inline]] inline const uint64_t* action_fact_row(int a) {
  if ((size_t)a < rows.size() && rows[(size_t)a] != nullptr && row_facts == RvR.num_ft_conn && rows_model == gef_conn)
    return rows[(size_t)a];
  return build_action_fact_row(a);
}

#ifdef __SANITIZE_ADDRESS__
void check_action_fact_answer(bool indexed, bool walked) {
  if (indexed != walked)
    tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The per-action fact sets and the lists differ.\n");
}
#endif

[[gnu::always_inline]] inline bool needs_fact(int action, int f) {
  if (action < 0) return false;
  const uint64_t* row = action_fact_row(action);
  if (row == nullptr || f < 0 || f >= row_facts) return needs_fact_walk(action, f);
  const bool answer = (row[(size_t)f >> 6] >> (f & 63)) & 1;
#ifdef __SANITIZE_ADDRESS__
  check_action_fact_answer(answer, needs_fact_walk(action, f));
#endif
  return answer;
}

[[gnu::always_inline]] inline bool adds_at_start(int action, int f) {
  if (action < 0) return false;
  const uint64_t* row = action_fact_row(action);
  if (row == nullptr || f < 0 || f >= row_facts) return is_fact_in_additive_effects_start(action, f) != 0;
  const bool answer = (row[words_per_set + ((size_t)f >> 6)] >> (f & 63)) & 1;
#ifdef __SANITIZE_ADDRESS__
  check_action_fact_answer(answer, is_fact_in_additive_effects_start(action, f) != 0);
#endif
  return answer;
}

bool re_supports(int action, int f) {
  if (action < 0) return false;
  return (is_fact_in_additive_effects_start(action, f) && !is_fact_in_delete_effects(action, f)) ||
         is_fact_in_additive_effects(action, f);
}

FactNode& fact_at(int level, int f) { return vectlevel[level]->fact[f]; }
NoopNode& noop_at(int level, int f) { return vectlevel[level]->noop[f]; }
ActionNode& action_at(int level) { return vectlevel[level]->action; }

// Queues the action of `level` when it is in the plan and needs the fact.
void queue_if_needs(int level, int f) {
  if (level >= RvR.curr_plan_length) return;
  ActionNode& n = action_at(level);
  if (in_plan(n) && needs_fact(n.position, f)) insert_propagation_list(&n);
}

void push_through_noop(int level, int f) {
  if (level >= RvR.curr_plan_length) return;
  NoopNode& noop = noop_at(level, f);
  if (noop.w_is_used > 0) forward_noop_propagation_time(&noop);
}

void update_last_ending(ActionNode* n) {
  if (RvR.last_ending_action == nullptr || RvR.last_ending_action->time_f < n->time_f)
    RvR.last_ending_action = n;
}

// True when the level of the action waits in the queue already, so that
// insert_propagation_list would leave it as it is.
inline bool already_queued(const ActionNode* node) {
  const int level = *node->level;
  return level >= 0 && level < MAX_PLAN_LENGTH && prop_level_index[level] >= 0;
}

// Calls fn(i, kind) for the entries of a row of mat_ord or mat_ord_t that
// are not ORDER_NONE, i < end, in increasing order of i. The row is read
// eight kinds at a time; the nonzero kinds of a word are taken from a mask
// of their top bits. A row holds mat_ord_stride kinds, a multiple of eight,
// and end stays below it (the entries past the stored square are
// ORDER_NONE): the last word read lies in the row; its kinds from end on
// are masked off.
template <typename Fn>
inline void each_ordering_entry(const uint8_t* row, int end, Fn fn) {
  constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
  constexpr uint64_t top = 0x8080808080808080ull;
  if (end > mat_ord_stride) end = mat_ord_stride;
  for (int w = 0; w < end; w += 8) {
    uint64_t x;
    std::memcpy(&x, row + w, sizeof x);
    if (end - w < 8) x &= (uint64_t{1} << (8 * (end - w))) - 1;
    if (x == 0) continue;
    uint64_t m = (((x & low7) + low7) | x) & top;
    for (; m != 0; m &= m - 1) {
      const int i = w + (__builtin_ctzll(m) >> 3);
      fn(i, row[i]);
    }
  }
}

// Queues the actions ordered after n (end-start only without advanced time).
// `was` is the end n had before (its end now is n->time_f).
void queue_ordered_successors(const ActionNode* n, float was) {
  if (!holds_ordering_slot(n)) return;
  const uint8_t* row = ordering_row(n->ord_pos);
  // Every bound n gives a successor is its end less durations: not above
  // its end while its duration is not negative.
  const bool track = retiming_plan;
  const bool below_end = track && (RvR.advanced_time == 0 || (n->position >= 0 && duration(*n) >= 0.0f));
  each_ordering_entry(row, num_act_ord, [&](int j, uint8_t k) {
    if (k != ORDER_END_START && RvR.advanced_time == 0) return;
    ActionNode* o = act_ord_vect[j];
    if (o == nullptr) return;
    if (track) {
      if (below_end) bound_written(*o->level, was, n->time_f);
      else mark_stale(*o->level);
    }
    if (o != n && o->position >= 0 && !already_queued(o)) insert_propagation_list(o);
  });
}

}  // namespace

// Adds the separation between dependent happenings to a time. Times are
// floats and the plan writer derives every start again as end - duration, so
// a separation that only holds up to rounding is lost on the way to the plan
// file: around time 1200 a unit in the last place is 0.000122, half the
// tolerance, and from 8192 on a plain sum gives the time back unchanged. The
// result lies at least `delay` above t in exact arithmetic, plus two units in
// the last place for the roundings of t itself and of the two starts derived
// from the ends (each at most half a unit).
float add_separation(float t, float delay) {
  if (delay <= 0.0f) return t;
  float r = t + delay;
  while ((double)r - (double)t < (double)delay) r = std::nextafter(r, HUGE_VALF);
  r = std::nextafter(r, HUGE_VALF);
  return std::nextafter(r, HUGE_VALF);
}

namespace {

// Raises start bound s by the actions ordered before n, each bound one
// separation `delay` after the happening it follows.
float ordering_bounds(ActionNode* n, float d, float s, float delay) {
  if (!holds_ordering_slot(n)) return s;
  const float add = delay;
  // The column of n in mat_ord, read as a row of the transpose.
  const uint8_t* column = ordering_column(n->ord_pos);
#ifdef __SANITIZE_ADDRESS__
  for (int i = 0; i < std::min(num_act_ord, mat_ord_stride); i++)
    if (column[i] != ordering_kind(i, n->ord_pos))
      tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The ordering kinds and their transpose differ.\n");
#endif
  ActionNode* critical = nullptr;
  each_ordering_entry(column, num_act_ord, [&](int i, uint8_t k) {
    if (RvR.advanced_time == 0 && k != ORDER_END_START) return;
    ActionNode* o = act_ord_vect[i];
    if (o == nullptr || o == n || o->position < 0) return;
    float e_o = o->time_f;
    float d_o = duration(*o);
    if (k > ORDER_START_END) return;
    // The bound of each kind is e_o less up to two terms, a missing one
    // taken as zero (x - 0 is x), chosen by selects: the mix of kinds makes
    // a jump on the kind hard to predict.
    const float first = k == ORDER_SS_AND_EE ? (d < d_o ? d : d_o)
                        : k == ORDER_END_END ? d
                        : k >= ORDER_START_START ? d_o
                                                 : 0.0f;
    const float second = k == ORDER_START_END ? d : 0.0f;
    const float bound = add_separation((e_o - first) - second, add);
    const bool raises = bound > s;
    s = raises ? bound : s;
    critical = raises ? o : critical;
  });
  if (critical != nullptr) n->action_f = critical;
  return s;
}

// Raises the end `end` of action n (duration d) until neither of its
// happenings lies within `delay` of an interfering happening of an action
// at a lower level, which is timed already. The orderings keep the
// happenings apart that the action graph relates; two unrelated happenings
// can still meet, as when each follows the same earlier action by the same
// amount, and one may add what the other reads (the graph does not order an
// add before a reader that does not rely on it, and it keeps no facts that
// are never false). Every raise puts a happening of n past a happening of
// another action for good, so the loop ends.
float clear_of_interfering_happenings(ActionNode* n, float d, float end, float delay) {
  const SourceAtoms& mine = kept_source_atoms(n->position);
  const int L = *n->level;
  for (bool raised = true; raised;) {
    raised = false;
    for (int i = 0; i < L; i++) {
      const ActionNode& o = action_at(i);
      if (!in_plan(o) || o.time_f < 0) continue;
      const float oe = o.time_f;
      const float os = oe - duration(o);
      // Without durative actions a plan written with times applies an
      // action's effects at its start, where its conditions are read.
      const bool instant = !RvR.durative_actions;
      const float times[2] = {end - d, instant ? end - d : end};
      const float other[2] = {os, instant ? os : oe};
      for (int x = 0; x < 2; x++)
        for (int y = 0; y < 2; y++) {
          if (std::fabs((double)times[x] - (double)other[y]) >= (double)delay) continue;
          if (!source_happenings_interfere(mine, x, kept_source_atoms(o.position), y)) continue;
          // The happening of n follows the other one by the separation.
          const float wanted =
              x == 1 && !instant ? add_separation(other[y], delay) : add_separation(other[y] + d, delay);
          if (wanted > end) {
            end = wanted;
            raised = true;
          }
        }
      if (raised) break;
    }
  }
  return end;
}

// The time from which derived fact f holds at level L: the earliest over
// the rules that derive it with their whole body true there of the latest
// time of a body fact (derived ones in turn). The fact node of a derived
// fact keeps no time of its own: the facts it is derived from are made
// true by actions, and a condition on it must wait for them. -1 when no
// rule's body holds (or the rules nest deeper than `depth` allows).
float derived_fact_time(int f, int L, int depth) {
  if (depth > 64) return -1.0f;
  const DerivedRuleIndex& x = derived_rule_index();
  if (f < 0 || f >= x.num_facts) return -1.0f;
  float best = -1.0f;
  for (int32_t k = x.a_start[f]; k < x.a_start[f + 1]; k++) {
    const int r = x.a_rules[k];
    float latest = 0.0f;
    bool holds = true;
    for (int32_t b = x.body_start[r]; b < x.body_start[r + 1] && holds; b++) {
      const int p = x.body[b];
      if (p < 0) continue;
      const FactNode& pn = fact_at(L, p);
      if (pn.w_is_true <= 0) {
        holds = false;
        break;
      }
      float t = x.derived[p] ? derived_fact_time(p, L, depth + 1) : pn.time_f;
      if (t < 0 && x.derived[p]) holds = false;
      if (t > latest) latest = t;
    }
    if (holds && (best < 0 || latest < best)) best = latest;
  }
  return best;
}

// Raises s by the times of the action's conditions at its level. With
// `write_missing` a condition that is not true gets its earliest time.
float condition_bounds(ActionNode* n, float d, float s, bool write_missing) {
  int a = n->position;
  int L = *n->level;
  const EfConn& ef = gef_conn[a];
  auto time_of = [&](int f, bool set_supporter_on_write) -> float {
    FactNode& fn = fact_at(L, f);
    if (fn.w_is_true > 0 && RvR.derived_predicates && gft_conn[f].fact_type == FT_DERIVED)
      return std::max(fn.time_f, derived_fact_time(f, L, 0));
    if (fn.w_is_true > 0 || !write_missing) return fn.time_f;
    float t = gft_conn[f].fact_type == FT_SPLIT_PRECOND ? 0.0f : hvar_fact_earliest_time(f);
    fn.time_f = t;
    if (set_supporter_on_write) fn.action_f = nullptr;
    return t;
  };
  for (int i = 0; i < ef.num_PC; i++) {
    int f = ef.PC[i];
    if (f < 0) continue;
    float t = time_of(f, true);
    if (t > s) {
      s = t;
      n->action_f = fact_at(L, f).action_f;
    }
  }
  if (ef.sf != nullptr) {
    for (int i = 0; i < ef.sf->num_PC_overall; i++) {
      int f = ef.sf->PC_overall[i];
      if (f < 0 || is_fact_in_additive_effects_start(a, f)) continue;
      float t = time_of(f, false);
      if (t > s) {
        s = t;
        n->action_f = fact_at(L, f).action_f;
      }
    }
    for (int i = 0; i < ef.sf->num_PC_end; i++) {
      int f = ef.sf->PC_end[i];
      if (f < 0 || is_fact_in_additive_effects_start(a, f)) continue;
      float t = time_of(f, false);
      if (t >= 0 && t - d > s) {
        s = t - d;
        n->action_f = fact_at(L, f).action_f;
      }
    }
  }
  // A goal that a literal makes false last holds at the end only when the
  // plan's last action to add it adds it after that literal.
  if (RvR.timed_facts) s = std::max(s, timed_goal_readd_bound(n, d));
  return s;
}

bool has_timed_conditions(int a) {
  return RvR.timed_facts && RvR.bit_vect_timed_prec_actions != nullptr &&
         test_bit(RvR.bit_vect_timed_prec_actions, (size_t)a);
}

#ifdef __SANITIZE_ADDRESS__
// The action of a level that is not stale would be timed again to the end
// and the critical predecessor it has.
void check_unchanged_timing(ActionNode* n) {
  ActionNode* kept = n->action_f;
  n->action_f = nullptr;
  const float d = get_action_time(n->position, *n->level);
  float s = condition_bounds(n, d, 0.0f, false);
  s = ordering_bounds(n, d, s, 0.0f);
  if (s < 0) s = 0;
  const bool same = s + d == n->time_f && n->action_f == kept;
  n->action_f = kept;
  if (!same)
    tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   A skipped re-timing would change the plan times.\n");
}
#endif

// Re-times the queued levels above `from` in increasing order.
void retime_queued_levels(int from) {
  for (int l = from + 1; l < RvR.curr_plan_length; l++) {
    cpu_limit_poll();
    if (prop_level_index[l] < 0) continue;
    if (action_at(l).position >= 0) {
      if (retiming_plan && level_stale[l] == 0) {
#ifdef __SANITIZE_ADDRESS__
        check_unchanged_timing(&action_at(l));
#endif
      } else {
        propagation_time(&action_at(l), 0.0f);
      }
    }
    prop_level_index[l] = -1;
  }
}

// The earliest time fact f holds at level l from what supports it there
// now: the no-op below when it carries f, and the action below when it adds
// f at end. `gone` is an action being removed, which supports nothing.
void time_from_supports(int l, int f, const ActionNode* gone, float* t, ActionNode** supporter) {
  *t = TIME_UNSET;
  *supporter = nullptr;
  if (l < 1 || fact_at(l, f).w_is_true <= 0) return;
  const NoopNode& noop = noop_at(l - 1, f);
  if (noop.w_is_used > 0 && noop.w_is_overall != ADD_START_DEL_END && noop.w_is_overall != NADD_DEL &&
      noop.time_f >= 0 && noop.action_f != gone) {
    *t = noop.time_f;
    *supporter = noop.action_f;
  }
  ActionNode& below = action_at(l - 1);
  if (&below != gone && in_plan(below) && below.time_f >= 0 && is_fact_in_additive_effects(below.position, f) &&
      (*t < 0 || below.time_f < *t)) {
    *t = below.time_f;
    *supporter = &below;
  }
}

// After the removal of action n at level L: the nodes above L that still
// name n as the supporter of fact f take their times again from what
// supports f there now. The truth of f may have been withdrawn only up to a
// level where another support keeps it; the copies of n's time above that
// level were made before n's own effects fell back, and no push reaches
// them when f is false right above n.
void forget_removed_supporter(const ActionNode* n, int L, int f) {
  for (int l = L + 1; l <= RvR.curr_plan_length; l++) {
    if (l - 1 > L) {
      NoopNode& noop = noop_at(l - 1, f);
      if (noop.action_f == n) {
        const FactNode& here = fact_at(l - 1, f);
        noop.time_f = noop.w_is_used > 0 && here.w_is_true > 0 ? here.time_f : TIME_UNSET;
        noop.action_f = noop.w_is_used > 0 && here.w_is_true > 0 ? here.action_f : nullptr;
        ActionNode& act = action_at(l - 1);
        if (noop.w_is_used > 0 && in_plan(act) && act.time_f >= 0 &&
            is_fact_in_additive_effects_start(act.position, f)) {
          const float start = act.time_f - duration(act);
          if (noop.time_f < 0 || start < noop.time_f) {
            noop.time_f = start;
            noop.action_f = &act;
          }
        }
      }
    }
    FactNode& r = fact_at(l, f);
    if (r.action_f != n) continue;
    time_from_supports(l, f, n, &r.time_f, &r.action_f);
    if (l < RvR.curr_plan_length && in_plan(action_at(l))) insert_propagation_list(&action_at(l));
  }
}

}  // namespace

void reset_propagation_vect() {
  for (int l = 0; l < MAX_PLAN_LENGTH; l++) prop_level_index[l] = -1;
}

int insert_propagation_list(ActionNode* node) {
  if (node->position < 0) {
    printf("\nWarning : action position is -1 (insert_propagation_list).");
    return 0;
  }
  int level = *node->level;
  if (level >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  if (level < 0 || prop_level_index[level] >= 0) return 0;
  prop_level_index[level] = (int16_t)level;
  return 1;
}

void insert_time(ActionNode* n) { insert_time_from(n, 0.0f); }

void insert_time_each_plan_action() {
  for (int l = 0; l <= MAX_PLAN_LENGTH; l++) level_stale[l] = 1;
  retiming_plan = !RvR.temporal_problem && !RvR.timed_facts;
  for (int l = 0; l < RvR.curr_plan_length; l++)
    if (vectlevel[l]->action.position >= 0) insert_time(&vectlevel[l]->action);
  retiming_plan = false;
}

void insert_time_from(ActionNode* n, float earliest) {
  num_shifted_act = 0;
  if (RvR.temporal_problem) temporal_constraints(n);
  int a = n->position;
  int L = *n->level;
  float d = get_action_time(a, L);
  n->action_f = nullptr;
  float s = condition_bounds(n, d, 0.0f, true);
  s = ordering_bounds(n, d, s, 0.0f);
  if (s < earliest) s = earliest;
  if (has_timed_conditions(a)) {
    // Re-timing an action that already holds windows (plan compression, the
    // move to a later window) takes it out of the windows it leaves.
    float w = rechoose_temporal_interval(n, s);
    if (w >= 0) s = w;
  }
  float end = s + d;
  const float was_end = n->time_f;
  n->time_f = end;
  mark_timed(L, s, d);
  update_last_ending(n);
  if (trace(3))
    printf("\n ---Compute Act: %s, level %d\n    start_time %.2f, end_time %.2f",
           print_op_name_string(a, temp_name), L, s, end);
  const EfConn& ef = gef_conn[a];
  for (int i = 0; i < ef.num_A; i++) {
    int f = ef.A[i];
    if (f < 0) continue;
    if (is_fact_in_delete_effects_start(a, f)) {
      noop_at(L, f).time_f = TIME_UNSET;
      noop_at(L, f).action_f = nullptr;
    }
    FactNode& r = fact_at(L + 1, f);
    if (r.w_is_true == 1 || r.time_f == TIME_UNSET || end < r.time_f) {
      bound_written(L + 1, r.time_f, end);
      r.time_f = end;
      r.action_f = n;
      if (trace(3))
        printf("\n\t-Compute End_eff: %s, level %d, time %.2f", print_ft_name_string(f, temp_name), L + 1, end);
      queue_if_needs(L + 1, f);
      push_through_noop(L + 1, f);
    }
  }
  if (ef.sf != nullptr) {
    for (int i = 0; i < ef.sf->num_A_start; i++) {
      int f = ef.sf->A_start[i];
      if (f < 0) continue;
      NoopNode& noop = noop_at(L, f);
      if (noop.time_f < 0 || noop.time_f > s) {
        noop.time_f = s;
        noop.action_f = n;
      }
      if (is_fact_in_delete_effects(a, f)) continue;
      FactNode& r = fact_at(L + 1, f);
      bound_written(L + 1, r.time_f, noop.time_f);
      r.time_f = noop.time_f;
      r.action_f = noop.action_f;
      if (trace(3))
        printf("\n\t-Compute Start_eff: %s, level %d, time %.2f", print_ft_name_string(f, temp_name), L + 1,
               r.time_f);
      queue_if_needs(L + 1, f);
      push_through_noop(L + 1, f);
    }
  }
  queue_ordered_successors(n, was_end);
  retime_queued_levels(L);
}

int propagation_time(ActionNode* n, float delay) {
  int a = n->position;
  if (a < 0) return 0;
  int L = *n->level;
  float d = get_action_time(a, L);
  n->action_f = nullptr;
  float s = condition_bounds(n, d, 0.0f, false);
  // The separation after the happenings the action depends on moves its
  // start: the windows of its timed conditions are checked at the start it
  // really gets, or an action ending just before a window closes would be
  // pushed out of it unseen. It comes once: after the happenings that make
  // its conditions true, and after those it is ordered after (whose bounds
  // hold it already), as the latest of the two.
  const bool separate = delay > 0.0f && gef_conn[a].split_mark != SPLIT_MARK_END;
  float separated_end = 0.0f;
  if (separate) {
    if (s < 0) s = 0;
    separated_end = add_separation(s + d, delay);
    s = separated_end - d;
  }
  const float ordered = ordering_bounds(n, d, s, delay);
  if (!separate) {
    s = ordered;
  } else {
    if (ordered > s) separated_end = ordered + d;
    // Also where a plan without durative actions is written with times.
    if (RvR.durative_actions || RvR.xml_addition_info != 0)
      separated_end = clear_of_interfering_happenings(n, d, separated_end, delay);
    s = separated_end - d;
  }
  float new_end;
  bool window_failed = false;
  bool window_moved = false;
  if (has_timed_conditions(a)) {
    float g = check_time_interval(n, s);
    if (g < 0) window_failed = true;
    else {
      window_moved = g > s;
      s = g;
    }
    // A start moved into a window can meet an interfering happening that
    // the earlier start was clear of: it moves past it, and the window is
    // chosen again. Each round moves the start later for good.
    while (window_moved && !window_failed && separate && (RvR.durative_actions || RvR.xml_addition_info != 0)) {
      const float cleared = clear_of_interfering_happenings(n, d, s + d, delay);
      if (!(cleared > s + d)) break;
      s = cleared - d;
      g = check_time_interval(n, s);
      if (g < 0) window_failed = true;
      else s = g;
    }
  }
  if (window_failed) {
    new_end = s + d;
  } else {
    if (s < 0) s = 0;
    new_end = separate && !window_moved ? separated_end : s + d;
  }
  mark_timed(L, s, d);
  if (new_end == n->time_f) return 0;
  const float was_end = n->time_f;
  n->time_f = new_end;
  update_last_ending(n);
  if (trace(3))
    printf("\n  --Propagation Act: %s, level %d\n      start_time %.2f, end_time %.2f",
           print_op_name_string(a, temp_name), L, new_end - d, new_end);
  const EfConn& ef = gef_conn[a];
  for (int i = 0; i < ef.num_A; i++) {
    int f = ef.A[i];
    if (f < 0) continue;
    FactNode& r = fact_at(L + 1, f);
    if (r.time_f == TIME_UNSET || r.time_f > new_end || fact_at(L, f).w_is_true <= 0) {
      bound_written(L + 1, r.time_f, new_end);
      r.time_f = new_end;
      r.action_f = n;
      queue_if_needs(L + 1, f);
      push_through_noop(L + 1, f);
    } else if (r.action_f == n) {
      float old_time = r.time_f;
      ActionNode* old_supporter = r.action_f;
      NoopNode& noop = noop_at(L, f);
      if (noop.w_is_used > 0 && noop.time_f >= 0 && (noop.time_f < new_end || new_end < 0)) {
        r.time_f = noop.time_f;
        r.action_f = noop.action_f;
      } else {
        r.time_f = new_end;
      }
      bound_written(L + 1, old_time, r.time_f);
      if (r.time_f != old_time || r.action_f != old_supporter || r.time_f == hvar_fact_earliest_time(f)) {
        if (trace(3)) {
          printf("\n\t-Propagation end_effect: %s, level %d, time %.2f ", print_ft_name_string(f, temp_name),
                 L + 1, r.time_f);
          printf("\n\t  Act: %s", print_op_name_string(a, temp_name));
        }
        queue_if_needs(L + 1, f);
        push_through_noop(L + 1, f);
      }
    }
  }
  if (ef.sf != nullptr) {
    for (int i = 0; i < ef.sf->num_A_start; i++) {
      int f = ef.sf->A_start[i];
      if (f < 0) continue;
      NoopNode& noop = noop_at(L, f);
      FactNode& here = fact_at(L, f);
      float start = new_end - d;
      if (here.w_is_true > 0 && here.time_f >= 0 && here.time_f < start) {
        noop.time_f = here.time_f;
        noop.action_f = here.action_f;
      } else {
        noop.time_f = start;
        noop.action_f = n;
      }
      if (is_fact_in_delete_effects(a, f)) continue;
      FactNode& r = fact_at(L + 1, f);
      bool changed = false;
      if (r.time_f == TIME_UNSET || r.time_f > noop.time_f) {
        bound_written(L + 1, r.time_f, noop.time_f);
        r.time_f = noop.time_f;
        r.action_f = noop.action_f;
        changed = true;
      } else if ((r.action_f == noop.action_f || r.action_f == n) &&
                 (r.time_f != noop.time_f || r.action_f != noop.action_f)) {
        // The fact above still holds what the no-op carried before: the
        // same supporter at another time, or this action's own start from
        // an earlier timing, which an earlier support at the level may have
        // replaced in the no-op (the action now starts later than that).
        bound_written(L + 1, r.time_f, noop.time_f);
        r.time_f = noop.time_f;
        r.action_f = noop.action_f;
        changed = true;
      }
      if (changed) {
        if (trace(3))
          printf("\n\t-Propagation Start_eff: %s, level %d, time %.2f ", print_ft_name_string(f, temp_name),
                 L + 1, r.time_f);
        queue_if_needs(L + 1, f);
        push_through_noop(L + 1, f);
      }
    }
  }
  queue_ordered_successors(n, was_end);
  return 1;
}

void update_time(ActionNode* n) {
  int a = n->position;
  int L = *n->level;
  const EfConn& ef = gef_conn[a];
  bool windows_chosen = has_timed_conditions(a) && ef.timed_preconds != nullptr && n->PC_interval != nullptr;
  if (windows_chosen) remove_all_unsup_tmd_of_act(n);
  if (trace(3))
    printf("\n ---Delete Act: %s, level %d\n     start_time %.2f, end_time %.2f",
           print_op_name_string(a, temp_name), L, n->time_f - get_action_time(a, L), n->time_f);
  n->time_f = 0.0f;
  n->action_f = nullptr;
  if (holds_ordering_slot(n)) {
    queue_ordered_successors(n, HUGE_VALF);
    int slot = n->ord_pos;
    clear_ordering_slot(slot);
    act_ord_vect[slot] = nullptr;
    if (slot == num_act_ord - 1) num_act_ord--;
  }
  auto unset_false_conditions = [&](const int32_t* list, int count) {
    for (int i = 0; i < count; i++) {
      int f = list[i];
      if (f < 0 || fact_at(L, f).w_is_true > 0) continue;
      fact_at(L, f).time_f = TIME_UNSET;
      fact_at(L, f).action_f = nullptr;
    }
  };
  unset_false_conditions(ef.PC, ef.num_PC);
  if (ef.sf != nullptr) {
    unset_false_conditions(ef.sf->PC_overall, ef.sf->num_PC_overall);
    unset_false_conditions(ef.sf->PC_end, ef.sf->num_PC_end);
  }
  if (windows_chosen) {
    remove_timed_vect_data(n->PC_interval, n->level);
    clear_window_choice(n->PC_interval);
  }

  // Every fact the action touched falls back at L + 1; changes are pushed
  // up afterwards.
  struct Touched {
    int fact;
    float old_time;
    ActionNode* old_supporter;
    bool start_effect;  // an at-start add or delete of the action
  };
  const int max_touched = ef.num_A + (ef.sf ? ef.sf->num_A_start + ef.sf->num_D_start : 0) + ef.num_D;
  Touched small[64];
  Touched* touched = max_touched <= 64 ? small : tav_alloc<Touched>((size_t)max_touched, "time", __LINE__);
  int num_touched = 0;
  auto take = [](FactNode& r, float t, ActionNode* s) {
    r.time_f = t;
    r.action_f = s;
  };
  auto remember = [&](int f, bool start_effect = false) {
    FactNode& r = fact_at(L + 1, f);
    touched[num_touched++] = {f, r.time_f, r.action_f, start_effect};
    return &r;
  };
  for (int i = 0; i < ef.num_A; i++) {
    int f = ef.A[i];
    if (f < 0) continue;
    FactNode* r = remember(f);
    FactNode& here = fact_at(L, f);
    NoopNode& noop = noop_at(L, f);
    if (is_fact_in_delete_effects_start(a, f)) {
      if (here.w_is_true > 0) {
        take(*r, here.time_f, here.action_f);
        noop.time_f = here.time_f;
        noop.action_f = here.action_f;
      } else {
        take(*r, TIME_UNSET, nullptr);
      }
    } else if (noop.w_is_used > 0) {
      take(*r, noop.time_f, noop.action_f);
    } else {
      take(*r, TIME_UNSET, nullptr);
    }
  }
  if (ef.sf != nullptr) {
    for (int i = 0; i < ef.sf->num_A_start; i++) {
      int f = ef.sf->A_start[i];
      if (f < 0) continue;
      FactNode* r = remember(f, true);
      FactNode& here = fact_at(L, f);
      NoopNode& noop = noop_at(L, f);
      if (here.w_is_true > 0) {
        noop.time_f = here.time_f;
        noop.action_f = here.action_f;
        take(*r, here.time_f, here.action_f);
      } else {
        noop.time_f = TIME_UNSET;
        noop.action_f = nullptr;
        if (!is_fact_in_delete_effects(a, f)) take(*r, TIME_UNSET, nullptr);
      }
    }
    for (int i = 0; i < ef.sf->num_D_start; i++) {
      int f = ef.sf->D_start[i];
      if (f < 0 || is_fact_in_additive_effects(a, f)) continue;
      FactNode& here = fact_at(L, f);
      if (here.w_is_true <= 0) continue;
      FactNode* r = remember(f, true);
      noop_at(L, f).time_f = here.time_f;
      noop_at(L, f).action_f = here.action_f;
      take(*r, here.time_f, here.action_f);
    }
  }
  for (int i = 0; i < ef.num_D; i++) {
    int f = ef.D[i];
    if (f < 0 || is_fact_in_additive_effects_start(a, f)) continue;
    NoopNode& noop = noop_at(L, f);
    if (noop.w_is_used <= 0) continue;
    FactNode* r = remember(f);
    take(*r, noop.time_f, noop.action_f);
  }
  for (int i = 0; i < num_touched; i++) {
    const Touched& t = touched[i];
    FactNode& r = fact_at(L + 1, t.fact);
    bool changed = r.time_f != t.old_time || r.action_f != t.old_supporter;
    if (!changed && r.time_f != hvar_fact_earliest_time(t.fact)) continue;
    if (r.time_f >= 0) push_through_noop(L + 1, t.fact);
    if (r.time_f != t.old_time || r.action_f != t.old_supporter) {
      if (trace(3))
        printf(t.start_effect ? "\n\t-Delete Start_eff: %s, level %d, time %.2f, true %d"
                              : "\n\t-Delete End_eff: %s, level %d, time %.2f, true %d",
               print_ft_name_string(t.fact, temp_name), L + 1, r.time_f, r.w_is_true);
      queue_if_needs(L + 1, t.fact);
    }
  }
  if (touched != small) free(touched);
  for (int i = 0; i < ef.num_A; i++)
    if (ef.A[i] >= 0) forget_removed_supporter(n, L, ef.A[i]);
  if (ef.sf != nullptr)
    for (int i = 0; i < ef.sf->num_A_start; i++)
      if (ef.sf->A_start[i] >= 0) forget_removed_supporter(n, L, ef.sf->A_start[i]);
  // Every plan action above that waited for n is timed again (its critical
  // predecessor is chosen afresh).
  for (int l = L + 1; l < RvR.curr_plan_length; l++)
    if (in_plan(action_at(l)) && action_at(l).action_f == n) insert_propagation_list(&action_at(l));
  retime_queued_levels(L);
}

void forward_noop_propagation_time(NoopNode* start) {
  NoopNode* noop = start;
  int f = noop->position;
  if (f < 0) return;
  int i = *noop->level;
  // Nothing below changes the plan's length or the order of the levels.
  const int top = RvR.curr_plan_length;
  while (noop->w_is_used > 0 && i < top) {
    GraphLevel* lev = vectlevel[i];
    GraphLevel* up = vectlevel[i + 1];
    // The walk goes up one level at a time through records of different
    // levels: ask for the next level's no-op and the fact above it early.
    if (i + 2 <= top) {
      __builtin_prefetch(up->noop + f);
      __builtin_prefetch(vectlevel[i + 2]->fact + f);
    }
    ActionNode* prev_supporter = noop->action_f;
    FactNode& here = lev->fact[f];
    noop->time_f = here.time_f;
    noop->action_f = here.action_f;
    ActionNode& act = lev->action;
    if (act.position >= 0 && act.time_f >= 0 && adds_at_start(act.position, f)) {
      noop->time_f = act.time_f - duration(act);
      noop->action_f = &act;
    }
    if (here.w_is_true > 0 && here.time_f >= 0 && here.time_f < noop->time_f) {
      noop->time_f = here.time_f;
      noop->action_f = here.action_f;
    }
    if (noop->w_is_overall == ADD_START_DEL_END || noop->w_is_overall == NADD_DEL) return;
    FactNode& r = up->fact[f];
    if ((r.time_f > noop->time_f && noop->time_f >= 0) || r.time_f == TIME_UNSET || r.w_is_true == 1) {
      bound_written(i + 1, r.time_f, noop->time_f);
      r.time_f = noop->time_f;
      r.action_f = noop->action_f;
    } else {
      if (r.action_f != prev_supporter) return;
      float old_time = r.time_f;
      ActionNode* old_supporter = r.action_f;
      if (noop->time_f < 0 && act.position >= 0) {
        r.time_f = act.time_f;
        r.action_f = &act;
      } else {
        r.time_f = noop->time_f;
        r.action_f = noop->action_f;
      }
      if (r.w_is_true > 1 && in_plan(act) && act.time_f >= 0 && is_fact_in_additive_effects(act.position, f) &&
          (act.time_f < r.time_f || r.time_f == TIME_UNSET)) {
        r.time_f = act.time_f;
        r.action_f = &act;
      }
      if (r.time_f == old_time && r.action_f == old_supporter) return;
      bound_written(i + 1, old_time, r.time_f);
    }
    i++;
    if (i >= top) return;
    // The action of the level above waits for the fact when it needs it.
    ActionNode& above = up->action;
    if (in_plan(above) && needs_fact(above.position, f)) insert_propagation_list(&above);
    noop = &up->noop[f];
  }
}

void noop_remotion_time(NoopNode* noop) {
  int f = noop->position;
  int i = *noop->level;
  ActionNode& act = action_at(i);
  ActionNode* former = noop->action_f;
  if (!is_fact_in_delete_effects(act.position, f)) {
    noop->time_f = TIME_UNSET;
    noop->action_f = nullptr;
  }
  RvR.noop_time_propagation = 0;
  FactNode& r = fact_at(i + 1, f);
  if (r.action_f != former) return;
  float old_time = r.time_f;
  ActionNode* old_supporter = r.action_f;
  if (r.w_is_true <= 0) {
    r.time_f = TIME_UNSET;
    r.action_f = nullptr;
  } else if (act.position < 0) {
    return;
  } else if (is_fact_in_additive_effects(act.position, f)) {
    r.time_f = act.time_f;
    r.action_f = &act;
  }
  if (r.time_f != old_time || r.action_f != old_supporter) {
    queue_if_needs(i + 1, f);
    RvR.noop_time_propagation = 1;
  }
}

void forward_noop_remotion_time(NoopNode* noop) {
  int f = noop->position;
  if (f < 0) return;
  int i = *noop->level;
  int l = i;
  if (!re_supports(action_at(i).position, f)) {
    l = i + 1;
    bool stop = false;
    while (l < RvR.curr_plan_length && noop_at(l - 1, f).w_is_used > 0) {
      NoopNode& below = noop_at(l - 1, f);
      ActionNode& b = action_at(l - 1);
      ActionNode* former = below.action_f;
      if (b.position >= 0 && is_fact_in_additive_effects_start(b.position, f)) {
        below.time_f = b.time_f - duration(b);
        below.action_f = &b;
        if (is_fact_in_delete_effects(b.position, f)) stop = true;
      } else {
        below.time_f = TIME_UNSET;
        below.action_f = nullptr;
      }
      if (stop) return;
      FactNode& r = fact_at(l, f);
      float old_time = r.time_f;
      ActionNode* old_supporter = r.action_f;
      if (r.action_f == former) {
        if (below.time_f >= 0) {
          r.time_f = below.time_f;
          r.action_f = below.action_f;
        } else if (in_plan(b) && is_fact_in_additive_effects(b.position, f)) {
          r.time_f = b.time_f;
          r.action_f = &b;
        } else if (r.w_is_true <= 1) {
          r.time_f = TIME_UNSET;
          r.action_f = nullptr;
        }
      }
      if (r.time_f == old_time && r.action_f == old_supporter) return;
      queue_if_needs(l, f);
      if (re_supports(action_at(l).position, f)) break;
      l++;
    }
    if (l >= RvR.curr_plan_length) return;
  }
  push_through_noop(l, f);
}
