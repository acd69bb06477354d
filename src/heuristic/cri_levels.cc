#include "heuristic/cri_levels.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "grounding/derived_rules.h"
#include "graph/graph_records.h"
#include "graph/heuristic_callbacks.h"
#include "heuristic/action_lists.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/numeric_intervals.h"
#include "heuristic/reach.h"
#include "heuristic/relaxed_cost.h"
#include "model/derivedpred.h"

namespace {

// S0 of the recomputation and of the update pass; the private copy of a
// level's derived-rule counters.
std::vector<uint32_t> s0_recompute, s0_update;
std::vector<int32_t> private_counters;
// Facts whose per-fact arrays a recomputation or an update wrote since the
// arrays were last cleared, and the arrays and fixpoint they belong to.
std::vector<int32_t> touched;
const int32_t* touched_arrays = nullptr;
int touched_generation = -1;

// Every fact back to no achiever, cost, time and count 0: the facts written
// since the last clear, or all of them when the fixpoint or an allocation
// wrote the arrays meanwhile.
void clear_fact_arrays() {
  if (touched_arrays != Hvar.ri_best_act || touched_generation != RvR.dg_costs_computed) {
    for (int f = 0; f < gnum_ft_conn; f++) {
      Hvar.ri_best_act[f] = -1;
      Hvar.ri_cost[f] = Hvar.ri_time[f] = Hvar.ri_totcost[f] = 0.0f;
      Hvar.ri_num_actions[f] = 0;
    }
    touched_arrays = Hvar.ri_best_act;
    touched_generation = RvR.dg_costs_computed;
  } else {
    for (int f : touched) {
      if (f < 0 || f >= gnum_ft_conn) continue;
      Hvar.ri_best_act[f] = -1;
      Hvar.ri_cost[f] = Hvar.ri_time[f] = Hvar.ri_totcost[f] = 0.0f;
      Hvar.ri_num_actions[f] = 0;
    }
  }
  touched.clear();
}

uint32_t* S() { return Hvar.ri_state_bit_vect_facts; }

void clear_words(uint32_t* v, int words) {
  if (v != nullptr) memset(v, 0, sizeof(uint32_t) * (size_t)words);
}

// Removes from S every fact mutex with f.
void drop_mutex_facts(int f) {
  const uint32_t* row = gft_conn[f].ft_mutex;
  if (row == nullptr) return;
  uint32_t* s = S();
  for (int w = 0; w < gnum_ft_block; w++) {
    uint32_t bits = s[w] & row[w];
    if (bits == 0) continue;
    s[w] &= ~bits;
    while (bits != 0) {
      int g = (w << 5) + __builtin_ctz(bits);
      bits &= bits - 1;
      Hvar.ri_num_actions[g] = INT_MAX;
      touched.push_back(g);
    }
  }
}

// The derived facts that f makes true in S (private counters), in the order
// the rule engine reports them; f itself is not set.
template <typename Fn>
void for_new_derived(int f, Fn fn) {
  if (!RvR.derived_predicates || !RvR.derived_preds_in_preconds || private_counters.empty()) return;
  if (test_bit(S(), (size_t)f)) return;
  int32_t* list = nullptr;
  int n = calc_new_derived_predicates_from(f, private_counters.data(), S(), 1, &list);
  for (int i = 0; i < n; i++)
    if (list[i] >= 0) fn(list[i]);
  free(list);
}

void force_fact(int f, bool is_add) {
  if (f < 0) return;
  if (is_add) for_new_derived(f, [](int d) { ls_insert_fact_inlist(d); });
  if (!test_bit(S(), (size_t)f)) {
    set_bit(S(), (size_t)f);
    ls_insert_fact_inlist(f);
  }
  drop_mutex_facts(f);
}

void note_offer(bool taken);

// Offers an effect of k reached at `end` with cost and count n.
void offer_effect(int f, int k, float cost, float end, int n) {
  set_bit(S(), (size_t)f);
  if (!test_bit(Hvar.bit_vect_facts, (size_t)f)) {
    note_offer(true);
    if (Hvar.ri_best_act[f] >= 0 && Hvar.ri_best_act[f] != k) cri_best_achiever_changed();
    ls_insert_fact_inlist(f);
    Hvar.ri_cost[f] = cost;
    Hvar.ri_time[f] = end;
    Hvar.ri_num_actions[f] = n;
    Hvar.ri_best_act[f] = k;
    return;
  }
  const bool taken = n < Hvar.ri_num_actions[f] ||
                     (n == Hvar.ri_num_actions[f] &&
                      RvR.wcost * cost + RvR.wtime * end < RvR.wcost * Hvar.ri_cost[f] + RvR.wtime * Hvar.ri_time[f]);
  note_offer(taken);
  if (taken) {
    if (Hvar.ri_best_act[f] != k) cri_best_achiever_changed();
    Hvar.ri_cost[f] = cost;
    Hvar.ri_time[f] = end;
    Hvar.ri_num_actions[f] = n;
    Hvar.ri_best_act[f] = k;
  }
}

// Per action, the index of the condition that made its last applicability
// test fail (a hint only: any index is a valid place to start).
std::vector<int32_t> blocking_condition;

// Passes of the recomputation that repeat a recent pass. Besides the action
// tables, the order in which a pass tests, offers and extracts depends only
// on the base it starts from (the level's action and facts) and on which
// offers it takes (the best achievers, costs and counts of the facts follow
// from them and from the extractions); which offers it takes depends on the
// times of the facts at the level, the durations and the weights of cost and
// time as well. An extraction reads the base and the best achievers; one that
// read nothing else (no comparison evaluated on the bounds, no cost record of
// an action whose cost is evaluated on levels, no print) gives the same cost
// and count and applies the same numeric effects to the bounds whenever the
// base and the best achievers are the same. So a pass from the base of a
// kept pass whose offers so far were taken or refused as in the kept pass
// takes the kept answer of such an extraction and applies its effects
// instead of walking again; from the first offer decided otherwise on, it
// extracts itself. The last extraction of a pass is always made, so that
// the pass leaves the extraction state it made.
struct KeptExtraction {
  int32_t action;
  int32_t n;
  float cost;
  int32_t effects_first;  // (action, repetitions) pairs in KeptPass::effects
  int32_t effects_count;
  uint8_t made;  // read more than the pass's own state: made again
};
struct KeptPass {
  uint64_t hash = 0;
  uint64_t used = 0;
  bool complete = false;
  std::vector<uint32_t> key;  // the base: the level's action and facts, the comparisons holding initially
  std::vector<KeptExtraction> extractions;
  std::vector<int32_t> effects;
  std::vector<uint8_t> offers;  // 1 taken, 0 refused, in the order made
};
constexpr int kKeptPasses = 32;
std::vector<KeptPass> kept_passes;
// The tables, arrays and fixpoint the kept passes were made with.
const EfConn* kept_actions = nullptr;
const int32_t* kept_arrays = nullptr;
int kept_num_actions = -1, kept_num_facts = -1, kept_num_cvars = -1, kept_fixpoint = -1;
uint64_t kept_clock = 0;
std::vector<uint32_t> pass_key;
// The pass under way: kept into `recording`, and answered from `replaying`
// at `cursor` (extractions) and `offer_cursor` (offers) while its offers are
// decided as there.
KeptPass* recording = nullptr;
KeptPass* replaying = nullptr;
size_t cursor = 0, offer_cursor = 0;

// The base of the pass of action a at level l, or false when a pass there
// reads more (derived-fact counters, a cost estimate other than the relaxed
// plan, traces).
bool make_pass_key(int a, const GraphLevel* gl) {
  if (RvR.criprecond != CRIPRECOND_RELAXED || !private_counters.empty() || (RvR.verbose && RvR.info_search >= 3))
    return false;
  if (gnum_comp_var > 0 && Hvar.ri_init_bit_vect_cvars == nullptr) return false;
  pass_key.clear();
  pass_key.push_back((uint32_t)a);
  pass_key.insert(pass_key.end(), gl->fact_vect, gl->fact_vect + gnum_ft_block);
  if (gnum_comp_var > 0) {
    const size_t words = bit_words((size_t)gnum_comp_var);
    pass_key.insert(pass_key.end(), Hvar.ri_init_bit_vect_cvars, Hvar.ri_init_bit_vect_cvars + words);
  }
  return true;
}

uint64_t hash_of(const std::vector<uint32_t>& key) {
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint32_t w : key) h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 29);
}

// Takes the latest kept pass from the base of the pass about to start, and
// starts keeping this one.
void start_pass(int a, const GraphLevel* gl) {
  recording = replaying = nullptr;
  cursor = offer_cursor = 0;
  if (kept_actions != gef_conn || kept_arrays != Hvar.ri_best_act || kept_num_actions != gnum_ef_conn ||
      kept_num_facts != gnum_ft_conn || kept_num_cvars != gnum_comp_var || kept_fixpoint != RvR.dg_costs_computed) {
    kept_passes.assign(kKeptPasses, KeptPass{});
    kept_actions = gef_conn;
    kept_arrays = Hvar.ri_best_act;
    kept_num_actions = gnum_ef_conn;
    kept_num_facts = gnum_ft_conn;
    kept_num_cvars = gnum_comp_var;
    kept_fixpoint = RvR.dg_costs_computed;
  }
  if (!make_pass_key(a, gl)) return;
  const uint64_t h = hash_of(pass_key);
  for (KeptPass& k : kept_passes)
    if (k.complete && k.hash == h && (replaying == nullptr || k.used > replaying->used) && k.key == pass_key)
      replaying = &k;
  if (replaying != nullptr) replaying->used = ++kept_clock;
  KeptPass* oldest = nullptr;
  for (KeptPass& k : kept_passes)
    if (&k != replaying && (oldest == nullptr || k.used < oldest->used)) oldest = &k;
  oldest->complete = false;
  oldest->hash = h;
  oldest->used = ++kept_clock;
  oldest->key = pass_key;
  oldest->extractions.clear();
  oldest->effects.clear();
  oldest->offers.clear();
  recording = oldest;
}

// An offer of the pass taken or refused: a pass answered from a kept one
// whose offer there was decided otherwise extracts itself from now on.
void note_offer(bool taken) {
  if (recording != nullptr) recording->offers.push_back(taken ? 1 : 0);
  if (replaying != nullptr) {
    const size_t i = offer_cursor++;
    if (i >= replaying->offers.size() || replaying->offers[i] != (taken ? 1 : 0)) replaying = nullptr;
  }
}

void end_pass() {
#ifdef __SANITIZE_ADDRESS__
  if (replaying != nullptr && (cursor != replaying->extractions.size() || offer_cursor != replaying->offers.size()))
    tav_fatal(stdout, 1, "\n\aERROR: a pass repeating a kept one made %zu extractions and %zu offers, not %zu and %zu\n\n",
              cursor, offer_cursor, replaying->extractions.size(), replaying->offers.size());
#endif
  if (recording != nullptr) {
    // A pass that repeated the kept one to its end is kept there already.
    if (replaying != nullptr) {
      recording->used = 0;
    } else {
      recording->complete = true;
    }
  }
  recording = replaying = nullptr;
}

#ifdef __SANITIZE_ADDRESS__
// The kept answer of an extraction against the extraction itself, made from
// the same state; the bounds are put back after it.
void check_kept_extraction(int k, const KeptPass& p, const KeptExtraction& e, const std::vector<uint32_t>& s0) {
  const size_t nv = (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0);
  const std::vector<float> upper(Hvar.ri_max_values, Hvar.ri_max_values + nv);
  const std::vector<float> lower(Hvar.ri_min_values, Hvar.ri_min_values + nv);
  const int32_t changed = Hvar.ri_values_changed;
  std::vector<int32_t> effects;
  CriExtractionWatch w;
  w.effects = &effects;
  cri_watch_extraction(&w);
  cri_start_extraction_from(s0.data());
  float ignored = 0.0f;
  int n = 0;
  const float cost = cri_predict_cost_relaxed(k, &ignored, &n);
  cri_watch_extraction(nullptr);
  const bool same_effects = effects.size() == (size_t)e.effects_count &&
                            std::equal(effects.begin(), effects.end(), p.effects.begin() + e.effects_first);
  if (w.depends || n != e.n || memcmp(&cost, &e.cost, sizeof cost) != 0 || !same_effects)
    tav_fatal(stdout, 1, "\n\aERROR: kept extraction of action %d differs from the extraction\n\n", k);
  std::copy(upper.begin(), upper.end(), Hvar.ri_max_values);
  std::copy(lower.begin(), lower.end(), Hvar.ri_min_values);
  Hvar.ri_values_changed = changed;
}
#endif

// cri_predict_cost_relaxed(k) from `s0`, kept for a later pass with the
// same inputs or taken from an earlier one.
float relaxed_entry_cost(int k, const std::vector<uint32_t>& s0, int* n) {
  float ignored = 0.0f;
  if (replaying != nullptr) {
    const size_t i = cursor++;
    if (i >= replaying->extractions.size() || replaying->extractions[i].action != k) {
#ifdef __SANITIZE_ADDRESS__
      tav_fatal(stdout, 1, "\n\aERROR: a pass repeating a kept one extracts action %d out of turn\n\n", k);
#endif
      replaying = nullptr;
    } else if (i + 1 < replaying->extractions.size() && replaying->extractions[i].made == 0) {
      const KeptExtraction& e = replaying->extractions[i];
#ifdef __SANITIZE_ADDRESS__
      check_kept_extraction(k, *replaying, e, s0);
#endif
      const int32_t* x = replaying->effects.data() + e.effects_first;
      for (int32_t j = 0; j < e.effects_count; j += 2) ri_apply_action_effects_to_max_min_value(x[j], x[j + 1]);
      if (recording != nullptr) {
        recording->extractions.push_back(e);
        recording->extractions.back().effects_first = (int32_t)recording->effects.size();
        recording->effects.insert(recording->effects.end(), x, x + e.effects_count);
      }
      *n = e.n;
      return e.cost;
    }
  }
  if (recording == nullptr) {
    cri_start_extraction_from(s0.data());
    return cri_predict_cost_relaxed(k, &ignored, n);
  }
  CriExtractionWatch w;
  w.effects = &recording->effects;
  const size_t first = recording->effects.size();
  cri_watch_extraction(&w);
  cri_start_extraction_from(s0.data());
  const float cost = cri_predict_cost_relaxed(k, &ignored, n);
  cri_watch_extraction(nullptr);
  if (w.depends) recording->effects.resize(first);
  recording->extractions.push_back(KeptExtraction{k, *n, cost, (int32_t)first,
                                                  (int32_t)(recording->effects.size() - first),
                                                  (uint8_t)(w.depends ? 1 : 0)});
  return cost;
}

bool in_s0(const std::vector<uint32_t>& s0, int p) { return test_bit(s0.data(), (size_t)p); }

// Cost of action k entered at level l after conditions of cost c reached in
// m actions, and in *n the actions that takes; the relaxed estimate counts
// the facts of `s0` as supported.
float entry_cost(int k, int l, float c, int m, const std::vector<uint32_t>& s0, int* n) {
  if (RvR.criprecond == CRIPRECOND_RELAXED) return relaxed_entry_cost(k, s0, n);
  const float cost = c + get_action_cost(k, l, nullptr);
  *n = m >= MAXCOST ? MAXCOST : m + 1;
  return cost;
}

// Evaluates action k of the recomputation at level l; false when not yet
// applicable. The conditions and the effects offered are read from the
// extraction lists (the same conditions, at start, over all and at end but
// those k adds at start; the at-end adds, then the at-start adds k does not
// delete at end).
// `all` is the lists of every action, taken once per pass, and
// blocking_condition holds an entry per action.
bool evaluate_action(int k, int l, const CriAllActionLists& all) {
  const std::vector<uint32_t>& s0 = s0_recompute;
  const CriActionLists x = cri_action_lists(all, k);
#ifdef __SANITIZE_ADDRESS__
  const CriActionLists y = cri_action_lists(k);
  if (x.conds != y.conds || x.num_conds != y.num_conds || x.end_from != y.end_from || x.marks != y.marks ||
      x.num_marks != y.num_marks || blocking_condition.size() != (size_t)gnum_ef_conn)
    tav_fatal(stdout, 1, "\n\aERROR: action lists moved during a level recomputation\n\n");
#endif
  const auto holds = [&s0](int p) { return p < 0 || Hvar.ri_best_act[p] >= 0 || in_s0(s0, p); };
  // The condition that stopped the last test of k is tried first: an
  // action is usually tested again, after some other condition of it was
  // reached, while that one still is not.
  int32_t& blocker = blocking_condition[(size_t)k];
  if (blocker < x.num_conds && !holds(x.conds[blocker])) return false;
  for (int i = 0; i < x.num_conds; i++) {
    if (!holds(x.conds[i])) {
      blocker = i;
      return false;
    }
  }

  GraphLevel* gl = vectlevel[l];
  float c = 0.0f, t = 0.0f;
  int m = 0;
  const float dur = get_action_time(k, l);
  for (int i = 0; i < x.num_conds; i++) {
    const int p = x.conds[i];
    if (p < 0) continue;
    if (Hvar.ri_cost[p] > c) c = Hvar.ri_cost[p];
    if (Hvar.ri_num_actions[p] > m) m = Hvar.ri_num_actions[p];
    const float tf = gl->fact[p].time_f;
    if (tf > t) t = tf;
    else {
      const float r = i >= x.end_from ? Hvar.ri_time[p] - dur : Hvar.ri_time[p];
      if (r > t) t = r;
    }
  }

  int n;
  const float cost = entry_cost(k, l, c, m, s0, &n);
  const float end = t + dur;
  set_bit(Hvar.ri_state_bit_vect_actions, (size_t)k);

  for (int i = 0; i < x.num_marks; i++) {
    const int f2 = x.marks[i];
    for_new_derived(f2, [&](int d) { offer_effect(d, k, cost, end, n); });
    offer_effect(f2, k, cost, end, n);
  }
  return true;
}

int64_t records_version = 0;

}  // namespace

int64_t cri_records_version() { return records_version; }
void cri_records_written() { records_version++; }

void verify_cri_until_level(int level) {
  if (RvR.cri_intermediate_levels != 1) return;
  for (int l = 0; l < level && l < RvR.curr_plan_length; l++) {
    GraphLevel* gl = vectlevel[l];
    if (gl == nullptr || gl->action.position < 0 || gl->dg_computed != 0) continue;
    cri_records_written();
    cri_heuristic_for_action(gl->action.position, l);
    set_computed_dg_costs(l);
  }
  clear_words(Hvar.bit_vect_facts, gnum_ft_block);
}

void cri_heuristic_for_action(int a, int l) {
  GraphLevel* gl = vectlevel[l];
  private_counters.clear();
  if (RvR.derived_predicates && RvR.derived_preds_in_preconds && gl->dp_num_prec != nullptr && gnum_dp_conn > 0)
    private_counters.assign(gl->dp_num_prec, gl->dp_num_prec + gnum_dp_conn);
  start_pass(a, gl);

  RvR.ri_mode = 1;
  RvR.ri_level = l;
  clear_words(Hvar.ri_state_bit_vect_facts, gnum_ft_block);
  clear_words(Hvar.ri_state_bit_vect_actions, gnum_ef_block);
  clear_words(Hvar.bit_vect_facts, gnum_ft_block);
  clear_words(Hvar.bit_vect_actions, gnum_ef_block);
  clear_words(Hvar.ri_supp_bit_vect_actions, gnum_ef_block);
  Hvar.num_list_facts = 0;
  Hvar.num_actions_define_cost = 0;
  Hvar.weight_facts_define_cost = 0.0f;
  Hvar.total_cost = 0.0f;
  Hvar.total_time = 0.0f;
  Hvar.ri_num_list_actions = 0;
  Hvar.ri_num_actions_define_cost = 0;
  Hvar.ri_total_cost = 0.0f;
  clear_fact_arrays();

  memcpy(S(), gl->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);

  for (int p : pc_start(a)) force_fact(p, false);
  for (int p : pc_overall(a))
    if (p >= 0 && !adds_start(a, p)) force_fact(p, false);
  for (int p : pc_end(a))
    if (p >= 0 && !adds_end(a, p)) force_fact(p, false);
  for (int p : add_start(a))
    if (p >= 0 && !deletes_end(a, p)) force_fact(p, true);
  for (int p : add_end(a)) force_fact(p, true);

  s0_recompute.assign(S(), S() + gnum_ft_block);
  cri_new_extraction_base();
  const CriAllActionLists all = cri_all_action_lists();
  if (blocking_condition.size() != (size_t)gnum_ef_conn) blocking_condition.assign((size_t)gnum_ef_conn, 0);

  for (int i = 0; i < Hvar.num_list_facts; i++) {
    const int f = Hvar.list_facts[i];
    if (!test_bit(S(), (size_t)f) && Hvar.ri_cost[f] == 0.0f) continue;
    const FtConn& ft = gft_conn[f];
    for (int j = 0; j < ft.num_PC; j++) {
      const int k = ft.PC[j];
      if (k < 0 || test_bit(Hvar.ri_state_bit_vect_actions, (size_t)k)) continue;
      cpu_limit_poll(4);
      evaluate_action(k, l, all);
    }
  }
  touched.insert(touched.end(), Hvar.list_facts, Hvar.list_facts + Hvar.num_list_facts);
  private_counters.clear();
  end_pass();
}

void cri_update_for_fact(int f, int l) {
  if (RvR.cri_update_iterations <= 0 || f < 0 || l < 0 || l >= RvR.curr_plan_length) return;
  GraphLevel* gl = vectlevel[l];
  if (gl == nullptr || gl->action.position < 0 || gl->dg_computed != 1) return;
  const int a = gl->action.position;
  if (span_has(pc_start(a), f) || span_has(pc_overall(a), f) || span_has(pc_end(a), f)) return;
  if (gef_conn[a].ft_mutex != nullptr && test_bit(gef_conn[a].ft_mutex, (size_t)f)) return;
  GraphLevel* up = vectlevel[l + 1];
  if (up == nullptr) return;
  cri_records_written();

  RvR.ri_mode = 2;
  RvR.ri_level = l;
  clear_words(Hvar.ri_state_bit_vect_facts, gnum_ft_block);
  clear_words(Hvar.ri_state_bit_vect_actions, gnum_ef_block);
  clear_words(Hvar.bit_vect_facts, gnum_ft_block);
  clear_words(Hvar.ri_supp_bit_vect_actions, gnum_ef_block);
  Hvar.num_list_facts = 0;
  Hvar.num_actions_define_cost = 0;
  Hvar.weight_facts_define_cost = 0.0f;
  Hvar.total_cost = Hvar.total_time = 0.0f;
  Hvar.ri_num_list_actions = 0;
  Hvar.ri_num_actions_define_cost = 0;
  Hvar.ri_total_cost = 0.0f;

  memcpy(S(), up->fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block);
  set_bit(S(), (size_t)f);
  ls_insert_fact_inlist(f);
  drop_mutex_facts(f);
  s0_update.assign(S(), S() + gnum_ft_block);
  cri_new_extraction_base();

  int from = 0;
  for (int pass = 0; pass < RvR.cri_update_iterations; pass++) {
    const int to = Hvar.num_list_facts;
    if (to == from) break;
    for (int i = from; i < to; i++) {
      const FtConn& ft = gft_conn[Hvar.list_facts[i]];
      cpu_limit_poll(cpu_list_units(ft.num_PC));
      for (int j = 0; j < ft.num_PC; j++) {
        const int k = ft.PC[j];
        if (k < 0 || test_bit(Hvar.ri_state_bit_vect_actions, (size_t)k)) continue;
        bool applicable = true, all_in_s0 = true;
        float c = 0.0f, t = 0.0f;
        int m = 0;
        const float dur = get_action_time(k, l);
        auto look = [&](int p, int kind) {
          if (p < 0 || !applicable) return;
          if (!test_bit(gl->dg_facts_vect, (size_t)p) && !test_bit(S(), (size_t)p)) {
            applicable = false;
            return;
          }
          if (in_s0(s0_update, p)) {
            float tf = gl->fact[p].time_f;
            if (kind == 2) tf -= dur;
            if (tf > t) t = tf;
            return;
          }
          all_in_s0 = false;
          dg_inform* r = gl->dg_facts[p];
          if (r == nullptr) {
            printf(kind == 0 ? "\n Warning RI not computed 1" : "\n Warning RI not computed 2");
            return;
          }
          if (r->cost > c) c = r->cost;
          if (r->num_actions > m) m = r->num_actions;
        };
        for (int p : pc_start(k)) look(p, 0);
        for (int p : pc_overall(k))
          if (!(p >= 0 && adds_start(k, p))) look(p, 1);
        for (int p : pc_end(k))
          if (!(p >= 0 && adds_start(k, p))) look(p, 2);
        if (!applicable || all_in_s0) continue;
        int n;
        const float cost = entry_cost(k, l, c, m, s0_update, &n);
        const float end = t + dur;
        set_bit(Hvar.ri_state_bit_vect_actions, (size_t)k);
        auto offer = [&](int e) {
          if (e < 0 || test_bit(S(), (size_t)e)) return;
          set_bit(S(), (size_t)e);
          if (update_dg_fact_list(e, &gl->level, n, k, f, end, cost)) ls_insert_fact_inlist(e);
        };
        for (int e : add_end(k)) offer(e);
        for (int e : add_start(k)) {
          if (e < 0 || test_bit(S(), (size_t)e)) continue;
          if (deletes_end(k, e)) set_bit(S(), (size_t)e);
          else offer(e);
        }
      }
    }
    from = to;
  }
  RvR.ri_mode = 1;
}
