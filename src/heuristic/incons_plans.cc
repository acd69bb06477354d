#include "heuristic/incons_plans.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/heuristic_callbacks.h"
#include "graph/mutex_level.h"
#include "graph/numeric.h"
#include "graph/ordering.h"
#include "graph/plan_change.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "heuristic/achievers.h"
#include "heuristic/action_lists.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/numeric_estimates.h"
#include "heuristic/relaxed_cost.h"
#include "model/mutex.h"
#include "model/queries.h"

namespace {

// What one ranking of an unsupported fact (an outermost compute_constr_fact
// and its nested calls) reads again and again. The ranking only reads the
// plan, so what is taken here at the outermost call holds until it ends;
// while a caller ranks several facts on one plan (hold_plan_for_ranking),
// it holds for all of them.
//
// The levels that hold an action, from the top down, with the action, its
// end time and, when it cannot vary, its duration.
struct LevelBelow {
  int level;
  int action;
  bool split_part;      // the start or end part of a split action
  bool fixed_duration;  // duration read once (else read at its use)
  float end_time;
  float duration;
};
// Levels below levels_top; action_levels_below..+num_levels_below: those
// below the current l0.
std::vector<LevelBelow> levels_taken;
int levels_top = -1;
const LevelBelow* action_levels_below = nullptr;
size_t num_levels_below = 0;
// Facts and levels of the unsupported facts, in the order of the list.
struct OpenFact {
  int fact;
  int level;
};
std::vector<OpenFact> unsup_taken;
bool unsup_taken_valid = false;
// The open facts at or above the current l0, other than the repaired one
// (open_excluded), counted for the ranking of an achiever. The entries of
// unsup_taken are kept ordered by level from the top down (open_by_level);
// the first open_included of them, those at or above l0, are entered in
// open_fact_count (per fact, its entries) and open_fact_bits (the facts
// with at least one), and a new l0 enters or takes out only the entries
// between the two levels. The repaired fact is left out when counting.
std::vector<OpenFact> open_by_level;
size_t open_included = 0;
int open_excluded = -1;
std::vector<uint32_t> open_fact_bits;
std::vector<int> open_fact_count;
// The list of the open facts (their entries other than the repaired one),
// made on demand for the current ranking.
std::vector<int> open_facts_above;
bool open_list_made = false;
// Callers that rank on a plan they do not change.
int ranking_holders = 0;
// While the plan is held: for each action asked about, a bit per entry of
// levels_taken, set when the action conflicts with the action there (one
// word per 64 entries, at mask_start[action] in mask_words; -1: not asked
// yet). The achievers of the facts ranked on one plan are mostly the same
// few actions.
std::vector<int> mask_start;
std::vector<int> masked_actions;
std::vector<uint64_t> mask_words;
// With the masks, while the kinds of the orderings are not read (advanced
// time below 2), for each entry i of levels_taken (at latest_start[action]
// + i): the latest end time of the conflicting actions from i on, and
// whether that maximum stands for the walk over them, which it does when
// each of them has a duration read once and an end time that is neither
// zero nor NaN (no two of them can then give different floats for their
// maximum in another order).
std::vector<int> latest_start;
// The first entry from which the mask and the latest ends of an action are
// made.
std::vector<size_t> mask_from;
std::vector<float> latest_end;
std::vector<uint8_t> latest_exact;
// The entries of levels_taken whose action's duration is read at its level
// each time (not once), in the order of the list.
std::vector<uint32_t> varying_entries;

// Best achiever of f following the record at level l + 1; *found: the
// level the record came from. -1 when none.
int best_achiever(int f, int l, int* found) {
  dg_inform* d = nullptr;
  *found = get_dg_fact_cost(f, l + 1, &d);
  if (d == nullptr || d->best_act < 0) return -1;
  return d->best_act;
}

bool reached(int p) { return test_bit(Hvar.bit_vect_facts, (size_t)p); }
void reach(int p) { set_bit(Hvar.bit_vect_facts, (size_t)p); }

bool is_split_part(int a) {
  const int m = gef_conn[a].split_mark;
  return m == SPLIT_MARK_START || m == SPLIT_MARK_END;
}

// check_mutex_action(b, x.level): the ground model's action mutex read
// directly where neither action is a part of a split action.
bool conflicts_with_level(int b, bool b_split, const LevelBelow& x) {
  if (RvR.mutex_mode == 0 && !b_split && !x.split_part) return ef_ef_mutex_bit(b, x.action);
  return check_mutex_action(b, x.level) >= 0;
}

void read_levels_below(int l0, std::vector<LevelBelow>* out) {
  out->clear();
  for (int j = l0 - 1; j >= 0; j--) {
    const ActionNode& act = vectlevel[j]->action;
    const int a = act.position;
    if (a < 0) continue;
    LevelBelow x{j, a, is_split_part(a), action_time_is_fixed(a), act.time_f, 0.0f};
    if (x.fixed_duration) x.duration = get_action_time(a, j);
    out->push_back(x);
  }
}

void read_unsup_facts(std::vector<OpenFact>* out) {
  out->clear();
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    const Inconsistence* e = unsup_fact[i];
    if (e == nullptr || e->fact < 0 || e->level == nullptr) continue;
    out->push_back({e->fact, *e->level});
  }
}

#ifdef __SANITIZE_ADDRESS__
// Checks that a plan held for a ranking did not change under it (in the
// sanitizer build, where the tests run).
void check_held_plan(int l0) {
  static std::vector<LevelBelow> levels;
  static std::vector<OpenFact> facts;
  read_levels_below(l0, &levels);
  bool same = levels.size() == num_levels_below;
  for (size_t i = 0; same && i < levels.size(); i++) {
    const LevelBelow& x = levels[i];
    const LevelBelow& y = action_levels_below[i];
    same = x.level == y.level && x.action == y.action && x.end_time == y.end_time && x.duration == y.duration;
  }
  read_unsup_facts(&facts);
  same = same && facts.size() == unsup_taken.size();
  for (size_t i = 0; same && i < facts.size(); i++)
    same = facts[i].fact == unsup_taken[i].fact && facts[i].level == unsup_taken[i].level;
  if (!same) tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The plan changed during a ranking.\n");
}
#endif

void drop_conflict_masks() {
  for (int a : masked_actions) mask_start[(size_t)a] = latest_start[(size_t)a] = -1;
  masked_actions.clear();
  mask_words.clear();
  latest_end.clear();
  latest_exact.clear();
}

// The first entry of levels_taken below the current l0.
size_t first_below() { return (size_t)(action_levels_below - levels_taken.data()); }

// The conflicts of action b with the levels taken, while the plan is held:
// valid from entry `first` on (the entries below the current l0); entries
// are added upwards as rankings at higher levels ask for them.
const uint64_t* conflict_mask(int b, bool b_split, size_t first) {
  if (mask_start.size() != (size_t)gnum_ef_conn) {
    mask_start.assign((size_t)gnum_ef_conn, -1);
    latest_start.assign((size_t)gnum_ef_conn, -1);
    mask_from.assign((size_t)gnum_ef_conn, 0);
    masked_actions.clear();
    mask_words.clear();
    latest_end.clear();
    latest_exact.clear();
  }
  const size_t n = levels_taken.size();
  int& start = mask_start[(size_t)b];
  if (start < 0) {
    start = (int)mask_words.size();
    masked_actions.push_back(b);
    mask_words.resize(mask_words.size() + (n + 63) / 64, 0);
    mask_from[(size_t)b] = n;
    if (RvR.advanced_time < 2) {
      const size_t at = latest_end.size();
      latest_start[(size_t)b] = (int)at;
      latest_end.resize(at + n);
      latest_exact.resize(at + n);
    }
  }
  size_t& from = mask_from[(size_t)b];
  if (first < from) {
    uint64_t* m = mask_words.data() + start;
    const bool plain = RvR.mutex_mode == 0 && !b_split;
    const int at = latest_start[(size_t)b];
    // The latest end and its exactness from `from` on, carried upwards.
    float latest = from < n && at >= 0 ? latest_end[(size_t)at + from] : -HUGE_VALF;
    bool exact = from < n && at >= 0 ? latest_exact[(size_t)at + from] != 0 : true;
    for (size_t i = from; i-- > first;) {
      const LevelBelow& x = levels_taken[i];
      const bool c = plain && !x.split_part ? ef_ef_mutex_bit(b, x.action) : conflicts_with_level(b, b_split, x);
      if (c) m[i >> 6] |= uint64_t{1} << (i & 63);
      if (at < 0) continue;
      if (c) {
        const float e = x.end_time;
        if (!x.fixed_duration || e == 0.0f || e != e) exact = false;
        else if (e > latest) latest = e;
      }
      latest_end[(size_t)at + i] = latest;
      latest_exact[(size_t)at + i] = exact ? 1 : 0;
    }
    from = first;
  }
#ifdef __SANITIZE_ADDRESS__
  for (size_t i = first; i < n; i++)
    if (((mask_words[(size_t)start + (i >> 6)] >> (i & 63)) & 1) != (conflicts_with_level(b, b_split, levels_taken[i]) ? 1u : 0u))
      tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   A conflict mask is out of date.\n");
#endif
  return mask_words.data() + start;
}

// The latest end time of the actions below l0 that conflict with b, into
// *latest, when it stands for the walk over them (-inf without any); else
// false.
bool latest_conflicting_end(int b, float* latest) {
  if (ranking_holders == 0 || RvR.advanced_time >= 2) return false;
  const size_t first = first_below();
  conflict_mask(b, is_split_part(b), first);
  const int at = latest_start[(size_t)b];
  if (at < 0) return false;
  if (first >= levels_taken.size()) {
    *latest = -HUGE_VALF;
    return true;
  }
  if (latest_exact[(size_t)at + first] == 0) return false;
  *latest = latest_end[(size_t)at + first];
  return true;
}

// Calls fn(x) for the levels below l0 whose action conflicts with b, from
// the top down.
template <typename Fn>
void each_conflicting_level_below(int b, Fn fn) {
  const bool b_split = is_split_part(b);
  if (ranking_holders == 0) {
    for (size_t i = 0; i < num_levels_below; i++)
      if (conflicts_with_level(b, b_split, action_levels_below[i])) fn(action_levels_below[i]);
    return;
  }
  const size_t first = first_below();
  const uint64_t* m = conflict_mask(b, b_split, first);
  const size_t end = levels_taken.size();
  for (size_t w = first >> 6; w * 64 < end; w++) {
    uint64_t bits = m[w];
    if (w == (first >> 6)) bits &= ~uint64_t{0} << (first & 63);
    for (; bits != 0; bits &= bits - 1) fn(levels_taken[w * 64 + (size_t)__builtin_ctzll(bits)]);
  }
}

// The open facts just read: ordered by level, none entered yet.
void enter_open_facts() {
  for (size_t i = 0; i < open_included; i++) open_fact_count[(size_t)open_by_level[i].fact] = 0;
  open_included = 0;
  open_fact_bits.assign((size_t)gnum_ft_block, 0);
  if (open_fact_count.size() < (size_t)gnum_ft_block * 32) open_fact_count.resize((size_t)gnum_ft_block * 32, 0);
  open_by_level = unsup_taken;
  std::stable_sort(open_by_level.begin(), open_by_level.end(),
                   [](const OpenFact& x, const OpenFact& y) { return x.level > y.level; });
}

// Enters the entries at or above l0 and takes out those below it.
void move_open_threshold(int l0) {
  while (open_included < open_by_level.size() && open_by_level[open_included].level >= l0) {
    const size_t g = (size_t)open_by_level[open_included++].fact;
    if (open_fact_count[g]++ == 0) set_bit(open_fact_bits.data(), g);
  }
  while (open_included > 0 && open_by_level[open_included - 1].level < l0) {
    const size_t g = (size_t)open_by_level[--open_included].fact;
    if (--open_fact_count[g] == 0) clear_bit(open_fact_bits.data(), g);
  }
}

// The entries of the repaired fact among those entered.
int excluded_entries() {
  return open_excluded >= 0 && (size_t)open_excluded < open_fact_count.size() ? open_fact_count[(size_t)open_excluded]
                                                                              : 0;
}

// The list of the open facts above, in the order of unsup_fact.
const std::vector<int>& open_fact_list() {
  if (!open_list_made) {
    open_facts_above.clear();
    const int l0 = open_included > 0 ? open_by_level[open_included - 1].level : INT_MAX;
    for (const OpenFact& o : unsup_taken)
      if (o.fact != open_excluded && o.level >= l0) open_facts_above.push_back(o.fact);
    open_list_made = true;
  }
  return open_facts_above;
}

// Takes the levels below l0 and the open facts above it for a ranking.
void take_plan_for_ranking(int r, int l0) {
  const bool held = ranking_holders > 0;
  if (!held || levels_top < l0) {
    // A held plan is read once from its top: the rankings ask for the
    // levels below the levels of the open facts, up to the goal level.
    const int top = held ? std::max(l0, RvR.curr_plan_length) : l0;
    read_levels_below(top, &levels_taken);
    levels_top = held ? top : -1;
    varying_entries.clear();
    for (size_t i = 0; i < levels_taken.size(); i++)
      if (!levels_taken[i].fixed_duration) varying_entries.push_back((uint32_t)i);
    drop_conflict_masks();
  }
  // The levels are listed from the top down: skip those at or above l0.
  const auto first = std::partition_point(levels_taken.begin(), levels_taken.end(),
                                          [l0](const LevelBelow& x) { return x.level >= l0; });
  action_levels_below = levels_taken.data() + (first - levels_taken.begin());
  num_levels_below = (size_t)(levels_taken.end() - first);
  const bool read_now = !held || !unsup_taken_valid;
  if (read_now) {
    read_unsup_facts(&unsup_taken);
    unsup_taken_valid = held;
  }
#ifdef __SANITIZE_ADDRESS__
  if (held) check_held_plan(l0);
#endif
  if (read_now) enter_open_facts();
  move_open_threshold(l0);
  open_excluded = r;
  open_list_made = false;
}

float fact_time(int p, int l) {
  GraphLevel* gl = (l >= 0 && l <= MAX_PLAN_LENGTH) ? vectlevel[l] : nullptr;
  return gl != nullptr ? gl->fact[p].time_f : 0.0f;
}

// A new relaxed plan on the state of level l.
void new_plan_at(int l) {
  local_search.continue_eval = 1;
  local_search.bounded_eval = 0;
  reset_relaxed_plan_state();
  GraphLevel* gl = vectlevel[l];
  const size_t n = (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0);
  if (n > 0 && gl->numeric.values != nullptr && Hvar.common_level_max_values != nullptr) {
    memcpy(Hvar.common_level_max_values, gl->numeric.values, n * sizeof(float));
    memcpy(Hvar.common_level_min_values, gl->numeric.values, n * sizeof(float));
  }
  if (Hvar.common_level_bit_vect_cvars != nullptr) reset_bitarray(Hvar.common_level_bit_vect_cvars, bit_words(n));
  memcpy(Hvar.true_bit_vect_facts, gl->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
  memcpy(Hvar.needed_bit_vect_facts, gl->prec_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
}

// Step 3 of the lookahead: the open needs from level l on.
void cost_open_needs(int l, bool pass_true_at_l) {
  const uint32_t* needed = vectlevel[l]->prec_vect;
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    Inconsistence* e = unsup_fact[i];
    if (e == nullptr || e->level == nullptr || *e->level < l) continue;
    const int f = e->fact;
    if (f < 0 || !test_bit(needed, (size_t)f)) continue;
    if (pass_true_at_l && fact_is_supported(f, l)) continue;
    if (is_fact_supported_in_relaxed_plan(f) || reached(f)) continue;
    build_fast_relaxed_plan_for_fact(f, l, l);
  }
}

// The conditions of b in order (at start, then over-all and at end not
// added at start), with a flag for over-all ones.
template <typename Fn>
void each_condition(int b, Fn fn) {
  for (int p : pc_start(b)) fn(p, 0);
  for (int p : pc_overall(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) fn(p, 1);
  for (int p : pc_end(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) fn(p, 2);
}

void reach_adds(IntSpan adds) {
  for (int a : adds)
    if (a >= 0) reach(a);
}

// The detailed traces of the relaxed plans built here.
bool detail() { return RvR.info_search > 4 && RvR.verbose; }

void trace_action_in_plan(int b) {
  if (detail()) printf("\n Insert ACTION in relaxed plan %d -- %s ", b, print_op_name_string(b, temp_name));
}

// The at-start adds of b, set in the relaxed plan's fact set.
void reach_start_adds(int b) {
  for (int a : add_start(b)) {
    if (a < 0) continue;
    reach(a);
    if (detail()) printf("\n Insert fact %d-- %s ", a, print_ft_name_string(a, temp_name));
  }
}

// The open facts above that action b is mutex with, counted with their
// repetitions in the list.
int count_threatened_open_facts(int b) {
  const uint32_t* b_mutex = gef_conn[b].ft_mutex;
  if (b_mutex == nullptr) return 0;
  int n = 0;
  const int excluded = excluded_entries();
  const size_t listed = open_included - (size_t)excluded;
  if (detail() || (size_t)gnum_ft_block > listed) {
    for (int g : open_fact_list()) {
      if (!test_bit(b_mutex, (size_t)g)) continue;
      n++;
      if (detail()) {
        printf("\n -------> Constr : fact %d __ %s", g, print_ft_name_string(g, temp_name));
        printf("  action %s ", print_op_name_string(b, temp_name));
      }
    }
    return n;
  }
  for (int w = 0; w < gnum_ft_block; w++)
    for (uint32_t bits = b_mutex[w] & open_fact_bits[(size_t)w]; bits != 0; bits &= bits - 1)
      n += open_fact_count[(size_t)w * 32 + (size_t)__builtin_ctz(bits)];
  if (excluded > 0 && test_bit(b_mutex, (size_t)open_excluded)) n -= excluded;
#ifdef __SANITIZE_ADDRESS__
  int walked = 0;
  for (int g : open_fact_list())
    if (test_bit(b_mutex, (size_t)g)) walked++;
  if (walked != n || open_fact_list().size() != listed)
    tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The counts of the open facts differ from the list.\n");
#endif
  return n;
}

}  // namespace

float compute_constr_fact(int r, int f, int l, int reset, int l0, float* cost, float* time) {
  if (reset) {
    reset_bitarray(Hvar.threated_bit_vect_facts, (size_t)gnum_ft_block);
    reset_bitarray(Hvar.bit_vect_actions, (size_t)gnum_ef_block);
    reset_bitarray(Hvar.bit_vect_facts, (size_t)gnum_ft_block);
    *cost = 0.0f;
    *time = 0.0f;
    // The nested calls share r and l0 and leave the plan as it is: the
    // levels below l0 that hold an action and the open facts above are
    // found once, here.
    take_plan_for_ranking(r, l0);
  }
  if (f < 0) return 0.0f;
  int lf = 0;
  const int b = best_achiever(f, l, &lf);
  if (b < 0 || test_bit(Hvar.bit_vect_actions, (size_t)b)) return 0.0f;
  set_bit(Hvar.bit_vect_actions, (size_t)b);
  *cost += RvR.verify_inc_choice ? 1.0f : get_action_cost(b, l, nullptr);
  if (detail()) printf("\n Comp CF insert action %d -- %s ", b, print_op_name_string(b, temp_name));

  int n = count_threatened_open_facts(b);

  float s = 0.0f;
  const float db_l = get_action_time(b, l);
  each_condition(b, [&](int p, int kind) {
    if (p < 0) return;
    if (kind == 2) s = fmax_exact(s, fact_time(p, l) - db_l);
    else s = fmax_exact(s, fact_time(p, l));
    const int truth_level = kind == 1 ? l0 : lf;
    if (fact_is_supported(p, truth_level) || reached(p)) return;
    float child_time = 0.0f;
    n += (int)compute_constr_fact(r, p, lf, 0, l0, cost, &child_time);
    s = fmax_exact(s, child_time);
  });

  const float d_b = get_action_time(b, l0);
  float latest = 0.0f;
  const bool by_latest = latest_conflicting_end(b, &latest);
#ifdef __SANITIZE_ADDRESS__
  const float s_before = s;
#else
  if (by_latest) s = fmax_exact(s, latest);
  else
#endif
  each_conflicting_level_below(b, [&](const LevelBelow& x) __attribute__((always_inline)) {
    const int j = x.level;
    const int aj = x.action;
    const float e = x.end_time;
    const float d_j = x.fixed_duration ? x.duration : get_action_time(aj, j);
    if (RvR.advanced_time < 2) {
      s = fmax_exact(s, e);
      return;
    }
    switch (Econstraint_type(aj, j, b, -1)) {
      case 1: s = fmax_exact(s, e); break;
      case 3: s = fmax_exact(s, e - d_b); break;
      case 4: s = fmax_exact(s, e - d_j); break;
      case 5: s = fmax_exact(s, e - d_j - d_b); break;
      case 2: s = fmax_exact(s, d_b < d_j ? e - d_b : e - d_j); break;
      default: break;
    }
  });
#ifdef __SANITIZE_ADDRESS__
  // The walk above ran: the latest end time must give the same float.
  if (by_latest) {
    const float t = fmax_exact(s_before, latest);
    if (std::memcmp(&t, &s, sizeof t) != 0)
      tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The latest conflicting end differs from the walk.\n");
  }
#endif
  *time = s + d_b;
  reach_adds(add_end(b));
  reach_adds(add_start(b));

  if (RvR.i_choice == 23 && gef_conn[b].ft_mutex != nullptr) {
    const uint32_t* tv = vectlevel[l0]->fact_vect;
    for (int w = 0; w < gnum_ft_block; w++) {
      uint32_t bits = tv[w] & gef_conn[b].ft_mutex[w] & ~Hvar.threated_bit_vect_facts[w];
      n += __builtin_popcount(bits);
      Hvar.threated_bit_vect_facts[w] |= bits;
      for (int bit = 31; detail() && bit >= 0; bit--)
        if ((bits >> bit) & 1u)
          printf("\n  ME %d  act %d -- %s level %d ", 32 * w + bit, b, print_op_name_string(b, temp_name), l0);
    }
  }
  if (reset && RvR.info_search > 1 && RvR.verbose) {
    printf("\n CCF Fact %d - %s level %d ", f, print_ft_name_string(f, temp_name), l);
    printf("  Total constr %d, cost %f ", n, (double)*cost);
  }
  return (float)n;
}

namespace {

// The writes of compute_constr_fact(r, f, l, 0, l0) in the same order: the
// same achievers taken, their costs and durations read at the same levels
// (a cost or duration evaluated on a level's values is stored in the
// action's record), the durations of the conflicting actions below l0 read
// at their levels as the walk over them reads them, and the same facts and
// actions set. The rest of it (the open facts threatened, the times) only
// makes its value.
void constr_fact_writes_from(int f, int l, int l0) {
  if (f < 0) return;
  int lf = 0;
  const int b = best_achiever(f, l, &lf);
  if (b < 0 || test_bit(Hvar.bit_vect_actions, (size_t)b)) return;
  set_bit(Hvar.bit_vect_actions, (size_t)b);
  if (!RvR.verify_inc_choice) (void)get_action_cost(b, l, nullptr);
  (void)get_action_time(b, l);
  each_condition(b, [&](int p, int kind) {
    if (p < 0) return;
    const int truth_level = kind == 1 ? l0 : lf;
    if (fact_is_supported(p, truth_level) || reached(p)) return;
    constr_fact_writes_from(p, lf, l0);
  });
  (void)get_action_time(b, l0);
  const bool b_split = is_split_part(b);
  const size_t first = first_below();
  for (uint32_t i : varying_entries) {
    if (i < first) continue;
    const LevelBelow& x = levels_taken[i];
    if (conflicts_with_level(b, b_split, x)) (void)get_action_time(x.action, x.level);
  }
  reach_adds(add_end(b));
  reach_adds(add_start(b));
  if (RvR.i_choice == 23 && gef_conn[b].ft_mutex != nullptr) {
    const uint32_t* tv = vectlevel[l0]->fact_vect;
    for (int w = 0; w < gnum_ft_block; w++)
      Hvar.threated_bit_vect_facts[w] |= tv[w] & gef_conn[b].ft_mutex[w];
  }
}

}  // namespace

bool constr_fact_writes_stand_for_ranking() { return !(RvR.verbose && RvR.info_search > 1); }

void constr_fact_writes(int r, int f, int l) {
  reset_bitarray(Hvar.threated_bit_vect_facts, (size_t)gnum_ft_block);
  reset_bitarray(Hvar.bit_vect_actions, (size_t)gnum_ef_block);
  reset_bitarray(Hvar.bit_vect_facts, (size_t)gnum_ft_block);
  take_plan_for_ranking(r, l);
  constr_fact_writes_from(f, l, l);
#ifdef __SANITIZE_ADDRESS__
  // The ranking itself, made again from here, must leave the same sets and
  // the same costs and durations in the action records.
  const size_t fw = (size_t)gnum_ft_block, aw = (size_t)gnum_ef_block, na = (size_t)gnum_ef_conn;
  const std::vector<uint32_t> facts(Hvar.bit_vect_facts, Hvar.bit_vect_facts + fw);
  const std::vector<uint32_t> actions(Hvar.bit_vect_actions, Hvar.bit_vect_actions + aw);
  const std::vector<uint32_t> threatened(Hvar.threated_bit_vect_facts, Hvar.threated_bit_vect_facts + fw);
  std::vector<float> costs(na), durations(na);
  for (size_t a = 0; a < na; a++) costs[a] = gef_conn[a].cost, durations[a] = gef_conn[a].duration;
  float c = 0.0f, t = 0.0f;
  compute_constr_fact(r, f, l, 1, l, &c, &t);
  bool same = memcmp(facts.data(), Hvar.bit_vect_facts, fw * sizeof(uint32_t)) == 0 &&
              memcmp(actions.data(), Hvar.bit_vect_actions, aw * sizeof(uint32_t)) == 0 &&
              memcmp(threatened.data(), Hvar.threated_bit_vect_facts, fw * sizeof(uint32_t)) == 0;
  for (size_t a = 0; same && a < na; a++)
    same = memcmp(&costs[a], &gef_conn[a].cost, sizeof(float)) == 0 &&
           memcmp(&durations[a], &gef_conn[a].duration, sizeof(float)) == 0;
  if (!same)
    tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The writes of a ranking differ from the ranking.\n");
#endif
}

void hold_plan_for_ranking() { ranking_holders++; }

void release_plan_after_ranking() {
  if (ranking_holders > 0) ranking_holders--;
  if (ranking_holders > 0) return;
  levels_top = -1;
  unsup_taken_valid = false;
  drop_conflict_masks();
}

int build_fast_relaxed_plan_for_fact(int f, int l, int x) {
  if (f < 0 || is_fact_supported_in_relaxed_plan(f)) return 0;
  int lf = 0;
  const int b = best_achiever(f, l, &lf);
  if (b < 0) {
    Hvar.weight_facts_define_cost += 1.0f;
    return 0;
  }
  const int r = insert_action_inlist(b, f);
  if (r == 0) {
    Hvar.weight_facts_define_cost += 1.0f;
    return 0;
  }
  if (r < 0) {
    Hvar.weight_facts_define_cost = (float)MAXCOST;
    return MAXCOST;
  }
  trace_action_in_plan(b);
  auto support = [&](int p) {
    if (p < 0 || reached(p)) return;
    if (is_fact_supported_in_relaxed_plan(p)) reach(p);
    else build_fast_relaxed_plan_for_fact(p, lf, x);
  };
  for (int p : pc_start(b)) support(p);
  reach_start_adds(b);
  for (int p : pc_overall(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  for (int p : pc_end(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  reach_adds(add_end(b));
  return Hvar.num_actions_define_cost;
}

void build_relaxed_plan_for_next_goals(int l) {
  drop_step_caches_after_graph_change();
  GraphLevel* gl = vectlevel[l];
  if (gl->next_goals_step == RvR.total_num_try) return;
  new_plan_at(l);
  cost_open_needs(l, false);
  gl->next_goals_num_actions = Hvar.num_actions_define_cost;
  gl->next_goals_step = RvR.total_num_try;
  gl->next_goals_cost = Hvar.total_cost;
  gl->next_goals_search_cost = (float)Hvar.num_actions_define_cost + Hvar.weight_facts_define_cost;
  local_search.bounded_eval = 1;
}

void build_relaxed_plan_from_action_for_next_goals(const Neighbor* e, EvalCost* res) {
  const int l = e->act_level;
  if (e->constraint_type == C_T_REMOVE_ACTION) {
    build_relaxed_plan_for_next_goals(l + 1);
    GraphLevel* up = vectlevel[l + 1];
    res->weight = up->next_goals_search_cost;
    res->num_actions = up->next_goals_num_actions;
    res->act_cost = up->next_goals_cost;
    return;
  }
  const int a = e->act_pos;
  new_plan_at(l);
  const SpecialFacts* sf = gef_conn[a].sf;
  if (sf != nullptr) apply_numeric_effects_set_in_common_level(a, 1, sf->A_start, sf->num_A_start);
  for (int f : add_start(a))
    if (f >= 0 && !is_fact_in_delete_effects(a, f)) set_bit(Hvar.true_bit_vect_facts, (size_t)f);
  remove_action_mutex_facts_in_bitvect(a, Hvar.true_bit_vect_facts);
  apply_numeric_effects_set_in_common_level(a, 1, gef_conn[a].A, gef_conn[a].num_A);
  for (int f : add_end(a))
    if (f >= 0) set_bit(Hvar.true_bit_vect_facts, (size_t)f);
  cost_open_needs(l, true);
  res->num_actions = Hvar.num_actions_define_cost;
  res->act_cost = Hvar.total_cost;
  res->weight = (float)Hvar.num_actions_define_cost + Hvar.weight_facts_define_cost;
  local_search.bounded_eval = 1;
}

namespace {

int relaxed_plan_for_incons(int f, int g, int l, int depth, bool fast) {
  if (depth == 0) {
    reset_bitarray(Hvar.bit_vect_actions, (size_t)gnum_ef_block);
    reset_bitarray(Hvar.bit_vect_facts, (size_t)gnum_ft_block);
    Hvar.num_actions_define_cost = 0;
    Hvar.num_list_actions = 0;
    Hvar.total_cost = 0.0f;
  }
  if (f < 0) return 0;
  int lf = 0;
  const int b = best_achiever(f, l, &lf);
  if (b < 0 || test_bit(Hvar.bit_vect_actions, (size_t)b)) return 0;
  if (insert_action_inlist(b, f) == 0) return 0;
  trace_action_in_plan(b);
  const int lt = fast ? l : lf;
  auto support = [&](int p) {
    if (p < 0 || reached(p)) return;
    if (fact_is_supported(p, lt)) {
      reach(p);
      if (fast && Hvar.incons_target_facts != nullptr) set_bit(Hvar.incons_target_facts, (size_t)p);
    } else {
      relaxed_plan_for_incons(p, -1, lt, depth + 1, fast);
    }
  };
  for (int p : pc_start(b)) support(p);
  reach_start_adds(b);
  for (int p : pc_overall(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  for (int p : pc_end(b))
    if (p >= 0 && !is_fact_in_additive_effects_start(b, p)) support(p);
  reach_adds(add_end(b));
  if (!fast && depth == 0 && g >= 0) relaxed_plan_for_incons(g, -1, lf, 1, false);
  return Hvar.num_actions_define_cost;
}

bool plan_still_valid(Inconsistence* i) {
  const uint32_t* tv = vectlevel[*i->level]->fact_vect;
  for (int w = 0; w < gnum_ft_block; w++)
    if ((i->relaxed_facts[w] & ~tv[w]) != 0) return false;
  return true;
}

}  // namespace

int fast_relaxed_plan_for_inconsistence(int f, int l, int depth) {
  return relaxed_plan_for_incons(f, -1, l, depth, true);
}

int compute_relaxed_plan_for_inconsistence(int f, int g, int l, int, int depth) {
  return relaxed_plan_for_incons(f, g, l, depth, false);
}

void define_supported_fact_for_relaxed_plan_of_inconsistences(Inconsistence* i, int recompute) {
  if (!RvR.consider_relaxed_plan_for_inconsistences || i == nullptr || i->kind != UNSUP_FACT || i->fact < 0 ||
      i->level == nullptr)
    return;
  if (i->relaxed_facts == nullptr) {
    i->relaxed_facts = alloc_vect((size_t)gnum_ft_block);
    i->relaxed_actions = alloc_vect((size_t)gnum_ef_block);
    recompute = 1;
  }
  if (recompute != 1 && plan_still_valid(i)) return;
  reset_bitarray(i->relaxed_facts, (size_t)gnum_ft_block);
  Hvar.incons_target_facts = i->relaxed_facts;
  fast_relaxed_plan_for_inconsistence(i->fact, *i->level, 0);
  memcpy(i->relaxed_actions, Hvar.bit_vect_actions, sizeof(uint32_t) * (size_t)gnum_ef_block);
  Hvar.incons_target_facts = nullptr;
}

void search_step_check_supported_fact_in_relaxed_plan_for_inconsistences() {
  if (!RvR.consider_relaxed_plan_for_inconsistences) return;
  for (int k = RvR.num_unsup_fact - 1; k >= 0; k--)
    if (unsup_fact[k] != nullptr && unsup_fact[k]->kind == UNSUP_FACT)
      define_supported_fact_for_relaxed_plan_of_inconsistences(unsup_fact[k], 0);
}

void build_total_supported_facts_relaxed_plan_bit_vector(int a, int l) {
  if (Hvar.incons_bit_vect_facts == nullptr) Hvar.incons_bit_vect_facts = alloc_vect((size_t)gnum_ft_block);
  else reset_bitarray(Hvar.incons_bit_vect_facts, (size_t)gnum_ft_block);
  for (int k = RvR.num_unsup_fact - 1; k >= 0; k--) {
    Inconsistence* e = unsup_fact[k];
    if (e == nullptr || e->level == nullptr || *e->level < l || e->relaxed_facts == nullptr) continue;
    if (a >= 0 && e->relaxed_actions != nullptr && test_bit(e->relaxed_actions, (size_t)a)) continue;
    for (int w = 0; w < gnum_ft_block; w++) Hvar.incons_bit_vect_facts[w] |= e->relaxed_facts[w];
  }
}
