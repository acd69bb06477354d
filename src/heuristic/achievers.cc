#include "heuristic/achievers.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "graph/timed_windows.h"
#include "grounding/numeric.h"
#include "grounding/timed.h"
#include "heuristic/action_lists.h"
#include "heuristic/cri_levels.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/max_cost.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/relaxed_cost.h"
#include "heuristic/search_callbacks.h"
#include "model/numeric_model.h"
#include "model/numeric_reach.h"
#include "model/queries.h"

namespace {

constexpr float kUnusable = 1e7f;

bool is_removal_of(int a) {
  return Hvar.action != nullptr && Hvar.action->constraint_type == C_T_REMOVE_ACTION && Hvar.action->act_pos == a;
}

// The inconsistency under repair is of `kind` for `fact` (a comparison is
// compared by its index, whatever the sign it is stored with).
bool constr_is(int kind, int fact) {
  if (Hvar.constr == nullptr || Hvar.constr->kind != kind) return false;
  const int stored = Hvar.constr->fact;
  return kind == UNSUP_NUM_FACT ? (stored < 0 ? -stored : stored) == fact : stored == fact;
}

// The part of a rating that its conditions give.
struct PartialRating {
  float weight;
  int32_t num_actions;
  float act_cost;
  float act_time;
};

PartialRating partial_of(const EvalCost* r) { return {r->weight, r->num_actions, r->act_cost, r->act_time}; }

void set_partial(EvalCost* r, const PartialRating& p) {
  r->weight = p.weight;
  r->num_actions = p.num_actions;
  r->act_cost = p.act_cost;
  r->act_time = p.act_time;
}

// Rises of the weight kept by a rating of the conditions that is stored for
// later calls; a rating that rises more often is not stored.
constexpr int kMaxRises = 4;

// Sentinel of an early stop: the partial weight is the result.
struct Rating {
  EvalCost* r;
  const EvalCost* best;
  bool caching;
  int a;
  int l;
  bool stop = false;
  float result = 0.0f;
  // Set while the conditions are rated for the memo below: the rating after
  // each rise of the weight, and the penalties the conditions add.
  PartialRating* rises = nullptr;
  int num_rises = 0;
  int penalties = 0;

  void unusable() {
    r->weight = kUnusable;
    r->num_actions = MAXCOST;
    r->act_time = kUnusable;
    stop = true;
    result = kUnusable;
  }
  // The cut-off after a precondition raised the weight.
  void cut_off() {
    if (rises != nullptr) {
      if (num_rises < kMaxRises) rises[num_rises] = partial_of(r);
      num_rises++;
    }
    if (r->weight > best->weight) {
      stop = true;
      result = r->weight;
    }
  }
  void take_record(int p) {
    dg_inform* d = nullptr;
    get_dg_fact_cost(p, l, &d);
    if (d == nullptr) {
      if (caching) update_fact_in_action_cost_list(a, l, p, kUnusable);
      unusable();
      return;
    }
    const float v = (float)d->num_actions;
    if (caching) update_fact_in_action_cost_list(a, l, p, v);
    const float before = r->weight;
    if (v > r->weight) r->weight = v;
    if (d->num_actions > r->num_actions) r->num_actions = d->num_actions;
    if (d->cost > r->act_cost) r->act_cost = d->cost;
    if (d->duration > r->act_time) r->act_time = d->duration;
    if (d->best_act == BEST_ACT_INITIAL) {
      if (r->weight == 0.0f) r->weight = 1.0f;
      if (r->num_actions == 0) r->num_actions = 1;
      if (r->act_time == 0.0f) r->act_time = 1.0f;
    }
    if (r->weight > before) cut_off();
  }
  // A comparison among the conditions; the penalty p may grow.
  void comparison(int p, float* penalty) {
    const int k = -p;
    if (!is_num_prec_satisfied_in_common_level(k)) {
      int n = num_actions_unsup_num_precondition_in_common_level(k, l);
      if (n < 1) printf("\n Warning num_actions [C] = %d ", n);
      if (n >= MAXCOST) {
        unusable();
        return;
      }
      const float before = r->weight;
      if ((float)n > r->weight) r->weight = (float)n;
      if (n > r->num_actions) r->num_actions = n;
      if (r->weight > before) {
        cut_off();
        if (stop) return;
      }
    }
    if (RvR.penalize_inconsistence == 2 && constr_is(UNSUP_NUM_FACT, k)) *penalty += 1.0f;
    if (RvR.penalize_inconsistence != 0 && Hvar.constr != nullptr && Hvar.constr->kind == UNSUP_NUM_FACT &&
        does_numeric_prec_support_inconsistence_in_common_level(p)) {
      r->num_incons_solved = 1;
      r->weight = r->act_cost = r->act_time = kUnusable;
      stop = true;
      result = kUnusable;
    }
  }
};

bool reached(int p) { return test_bit(Hvar.bit_vect_facts, (size_t)p); }

[[noreturn]] void internal_rating_error(int a) {
  tav_fatal(stdout, 1, "\nInternal error: action %d has more conditions than a rating can list\n", a);
}

// Values of an action at a level that only read the graph, kept while the
// graph and the search step stay the same.
struct GraphMemo {
  int64_t change = -1;
  int32_t step = 0;
  int32_t level = -1;
  float interference = 0.0f;
  int32_t mutex_noop = -1;  // -1 not computed
};
std::vector<GraphMemo> graph_memo;
int64_t caches_seen_change = -1;

GraphMemo& memo_of(int a, int l) {
  if ((int)graph_memo.size() < gnum_ef_conn) graph_memo.assign((size_t)gnum_ef_conn, GraphMemo{});
  GraphMemo& m = graph_memo[(size_t)a];
  if (m.change != ggraph_change_count || m.step != RvR.total_num_try || m.level != l) {
    m.change = ggraph_change_count;
    m.step = RvR.total_num_try;
    m.level = l;
    m.interference = numeric_goal_interference(a, l);
    m.mutex_noop = -1;
  }
  return m;
}

// What the rating of an action's conditions depends on besides the
// relaxed plan's fact sets: the action, the level, the fact whose
// condition stops the rating and the fact whose condition adds a penalty
// (-1 none; facts are never negative).
struct ConditionsKey {
  int a;
  int l;
  int stop_fact;
  int penalized_fact;
};

// The conditions a rating looks at, per action, laid out flat: the at-start
// ones, the over-all ones the action does not add at start and the at-end
// ones it does not add at end, in the order of the action's lists. The
// action records do not change once the search starts; the lists are built
// again if the table moves.
struct RatedConditions {
  int32_t first;  // into rated_conds
  int16_t n_start, n_overall, n_end;
  int8_t memo;  // the rating may be memoized: no comparison, at most 32 conditions
};
std::vector<RatedConditions> rated;
std::vector<int32_t> rated_conds;
const EfConn* rated_for = nullptr;
int rated_count = -1;

[[gnu::noinline]] void build_rated_conditions() {
  rated.assign((size_t)gnum_ef_conn, RatedConditions{});
  rated_conds.clear();
  for (int b = 0; b < gnum_ef_conn; b++) {
    RatedConditions& c = rated[(size_t)b];
    c.first = (int32_t)rated_conds.size();
    bool comparison = false;
    for (int p : pc_start(b)) {
      rated_conds.push_back(p);
      comparison |= p < 0;
    }
    c.n_start = (int16_t)((int32_t)rated_conds.size() - c.first);
    for (int p : pc_overall(b))
      if (p < 0 || !adds_start(b, p)) {
        rated_conds.push_back(p);
        comparison |= p < 0;
      }
    c.n_overall = (int16_t)((int32_t)rated_conds.size() - c.first - c.n_start);
    for (int p : pc_end(b))
      if (p < 0 || !adds_end(b, p)) {
        rated_conds.push_back(p);
        comparison |= p < 0;
      }
    const int32_t n = (int32_t)rated_conds.size() - c.first;
    c.n_end = (int16_t)(n - c.n_start - c.n_overall);
    if (n > INT16_MAX) internal_rating_error(b);
    c.memo = !comparison && n <= 32 ? 1 : 0;
  }
  rated_for = gef_conn;
  rated_count = gnum_ef_conn;
}

inline const RatedConditions& rated_conditions(int a) {
  if (rated_for != gef_conn || rated_count != gnum_ef_conn) build_rated_conditions();
  return rated[(size_t)a];
}

// Rates the fact and comparison conditions of x.a at x.l into *x.r (which
// starts cleared): true when the rating stopped, x.result then being the
// result. Nothing it calls changes the relaxed plan's fact sets, the
// inconsistency under repair or the level's fact times: they are read once.
bool rate_conditions(Rating& x, const RatedConditions& rc, const ConditionsKey& key, float* penalty) {
  EvalCost* R = x.r;
  const int a = x.a, l = x.l;
  const int32_t* cond = rated_conds.data() + rc.first;
  const uint32_t* supported = Hvar.true_bit_vect_facts;
  const uint32_t* reached_set = Hvar.bit_vect_facts;
  const GraphLevel* gl = (l >= 0 && l <= MAX_PLAN_LENGTH) ? vectlevel[l] : nullptr;
  const FactNode* times = gl != nullptr ? gl->fact : nullptr;
  auto time_of = [times](int p) { return times != nullptr ? times[p].time_f : 0.0f; };

  int i = 0;
  for (const int n = rc.n_start; i < n; i++) {
    const int p = cond[i];
    if (p < 0) {
      x.comparison(p, penalty);
    } else if (p == key.stop_fact) {
      R->weight = R->act_cost = R->act_time = kUnusable;
      x.result = kUnusable;
      return true;
    } else if (test_bit(supported, (size_t)p) || test_bit(reached_set, (size_t)p)) {
      R->act_time = fmax_exact(R->act_time, time_of(p));
    } else {
      x.take_record(p);
    }
    if (x.stop) return true;
  }
  for (const int n = rc.n_start + rc.n_overall; i < n; i++) {
    const int p = cond[i];
    if (p < 0) {
      x.comparison(p, penalty);
    } else if (test_bit(supported, (size_t)p)) {
      R->act_time = fmax_exact(R->act_time, time_of(p));
    } else if (!test_bit(reached_set, (size_t)p)) {
      if (p == key.penalized_fact) {
        *penalty += 1.0f;
        x.penalties++;
      }
      x.take_record(p);
    }
    if (x.stop) return true;
  }
  float duration = 0.0f;
  bool duration_known = false;
  for (const int n = rc.n_start + rc.n_overall + rc.n_end; i < n; i++) {
    const int p = cond[i];
    if (p < 0) {
      x.comparison(p, penalty);
    } else if (test_bit(supported, (size_t)p)) {
      if (!duration_known) {
        duration = get_action_time(a, 0);
        duration_known = true;
      }
      R->act_time = fmax_exact(R->act_time, time_of(p) - duration);
    } else if (!test_bit(reached_set, (size_t)p)) {
      if (p == key.penalized_fact) {
        *penalty += 1.0f;
        x.penalties++;
      }
      x.take_record(p);
    }
    if (x.stop) return true;
  }
  return false;
}

// Two bits for each condition the rating looks at: at start, whether it is
// supported or reached; over all and at end, whether it is supported, else
// whether it is reached.
uint64_t conditions_signature(const RatedConditions& rc) {
  const int32_t* cond = rated_conds.data() + rc.first;
  const uint32_t* supported = Hvar.true_bit_vect_facts;
  const uint32_t* reached_set = Hvar.bit_vect_facts;
  uint64_t sig = 0;
  int i = 0;
  for (const int n = rc.n_start; i < n; i++) {
    const int p = cond[i];
    sig |= (uint64_t)(test_bit(supported, (size_t)p) | test_bit(reached_set, (size_t)p)) << (2 * i);
  }
  for (const int n = rc.n_start + rc.n_overall + rc.n_end; i < n; i++) {
    const int p = cond[i];
    const uint64_t c = test_bit(supported, (size_t)p) ? 1 : test_bit(reached_set, (size_t)p) ? 2 : 0;
    sig |= c << (2 * i);
  }
  return sig;
}

// The rating of an action's conditions, kept for later calls with the same
// key and signature while the action graph, its reachability records and
// the search step stay the same (the epoch). Besides the key, the rating
// reads only whether each condition is supported or reached in the relaxed
// plan (the signature), the level's fact times and reachability records,
// and the best rating so far, against which the stored rises of the weight
// are replayed. Actions with comparisons among their conditions (which read
// the numeric bounds of the relaxed plan) are rated afresh every time. One
// cache line an entry; the full ratings at the rises, read at a cut-off
// only, lie apart.
struct alignas(64) ConditionsMemo {
  uint64_t signature = 0;
  uint32_t epoch = 0;  // 0: empty
  ConditionsKey key{-1, -1, -1, -1};
  uint8_t stopped = 0;  // an unusable or stopping condition ended the rating (result kUnusable)
  uint8_t num_rises = 0;
  uint8_t penalties = 0;
  PartialRating end{};  // the rating when it ended
  float rise_weight[kMaxRises]{};
};
static_assert(sizeof(ConditionsMemo) == 64, "one cache line an entry");

constexpr size_t kConditionsMemoSize = 1024;  // a power of 2
// num_rises of an entry whose rating was asked for once and not stored.
constexpr uint8_t kSeenOnce = 0xFF;
// num_rises of an entry whose rating rises too often to be stored.
constexpr uint8_t kNotStored = 0xFE;
static_assert(kMaxRises < kSeenOnce);
std::vector<ConditionsMemo> conditions_memo;
std::vector<PartialRating> memo_rises;  // kMaxRises per entry

// The epoch: a number that changes whenever the graph, the records, the
// step or the action table do.
uint32_t memo_epoch = 0;
int64_t epoch_change = -1, epoch_records = -1;
int32_t epoch_step = -1;
const EfConn* epoch_actions = nullptr;

uint32_t current_memo_epoch() {
  const int64_t records = cri_records_version();
  if (epoch_change != ggraph_change_count || epoch_records != records || epoch_step != RvR.total_num_try ||
      epoch_actions != gef_conn || memo_epoch == 0) {
    epoch_actions = gef_conn;
    epoch_change = ggraph_change_count;
    epoch_records = records;
    epoch_step = RvR.total_num_try;
    memo_epoch++;
  }
  return memo_epoch;
}

// The memo entry of the rating of key's conditions in the current state,
// filled now if it was not, or nullptr when the rating cannot be memoized:
// while a trace prints the record look-ups, or when the records are read
// through the intermediate or chained lists, which a relaxed plan extends.
ConditionsMemo* conditions_memo_for(const ConditionsKey& key) {
  if (RvR.cri_intermediate_levels != 1 || RvR.ri_list || (RvR.verbose && RvR.info_search > 0)) return nullptr;
  const RatedConditions& rc = rated_conditions(key.a);
  if (!rc.memo) return nullptr;
  if (conditions_memo.empty()) {
    conditions_memo.resize(kConditionsMemoSize);
    memo_rises.resize(kConditionsMemoSize * kMaxRises);
  }
  const uint64_t signature = conditions_signature(rc);
  const uint32_t epoch = current_memo_epoch();
  const size_t h = ((size_t)key.a * 0x9E3779B1u + (size_t)key.l * 0x85EBCA77u) & (kConditionsMemoSize - 1);
  ConditionsMemo& m = conditions_memo[h];
  const bool same = m.epoch == epoch && m.signature == signature && m.key.a == key.a && m.key.l == key.l &&
                    m.key.stop_fact == key.stop_fact && m.key.penalized_fact == key.penalized_fact;
  if (same && m.num_rises == kNotStored) return nullptr;
  if (same && m.num_rises != kSeenOnce) return &m;
  if (!same) {
    // Seen for the first time: rated with the cut-off by the caller. A
    // rating for the memo looks at every condition, which pays only when
    // the same rating is asked for again.
    m.epoch = epoch;
    m.signature = signature;
    m.key = key;
    m.num_rises = kSeenOnce;
    return nullptr;
  }
  // Rated without cut-off, so that every rise of the weight is known.
  EvalCost scratch{};
  EvalCost never{};
  never.weight = INFINITY;
  Rating x{&scratch, &never, false, key.a, key.l};
  PartialRating rises[kMaxRises];
  x.rises = rises;
  float ignored = 0.0f;
  const bool stopped = rate_conditions(x, rc, key, &ignored);
  if (x.num_rises > kMaxRises) {
    m.num_rises = kNotStored;
    return nullptr;
  }
  m.epoch = epoch;
  m.signature = signature;
  m.key = key;
  m.stopped = stopped ? 1 : 0;
  m.num_rises = (uint8_t)x.num_rises;
  m.penalties = (uint8_t)x.penalties;
  m.end = partial_of(&scratch);
  for (int i = 0; i < x.num_rises; i++) {
    m.rise_weight[i] = rises[i].weight;
    memo_rises[h * kMaxRises + (size_t)i] = rises[i];
  }
  return &m;
}

// The full rating at rise i of memo entry m.
const PartialRating& memo_rise(const ConditionsMemo& m, int i) {
  return memo_rises[(size_t)(&m - conditions_memo.data()) * kMaxRises + (size_t)i];
}

#ifdef __SANITIZE_ADDRESS__
// The memoized rating against a rating made now.
void check_conditions_memo(const ConditionsMemo& m, const ConditionsKey& key, const EvalCost* R,
                           const EvalCost* B, float penalty) {
  EvalCost r = *R;
  Rating x{&r, B, false, key.a, key.l};
  float p = penalty;
  const bool stopped = rate_conditions(x, rated_conditions(key.a), key, &p);
  EvalCost e = *R;
  float q = penalty;
  bool memo_stopped = false;
  float memo_result = 0.0f;
  int i = 0;
  for (; i < m.num_rises; i++)
    if (m.rise_weight[i] > B->weight) break;
  if (i < m.num_rises) {
    set_partial(&e, memo_rise(m, i));
    memo_stopped = true;
    memo_result = m.rise_weight[i];
  } else {
    set_partial(&e, m.end);
    memo_stopped = m.stopped != 0;
    memo_result = kUnusable;
    if (!m.stopped)
      for (int k = 0; k < m.penalties; k++) q += 1.0f;
  }
  auto same_float = [](float u, float v) { return memcmp(&u, &v, sizeof u) == 0; };
  const bool same = stopped == memo_stopped && (!stopped || same_float(x.result, memo_result)) &&
                    same_float(r.weight, e.weight) && r.num_actions == e.num_actions &&
                    same_float(r.act_cost, e.act_cost) && same_float(r.act_time, e.act_time) &&
                    r.num_incons_solved == e.num_incons_solved && (stopped || same_float(p, q));
  if (!same) tav_fatal(stdout, 1, "\nInternal error: memoized rating of action %d at level %d differs\n", key.a, key.l);
}
#endif

// The times an achiever's increase (or decrease) by `amount` must be
// applied to close `gap`; a decrease is truncated toward 0.
int repetitions_of(int op, float gap, float amount) {
  if (op == INCREASE_OP) return achiever_repetitions(gap, amount);
  const double q = (double)gap / (double)amount;
  if (amount == 0.0f || !std::isfinite(q) || std::fabs(q) >= (double)MAXCOST) return MAXCOST;
  return -(int)std::ceil(q);
}

// The repetitions last worked out, with the operation and the exact bits
// of the gap and the amount they were worked out for.
struct KeptRepetitions {
  int op = -1;
  uint32_t gap_bits = 0, amount_bits = 0;
  int n = 1;
  static uint32_t bits_of(float v) {
    uint32_t u;
    memcpy(&u, &v, sizeof u);
    return u;
  }
  bool same(int o, float gap, float amount) const {
    return o == op && bits_of(gap) == gap_bits && bits_of(amount) == amount_bits;
  }
  void keep(int o, float gap, float amount, int r) {
    op = o;
    gap_bits = bits_of(gap);
    amount_bits = bits_of(amount);
    n = r;
  }
};

bool beats(const EvalCost& R, const EvalCost& B) {
  return R.weight < B.weight || (R.weight == B.weight && weight_cost(&R) < weight_cost(&B));
}

// Copies the rating R of an achiever into the best one B when it beats it.
inline bool take_if_better(const EvalCost& R, EvalCost* B) {
  if (!beats(R, *B)) return false;
  B->weight = R.weight;
  B->num_actions = R.num_actions;
  B->act_cost = R.act_cost;
  B->act_time = R.act_time;
  B->num_incons_solved = R.num_incons_solved;
  return true;
}

// Whether the rating of action a leaves nothing behind but its result, so
// that where it stops changes nothing else: it keeps no record of the
// conditions it looked at, its cost and duration are read from its record
// (one evaluated on a level is stored in the record, which later reads of
// the record see), and its comparisons are all known to hold.
bool uncached_rating(int a, const EfConn& ef) {
  if (RvR.fast_best_action_evaluation && !ef.has_numeric_precs) return false;
  if (RvR.variable_durations && ef.dur_rvals != nullptr) return false;
  const uint32_t* variable_costs = RvR.bit_vect_variable_cost_actions;
  if (variable_costs != nullptr && test_bit(variable_costs, (size_t)a)) return false;
  // A comparison among the conditions found to hold is added to the
  // relaxed plan's set of holding comparisons, which later tests read: only
  // when every one is in the set already does the rating leave it as it was.
  const RatedConditions& rc = rated_conditions(a);
  const int32_t* cond = rated_conds.data() + rc.first;
  const uint32_t* holding = Hvar.common_level_bit_vect_cvars;
  for (int i = 0, n = rc.n_start + rc.n_overall + rc.n_end; i < n; i++)
    if (cond[i] < 0 && (holding == nullptr || !test_bit(holding, (size_t)-cond[i]))) return false;
  return true;
}

// A cut-off for the rating of an achiever repeated n times, lower than
// the best weight `best`, such that a rating whose condition weight rises
// above it ends, rated in full, above `best`; `best` itself when there is
// none. The full weight is the condition weight times ins_weight_prec, plus
// the mutex, timed-condition, interference and penalty terms, plus 1, plus n;
// with those terms never negative and every sum rounded upwards monotonically,
// it is at least (w p + 1) + n for a condition weight p. A rating that stops
// is unusable (1e7) or above the cut-off, so `best` is kept well below 1e7.
//
// `hopeless` is set when even a condition weight of 0 (where every rating
// starts) ends above `best`: the achiever need not be rated at all.
struct AchieverBound {
  bool hopeless;
  float cut;
};

AchieverBound achiever_bound(float best, float added) {
  const float w = RvR.ins_weight_prec;
  if (!(best < 1e6f) || !(w > 0.0f) || !(added >= 0.0f) || !(RvR.numeric_threats == 0 || RvR.numeric_threats == 1) ||
      (RvR.ins_weight_mutex != 0.0f && !(RvR.ins_weight_mutex >= 0.0f && RvR.weight_mutex_in_relaxed_plan >= 0.0f)) ||
      (RvR.input_plan_given == 1 && RvR.penalization_coeff < 0))
    return {false, best};
  const auto lowest = [w, added](float p) {
    const float full = w * p + 1.0f;
    return added != 0.0f ? full + added : full;
  };
  if (lowest(0.0f) > best) return {true, best};
  const float cut = (best - added - 1.0f) / w;
  if (!(cut >= 0.0f && cut < best)) return {false, best};
  return {false, lowest(std::nextafter(cut, INFINITY)) > best ? cut : best};
}

// Rates an achiever of a choice through rate(bound), which fills *R and adds
// `added` (when not 0) to its weight, against the best rating *B so far:
// false when the achiever cannot beat *B, else *R holds its rating against
// *B. A rating that keeps no record of its conditions is made against a
// lower cut-off (achiever_bound) first, and again against *B only when it
// then seems to beat it.
template <typename Rate>
bool rated_against_best(int a, const EvalCost* R, const EvalCost* B, float added, Rate rate) {
  const AchieverBound bound =
      uncached_rating(a, gef_conn[a]) ? achiever_bound(B->weight, added) : AchieverBound{false, B->weight};
  if (bound.hopeless) {
#ifdef __SANITIZE_ADDRESS__
    rate(B);
    if (beats(*R, *B)) tav_fatal(stdout, 1, "\nInternal error: achiever passed over while it is the best\n");
#endif
    return false;
  }
  if (!(bound.cut < B->weight)) {
    rate(B);
    return true;
  }
  EvalCost tight = *B;
  tight.weight = bound.cut;
  rate(&tight);
  if (beats(*R, *B)) {
    rate(B);
    return true;
  }
#ifdef __SANITIZE_ADDRESS__
  rate(B);
  if (beats(*R, *B)) tav_fatal(stdout, 1, "\nInternal error: achiever cut off while it is the best\n");
#endif
  return false;
}

// The choice of the best achiever of a fact, kept for later choices in the
// same state. A choice rates every action of the fact's achiever list in
// turn (best_action_evaluation), each against the best rating so far; when
// the ratings read nothing but what conditions_memo_for keys a rating by,
// the whole choice is a function of the fact, the level, that key less the
// action, the removal under evaluation, the removed action, and whether
// each condition of the achievers is supported or reached in the relaxed
// plan. Those two sets are read as words under a mask per fact: the words
// holding the conditions of the fact's achievers.
//
// Not kept (the choice is made afresh each time) when a rating also reads:
// comparisons among the conditions, numeric effects (the interference of the
// action), durations or costs evaluated on a level (of any achiever), timed windows, an input
// plan, the fact sets of the per-action mutex count, the per-action rating
// cache, or a trace. The achievers' levels, also read, do not change during
// the local search (only the best-first search resets them, and it is never
// followed by a local search).
struct ConditionWords {
  int32_t first = -1;  // into condition_words: pairs of (word, mask)
  int16_t count = 0;   // pairs
  int8_t built = 0;
  int8_t usable = 0;
  int32_t achievers_first = 0;  // into listed_achievers
  int32_t num_achievers = 0;
};
std::vector<ConditionWords> fact_condition_words;
std::vector<uint32_t> condition_words;

// An action of a fact's achiever list that a kept choice rates (those the
// choice passes over left out), with what its rating reads of the action:
// its conditions, its cost and duration (stored ones: a kept choice has no
// achiever whose cost or duration is evaluated on a level), and its count
// of count_mutex_noop_at_start at mutex_level in the choice epoch
// mutex_epoch.
struct ListedAchiever {
  int32_t a;
  RatedConditions conditions;
  float cost;
  float duration;
  uint32_t mutex_epoch;
  int32_t mutex_level;
  int32_t mutex;
};
std::vector<ListedAchiever> listed_achievers;

// What the lists were built for.
struct ConditionWordsBasis {
  const EfConn* actions = nullptr;
  int num_actions = -1;
  const uint32_t* variable_costs = nullptr;
  int32_t verify_af = 0;
  int32_t optimize = 0;
  uint8_t durative = 0;
  bool operator==(const ConditionWordsBasis&) const = default;
};
ConditionWordsBasis condition_words_basis;

// Pairs beyond which a choice is not kept: the memo's entries have room for
// this many.
constexpr int kMaxChoiceWords = 24;

// Whether action a of fact f's achiever list takes part in the choice of
// f's achiever: a reached action (any with -verify_af) that does not delete
// f itself.
bool rated_achiever_of(int a, int f) {
  if (a < 0) return false;
  if (gef_conn[a].level < 0 && RvR.verify_af == 0) return false;
  return !(gef_conn[a].sf != nullptr && is_fact_in_delete_effects(a, f));
}

const ConditionWords& condition_words_of(int f) {
  const uint32_t* variable_costs = RvR.bit_vect_variable_cost_actions;
  const ConditionWordsBasis basis{gef_conn,      gnum_ef_conn, variable_costs, RvR.verify_af,
                                  RvR.optimize, RvR.durative_actions};
  if (!(condition_words_basis == basis) || (int)fact_condition_words.size() < gnum_ft_conn) {
    fact_condition_words.assign((size_t)gnum_ft_conn, ConditionWords{});
    condition_words.clear();
    listed_achievers.clear();
    condition_words_basis = basis;
  }
  ConditionWords& c = fact_condition_words[(size_t)f];
  if (c.built) return c;
  c.built = 1;
  const FtConn& ft = gft_conn[f];
  bool usable = true;
  std::vector<int32_t> words;
  for (int i = 0; i < ft.num_A && usable; i++) {
    const int a = ft.A[i];
    if (a < 0) continue;
    const EfConn& e = gef_conn[a];
    const RatedConditions& rc = rated_conditions(a);
    if (e.has_numeric_precs || (e.is_numeric && e.num_numeric_effects > 0) ||
        (RvR.variable_durations && e.dur_rvals != nullptr) ||
        (variable_costs != nullptr && test_bit(variable_costs, (size_t)a))) {
      usable = false;
      break;
    }
    const int32_t* cond = rated_conds.data() + rc.first;
    for (int j = 0, n = rc.n_start + rc.n_overall + rc.n_end; j < n; j++) {
      const int p = cond[j];
      if (p < 0) {
        usable = false;
        break;
      }
      words.push_back(p);
    }
  }
  if (!usable) return c;
  std::vector<uint32_t> mask((size_t)gnum_ft_block, 0);
  for (int p : words) mask[(size_t)p >> 5] |= 1u << (p & 31);
  int count = 0;
  for (int w = 0; w < gnum_ft_block; w++) count += mask[(size_t)w] != 0;
  if (count > kMaxChoiceWords) return c;
  c.first = (int32_t)condition_words.size();
  for (int w = 0; w < gnum_ft_block; w++)
    if (mask[(size_t)w] != 0) {
      condition_words.push_back((uint32_t)w);
      condition_words.push_back(mask[(size_t)w]);
    }
  c.count = (int16_t)count;
  c.achievers_first = (int32_t)listed_achievers.size();
  for (int i = 0; i < ft.num_A; i++) {
    const int a = ft.A[i];
    if (!rated_achiever_of(a, f)) continue;
    listed_achievers.push_back(
        ListedAchiever{a, rated_conditions(a), get_action_cost(a, -1, nullptr), get_action_time(a, 0), 0, -1, 0});
  }
  c.num_achievers = (int32_t)listed_achievers.size() - c.achievers_first;
  c.usable = 1;
  return c;
}

// What a choice depends on besides the fact sets.
struct ChoiceKey {
  int32_t f;
  int32_t l;
  int32_t stop_fact;
  int32_t penalized_fact;
  int32_t removal;  // the action whose removal is evaluated, -1 none
  int32_t removed_act;
};

struct alignas(64) ChoiceMemo {
  uint32_t epoch = 0;  // 0: empty
  ChoiceKey key{};
  int32_t best_action = -1;
  EvalCost best{};
  uint32_t sets[2 * kMaxChoiceWords]{};  // per pair: supported, then reached, under the mask
};

constexpr size_t kChoiceMemoSize = 512;  // a power of 2
std::vector<ChoiceMemo> choice_memo;

// The settings a choice reads that the key leaves out; a change of one of
// them starts a new epoch of the choice memo.
struct ChoiceSettings {
  float ins_weight_prec, ins_weight_mutex, weight_mutex;
  bool time_over_cost;
  int32_t verify_af;
  bool operator==(const ChoiceSettings&) const = default;
};
ChoiceSettings choice_settings{};
uint32_t choice_epoch = 0;
uint32_t choice_rating_epoch = 0;

bool choices_kept() {
  return RvR.cri_intermediate_levels == 1 && !RvR.ri_list && !(RvR.verbose && RvR.info_search > 0) &&
         !RvR.fast_best_action_evaluation && !RvR.timed_facts && RvR.input_plan_given != 1 &&
         (RvR.ins_weight_mutex == 0.0f || RvR.mutex_and_additive_effects);
}

uint32_t current_choice_epoch() {
  const uint32_t rating = current_memo_epoch();
  const ChoiceSettings now{RvR.ins_weight_prec, RvR.ins_weight_mutex, RvR.weight_mutex_in_relaxed_plan,
                           RvR.eval_weight_time > RvR.eval_weight_cost, RvR.verify_af};
  if (rating != choice_rating_epoch || !(now == choice_settings) || choice_epoch == 0) {
    choice_rating_epoch = rating;
    choice_settings = now;
    choice_epoch++;
  }
  return choice_epoch;
}

// The loop of the choice: every achiever of f rated against the best so far.
int rate_achievers(int f, int l, EvalCost* B, float t) {
  EvalCost R{};
  int b = -1;
  const FtConn& ft = gft_conn[f];
  for (int i = 0; i < ft.num_A; i++) {
    const int a = ft.A[i];
    if (!rated_achiever_of(a, f)) continue;
    const float added = a == Hvar.removed_act ? 1.0f : 0.0f;
    const auto rate = [&](const EvalCost* bound) {
      if (RvR.fast_best_action_evaluation) evaluate_action_cost_from_list(a, l, &R, bound, t);
      else best_action_evaluation(a, l, &R, bound, t);
      if (added != 0.0f) R.weight += added;
    };
    if (!rated_against_best(a, &R, B, added, rate)) continue;
    if (take_if_better(R, B)) b = a;
    if (B->weight <= 0.0f) break;
  }
  return b;
}

// best_action_evaluation(x.a, l, R, B, t) for a listed achiever of a fact
// whose choice is kept: no comparison, numeric effect, timed window, input
// plan or per-action cache is read, the mutex count is the one of the
// level's needed facts, and the cost and duration are the stored ones. The
// rating of the conditions is not memoized: once the choice is kept, the
// same rating is seldom asked for again in the state.
float rate_listed_achiever(ListedAchiever& x, int l, EvalCost* R, const EvalCost* B, const ChoiceKey& key,
                           uint32_t epoch) {
  R->weight = 0.0f;
  R->num_actions = 0;
  R->act_cost = 0.0f;
  R->act_time = 0.0f;
  R->num_incons_solved = 0;
  const int a = x.a;
  float penalty = key.removal == a ? 2.0f : 0.0f;
  float T = 0.0f;
  if (RvR.ins_weight_prec != 0.0f) {
    Rating r{R, B, false, a, l};
    if (rate_conditions(r, x.conditions, ConditionsKey{a, l, key.stop_fact, key.penalized_fact}, &penalty))
      return r.result;
    T = RvR.ins_weight_prec * R->weight;
  }
  if (RvR.ins_weight_mutex != 0.0f) {
    if (x.mutex_epoch != epoch || x.mutex_level != l) {
      x.mutex = count_mutex_noop_at_start(a, l);
      x.mutex_epoch = epoch;
      x.mutex_level = l;
    }
#ifdef __SANITIZE_ADDRESS__
    if (x.mutex != graph_mutex_noop_at_start(a, l))
      tav_fatal(stdout, 1, "\nInternal error: kept mutex count of action %d at level %d differs\n", a, l);
#endif
    T += RvR.ins_weight_mutex * RvR.weight_mutex_in_relaxed_plan * (float)x.mutex;
  }
  R->weight = T + 0.0f + penalty + 1.0f;
#ifdef __SANITIZE_ADDRESS__
  {
    const float cost = get_action_cost(a, l, nullptr), duration = get_action_time(a, 0);
    if (memcmp(&cost, &x.cost, sizeof cost) != 0 || memcmp(&duration, &x.duration, sizeof duration) != 0)
      tav_fatal(stdout, 1, "\nInternal error: listed cost or duration of action %d differs\n", a);
  }
#endif
  R->act_cost += x.cost;
  R->act_time += x.duration;
  if (R->num_actions < MAXCOST) R->num_actions += 1;
  return R->weight;
}

// rate_achievers(f, l, B, t) for a fact whose choice is kept.
int rate_listed_achievers(const ConditionWords& cw, int l, EvalCost* B, const ChoiceKey& key, uint32_t epoch) {
  EvalCost R{};
  int b = -1;
  ListedAchiever* x = listed_achievers.data() + cw.achievers_first;
  for (int i = 0; i < cw.num_achievers; i++) {
    rate_listed_achiever(x[i], l, &R, B, key, epoch);
    if (x[i].a == key.removed_act) R.weight += 1.0f;
    if (take_if_better(R, B)) b = x[i].a;
    if (B->weight <= 0.0f) break;
  }
  return b;
}

#ifdef __SANITIZE_ADDRESS__
void check_choice_memo(const ChoiceMemo& m, int f, int l, const EvalCost* B0, float t) {
  EvalCost B = *B0;
  const int b = rate_achievers(f, l, &B, t);
  auto same_float = [](float u, float v) { return memcmp(&u, &v, sizeof u) == 0; };
  if (b != m.best_action || !same_float(B.weight, m.best.weight) || B.num_actions != m.best.num_actions ||
      !same_float(B.act_cost, m.best.act_cost) || !same_float(B.act_time, m.best.act_time) ||
      B.num_incons_solved != m.best.num_incons_solved)
    tav_fatal(stdout, 1, "\nInternal error: kept choice of the achiever of fact %d at level %d differs\n", f, l);
}
#endif

}  // namespace

void drop_step_caches_after_graph_change() {
  if (caches_seen_change == ggraph_change_count) return;
  caches_seen_change = ggraph_change_count;
  if (last_best_act_cost != nullptr)
    for (int a = 0; a < gnum_ef_conn; a++) last_best_act_cost[a].step = STEP_UNSET;
  for (int l = 0; l <= MAX_PLAN_LENGTH; l++)
    if (vectlevel[l] != nullptr) vectlevel[l]->next_goals_step = STEP_UNSET;
}

float graph_numeric_interference(int a, int l) {
  const EfConn& e = gef_conn[a];
  if (!e.is_numeric || e.num_numeric_effects <= 0) return 0.0f;
  return memo_of(a, l).interference;
}

int graph_mutex_noop_at_start(int a, int l) {
  GraphMemo& m = memo_of(a, l);
  if (m.mutex_noop < 0) m.mutex_noop = count_mutex_noop_at_start(a, l);
  return m.mutex_noop;
}

int achiever_repetitions(float gap, float amount) {
  if (amount == 0.0f) return MAXCOST;
  const double q = std::ceil((double)gap / (double)amount);
  if (!std::isfinite(q) || q >= (double)MAXCOST) return MAXCOST;
  if (q < 1.0) return 1;
  return (int)q;
}

void update_fact_in_action_cost_list(int a, int, int fact, float value) {
  ActionCostCache& c = last_best_act_cost[a];
  int pos = -1;
  for (int i = 0; i < c.num_precs; i++)
    if (value > c.prec_num_actions[i]) {
      pos = i;
      break;
    }
  if (pos < 0) {
    if (c.num_precs >= 3) return;
    pos = c.num_precs;
  } else {
    for (int i = (c.num_precs < 3 ? c.num_precs : 2); i > pos; i--) {
      c.prec_num_actions[i] = c.prec_num_actions[i - 1];
      c.prec_facts[i] = c.prec_facts[i - 1];
    }
  }
  c.prec_num_actions[pos] = value;
  c.prec_facts[pos] = fact;
  if (c.num_precs < 3) c.num_precs++;
}

float best_action_evaluation(int a, int l, EvalCost* R, const EvalCost* B, float t) {
  R->weight = 0.0f;
  R->num_actions = 0;
  R->act_cost = 0.0f;
  R->act_time = 0.0f;
  R->num_incons_solved = 0;
  const EfConn& ef = gef_conn[a];
  const bool caching = RvR.fast_best_action_evaluation && !ef.has_numeric_precs;
  float penalty = is_removal_of(a) ? 2.0f : 0.0f;
  Rating x{R, B, caching, a, l};

  float T = 0.0f;
  if (RvR.ins_weight_prec != 0.0f) {
    const int repaired = Hvar.constr != nullptr && Hvar.constr->kind == UNSUP_FACT ? Hvar.constr->fact : -1;
    const ConditionsKey key{a, l, RvR.penalize_inconsistence != 0 ? repaired : -1,
                            RvR.penalize_inconsistence == 2 ? repaired : -1};
    ConditionsMemo* m = caching ? nullptr : conditions_memo_for(key);
    if (m != nullptr) {
#ifdef __SANITIZE_ADDRESS__
      check_conditions_memo(*m, key, R, B, penalty);
#endif
      for (int i = 0; i < m->num_rises; i++)
        if (m->rise_weight[i] > B->weight) {
          set_partial(R, memo_rise(*m, i));
          return m->rise_weight[i];
        }
      set_partial(R, m->end);
      if (m->stopped) return kUnusable;
      for (int i = 0; i < m->penalties; i++) penalty += 1.0f;
    } else {
      if (rate_conditions(x, rated_conditions(a), key, &penalty)) return x.result;
    }
    T = RvR.ins_weight_prec * R->weight;
  }

  if (RvR.ins_weight_mutex != 0.0f) {
    const int m = RvR.mutex_and_additive_effects
                      ? graph_mutex_noop_at_start(a, l)
                      : count_mutex_facts(a, Hvar.needed_bit_vect_facts, Hvar.supp_preconds_bit_vect,
                                          Hvar.true_bit_vect_facts);
    T += RvR.ins_weight_mutex * RvR.weight_mutex_in_relaxed_plan * (float)m;
    if (caching) last_best_act_cost[a].num_mutex = m;
  } else if (caching) {
    last_best_act_cost[a].num_mutex = 0;
  }

  if (RvR.timed_facts && RvR.bit_vect_timed_prec_actions != nullptr &&
      test_bit(RvR.bit_vect_timed_prec_actions, (size_t)a)) {
    int n = 0;
    const float s = search_for_pc_intervals(a, 0, &n, R->act_time);
    if (n > 0) {
      T += (float)n;
      R->act_cost += 10.0f;
      R->act_time += 10.0f;
    }
    if (s > 0.0f && s > R->act_time) R->act_time = s;
  }

  if (RvR.input_plan_given == 1 && Hvar.input_plan_uses != nullptr && Hvar.input_plan_uses[a] < 1 &&
      RvR.weight_input_plan_cost != 0.0f)
    penalty += (float)RvR.penalization_coeff;

  R->weight = T + graph_numeric_interference(a, l) + penalty + 1.0f;
  R->act_cost += get_action_cost(a, l, nullptr);
  R->act_time += get_action_time(a, 0);
  if (caching) last_best_act_cost[a].act_time = R->act_time;
  if (R->num_actions < MAXCOST) R->num_actions += 1;

  float result = R->weight;
  if (t < FLT_MAX && RvR.timed_facts) {
    for (int r = 0; r < gnum_timed_facts; r++) {
      if (gtimed_fct_bitarray == nullptr || gtimed_fct_bitarray[r] == nullptr) continue;
      for (int i = 0; i < gnum_tmd_interval[r]; i++)
        if (test_bit(gtimed_fct_bitarray[r], (size_t)i) && gtimed_fct_vect[r][i].slack < t + R->act_time)
          result += 1.0f;
    }
  }
  return result;
}

float evaluate_action_cost_from_list(int a, int l, EvalCost* R, const EvalCost* B, float t) {
  drop_step_caches_after_graph_change();
  if (gef_conn[a].has_numeric_precs) return best_action_evaluation(a, l, R, B, t);
  ActionCostCache& c = last_best_act_cost[a];
  if (c.step != RvR.total_num_try || c.level != l) {
    c.num_precs = 0;
    c.step = RvR.total_num_try;
    c.level = l;
    return best_action_evaluation(a, l, R, B, t);
  }
  for (int i = 0; i < c.num_precs; i++) {
    if (reached(c.prec_facts[i])) continue;
    const float v = c.prec_num_actions[i];
    R->weight = v + 1.0f + (float)c.num_mutex;
    R->num_actions = (int)v;
    R->act_cost = v + get_action_cost(a, l, nullptr);
    R->act_time = c.act_time;
    R->num_incons_solved = 0;
    return R->weight;
  }
  return best_action_evaluation(a, l, R, B, t);
}

int choose_best_achiever(int f, int l, EvalCost* B, float t) {
  if (!choices_kept()) return rate_achievers(f, l, B, t);
  const ConditionWords& cw = condition_words_of(f);
  if (!cw.usable) return rate_achievers(f, l, B, t);
  if (choice_memo.empty()) choice_memo.resize(kChoiceMemoSize);

  const int repaired = Hvar.constr != nullptr && Hvar.constr->kind == UNSUP_FACT ? Hvar.constr->fact : -1;
  const ChoiceKey key{f,
                      l,
                      RvR.ins_weight_prec != 0.0f && RvR.penalize_inconsistence != 0 ? repaired : -1,
                      RvR.ins_weight_prec != 0.0f && RvR.penalize_inconsistence == 2 ? repaired : -1,
                      Hvar.action != nullptr && Hvar.action->constraint_type == C_T_REMOVE_ACTION
                          ? Hvar.action->act_pos
                          : -1,
                      Hvar.removed_act};
  uint32_t sets[2 * kMaxChoiceWords];
  const uint32_t* pairs = condition_words.data() + cw.first;
  const uint32_t* supported = Hvar.true_bit_vect_facts;
  const uint32_t* reached_set = Hvar.bit_vect_facts;
  uint64_t h = (uint64_t)(uint32_t)f * 0x9E3779B97F4A7C15ull ^ (uint64_t)(uint32_t)l * 0xC2B2AE3D27D4EB4Full;
  for (int i = 0; i < cw.count; i++) {
    const uint32_t w = pairs[2 * i], mask = pairs[2 * i + 1];
    sets[2 * i] = supported[w] & mask;
    sets[2 * i + 1] = reached_set[w] & mask;
    h = (h ^ (sets[2 * i] * 0x85EBCA77u) ^ ((uint64_t)sets[2 * i + 1] << 29)) * 0xFF51AFD7ED558CCDull;
  }
  h ^= (uint64_t)(uint32_t)key.removal * 0x9E3779B1u + (uint64_t)(uint32_t)key.removed_act +
       ((uint64_t)(uint32_t)key.stop_fact << 32);
  h ^= h >> 31;
  const uint32_t epoch = current_choice_epoch();
  ChoiceMemo& m = choice_memo[(size_t)(h & (kChoiceMemoSize - 1))];
  const size_t set_bytes = sizeof(uint32_t) * 2 * (size_t)cw.count;
  if (m.epoch == epoch && memcmp(&m.key, &key, sizeof key) == 0 && memcmp(m.sets, sets, set_bytes) == 0) {
#ifdef __SANITIZE_ADDRESS__
    check_choice_memo(m, f, l, B, t);
#endif
    B->weight = m.best.weight;
    B->num_actions = m.best.num_actions;
    B->act_cost = m.best.act_cost;
    B->act_time = m.best.act_time;
    B->num_incons_solved = m.best.num_incons_solved;
    return m.best_action;
  }
#ifdef __SANITIZE_ADDRESS__
  const EvalCost B0 = *B;
#endif
  const int b = rate_listed_achievers(cw, l, B, key, epoch);
#ifdef __SANITIZE_ADDRESS__
  {
    ChoiceMemo fresh;
    fresh.best_action = b;
    fresh.best = *B;
    check_choice_memo(fresh, f, l, &B0, t);
  }
#endif
  m.epoch = epoch;
  m.key = key;
  m.best_action = b;
  m.best = *B;
  memcpy(m.sets, sets, set_bytes);
  return b;
}

int choose_best_action_for_unsup_num_fact(int comparison, int l, int* b_out, int* bl_out, EvalCost* B, int al,
                                          float t) {
  const int k = comparison < 0 ? -comparison : comparison;
  B->weight = B->act_cost = B->act_time = FLT_MAX;
  B->num_incons_solved = 0;
  static int list[MAX_NUM_ACTIONS_LIST + 1];
  list[MAX_NUM_ACTIONS_LIST] = 0;
  create_neighborhood_for_compvar(k, 1, 0, list, 1, l);
  int count = list[MAX_NUM_ACTIONS_LIST];
  if (count > MAX_NUM_ACTIONS_LIST) count = MAX_NUM_ACTIONS_LIST;
  if (count <= 0) return -1;

  const CompositeNumVar& cmp = gcomp_var[k];
  const float* mx = Hvar.common_level_max_values;
  const float* mn = Hvar.common_level_min_values;
  int b = -1, bl = 0, best_n = 1, n = 1;
  EvalCost R{};
  // Most achievers in the list change the variable by the same amount:
  // their repetitions are worked out once.
  KeptRepetitions repeats;
  for (int i = 0; i < count; i++) {
    const int m = list[i];
    if (m < 0 || m >= gnum_ef_conn) continue;
    const EfConn& ef = gef_conn[m];
    n = 1;
    for (int j = 0; j < ef.num_numeric_effects; j++) {
      const DescNumEff& d = ef.numeric_effects[j];
      if (d.lval < 0 || Numeric.affects == nullptr || Numeric.affects[d.lval] == nullptr ||
          !test_bit(Numeric.affects[d.lval], (size_t)k))
        continue;
      const CompositeNumVar& e = gcomp_var_effects[d.effect];
      const float amount = e.second_op >= 0 ? mx[e.second_op] : 0.0f;
      const int x = cmp.first_op, y = cmp.second_op;
      switch (e.op) {
        case INCREASE_OP:
        case DECREASE_OP: {
          const float gap = e.op == INCREASE_OP ? mn[y] - mx[x] : mx[y] - mn[x];
          if (!repeats.same(e.op, gap, amount)) repeats.keep(e.op, gap, amount, repetitions_of(e.op, gap, amount));
#ifdef __SANITIZE_ADDRESS__
          if (repeats.n != repetitions_of(e.op, gap, amount))
            tav_fatal(stdout, 1, "\nInternal error: kept repetitions of an achiever of %d differ\n", k);
#endif
          n = repeats.n;
          break;
        }
        case ASSIGN_OP: n = 1; break;
        case SCALE_UP_OP:
        case SCALE_DOWN_OP:
          tav_fatal(stdout, 1, "\nThis version of TAV doesn't support SCALE_UP and SCALE_DOWN effects\n");
        default: break;
      }
      break;
    }
    if (n < 1) n = 1;
    if (m == Hvar.removed_act && count > 1) continue;
    if (ef.level < 0 || ef.level > l) continue;
    if (RvR.heuristic <= 3) {
      // The quick estimate of the max-combined evaluation; n not added.
      R.weight = fast_insertion_action_cost(m, l, al);
      R.act_cost = get_action_cost(m, l, nullptr);
      R.act_time = get_action_time(m, l);
      R.num_incons_solved = 0;
    } else {
      const auto rate = [&](const EvalCost* bound) {
        if (RvR.fast_best_action_evaluation) evaluate_action_cost_from_list(m, l, &R, bound, t);
        else best_action_evaluation(m, l, &R, bound, t);
        R.weight += (float)n;
      };
      if (!rated_against_best(m, &R, B, (float)n, rate)) continue;
    }
    if (beats(R, *B)) {
      B->weight = R.weight;
      B->num_incons_solved = R.num_incons_solved;
      B->act_cost = R.act_cost + (float)n * get_action_cost(m, l, nullptr);
      B->act_time = R.act_time + (float)n * get_action_time(m, l);
      b = m;
      bl = l;
      best_n = n;
    }
    if (B->weight <= 0.0f) break;
  }
  *b_out = b;
  *bl_out = b >= 0 ? bl : 0;
  return b >= 0 ? best_n : n;
}

float time_f(int p, int l) {
  GraphLevel* gl = (l >= 0 && l <= MAX_PLAN_LENGTH) ? vectlevel[l] : nullptr;
  return gl != nullptr ? gl->fact[p].time_f : 0.0f;
}
