#include "model/derivedpred.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "model/graph_callbacks.h"

static const char* const kModule = "derivedpred";

uint32_t* facts = nullptr;
int32_t* gnum_dp_precs = nullptr;
int32_t* table = nullptr;
uint32_t* changed_dp = nullptr;
IntList* review_list = nullptr;
int32_t* used_rules = nullptr;
uint32_t* prop_dp_index = nullptr;
int32_t* temp_dp_precs = nullptr;

static int table_size = 0;
static int used_rules_size = 0;

// ---------------------------------------------------------------------------
// Change list under construction: room for 10 entries, grown by 10.

static int32_t* clist = nullptr;
static int clist_len = 0;
static int clist_cap = 0;

static void change_list_start() {
  clist_cap = 10;
  clist_len = 0;
  clist = tav_alloc<int32_t>(clist_cap, kModule, __LINE__);
}

static void change_list_append(int32_t entry) {
  if (clist_len == clist_cap) {
    clist_cap += 10;
    clist = static_cast<int32_t*>(tav_realloc(clist, clist_cap, sizeof(int32_t), kModule, __LINE__));
  }
  clist[clist_len++] = entry;
}

// Hands the list over to the caller (or frees it without a list argument)
// and returns its length.
static int change_list_finish(int32_t** list) {
  const int n = clist_len;
  if (list != nullptr)
    *list = clist;
  else
    free(clist);
  clist = nullptr;
  clist_len = clist_cap = 0;
  return n;
}

// Records in the full evaluation that fact f changed; a fact that changes
// back loses its entry.
static void record_change(int f, bool now_true) {
  const int pos = table[f];
  if (pos != -1) {
    const int32_t last = clist[--clist_len];
    clist[pos] = last;
    table[last >= 0 ? last : ~last] = pos;
    table[f] = -1;
    return;
  }
  change_list_append(now_true ? f : ~f);
  table[f] = clist_len - 1;
}

// ---------------------------------------------------------------------------

static void prepare_work_vectors() {
  if (prop_dp_index == nullptr) prop_dp_index = alloc_vect(gnum_dp_block);
  reset_bitarray(prop_dp_index, gnum_dp_block);
  if (changed_dp == nullptr) changed_dp = alloc_vect(gnum_dp_block);
  if (table == nullptr || table_size < gnum_ft_conn) {
    free(table);
    table = tav_alloc<int32_t>(gnum_ft_conn, kModule, __LINE__);
    table_size = gnum_ft_conn;
  }
}

// Only the goal level is evaluated when no action needs a derived fact.
static bool level_skipped(int level) {
  return level >= 0 && !RvR.derived_preds_in_preconds && level < RvR.curr_plan_length;
}

void initialize_dp_num_prec_vector(int32_t** counters) {
  if (*counters == nullptr) *counters = tav_alloc<int32_t>(gnum_dp_conn, kModule, __LINE__);
  note_level_dp_counters_changed(*counters);
  for (int r = 0; r < gnum_dp_conn; r++) (*counters)[r] = gdp_conn[r].num_PC;
}

static bool some_rule_fires(int f) {
  const FtConn& ft = gft_conn[f];
  for (int i = 0; i < ft.num_dp_A; i++)
    if (gnum_dp_precs[ft.dp_A[i]] == 0) return true;
  return false;
}

int calc_all_derived_predicates(int level, int mode, int32_t** list) {
  if (!RvR.derived_predicates || level_skipped(level)) return 0;
  prepare_work_vectors();
  change_list_start();
  int32_t** counters = &gnum_dp_precs;
  if (level >= 0) {
    facts = level_fact_vect(level);
    counters = level_dp_num_prec(level);
    if (*counters != nullptr) note_level_dp_counters_changed(*counters);
  }
  // Every counter is recounted by the sweep, so a missing vector is made
  // whatever the mode.
  if (mode == 1 || *counters == nullptr) initialize_dp_num_prec_vector(counters);
  gnum_dp_precs = *counters;
  for (int f = 0; f < gnum_ft_conn; f++) table[f] = -1;
  // Starting from scratch clears the derived facts as changes of their own:
  // a fact the sweep derives again loses its entry, one it does not derive
  // is reported as ~f. The list is thus the net difference from the set the
  // caller passed, as with the incremental update.
  if (mode == 1)
    for (int f = 0; f < gnum_ft_conn; f++)
      if (gft_conn[f].fact_type == FT_DERIVED && test_bit(facts, f)) {
        clear_bit(facts, f);
        record_change(f, false);
      }

  bool changed = true;
  while (changed) {
    changed = false;
    for (int r = 0; r < gnum_dp_conn; r++) {
      const DpConn& dp = gdp_conn[r];
      int missing = 0;
      for (int k = 0; k < dp.num_PC; k++)
        if (!test_bit(facts, dp.PC[k])) missing++;
      gnum_dp_precs[r] = missing;
      if (missing == 0 && !test_bit(facts, dp.add)) {
        set_bit(facts, dp.add);
        record_change(dp.add, true);
        changed = true;
        if (dp.del >= 0 && test_bit(facts, dp.del)) {
          clear_bit(facts, dp.del);
          record_change(dp.del, false);
        }
      } else if (missing != 0 && test_bit(facts, dp.add) && !some_rule_fires(dp.add)) {
        clear_bit(facts, dp.add);
        record_change(dp.add, false);
        changed = true;
        if (dp.del >= 0 && !test_bit(facts, dp.del)) {
          set_bit(facts, dp.del);
          record_change(dp.del, true);
        }
      }
    }
  }
  return change_list_finish(list);
}

int calc_all_derived_predicates_from(int32_t* counters, uint32_t* fact_vect, int mode, int32_t** list) {
  if (!RvR.derived_predicates) return 0;
  gnum_dp_precs = counters;
  facts = fact_vect;
  return calc_all_derived_predicates(-1, mode, list);
}

// ---------------------------------------------------------------------------
// Propagation on the caller's vectors (level -1).

void push_review(int f) {
  IntList* cell = get_IntList();
  cell->item = f;
  cell->next = review_list;
  review_list = cell;
}

// Rules whose counters crossed zero, of every call of propagate_on_vector
// under way (kept for the run: no allocation per call).
static std::vector<int> crossed_rules;

// Fact f becomes true (dir 1) or false through rule r. Only derived facts
// change in the fact set; the caller sets or clears the fact it announced.
// A derived fact that is switched off goes on the review list like at a
// level of the graph, because another rule may still derive it: without the
// review the incremental update would lose it and disagree with the full
// evaluation. True when anything derived changed.
static bool propagate_on_vector(int f, int dir, int r) {
  if (f < 0) return false;
  const FtConn& ft = gft_conn[f];
  const bool derived = ft.fact_type == FT_DERIVED;
  bool result = false;
  // The crossed rules of this call sit on the shared stack from `base` on;
  // the nested calls push theirs above and take them off again.
  const size_t base = crossed_rules.size();
  if (dir == 1) {
    if (test_bit(facts, f)) return false;
    if (derived) {
      if (f < used_rules_size) used_rules[f] = r;
      set_bit(facts, f);
      result = true;
    }
    for (int i = 0; i < ft.num_dp_PC; i++) {
      const int q = ft.dp_PC[i];
      if (--gnum_dp_precs[q] == 0) {
        set_bit(changed_dp, q);
        crossed_rules.push_back(q);
      }
    }
    const size_t end = crossed_rules.size();
    for (size_t i = base; i < end; i++) {
      const int q = crossed_rules[i];
      if (gdp_conn[q].del >= 0) propagate_on_vector(gdp_conn[q].del, 0, q);
      if (gdp_conn[q].add >= 0) propagate_on_vector(gdp_conn[q].add, 1, q);
      clear_bit(changed_dp, q);
      result = true;
    }
    crossed_rules.resize(base);
  } else {
    if (!test_bit(facts, f)) return false;
    if (derived) {
      clear_bit(facts, f);
      push_review(f);
      result = true;
    }
    for (int i = 0; i < ft.num_dp_PC; i++) {
      const int q = ft.dp_PC[i];
      if (++gnum_dp_precs[q] == 1) {
        set_bit(changed_dp, q);
        crossed_rules.push_back(q);
      }
    }
    const size_t end = crossed_rules.size();
    for (size_t i = base; i < end; i++) {
      const int q = crossed_rules[i];
      if (gdp_conn[q].add >= 0) propagate_on_vector(gdp_conn[q].add, 0, q);
      if (gdp_conn[q].del >= 0) propagate_on_vector(gdp_conn[q].del, 1, q);
      clear_bit(changed_dp, q);
      result = true;
    }
    crossed_rules.resize(base);
  }
  return result;
}

// Without rules that delete, a fact only ever becomes true on the vector,
// so the walk above reduces to this one, done with explicit stacks in the
// same order: a frame per fact set true holds its crossed rules (from
// `begin` to `end` on the rule stack) and the next one to fire. A counter
// only decreases here, so it crosses 0 at most once in one walk: the rule
// stack never holds more than every rule once, nor the frame stack more
// than one frame per rule and the first, and the marks of changed_dp the
// walk above would set and clear again are left alone.
struct VectorFrame {
  int32_t begin, next, end;
};
static int32_t* walk_rules = nullptr;
static VectorFrame* walk_frames = nullptr;
static int walk_capacity = -1;

// What a walk of propagate_true_on_vector read of the fact set and did
// (kept walks, below): the facts it set true in order with the rule of each,
// and the facts it found already in the set before it began. The walk reads
// the fact set only where it tests a fact; each visited fact was not in the
// set, each of these was, and a fact the walk set itself tells nothing of
// the set before. A walk from the same fact on the same counters thus
// repeats this one exactly on every fact set that agrees with it there.
struct WalkRecord {
  std::vector<int32_t>* visits;  // fact, rule
  std::vector<int32_t>* found;   // facts found in the set
  uint32_t* set_here;            // scratch: facts set by the walk
};

template <bool kRecord>
static bool propagate_true_on_vector(int f, int r, WalkRecord* rec = nullptr) {
  if (f < 0) return false;
  uint32_t* const fv = facts;
  if (test_bit(fv, f)) return false;
  const DerivedRuleIndex& x = derived_rule_index();
  if (walk_capacity < x.num_rules) {
    free(walk_rules);
    free(walk_frames);
    walk_capacity = x.num_rules;
    // One slot more than the pushes: a counter is written on the top of
    // the stack before it is known to have crossed.
    walk_rules = tav_alloc<int32_t>((size_t)walk_capacity + 2, kModule, __LINE__);
    walk_frames = tav_alloc<VectorFrame>((size_t)walk_capacity + 2, kModule, __LINE__);
  }
  int32_t* const counters = gnum_dp_precs;
  const int32_t* const pc_start = x.pc_start;
  const int32_t* const pc_rules = x.pc_rules;
  const int32_t* const add = x.add;
  const uint8_t* const derived = x.derived;
  int32_t* const stack = walk_rules;
  VectorFrame* const frames = walk_frames;
  int top = 0;     // rules on the stack
  int depth = 0;   // open frames
  bool result = false;
  int g = f, rule = r;
  for (;;) {
    // g (not in the set) becomes true through `rule`: its frame opens.
    TAV_CHECK_RULE_INDEX(g, rule);
    if constexpr (kRecord) {
      rec->visits->push_back(g);
      rec->visits->push_back(rule);
    }
    if (derived[g]) {
      if (g < used_rules_size) used_rules[g] = rule;
      set_bit(fv, g);
      if constexpr (kRecord) set_bit(rec->set_here, g);
      result = true;
    }
    const int begin = top;
    for (int i = pc_start[g], e = pc_start[g + 1]; i < e; i++) {
      const int q = pc_rules[i];
      stack[top] = q;
      top += --counters[q] == 0;
    }
    frames[depth++] = {begin, begin, top};
    // The next crossed rule whose add is not yet true, closing the frames
    // that run out of rules.
    g = -1;
    while (depth > 0) {
      VectorFrame& fr = frames[depth - 1];
      if (fr.next == fr.end) {
        top = fr.begin;
        depth--;
        continue;
      }
      const int q = stack[fr.next++];
      result = true;
      const int a = add[q];
      if (a >= 0 && !test_bit(fv, a)) {
        g = a;
        rule = q;
        break;
      }
      if constexpr (kRecord)
        if (a >= 0 && !test_bit(rec->set_here, a)) rec->found->push_back(a);
    }
    if (g < 0) return result;
  }
}

static bool propagate(int f, int level, int dir, int rule) {
  if (level < 0) {
    if (dir == 1 && !derived_rule_index().any_del) return propagate_true_on_vector<false>(f, rule);
    return propagate_on_vector(f, dir, rule);
  }
  int32_t false_fact = -1, false_level = -1;
  return update_derived_preds(f, level, dir, rule, &false_fact, &false_level);
}

// Re-derives the listed facts that a satisfied rule still derives, until a
// walk changes nothing; then empties the list.
static bool review(int level) {
  if (review_list == nullptr) return false;
  const bool trace = RvR.info_search > 4 && RvR.verbose;
  const DerivedRuleIndex& x = derived_rule_index();
  bool changed = false;
  bool fixed = true;
  while (fixed) {
    fixed = false;
    for (IntList* c = review_list; c != nullptr; c = c->next) {
      const int d = c->item;
      if (trace) printf("\n\nReview fact (%d): %s ", d, print_ft_name_string(d, temp_name));
      // A fact derived again needs no look at its rules.
      if (test_bit(facts, d)) continue;
      TAV_CHECK_RULE_INDEX(d, -1);
      int firing = 0, first = -1;
      for (int i = x.a_start[d], e = x.a_start[d + 1]; i < e; i++) {
        const int q = x.a_rules[i];
        if (gnum_dp_precs[q] != 0) continue;
        if (first < 0) first = q;
        firing++;
      }
      if (firing == 0) continue;
      if (propagate(d, level, 1, first)) changed = true;
      if (level >= 0) set_level_dp_true(level, d, static_cast<int16_t>(firing));
      if (trace) printf("\nFIXED %d", test_bit(facts, d) ? 1 : 0);
      fixed = true;
    }
  }
  // A reviewed fact that some rule switched on again during the update
  // counts one rule there; the rules deriving it now are counted here.
  for (IntList* c = review_list; level >= 0 && c != nullptr; c = c->next) {
    const int d = c->item;
    if (!test_bit(facts, d)) continue;
    int firing = 0;
    for (int i = x.a_start[d], e = x.a_start[d + 1]; i < e; i++)
      if (gnum_dp_precs[x.a_rules[i]] == 0) firing++;
    set_level_dp_true(level, d, static_cast<int16_t>(firing));
  }
  trash_IntList(review_list);
  review_list = nullptr;
  return changed;
}

int calc_new_derived_predicates(int fact, int level, int mode, int32_t** list) {
  if (!RvR.derived_predicates || fact < 0) return 0;
  if (prop_dp_index == nullptr) prop_dp_index = alloc_vect(gnum_dp_block);
  if (level_skipped(level)) return 0;
  if (level >= 0) {
    facts = level_fact_vect(level);
    gnum_dp_precs = *level_dp_num_prec(level);
    note_level_dp_counters_changed(gnum_dp_precs);
  }
  const bool is_true = test_bit(facts, fact);
  if ((mode == 1) == is_true) return 0;

  uint32_t* before = nullptr;
  if (list != nullptr) {
    before = alloc_vect(gnum_ft_block);
    memcpy(before, facts, sizeof(uint32_t) * gnum_ft_block);
  }
  // Every mark an update sets in changed_dp is cleared again by the time
  // it returns, so the set is empty here.
  if (changed_dp == nullptr) changed_dp = alloc_vect(gnum_dp_block);
#if defined(__SANITIZE_ADDRESS__)
  for (int w = 0; w < gnum_dp_block; w++)
    if (changed_dp[w] != 0) tav_fatal(stderr, 1, "\ninternal error: changed_dp not empty before an update\n");
#endif

  bool changed = propagate(fact, level, mode == 1 ? 1 : 0, -1);
  if (review(level)) changed = true;

  if (list == nullptr) return 0;
  int n = 0;
  if (changed) {
    change_list_start();
    for (int f = 0; f < gnum_ft_conn; f++) {
      const bool was = test_bit(before, f), now = test_bit(facts, f);
      if (was != now) change_list_append(now ? f : ~f);
    }
    n = change_list_finish(list);
  }
  free(before);
  return n;
}

int calc_new_derived_predicates_from(int fact, int32_t* counters, uint32_t* fact_vect, int mode, int32_t** list) {
  if (!RvR.derived_predicates) return 0;
  gnum_dp_precs = counters;
  facts = fact_vect;
  if (used_rules == nullptr || used_rules_size < gnum_ft_conn) {
    free(used_rules);
    used_rules = tav_alloc<int32_t>(gnum_ft_conn, kModule, __LINE__);
    used_rules_size = gnum_ft_conn;
  }
  return calc_new_derived_predicates(fact, -1, mode, list);
}

// ---------------------------------------------------------------------------
// The rule counters of a relaxed plan (temp_dp_precs) and its kept walks.
//
// A relaxed plan copies a level's rule counters before it applies the add
// effects of each action, and walks the rules from each fact it adds on
// that copy and on its own fact set. The walks of the search mostly repeat
// one another: the same fact, a fresh copy of counters with the same
// values, and fact sets that agree wherever the walk reads them. So the
// copy is made only when the counters are read, the first walk on a fresh
// copy is kept (WalkRecord) under the values of the counters it copied,
// and a later one that finds the same facts in and out of the set sets the
// same facts in the same order without walking; the counters it leaves are
// the copy less one for each rule of each fact it visited.
//
// The values of a level's counters are known by number (a content): every
// change of a counter vector gives it a new stamp, and a vector read under
// a stamp not seen before is compared with the contents kept so far.

namespace {

struct KeptWalk {
  int32_t content;  // the values of the counters copied
  int32_t fact;
  uint32_t visits_begin, visits_end;  // in kept_visits
  uint32_t found_begin, found_end;    // in kept_found
};

// A counter vector seen: its stamp, and its content as of stamp `identified`.
struct CounterVector {
  const int32_t* p;
  int64_t stamp;
  int64_t identified;
  int32_t content;
};

constexpr uint32_t kKeptSlots = 4096;    // hash slots; at most half are used
constexpr size_t kKeptPool = 1u << 19;   // visit and found entries kept at most
constexpr uint32_t kVectorSlots = 1024;  // hash slots; at most half are used
constexpr int kMaxContents = 256;
constexpr size_t kContentBytes = 4u << 20;  // room for the values kept

const void* kept_index = nullptr;  // the rule index the kept walks ran on
std::vector<KeptWalk> kept;
std::vector<int32_t> kept_visits, kept_found;
std::vector<int32_t> kept_slots;  // entry + 1 per slot, 0 when free
std::vector<CounterVector> vectors;
uint32_t num_vectors = 0;
int64_t stamp_clock = 0;
std::vector<int32_t> contents;        // kMaxContents rows of content_width values
std::vector<uint64_t> content_hash;   // per content kept
std::vector<uint64_t> content_weight; // per rule
int content_width = -1;
uint32_t* set_here = nullptr;
int set_here_words = 0;
const int32_t* pending_src = nullptr;  // when set, temp_dp_precs is to be a copy of it...
int pending_walk = -1;                 // ...less the counts of this kept walk
#if defined(__SANITIZE_ADDRESS__)
std::vector<int32_t> pending_snapshot;
#endif

uint64_t mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint32_t kept_slot(int content, int fact) {
  return (uint32_t)(mix(((uint64_t)(uint32_t)content << 32) | (uint32_t)fact) >> 20) & (kKeptSlots - 1);
}

void forget_kept_walks() {
  kept.clear();
  kept_visits.clear();
  kept_found.clear();
  kept_slots.assign(kKeptSlots, 0);
}

CounterVector* vector_entry(const int32_t* p) {
  if (vectors.empty() || num_vectors >= kVectorSlots / 2) {
    // Full: the vectors start over unidentified.
    vectors.assign(kVectorSlots, CounterVector{nullptr, 0, -1, -1});
    num_vectors = 0;
  }
  uint32_t s = (uint32_t)(mix(reinterpret_cast<uintptr_t>(p)) >> 20) & (kVectorSlots - 1);
  for (;; s = (s + 1) & (kVectorSlots - 1)) {
    CounterVector& v = vectors[s];
    if (v.p == p) return &v;
    if (v.p == nullptr) {
      v.p = p;
      num_vectors++;
      return &v;
    }
  }
}

void subtract_walk_counts(int32_t* counters, const KeptWalk& w) {
  const DerivedRuleIndex& x = derived_rule_index();
  for (uint32_t i = w.visits_begin; i < w.visits_end; i += 2) {
    const int g = kept_visits[i];
    for (int k = x.pc_start[g], e = x.pc_start[g + 1]; k < e; k++) counters[x.pc_rules[k]]--;
  }
}

void materialize_temp_counters() {
  if (pending_src == nullptr) return;
#if defined(__SANITIZE_ADDRESS__)
  if (memcmp(pending_snapshot.data(), pending_src, sizeof(int32_t) * (size_t)gnum_dp_conn) != 0)
    tav_fatal(stderr, 1, "\ninternal error: level rule counters changed under a pending copy\n");
#endif
  memcpy(temp_dp_precs, pending_src, sizeof(int32_t) * (size_t)gnum_dp_conn);
  if (pending_walk >= 0) subtract_walk_counts(temp_dp_precs, kept[pending_walk]);
  pending_src = nullptr;
  pending_walk = -1;
}

// The content number of the values of counter vector p (gnum_dp_conn of
// them). No copy may be pending on a kept walk.
int content_of(const int32_t* p) {
  CounterVector* v = vector_entry(p);
  if (v->identified == v->stamp && v->content >= 0) return v->content;
  const int n = gnum_dp_conn;
  if (content_width != n) {
    content_width = n;
    content_weight.resize((size_t)n);
    for (int i = 0; i < n; i++) content_weight[(size_t)i] = mix((uint64_t)i + 1) | 1u;
    contents.clear();
    content_hash.clear();
    forget_kept_walks();
    for (CounterVector& w : vectors) w.identified = -1;
    v->identified = -1;
  }
  uint64_t h0 = 0, h1 = 0;
  int i = 0;
  for (; i + 1 < n; i += 2) {
    h0 += (uint64_t)(uint32_t)p[i] * content_weight[(size_t)i];
    h1 += (uint64_t)(uint32_t)p[i + 1] * content_weight[(size_t)i + 1];
  }
  if (i < n) h0 += (uint64_t)(uint32_t)p[i] * content_weight[(size_t)i];
  const uint64_t h = h0 ^ mix(h1);
  int found = -1;
  for (size_t c = 0; c < content_hash.size(); c++)
    if (content_hash[c] == h && memcmp(&contents[c * (size_t)n], p, sizeof(int32_t) * (size_t)n) == 0) {
      found = (int)c;
      break;
    }
  if (found < 0) {
    const size_t room = kContentBytes / (sizeof(int32_t) * (size_t)(n > 0 ? n : 1));
    if (content_hash.size() >= (size_t)kMaxContents || content_hash.size() >= (room > 0 ? room : 1)) {
      // Full: contents, the walks kept under them and every identification go.
      contents.clear();
      content_hash.clear();
      forget_kept_walks();
      for (CounterVector& w : vectors) w.identified = -1;
    }
    found = (int)content_hash.size();
    content_hash.push_back(h);
    contents.insert(contents.end(), p, p + n);
  }
  v->identified = v->stamp;
  v->content = found;
  return found;
}

bool walk_agrees(const KeptWalk& w, const uint32_t* fv) {
  for (uint32_t i = w.visits_begin; i < w.visits_end; i += 2)
    if (test_bit(fv, kept_visits[i])) return false;
  for (uint32_t i = w.found_begin; i < w.found_end; i++)
    if (!test_bit(fv, kept_found[i])) return false;
  return true;
}

void ensure_used_rules() {
  if (used_rules == nullptr || used_rules_size < gnum_ft_conn) {
    free(used_rules);
    used_rules = tav_alloc<int32_t>(gnum_ft_conn, kModule, __LINE__);
    used_rules_size = gnum_ft_conn;
  }
}

}  // namespace

void note_level_dp_counters_changed(const int32_t* counters) {
  if (counters == pending_src) materialize_temp_counters();
  vector_entry(counters)->stamp = ++stamp_clock;
}

void temp_counters_copy_of(const int32_t* level_counters) {
  pending_src = level_counters;
  pending_walk = -1;
#if defined(__SANITIZE_ADDRESS__)
  pending_snapshot.assign(level_counters, level_counters + gnum_dp_conn);
#endif
}

int32_t* temp_counters() {
  materialize_temp_counters();
  return temp_dp_precs;
}

void derive_on_temp_counters(int fact, uint32_t* fact_vect) {
  if (!RvR.derived_predicates) return;
  const DerivedRuleIndex& x = derived_rule_index();
  const bool fresh = pending_src != nullptr && pending_walk < 0;
  if (!fresh || fact < 0 || x.any_del || review_list != nullptr || test_bit(fact_vect, fact)) {
    calc_new_derived_predicates_from(fact, temp_counters(), fact_vect, 1, nullptr);
    return;
  }
  // As calc_new_derived_predicates_from leaves them.
  gnum_dp_precs = temp_dp_precs;
  facts = fact_vect;
  ensure_used_rules();
  if (prop_dp_index == nullptr) prop_dp_index = alloc_vect(gnum_dp_block);
  if (changed_dp == nullptr) changed_dp = alloc_vect(gnum_dp_block);
  if (kept_index != x.pc_rules || kept_slots.empty()) {
    forget_kept_walks();
    kept_index = x.pc_rules;
  }
  const int32_t* const src = pending_src;
  const int content = content_of(src);
  uint32_t s = kept_slot(content, fact);
  for (; kept_slots[s] != 0; s = (s + 1) & (kKeptSlots - 1)) {
    const int i = kept_slots[s] - 1;
    const KeptWalk& w = kept[i];
    if (w.content != content || w.fact != fact || !walk_agrees(w, fact_vect)) continue;
#if defined(__SANITIZE_ADDRESS__)
    std::vector<uint32_t> walked(fact_vect, fact_vect + gnum_ft_block);
    std::vector<int32_t> walked_counters(src, src + gnum_dp_conn);
#endif
    for (uint32_t k = w.visits_begin; k < w.visits_end; k += 2) {
      const int g = kept_visits[k];
      if (!x.derived[g]) continue;
      if (g < used_rules_size) used_rules[g] = kept_visits[k + 1];
      set_bit(fact_vect, g);
    }
    pending_walk = i;
#if defined(__SANITIZE_ADDRESS__)
    facts = walked.data();
    gnum_dp_precs = walked_counters.data();
    propagate_true_on_vector<false>(fact, -1);
    facts = fact_vect;
    gnum_dp_precs = temp_dp_precs;
    std::vector<int32_t> replayed(src, src + gnum_dp_conn);
    subtract_walk_counts(replayed.data(), w);
    if (memcmp(walked.data(), fact_vect, sizeof(uint32_t) * (size_t)gnum_ft_block) != 0 ||
        memcmp(walked_counters.data(), replayed.data(), sizeof(int32_t) * (size_t)gnum_dp_conn) != 0)
      tav_fatal(stderr, 1, "\ninternal error: kept walk of derived facts from fact %d differs\n", fact);
#endif
    return;
  }
  // No kept walk applies: walk on a real copy and keep the walk.
  materialize_temp_counters();
  if (set_here == nullptr || set_here_words < gnum_ft_block) {
    free(set_here);
    set_here = alloc_vect(gnum_ft_block);
    set_here_words = gnum_ft_block;
  }
  if (kept.size() >= kKeptSlots / 2 || kept_visits.size() + kept_found.size() >= kKeptPool) {
    // Full: the walks kept so far go (the copy in use is up to date).
    forget_kept_walks();
    s = kept_slot(content, fact);
  }
  const size_t vb = kept_visits.size(), fb = kept_found.size();
  WalkRecord rec{&kept_visits, &kept_found, set_here};
  propagate_true_on_vector<true>(fact, -1, &rec);
  for (size_t k = vb; k < kept_visits.size(); k += 2) clear_bit(set_here, kept_visits[k]);
  kept_slots[s] = (int32_t)kept.size() + 1;
  kept.push_back(KeptWalk{content, fact, (uint32_t)vb, (uint32_t)kept_visits.size(), (uint32_t)fb,
                          (uint32_t)kept_found.size()});
}
