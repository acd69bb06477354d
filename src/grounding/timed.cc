#include "grounding/timed.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "grounding/records.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "grounding/ground_output.h"
#include "grounding/overlap.h"
#include "grounding/relevant.h"
#include "pddl/pddl.h"

static const char* const kModule = "timed";

TimedLiteralGroup* ginitial_timed = nullptr;
TimedInterval* gtimed_windows = nullptr;
int gnum_timed_windows = 0;
int gnum_timed_facts = 0;
TimedInterval** gtimed_fct_vect = nullptr;
int32_t* gnum_tmd_interval = nullptr;
int32_t* gnum_tmd_interval_block = nullptr;
uint32_t** gtimed_fct_bitarray = nullptr;
int32_t* ginterval_idx = nullptr;
bool gwindows_fit_off_grid_only = false;

// Relevant-fact index of `predicate` over the arguments of `f`; -1 when the
// atom never became a relevant fact.
static int fact_index_of(int predicate, const Fact* f) {
  if (predicate < 0) return -1;
  Fact g = *f;
  g.predicate = predicate;
  return retrieve_fact_index(predicate, fact_address(&g), nullptr);
}

// The atom of a literal child of a TIMED_FACT node: the node itself for
// ATOM, its inner atom for NOT; null for anything else.
static const WffNode* literal_atom(const WffNode* c) {
  if (c->connective == ATOM) return c;
  if (c->connective == NOT && c->son != nullptr && c->son->connective == ATOM) return c->son;
  return nullptr;
}

void build_timed_initial_literals() {
  int n = 0;
  for (const WffNode* w = timed_wff; w != nullptr; w = w->next) n++;
  gnum_timed_initial = n;
  ginitial_timed = tav_alloc<TimedLiteralGroup>(n, kModule, __LINE__);

  int k = 0;
  for (const WffNode* w = timed_wff; w != nullptr; w = w->next, k++) {
    TimedLiteralGroup* g = &ginitial_timed[k];
    g->time = static_cast<float>(w->time);
    g->exact_time = w->time;
    int pos = 0, neg = 0;
    for (const WffNode* c = w->children; c != nullptr; c = c->next) {
      const WffNode* a = literal_atom(c);
      if (a == nullptr || a->fact == nullptr) continue;
      if (c->connective == ATOM) {
        pos++;
        if (c->complemented_predicate >= 0) neg++;
      } else {
        neg++;
      }
    }
    if (pos > 0) g->pos_facts = tav_alloc<int32_t>(pos, kModule, __LINE__);
    if (neg > 0) g->neg_facts = tav_alloc<int32_t>(neg, kModule, __LINE__);
    for (const WffNode* c = w->children; c != nullptr; c = c->next) {
      const WffNode* a = literal_atom(c);
      if (a == nullptr || a->fact == nullptr) continue;
      if (c->connective == ATOM) {
        g->pos_facts[g->num_pos_facts++] = fact_index_of(a->fact->predicate, a->fact);
        // NOT-p becoming true makes p false.
        if (c->complemented_predicate >= 0)
          g->neg_facts[g->num_neg_facts++] = fact_index_of(c->complemented_predicate, a->fact);
      } else {
        g->neg_facts[g->num_neg_facts++] = fact_index_of(a->fact->predicate, a->fact);
      }
    }
  }
}

int compare_time(const void* a, const void* b) {
  const float ta = static_cast<const TimedLiteralGroup*>(a)->time;
  const float tb = static_cast<const TimedLiteralGroup*>(b)->time;
  if (ta < tb) return -1;
  if (ta > tb) return 1;
  return 0;
}

int compare_time_and_position(const void* a, const void* b) {
  const TimedInterval* x = static_cast<const TimedInterval*>(a);
  const TimedInterval* y = static_cast<const TimedInterval*>(b);
  if (x->fact != y->fact) return x->fact < y->fact ? -1 : 1;
  if (x->start < y->start) return -1;
  if (x->start > y->start) return 1;
  return 0;
}

// A fact entry of a group that names a real fact; entries of atoms without
// a fact index (-1) are skipped by the window passes.
static bool is_fact_entry(int f) { return f >= 0 && f < gnum_ft_conn; }

static TimedInterval new_window(int f, float start, double exact_start) {
  TimedInterval w{};
  w.fact = f;
  w.duration = -1.0f;
  w.start = start;
  w.end = -1.0f;
  w.exact_start = exact_start;
  w.exact_end = -1.0;
  w.slack = FLT_MAX;
  return w;
}

void build_timed_windows() {
  // The timed facts, and which of them hold in the initial state.
  std::vector<uint8_t> timed((size_t)gnum_ft_conn, 0), holds((size_t)gnum_ft_conn, 0);
  gnum_timed_facts = 0;
  int entries = 0;
  for (int k = 0; k < gnum_timed_initial; k++) {
    const TimedLiteralGroup* g = &ginitial_timed[k];
    for (int i = 0; i < g->num_pos_facts + g->num_neg_facts; i++) {
      const int f = i < g->num_pos_facts ? g->pos_facts[i] : g->neg_facts[i - g->num_pos_facts];
      if (!is_fact_entry(f)) continue;
      entries++;
      if (!timed[(size_t)f]) gnum_timed_facts++;
      timed[(size_t)f] = 1;
    }
  }
  for (int i = 0; i < ginitial_state.num_facts; i++) {
    const int f = ginitial_state.facts != nullptr ? ginitial_state.facts[i] : -1;
    if (is_fact_entry(f) && timed[(size_t)f]) holds[(size_t)f] = 1;
  }

  // Window pass: a window is a stretch of time over which the fact holds.
  // It opens before the first literal (start -1) only for a fact of the
  // initial state; a literal that makes a false fact false changes nothing.
  // Every literal on a fact that holds ends its window at the literal's
  // time, and a literal that makes the fact true opens a new one there: a
  // condition read at the very time of a literal on its fact interferes
  // with it, so no window spans that time. Of a fact made true and false at
  // one time the add wins: it holds after that time.
  invalidate_derived_rule_index();
  // At most one window per fact before the literals and one per entry.
  gtimed_windows = tav_alloc<TimedInterval>((size_t)(entries + gnum_timed_facts), kModule, __LINE__);
  gnum_timed_windows = 0;
  std::vector<int> open((size_t)gnum_ft_conn, -1);  // the fact's open window
  for (int f = 0; f < gnum_ft_conn; f++) {
    if (!timed[(size_t)f]) continue;
    gft_conn[f].fact_type = FT_TIMED;
    if (!holds[(size_t)f]) continue;
    open[(size_t)f] = gnum_timed_windows;
    gtimed_windows[gnum_timed_windows++] = new_window(f, -1.0f, -1.0);
  }
  for (int k = 0; k < gnum_timed_initial;) {
    // The groups of one time act together.
    const float t = ginitial_timed[k].time;
    const double exact = ginitial_timed[k].exact_time;
    int last = k;
    while (last < gnum_timed_initial && ginitial_timed[last].time == t) last++;
    for (int j = k; j < last; j++) {
      const TimedLiteralGroup* g = &ginitial_timed[j];
      for (int i = 0; i < g->num_pos_facts + g->num_neg_facts; i++) {
        const int f = i < g->num_pos_facts ? g->pos_facts[i] : g->neg_facts[i - g->num_pos_facts];
        if (!is_fact_entry(f) || open[(size_t)f] < 0) continue;
        TimedInterval* x = &gtimed_windows[open[(size_t)f]];
        x->end = t;
        x->exact_end = exact;
        if (x->start >= 0.0f) x->duration = t - x->start;
        open[(size_t)f] = -1;
      }
    }
    for (int j = k; j < last; j++) {
      const TimedLiteralGroup* g = &ginitial_timed[j];
      for (int i = 0; i < g->num_pos_facts; i++) {
        const int f = g->pos_facts[i];
        if (!is_fact_entry(f) || open[(size_t)f] >= 0) continue;
        open[(size_t)f] = gnum_timed_windows;
        gtimed_windows[gnum_timed_windows++] = new_window(f, t, exact);
      }
    }
    k = last;
  }

  // Rows: one per timed fact, in ascending fact order; the windows of one
  // fact never share a start.
  std::stable_sort(gtimed_windows, gtimed_windows + gnum_timed_windows,
                   [](const TimedInterval& a, const TimedInterval& b) {
                     return compare_time_and_position(&a, &b) < 0;
                   });
  const int rows = gnum_timed_facts;
  gtimed_fct_vect = tav_alloc<TimedInterval*>(rows, kModule, __LINE__);
  gnum_tmd_interval = tav_alloc<int32_t>(rows, kModule, __LINE__);
  gnum_tmd_interval_block = tav_alloc<int32_t>(rows, kModule, __LINE__);
  gtimed_fct_bitarray = tav_alloc<uint32_t*>(rows, kModule, __LINE__);
  ginterval_idx = tav_alloc<int32_t>(gnum_ft_conn, kModule, __LINE__);
  for (int f = 0; f < gnum_ft_conn; f++) ginterval_idx[f] = -1;
  // A fact that never holds keeps its row, with no window: a condition on
  // it finds none.
  std::vector<int> row_fact;
  int w = 0;
  for (int f = 0; f < gnum_ft_conn; f++) {
    if (!timed[(size_t)f]) continue;
    const int r = (int)row_fact.size();
    row_fact.push_back(f);
    ginterval_idx[f] = r;
    gtimed_fct_vect[r] = gtimed_windows + w;
    while (w < gnum_timed_windows && gtimed_windows[w].fact == f) {
      gnum_tmd_interval[r]++;
      w++;
    }
  }
  for (int r = 0; r < rows; r++) {
    gnum_tmd_interval_block[r] = gnum_tmd_interval[r] / 32 + 1;
    gtimed_fct_bitarray[r] = alloc_vect(gnum_tmd_interval_block[r]);
  }

  if (RvR.info_search >= 3 && RvR.verbose) {
    for (int r = 0; r < rows; r++) {
      printf("\n\nTimed fact : %s\nTemporal intervals : ", print_ft_name_string(row_fact[(size_t)r], temp_name));
      for (int k = 0; k < gnum_tmd_interval[r]; k++)
        printf("[%d] : %.2f - %.2f", k, gtimed_fct_vect[r][k].start, gtimed_fct_vect[r][k].end);
    }
  }

  RvR.bit_vect_timed_prec_actions = alloc_ef_set();
  for (int r = 0; r < rows; r++) {
    const FtConn& ft = gft_conn[row_fact[(size_t)r]];
    for (int i = 0; i < ft.num_PC; i++) set_bit(RvR.bit_vect_timed_prec_actions, ft.PC[i]);
    if (RvR.info_search >= 5 && RvR.verbose) {
      printf("\n\nTimed fact %s is precondition of actions", print_ft_name_string(row_fact[(size_t)r], temp_name));
      for (int i = 0; i < ft.num_PC; i++) {
        printf("\n        ");
        print_op_name(gef_conn[ft.PC[i]].op);
      }
    }
  }
}

// ---- Derived facts of timed facts -----------------------------------------
//
// A derived fact whose rules rest on timed facts alone, which no action
// changes, holds and fails with the timed literals: it is a timed fact
// itself. Its rules are set aside before the rule table is built, and the
// literals that change it are added to the groups: at each time of a
// literal the set-aside rules are evaluated on the timed facts, and every
// derived fact that changes there gets a literal at that time. A plan then
// needs it within its windows, as any timed fact.
//
// A rule that rests on such facts or on timed facts together with facts
// the actions change holds in windows that depend on the plan; the model
// does not follow those. Its rule is set aside too, so that no plan rests
// on it outside the windows, and the facts it derives are noted as facts the
// model may miss.

namespace {

const char kTimedAndActions[] = "derived facts that rest on timed literals and actions together";

struct SetAsideRule {
  int32_t add;
  std::vector<int32_t> pcs;
};

// Rules of the derived facts that became timed facts.
std::vector<SetAsideRule> timed_rules;
std::unordered_set<const Action*> set_aside;

std::vector<uint8_t> atoms_of_timed_literals() {
  std::vector<uint8_t> timed((size_t)gnum_ft_conn, 0);
  auto mark = [&](int f) {
    if (f >= 0 && f < gnum_ft_conn) timed[(size_t)f] = 1;
  };
  for (const WffNode* w = timed_wff; w != nullptr; w = w->next) {
    for (const WffNode* c = w->children; c != nullptr; c = c->next) {
      const WffNode* a = literal_atom(c);
      if (a == nullptr || a->fact == nullptr) continue;
      mark(fact_index_of(a->fact->predicate, a->fact));
      if (c->connective == ATOM && c->complemented_predicate >= 0)
        mark(fact_index_of(c->complemented_predicate, a->fact));
    }
  }
  return timed;
}

bool rule_adds(const Action* a) { return a->num_effects > 0 && a->effects[0].num_adds > 0; }

// The derived facts that rules derive from `value` (facts true), to the
// least fixpoint of the set-aside rules; `value` holds the result.
void derive_timed(std::vector<uint8_t>* value) {
  for (const SetAsideRule& r : timed_rules) (*value)[(size_t)r.add] = 0;
  bool changed = true;
  while (changed) {
    changed = false;
    for (const SetAsideRule& r : timed_rules) {
      if ((*value)[(size_t)r.add]) continue;
      bool fires = true;
      for (int p : r.pcs) fires = fires && (*value)[(size_t)p];
      if (!fires) continue;
      (*value)[(size_t)r.add] = 1;
      changed = true;
    }
  }
}

void append_entry(int32_t** list, int32_t* count, int f) {
  *list = static_cast<int32_t*>(tav_realloc(*list, (size_t)*count + 1, sizeof(int32_t), kModule, __LINE__));
  (*list)[(*count)++] = f;
}

// Adds to the sorted groups the literals of the derived facts that became
// timed facts.
void add_literals_of_timed_derived_facts() {
  if (timed_rules.empty() || gnum_timed_initial == 0) return;
  std::vector<uint8_t> value((size_t)gnum_ft_conn, 0);
  for (int i = 0; i < ginitial_state.num_facts; i++) value[(size_t)ginitial_state.facts[i]] = 1;
  derive_timed(&value);
  // The values of the derived facts before the time at hand.
  std::vector<uint8_t> before((size_t)gnum_ft_conn, 0);
  for (int k = 0; k < gnum_timed_initial;) {
    const float t = ginitial_timed[k].time;
    int last = k;
    while (last < gnum_timed_initial && ginitial_timed[last].time == t) last++;
    for (const SetAsideRule& r : timed_rules) before[(size_t)r.add] = value[(size_t)r.add];
    // At one time the deletes come first: an add at the same time wins.
    for (int j = k; j < last; j++) {
      const TimedLiteralGroup* g = &ginitial_timed[j];
      for (int i = 0; i < g->num_neg_facts; i++)
        if (is_fact_entry(g->neg_facts[i])) value[(size_t)g->neg_facts[i]] = 0;
    }
    for (int j = k; j < last; j++) {
      const TimedLiteralGroup* g = &ginitial_timed[j];
      for (int i = 0; i < g->num_pos_facts; i++)
        if (is_fact_entry(g->pos_facts[i])) value[(size_t)g->pos_facts[i]] = 1;
    }
    derive_timed(&value);
    TimedLiteralGroup* g = &ginitial_timed[last - 1];
    for (const SetAsideRule& r : timed_rules) {
      const size_t d = (size_t)r.add;
      if (value[d] == before[d]) continue;
      before[d] = value[d];  // one literal per fact, whatever its rules
      if (value[d])
        append_entry(&g->pos_facts, &g->num_pos_facts, r.add);
      else
        append_entry(&g->neg_facts, &g->num_neg_facts, r.add);
    }
    k = last;
  }
}

}  // namespace

void set_aside_rules_of_timed_facts() {
  timed_rules.clear();
  set_aside.clear();
  if (!RvR.timed_facts || !RvR.derived_predicates || timed_wff == nullptr) return;
  const std::vector<uint8_t> timed = atoms_of_timed_literals();
  const size_t nf = (size_t)gnum_ft_conn;
  // Timed facts that no action changes, and those some action changes too.
  std::vector<uint8_t> pure(nf, 0), timed_any(nf, 0);
  for (size_t f = 0; f < nf; f++) {
    if (!timed[f]) continue;
    timed_any[f] = 1;
    pure[f] = gft_conn[f].num_A == 0 && gft_conn[f].num_D == 0;
  }
  std::vector<const Action*> rules;
  std::vector<uint8_t> head(nf, 0);
  for (const Action* a = gdpactions; a != nullptr; a = a->next) {
    if (!rule_adds(a)) continue;
    rules.push_back(a);
    head[(size_t)a->effects[0].adds[0]] = 1;
  }
  // Derived facts all of whose rules rest on pure timed facts and such
  // facts (the largest such set), ...
  std::vector<uint8_t> candidate = head;
  bool changed = true;
  while (changed) {
    changed = false;
    for (const Action* a : rules) {
      const size_t d = (size_t)a->effects[0].adds[0];
      if (!candidate[d]) continue;
      for (int k = 0; k < a->num_preconds; k++) {
        const size_t p = (size_t)a->preconds[k];
        if (pure[p] || candidate[p]) continue;
        candidate[d] = 0;
        changed = true;
        break;
      }
    }
  }
  // ... of which those that some pure timed fact decides.
  std::vector<uint8_t> decided(nf, 0);
  changed = true;
  while (changed) {
    changed = false;
    for (const Action* a : rules) {
      const size_t d = (size_t)a->effects[0].adds[0];
      if (!candidate[d] || decided[d]) continue;
      for (int k = 0; k < a->num_preconds; k++) {
        const size_t p = (size_t)a->preconds[k];
        if (!pure[p] && !decided[p]) continue;
        decided[d] = 1;
        changed = true;
        break;
      }
    }
  }
  for (const Action* a : rules) {
    const int d = a->effects[0].adds[0];
    bool on_timed = false;
    for (int k = 0; k < a->num_preconds; k++) {
      const size_t p = (size_t)a->preconds[k];
      on_timed = on_timed || timed_any[p] || decided[p];
    }
    if (decided[(size_t)d]) {
      timed_rules.push_back({d, std::vector<int32_t>(a->preconds, a->preconds + a->num_preconds)});
      set_aside.insert(a);
    } else if (on_timed) {
      note_derived_facts_missed(kTimedAndActions);
      set_aside.insert(a);
    }
  }
  // The facts that hold before the first literal join the initial state.
  std::vector<uint8_t> value(nf, 0);
  for (int i = 0; i < ginitial_state.num_facts; i++) value[(size_t)ginitial_state.facts[i]] = 1;
  derive_timed(&value);
  std::vector<uint8_t> entered(nf, 0);
  for (int i = 0; i < ginitial_state.num_facts; i++) entered[(size_t)ginitial_state.facts[i]] = 1;
  for (const SetAsideRule& r : timed_rules) {
    const size_t d = (size_t)r.add;
    if (!value[d] || entered[d]) continue;
    entered[d] = 1;
    add_initial_state_fact(r.add);
  }
}

bool rule_set_aside_for_timed_facts(const Action* rule) { return set_aside.count(rule) > 0; }

void make_timed_fct_vector() {
  build_timed_initial_literals();
  // Stable: groups of equal time keep the order of the problem file's list.
  std::stable_sort(ginitial_timed, ginitial_timed + gnum_timed_initial,
                   [](const TimedLiteralGroup& a, const TimedLiteralGroup& b) { return a.time < b.time; });
  add_literals_of_timed_derived_facts();
  build_timed_windows();
}

std::vector<int> facts_true_after_timed_literals() {
  std::vector<int> result;
  if (ginitial_timed == nullptr) return result;
  // The time of the last literal making each fact true and false; at one
  // instant the delete comes first, so an add at the same time wins.
  std::vector<float> last_add((size_t)gnum_ft_conn, -FLT_MAX);
  std::vector<float> last_del((size_t)gnum_ft_conn, -FLT_MAX);
  auto note = [](std::vector<float>& last, int f, float t) {
    if (is_fact_entry(f)) last[(size_t)f] = std::max(last[(size_t)f], t);
  };
  for (int k = 0; k < gnum_timed_initial; k++) {
    const TimedLiteralGroup* g = &ginitial_timed[k];
    for (int i = 0; i < g->num_pos_facts; i++) note(last_add, g->pos_facts[i], g->time);
    for (int i = 0; i < g->num_neg_facts; i++) note(last_del, g->neg_facts[i], g->time);
  }
  for (int f = 0; f < gnum_ft_conn; f++)
    if (last_add[(size_t)f] > -FLT_MAX && last_add[(size_t)f] >= last_del[(size_t)f]) result.push_back(f);
  return result;
}

std::vector<int> facts_added_by_timed_literals() {
  std::vector<int> result;
  if (ginitial_timed == nullptr) return result;
  std::vector<uint8_t> added((size_t)gnum_ft_conn, 0);
  for (int k = 0; k < gnum_timed_initial; k++) {
    const TimedLiteralGroup* g = &ginitial_timed[k];
    for (int i = 0; i < g->num_pos_facts; i++)
      if (is_fact_entry(g->pos_facts[i])) added[(size_t)g->pos_facts[i]] = 1;
  }
  for (int f = 0; f < gnum_ft_conn; f++)
    if (added[(size_t)f]) result.push_back(f);
  return result;
}

// Takes the timed facts out of one condition list; returns them, most
// recently taken first.
static std::vector<int32_t> take_timed_facts(int32_t* list, int32_t* count) {
  std::vector<int32_t> taken;
  int i = 0;
  while (i < *count) {
    const int f = list[i];
    if (f >= 0 && gft_conn[f].fact_type == FT_TIMED) {
      taken.push_back(f);
      list[i] = list[*count - 1];
      (*count)--;
    } else {
      i++;
    }
  }
  std::reverse(taken.begin(), taken.end());
  return taken;
}

static TimedPreconds* timed_preconds_of(EfConn* e) {
  if (e->timed_preconds == nullptr) e->timed_preconds = tav_alloc<TimedPreconds>(1, kModule, __LINE__);
  return e->timed_preconds;
}

namespace {
constexpr uint8_t kAddedByAction = 1;
constexpr uint8_t kDeletedByAction = 2;
constexpr uint8_t kChangedByRule = 4;
const char kTimedConditionsAdded[] = "conditions on timed facts that actions add too";
}  // namespace

// Per fact, what can change it besides the literals: kAddedByAction,
// kDeletedByAction (at either end of an action), kChangedByRule.
static std::vector<uint8_t> what_changes_facts() {
  std::vector<uint8_t> what((size_t)gnum_ft_conn, 0);
  for (int f = 0; f < gnum_ft_conn; f++) {
    if (gft_conn[f].num_A > 0) what[(size_t)f] |= kAddedByAction;
    if (gft_conn[f].num_D > 0) what[(size_t)f] |= kDeletedByAction;
    if (gft_conn[f].num_dp_A > 0 || gft_conn[f].num_dp_D > 0) what[(size_t)f] |= kChangedByRule;
  }
  for (int e = 0; e < gnum_ef_conn; e++) {
    const SpecialFacts* sf = gef_conn[e].sf;
    if (sf == nullptr) continue;
    for (int i = 0; i < sf->num_A_start; i++)
      if (is_fact_entry(sf->A_start[i])) what[(size_t)sf->A_start[i]] |= kAddedByAction;
    for (int i = 0; i < sf->num_D_start; i++)
      if (is_fact_entry(sf->D_start[i])) what[(size_t)sf->D_start[i]] |= kDeletedByAction;
  }
  return what;
}

bool last_timed_literal_on(int f, double* time, bool* adds) {
  bool found = false;
  for (int k = 0; k < gnum_timed_initial; k++) {
    const TimedLiteralGroup& g = ginitial_timed[k];
    bool pos = false, neg = false;
    for (int i = 0; i < g.num_pos_facts; i++) pos = pos || g.pos_facts[i] == f;
    for (int i = 0; i < g.num_neg_facts; i++) neg = neg || g.neg_facts[i] == f;
    if (!pos && !neg) continue;
    if (!found || g.exact_time > *time) {
      *time = g.exact_time;
      *adds = pos;
    } else if (g.exact_time == *time) {
      *adds = *adds || pos;
    }
    found = true;
  }
  return found;
}

// Per fact: the exact time of the literal that makes a goal false last,
// for the goals that actions can add again; -1 for every other fact.
static std::vector<double> goal_readd_literal;

bool goal_made_false_by_literal(int f, double* time) {
  if (f < 0 || (size_t)f >= goal_readd_literal.size() || goal_readd_literal[(size_t)f] < 0) return false;
  *time = goal_readd_literal[(size_t)f];
  return true;
}

// The goals (goal facts, and the conditions of goal actions) must hold at
// the end of the plan, after every literal. A timed goal that no action or
// rule changes has its value there fixed by the literals; one they leave
// false that no action adds is false there. In a goal action: true, the
// condition always holds and leaves the list; false, the disjunct never
// holds and its goal action reaches nothing. A timed goal
// that actions change stays a condition, judged once the plan is complete;
// where a literal makes it false last, goal_made_false_by_literal gives
// that literal to the schedule, which keeps the action that adds it again
// after the literal. True when such a goal is left: the plan is then
// scheduled against the literals, as for a timed condition.
static bool settle_timed_goals(const std::vector<uint8_t>& changes) {
  goal_readd_literal.assign((size_t)gnum_ft_conn, -1.0);
  auto timed = [](int f) { return is_fact_entry(f) && gft_conn[f].fact_type == FT_TIMED; };
  bool any = false;
  for (int i = 0; i < ggoal_state.num_facts && !any; i++) any = timed(ggoal_state.facts[i]);
  for (int e = 0; e < gnum_ef_conn && !any; e++) {
    if (!gef_conn[e].artificial) continue;
    for (int i = 0; i < gef_conn[e].num_PC && !any; i++) any = timed(gef_conn[e].PC[i]);
  }
  if (!any) return false;
  bool changed_goal = false;
  // Whether the literals leave goal f true; notes a goal they leave false
  // that an action may add again.
  auto true_at_end = [&changes](int f) {
    double time = 0.0;
    bool adds = false;
    if (!last_timed_literal_on(f, &time, &adds)) return true;
    if (!adds && (changes[(size_t)f] & kAddedByAction)) goal_readd_literal[(size_t)f] = time;
    return adds;
  };
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    const int f = ggoal_state.facts[i];
    if (!timed(f)) continue;
    true_at_end(f);
    changed_goal = changed_goal || changes[(size_t)f] != 0;
  }
  auto drop = [](int32_t* list, int32_t* count, int value) {
    for (int i = 0; i < *count; i++) {
      if (list[i] != value) continue;
      std::copy(list + i + 1, list + *count, list + i);
      (*count)--;
      return;
    }
  };
  for (int e = 0; e < gnum_ef_conn; e++) {
    EfConn* ef = &gef_conn[e];
    if (!ef->artificial) continue;
    bool never = false;
    for (int i = 0; i < ef->num_PC;) {
      const int f = ef->PC[i];
      if (!timed(f)) {
        i++;
        continue;
      }
      const bool holds = true_at_end(f);
      changed_goal = changed_goal || changes[(size_t)f] != 0;
      if (changes[(size_t)f] != 0 || !holds) {
        // Left false by the literals and added by no action: never true.
        never = never || (!holds && !(changes[(size_t)f] & kAddedByAction));
        i++;
        continue;
      }
      drop(gft_conn[f].PC, &gft_conn[f].num_PC, e);
      std::copy(ef->PC + i + 1, ef->PC + ef->num_PC, ef->PC + i);
      ef->num_PC--;
    }
    if (!never) continue;
    // No fact lists it any more: the search never places it.
    for (int i = 0; i < ef->num_PC; i++)
      if (is_fact_entry(ef->PC[i])) drop(gft_conn[ef->PC[i]].PC, &gft_conn[ef->PC[i]].num_PC, e);
    for (int i = 0; i < ef->num_A; i++)
      if (is_fact_entry(ef->A[i])) drop(gft_conn[ef->A[i]].A, &gft_conn[ef->A[i]].num_A, e);
    ef->num_A = 0;
    ef->level = -1;
  }
  return changed_goal;
}

void extract_timed_preconditions() {
  const std::vector<uint8_t> changes = what_changes_facts();
  // A goal that both the literals and the plan change counts as a timed
  // condition: the literals stay in use.
  bool any = settle_timed_goals(changes);
  for (int e = 0; e < gnum_ef_conn; e++) {
    cpu_limit_poll();
    // A goal action's conditions are goals: they must hold at the end of
    // the plan, after every literal, not in a window. Its timed facts stay
    // ordinary conditions, judged as timed goals are.
    if (gef_conn[e].artificial) continue;
    for (int which = 0; which < 3; which++) {
      EfConn* ef = &gef_conn[e];
      int32_t* list = nullptr;
      int32_t* count = nullptr;
      if (which == 0) {
        list = ef->PC;
        count = &ef->num_PC;
      } else if (ef->sf == nullptr) {
        break;
      } else if (which == 1) {
        list = ef->sf->PC_overall;
        count = &ef->sf->num_PC_overall;
      } else {
        list = ef->sf->PC_end;
        count = &ef->sf->num_PC_end;
      }
      if (list == nullptr || *count <= 0) continue;
      std::vector<int32_t> taken = take_timed_facts(list, count);
      if (taken.empty()) continue;
      any = true;
      // A condition is held to the literals' windows alone: where an action
      // can add its fact too, the model may miss plans, and proves nothing.
      for (int f : taken)
        if (changes[(size_t)f] & kAddedByAction) note_derived_facts_missed(kTimedConditionsAdded);

      const int k = static_cast<int>(taken.size());
      int32_t* arr = tav_alloc<int32_t>(k, kModule, __LINE__);
      std::copy(taken.begin(), taken.end(), arr);
      TimedPreconds* tp = timed_preconds_of(ef);
      int32_t** slot = which == 0 ? &tp->PC_start : which == 1 ? &tp->PC_overall : &tp->PC_end;
      int32_t* num = which == 0 ? &tp->num_PC_start : which == 1 ? &tp->num_PC_overall : &tp->num_PC_end;
      *slot = arr;
      *num = k;

      // The parts of a split action share the original's arrays: the START
      // part its at-start list, the END part the other two.
      if (ef->split_mark == SPLIT_MARK_ORIGINAL) {
        const int part = which == 0 ? ef->start_part : ef->end_part;
        if (part < 0 || part >= gnum_ef_conn) continue;
        if (RvR.bit_vect_timed_prec_actions != nullptr) set_bit(RvR.bit_vect_timed_prec_actions, part);
        TimedPreconds* pt = timed_preconds_of(&gef_conn[part]);
        int32_t** pslot = which == 0 ? &pt->PC_start : which == 1 ? &pt->PC_overall : &pt->PC_end;
        int32_t* pnum = which == 0 ? &pt->num_PC_start : which == 1 ? &pt->num_PC_overall : &pt->num_PC_end;
        *pslot = arr;
        *pnum = k;
      }
    }
  }
  RvR.timed_initial_literals = any ? 1 : 0;
}
