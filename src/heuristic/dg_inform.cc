#include "heuristic/dg_inform.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "grounding/connectivity.h"
#include "heuristic/plans_callbacks.h"
#include "grounding/names.h"
#include "grounding/numeric.h"

int32_t dg_level_minus_one = -1;

namespace {

const char* const kModule = "H_relaxed";

bool traced() { return RvR.info_search > 4 && RvR.verbose; }

// Index of the level lists of every fact, so that a lookup need not walk
// down the levels one by one.
//
// Each level record gets an identity (dg_uid) when it first holds lists;
// `held` keeps, per fact, the bit set of the identities of the records whose
// list of the fact is not empty. It changes exactly where a list starts or
// ends, whatever the record's place in the graph.
//
// The walk of a lookup visits get_prev(level), get_prev of that, ... down to
// level 0. `Layout` takes a picture of the places: the index of every record
// in vectlevel and the answers of get_prev. When each get_prev(l) is the
// nearest lower level that some get_prev answers (level 0 counted), every
// walk from l visits exactly the levels of that set below l (`chain`), in
// descending order. The first level of the walk with a list of f is then the
// highest level below l that is in `chain` and holds a list of f: `placed`
// keeps, per fact, the bit set of the places of the records in `held`,
// under the picture it was made for. Any other arrangement of the links
// (none is known to occur) is answered by the walk itself.
struct Bits {
  int words = 0;                // per fact
  int facts = 0;
  std::vector<uint64_t> bits;   // fact-major
  uint64_t* of(int f) { return bits.data() + (size_t)f * (size_t)words; }
  void fit(int f, int need_words) {
    if (f < facts && need_words <= words) return;
    const int nw = need_words > words ? (need_words > 2 * words ? need_words : 2 * words) : words;
    const int nf = f < facts ? facts : (f + 1 > gnum_ft_conn ? f + 1 : gnum_ft_conn);
    std::vector<uint64_t> grown((size_t)nf * (size_t)nw, 0);
    for (int g = 0; g < facts; g++)
      for (int w = 0; w < words; w++) grown[(size_t)g * (size_t)nw + (size_t)w] = bits[(size_t)g * (size_t)words + (size_t)w];
    bits.swap(grown);
    words = nw;
    facts = nf;
  }
};

Bits held;
int32_t uids_given = 0;

struct Layout {
  uint64_t version = 0;           // glevel_layout_version when taken; 0 never taken
  int32_t goal = -1;
  int32_t num_levels = -1;
  uint64_t serial = 0;            // moves on with every new picture
  bool exact = false;             // the walks follow `chain`
  int words = 0;                  // words of the bit sets of places
  std::vector<int32_t> place_of;  // per identity: index in vectlevel, -1 none
  std::vector<uint64_t> chain;    // levels that the walks visit
  std::vector<int32_t> prev;      // get_prev of each level while taking it
};
Layout layout;

// Per fact: the serial of the picture its places are of, then the bit set of
// the places (one row, so a lookup reads one stretch of memory).
Bits placed;

// The row of f's places when it is of the current picture, else null.
uint64_t* current_places(int f) {
  if (f >= placed.facts) return nullptr;
  uint64_t* row = placed.of(f);
  return row[0] == layout.serial ? row + 1 : nullptr;
}

inline void set_bit64(uint64_t* b, int i) { b[i >> 6] |= 1ull << (i & 63); }
inline void clear_bit64(uint64_t* b, int i) { b[i >> 6] &= ~(1ull << (i & 63)); }

int place_in_layout(int uid) {
  return uid > 0 && (size_t)uid < layout.place_of.size() ? layout.place_of[(size_t)uid] : -1;
}

// The bit of the record's identity in the fact's set, and its place in the
// fact's set of places when that one is of the current picture.
void note_list_started(int f, const GraphLevel* gl) {
  const int uid = gl->dg_uid;
  held.fit(f, (uid >> 6) + 1);
  set_bit64(held.of(f), uid);
  if (uint64_t* b = current_places(f)) {
    const int p = place_in_layout(uid);
    if (p >= 0) set_bit64(b, p);
  }
}

void note_list_emptied(int f, const GraphLevel* gl) {
  const int uid = gl->dg_uid;
  if (f >= held.facts || (uid >> 6) >= held.words) return;
  clear_bit64(held.of(f), uid);
  if (uint64_t* b = current_places(f)) {
    const int p = place_in_layout(uid);
    if (p >= 0) clear_bit64(b, p);
  }
}

// Takes a new picture when the levels moved since the last one; returns
// whether the walks follow `chain`.
bool current_layout() {
  const int goal = RvR.curr_plan_length;
  if (layout.version == glevel_layout_version && layout.goal == goal && layout.num_levels == RvR.num_vectlevel)
    return layout.exact;
  layout.version = glevel_layout_version;
  layout.goal = goal;
  layout.num_levels = RvR.num_vectlevel;
  layout.serial++;
  layout.exact = false;
  if (goal < 0 || goal > MAX_PLAN_LENGTH) return false;
  layout.words = (goal >> 6) + 1;
  // Every level in the picture gets its identity now: one that got it only
  // with its first list would have no place in the picture.
  for (int l = 0; l <= goal; l++)
    if (vectlevel[l] != nullptr && vectlevel[l]->dg_uid <= 0) vectlevel[l]->dg_uid = ++uids_given;
  layout.place_of.assign((size_t)uids_given + 1, -1);
  layout.chain.assign((size_t)layout.words, 0);
  layout.prev.assign((size_t)goal + 1, -1);
  for (int l = 0; l <= goal; l++) {
    const GraphLevel* gl = vectlevel[l];
    if (gl == nullptr) continue;
    if ((size_t)gl->dg_uid >= layout.place_of.size() || layout.place_of[(size_t)gl->dg_uid] >= 0) return false;
    layout.place_of[(size_t)gl->dg_uid] = l;
  }
  set_bit64(layout.chain.data(), 0);
  for (int l = 1; l <= goal; l++) {
    const int p = get_prev(l);
    if (p < 0 || p >= l) return false;
    layout.prev[(size_t)l] = p;
    set_bit64(layout.chain.data(), p);
  }
  int below = 0;
  for (int l = 1; l <= goal; l++) {
    if (layout.prev[(size_t)l] != below) return false;
    if ((layout.chain[(size_t)(l >> 6)] >> (l & 63)) & 1u) below = l;
  }
  layout.exact = true;
  return true;
}

// The places of f's lists under the current picture.
const uint64_t* places_of(int f) {
  if (const uint64_t* b = current_places(f)) return b;
  placed.fit(f, layout.words + 1);
  uint64_t* row = placed.of(f);
  uint64_t* b = row + 1;
  for (int w = 0; w < layout.words; w++) b[w] = 0;
  if (f < held.facts) {
    const uint64_t* h = held.of(f);
    for (int w = 0; w < held.words; w++) {
      for (uint64_t m = h[w]; m != 0; m &= m - 1) {
        const int p = place_in_layout((w << 6) + __builtin_ctzll(m));
        if (p >= 0) set_bit64(b, p);
      }
    }
  }
  row[0] = layout.serial;
  return b;
}

// Answers of lookups while the graph is held still: one per fact, valid while
// its stamp is the current one. Every change of a record or a list and every
// opening and closing of the held span move the stamp on.
//
// Under a picture whose walks follow `chain`, a lookup from `level` walks
// the listed levels of the chain from start_of(level) down, and the answer
// found at level A (or the level -1 record, A = -1) is also the answer of
// every lookup whose walk starts at a level s with A <= s <= that start: the
// listed levels it passes are among those the first walk passed without an
// answer, and with the records unchanged they answer nothing again (the
// records that a pass drops are gone after the first one).
struct LookupAnswer {
  uint64_t stamp = 0;
  int32_t level = 0;
  int32_t found = 0;
  dg_inform* record = nullptr;
  uint64_t serial = 0;  // layout.serial of the walk's picture; 0 none
  int32_t low = 0;      // the walk starts it answers: low .. high
  int32_t high = -2;
};
std::vector<LookupAnswer> lookup_answers;
uint64_t lookup_stamp = 1;
int lookup_depth = 0;

void records_changed() { lookup_stamp++; }

// The first level of the walk of a lookup from `level` under an exact
// picture (-1: none).
int start_of(int level) { return level >= 1 ? layout.prev[(size_t)level] : -1; }

// Whether the current lookup walks along an exact picture (set by
// get_dg_fact_cost for the answers it keeps).
bool walking_exact = false;

void keep_answer(int f, int level, int found, dg_inform* record, bool from_list) {
  if (lookup_depth == 0 || (size_t)f >= lookup_answers.size()) return;
  LookupAnswer a{lookup_stamp, level, found, record};
  if (walking_exact) {
    a.serial = layout.serial;
    a.high = start_of(level);
    a.low = from_list ? found : -1;
  }
  lookup_answers[(size_t)f] = a;
}

// Gives a record back to the free list, emptied.
void release(dg_inform* r) {
  records_changed();
  r->num_actions = -1;
  r->best_act = -1;
  r->cost = r->duration = r->totcost = 0.0f;
  r->level = nullptr;
  r->stop = 0;
  r->next = nullptr;
  r->next_in_level = nullptr;
  r->prev = Hvar.dg_inform_free_list;
  Hvar.dg_inform_free_list = r;
}

void allocate_level_lists(GraphLevel* gl) {
  gl->dg_facts = tav_alloc<dg_inform*>((size_t)gnum_ft_conn, kModule, __LINE__);
  gl->dg_facts_vect = alloc_vect((size_t)gnum_ft_block);
  if (gl->dg_uid <= 0) gl->dg_uid = ++uids_given;
}

// "-ri_list": the head records of a fact's lists at the levels form one
// chain through prev (lower) and next (higher), ending at the level -1
// record.

// Links `r`, the new head at level `lev`, just above the head of the nearest
// lower level with a list for f, or above the level -1 record.
void link_into_chain(int f, int lev, dg_inform* r) {
  dg_inform* below = nullptr;
  int found = -1;
  for (int l = lev - 1; l >= 0 && below == nullptr; l--) {
    GraphLevel* g = vectlevel[l];
    if (g != nullptr && g->dg_facts != nullptr && g->dg_facts[f] != nullptr) {
      below = g->dg_facts[f];
      found = l;
    }
  }
  if (below == nullptr) below = Hvar.init_ri[f];
  if (traced()) printf("\nSRI: Find a previous dg_fact_node fact_pos: fact_pos %d at level: %d", f, found);
  if (below == nullptr) return;
  r->prev = below;
  r->next = below->next;
  if (below->next != nullptr) below->next->prev = r;
  below->next = r;
}

// `r` takes the chain place of the old head `old`.
void take_chain_place(dg_inform* old, dg_inform* r) {
  r->prev = old->prev;
  r->next = old->next;
  if (old->prev != nullptr && old->prev->next == old) old->prev->next = r;
  if (old->next != nullptr && old->next->prev == old) old->next->prev = r;
  old->prev = old->next = nullptr;
}

void ensure_intermediate() {
  if (Hvar.intermediate_ri == nullptr)
    Hvar.intermediate_ri = tav_alloc<dg_inform*>((size_t)gnum_ft_conn, kModule, __LINE__);
}

bool related_holds(const dg_inform* r, int l) {
  return r->related_fact == -1 || test_bit(vectlevel[l]->fact_vect, (size_t)r->related_fact);
}

// "-ri_list": the first valid record of f's list at level l. Stale records
// are removed, a head handing its chain place on to its successor; a stale
// last record leaves the list and the chain as well. Returns null when no
// record is valid, with *below set to the chain record under the removed
// head (or null).
dg_inform* first_valid_chained(int f, int l, dg_inform** below) {
  GraphLevel* gl = vectlevel[l];
  *below = nullptr;
  dg_inform** slot = &gl->dg_facts[f];
  while (*slot != nullptr) {
    dg_inform* r = *slot;
    if (related_holds(r, l)) return r;
    const bool head = slot == &gl->dg_facts[f];
    dg_inform* next = r->next_in_level;
    if (head) {
      if (next != nullptr) {
        take_chain_place(r, next);
      } else {
        *below = r->prev;
        if (r->prev != nullptr && r->prev->next == r) r->prev->next = r->next;
        if (r->next != nullptr && r->next->prev == r) r->next->prev = r->prev;
        r->prev = r->next = nullptr;
        clear_bit(gl->dg_facts_vect, (size_t)f);
        note_list_emptied(f, gl);
      }
    }
    *slot = next;
    release(r);
  }
  return nullptr;
}

bool better(const dg_inform* a, const dg_inform* b) {
  return a->num_actions < b->num_actions || (a->num_actions == b->num_actions && a->totcost < b->totcost);
}

int get_chained_fact_cost(int f, int level, dg_inform** out) {
  int l = get_prev(level);
  while (l >= 0) {
    GraphLevel* gl = vectlevel[l];
    if (gl == nullptr || gl->dg_facts == nullptr || gl->dg_facts[f] == nullptr) {
      l = get_prev(l);
      continue;
    }
    dg_inform* below = nullptr;
    dg_inform* answer = first_valid_chained(f, l, &below);
    if (answer == nullptr) {
      // Go on with the record below in the chain, at its own level.
      if (below != nullptr && below->level != nullptr && *below->level >= 0 && *below->level < l) l = *below->level;
      else l = get_prev(l);
      continue;
    }
    int answer_level = l;
    dg_inform* first = gl->dg_facts[f];
    if (first->stop != 1) {
      dg_inform* down = nullptr;
      for (dg_inform* r = first->prev; r != nullptr; r = down) {
        // The record may leave the chain below while its level is examined.
        down = r->prev;
        const int rl = r->level != nullptr ? *r->level : -1;
        if (rl < 0) break;  // the level -1 record has no level list to answer from
        const bool last = r->stop == 1;
        if (r->best_act == answer->best_act) {
          if (last) break;
          continue;
        }
        if (better(r, answer)) {
          dg_inform* ignored = nullptr;
          dg_inform* candidate = first_valid_chained(f, rl, &ignored);
          if (candidate != nullptr && better(candidate, answer)) {
            answer = candidate;
            answer_level = rl;
            if (traced()) {
              char fact_name[NAME_BUF_SIZE], act_name[NAME_BUF_SIZE];
              printf("\n GRI3: Find better RI: fact %s level %d best_action %s num_action %d duration %.2f cost %.2f",
                     print_ft_name_string(f, fact_name), rl, print_op_name_string(answer->best_act, act_name),
                     answer->num_actions, (double)answer->duration, (double)answer->cost);
            }
          }
        }
        if (last) break;
      }
    }
    *out = answer;
    if (traced()) {
      char fact_name[NAME_BUF_SIZE], act_name[NAME_BUF_SIZE];
      printf("\nGRI4: get fact reachability info: fact %s level %d best_action %s num_action %d duration %.2f cost %.2f",
             print_ft_name_string(f, fact_name), answer_level, print_op_name_string(answer->best_act, act_name),
             answer->num_actions, (double)answer->duration, (double)answer->cost);
    }
    return answer_level;
  }
  *out = Hvar.init_ri[f];
  return 0;
}

// The first valid record of f's list at level l, for a lookup from `level`.
// Conditional records whose fact no longer holds are dropped when met,
// unless they are the last of the list: then there is no answer here.
bool answer_from_list(int f, int l, int level, bool memo, dg_inform** out) {
  GraphLevel* gl = vectlevel[l];
  dg_inform** slot = &gl->dg_facts[f];
  while (*slot != nullptr) {
    dg_inform* r = *slot;
    if (r->related_fact == -1 || test_bit(gl->fact_vect, (size_t)r->related_fact)) {
      if (traced()) {
        printf("\nGRI1: get fact reachability info: fact");
      }
      // A conditional record answers only while its fact holds.
      if (memo && r->related_fact == -1) keep_answer(f, level, l, r, true);
      *out = r;
      return true;
    }
    if (r->next_in_level == nullptr) break;
    *slot = r->next_in_level;
    release(r);
  }
  return false;
}

// Under the sanitizer build every indexed lookup is checked against the walk
// down the levels: the level after `from` on the walk that holds a list of f
// must be `found` (-1: none).
#if defined(__SANITIZE_ADDRESS__)
void cross_check_next_listed(int f, int from, int found) {
  int l = get_prev(from);
  for (; l >= 0; l = get_prev(l)) {
    const GraphLevel* gl = vectlevel[l];
    if (gl != nullptr && gl->dg_facts != nullptr && gl->dg_facts[f] != nullptr) break;
  }
  if (l < 0) l = -1;
  if (l != found)
    tav_fatal(stdout, 1, "\n\aERROR in file %s: index of the record lists of fact %d: level %d below %d, walk %d\n\n",
              kModule, f, found, from, l);
}
// ... and the set of facts listed at a level must be that of its lists.
void cross_check_listed(int f, int l, bool listed) {
  const GraphLevel* gl = vectlevel[l];
  const bool has = gl != nullptr && gl->dg_facts != nullptr && gl->dg_facts[f] != nullptr;
  if (has != listed)
    tav_fatal(stdout, 1, "\n\aERROR in file %s: fact %d listed %d at level %d, list %d\n\n", kModule, f,
              (int)listed, l, (int)has);
}
#else
inline void cross_check_next_listed(int, int, int) {}
inline void cross_check_listed(int, int, bool) {}
#endif

}  // namespace

dg_inform* calloc_dg_inform() {
  if (Hvar.dg_inform_free_list != nullptr) {
    dg_inform* r = Hvar.dg_inform_free_list;
    Hvar.dg_inform_free_list = r->prev;
    *r = dg_inform{};
    return r;
  }
  if (Hvar.dg_inform_block == nullptr || Hvar.dg_inform_block_next >= DG_INFORM_BLOCK) {
    Hvar.dg_inform_block = tav_alloc<dg_inform>(DG_INFORM_BLOCK, kModule, __LINE__);
    Hvar.dg_inform_block_next = 0;
  }
  return &Hvar.dg_inform_block[Hvar.dg_inform_block_next++];
}

int update_dg_fact_list(int f, int32_t* level, int num_actions, int best_act, int related_fact, float,
                        float cost) {
  records_changed();
  const int lev = level != nullptr ? *level : -1;
  GraphLevel* gl = lev >= 0 ? vectlevel[lev] : nullptr;
  if (lev >= 0 && gl->dg_facts == nullptr) allocate_level_lists(gl);
  if (gl != nullptr && related_fact != -1) {
    // A conditional offer must beat the unconditional record.
    for (dg_inform* r = gl->dg_facts[f]; r != nullptr; r = r->next_in_level) {
      if (r->related_fact != -1) continue;
      if (r->next_in_level != nullptr) printf("\nWarning some elements after related_fact=-1");
      if (r->num_actions < num_actions || (r->num_actions == num_actions && r->cost <= cost)) return 0;
      break;
    }
  }
  if (gl != nullptr && related_fact == -1 && gl->dg_facts[f] != nullptr) {
    delete_dg_fact_list(f, level);
    gl->dg_facts[f] = nullptr;
    note_list_emptied(f, gl);
  }
  dg_inform* r = calloc_dg_inform();
  r->fact_pos = f;
  r->level = level;
  r->num_actions = num_actions;
  r->best_act = best_act;
  r->cost = cost;
  r->duration = 0.0f;
  r->stop = 0;
  r->related_fact = related_fact;
  r->next = r->prev = r->next_in_level = nullptr;
  r->totcost = RvR.wcost * cost;
  if (best_act < 0 && best_act != BEST_ACT_INITIAL) {
    r->num_actions = MAXCOST;
    r->cost = 1e7f;
    r->totcost = 1e7f;
  }
  if (traced()) {
    char fact_name[NAME_BUF_SIZE], act_name[NAME_BUF_SIZE];
    printf("\nUPDATE RI: fact reachability info: fact %s level %d best_action %s num_action %d duration %.2f cost %.2f",
           print_ft_name_string(f, fact_name), lev, print_op_name_string(best_act, act_name), r->num_actions, 0.0,
           (double)r->cost);
  }
  if (gl == nullptr) {
    r->stop = 1;
    r->level = &dg_level_minus_one;
    if (Hvar.init_ri[f] != nullptr) release(Hvar.init_ri[f]);
    Hvar.init_ri[f] = r;
    return 1;
  }
  if (RvR.ri_list && gl->action.position >= 0 && check_mutex_noop(f, lev) >= 0) {
    r->stop = 1;
    if (traced()) {
      char fact_name[NAME_BUF_SIZE], act_name[NAME_BUF_SIZE];
      printf("\nSRI: Mutex between %s at level %d and %s", print_ft_name_string(f, fact_name), lev,
             print_op_name_string(gl->action.position, act_name));
    }
  }
  if (gl->dg_facts[f] == nullptr) {
    gl->dg_facts[f] = r;
    note_list_started(f, gl);
    set_bit(gl->dg_facts_vect, (size_t)f);
    if (RvR.ri_list) link_into_chain(f, lev, r);
    return 1;
  }
  if (RvR.ri_list && gl->dg_facts[f]->num_actions > r->num_actions) {
    take_chain_place(gl->dg_facts[f], r);
    r->next_in_level = gl->dg_facts[f];
    gl->dg_facts[f] = r;
    return 1;
  }
  // Sorted by action count, then cost: before the first record with the same
  // count and a cost not below the new one, or with more actions.
  dg_inform** slot = &gl->dg_facts[f];
  while (*slot != nullptr) {
    dg_inform* x = *slot;
    if ((x->num_actions == r->num_actions && x->cost >= r->cost) || x->num_actions > r->num_actions) break;
    slot = &x->next_in_level;
  }
  if (RvR.ri_list && slot == &gl->dg_facts[f]) take_chain_place(gl->dg_facts[f], r);
  r->next_in_level = *slot;
  *slot = r;
  return 1;
}

dg_num_inform* update_num_dg_fact_list(int, int32_t*, int num_actions, int best_increase, int best_decrease,
                                       int best_assign, float duration, float cost) {
  dg_num_inform* r = tav_alloc<dg_num_inform>(1, kModule, __LINE__);
  r->num_actions = num_actions;
  r->best_increase_act = best_increase;
  r->best_decrease_act = best_decrease;
  r->best_assign_act = best_assign;
  r->cost = cost;
  r->duration = duration;
  r->totcost = RvR.wcost * cost + RvR.wtime * duration;
  r->level = &dg_level_minus_one;
  r->stop = 1;
  return r;
}

void delete_dg_fact_list(int f, int32_t* level) {
  if (traced()) printf("\nSRI: Delete dg_fact_node fact_pos: %d level: %d", f, level != nullptr ? *level : -1);
  if (level == nullptr || *level < 0) return;
  GraphLevel* gl = vectlevel[*level];
  if (gl->dg_facts == nullptr) return;
  dg_inform* r = gl->dg_facts[f];
  if (r != nullptr) {
    // Out of the chain across levels: its neighbours meet.
    if (r->prev != nullptr && r->prev->next == r) r->prev->next = r->next;
    if (r->next != nullptr && r->next->prev == r) r->next->prev = r->prev;
  }
  while (r != nullptr) {
    dg_inform* n = r->next_in_level;
    release(r);
    r = n;
  }
}

void set_init_computed_dg_costs() {
  RvR.dg_costs_computed++;
  for (int f = 0; f < gnum_ft_conn; f++)
    update_dg_fact_list(f, &dg_level_minus_one, Hvar.ri_num_actions[f], Hvar.ri_best_act[f], -1, Hvar.ri_time[f],
                        Hvar.ri_cost[f]);
  for (int c = 0; c < gnum_comp_var; c++) {
    if (!test_bit(Numeric.cmp_bit_vect, (size_t)c)) continue;
    if (Hvar.init_num_ri[c] != nullptr) free(Hvar.init_num_ri[c]);
    Hvar.init_num_ri[c] =
        update_num_dg_fact_list(c, &dg_level_minus_one, Hvar.ri_cvar_num_actions[c], Hvar.ri_best_increase_act[c],
                                Hvar.ri_best_decrease_act[c], Hvar.ri_best_assign_act[c], Hvar.ri_cvar_time[c],
                                Hvar.ri_cvar_cost[c]);
  }
  if (RvR.info_search > 4 && RvR.verbose) print_cri_computed_costs(-1);
}

void set_computed_dg_costs(int l) {
  GraphLevel* gl = vectlevel[l];
  if (gl->dg_facts == nullptr) allocate_level_lists(gl);
  const size_t words = (size_t)gnum_ft_block;
  const uint32_t* mutex_row = nullptr;
  if (RvR.cri_insertion_add_mutex && gl->action.position >= 0) mutex_row = gef_conn[gl->action.position].ft_mutex;
  for (size_t w = 0; w < words; w++) {
    uint32_t bits = Hvar.bit_vect_facts[w];
    if (mutex_row != nullptr) bits |= mutex_row[w];
    while (bits != 0) {
      int b = __builtin_ctz(bits);
      bits &= bits - 1;
      int f = (int)(w << 5) + b;
      if (f >= gnum_ft_conn) break;
      if (Hvar.ri_num_actions[f] > 0 || gl->fact[f].w_is_true > 0)
        update_dg_fact_list(f, &gl->level, Hvar.ri_num_actions[f], Hvar.ri_best_act[f], -1, Hvar.ri_time[f],
                            Hvar.ri_cost[f]);
    }
  }
  gl->dg_computed = 1;
}

void reset_computed_dg_costs(int l) {
  records_changed();
  if (l < 0 || l > MAX_PLAN_LENGTH || vectlevel[l] == nullptr) return;
  GraphLevel* gl = vectlevel[l];
  if (gl->dg_computed == 0 || gl->dg_facts == nullptr) {
    gl->dg_computed = 0;
    return;
  }
  const size_t words = (size_t)gnum_ft_block;
  for (size_t w = 0; w < words; w++) {
    uint32_t bits = gl->dg_facts_vect[w];
    gl->dg_facts_vect[w] = 0;
    while (bits != 0) {
      int b = __builtin_ctz(bits);
      bits &= bits - 1;
      int f = (int)(w << 5) + b;
      if (gl->dg_facts[f] != nullptr) note_list_emptied(f, gl);
      delete_dg_fact_list(f, &gl->level);
      gl->dg_facts[f] = nullptr;
    }
  }
  gl->dg_computed = 0;
}

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizer build an answer taken from a kept walk is checked
// against the walk itself (which, by the argument above, changes nothing).
void cross_check_kept_answer(int f, int level, int found, const dg_inform* record) {
  const uint64_t stamp = lookup_stamp;
  const int depth = lookup_depth;
  lookup_depth = 0;
  dg_inform* walked = nullptr;
  const int walked_level = get_dg_fact_cost(f, level, &walked);
  lookup_depth = depth;
  walking_exact = true;
  if (walked_level != found || walked != record || lookup_stamp != stamp)
    tav_fatal(stdout, 1, "\n\aERROR in file %s: kept answer of fact %d from level %d: level %d, walk %d\n\n", kModule,
              f, level, found, walked_level);
}
#endif

int get_dg_fact_cost(int f, int level, dg_inform** out) {
  if (level > RvR.curr_plan_length) level = RvR.curr_plan_length;
  if (RvR.cri_intermediate_levels == 0) {
    *out = Hvar.init_ri[f];
    return level;
  }
  if (RvR.cri_intermediate_levels == 2) return get_intermediate_reachab_inform(f, level, out);
  if (RvR.ri_list) return get_chained_fact_cost(f, level, out);
  const bool memo = lookup_depth > 0 && !traced();
  if (memo && (size_t)f < lookup_answers.size()) {
    const LookupAnswer& a = lookup_answers[(size_t)f];
    if (a.stamp == lookup_stamp && a.level == level) {
      *out = a.record;
      return a.found;
    }
  }
  const bool exact = current_layout();
  walking_exact = exact;
  if (memo && exact && (size_t)f < lookup_answers.size()) {
    const LookupAnswer& a = lookup_answers[(size_t)f];
    const int s = start_of(level);
    if (a.stamp == lookup_stamp && a.serial == layout.serial && a.low <= s && s <= a.high) {
#if defined(__SANITIZE_ADDRESS__)
      cross_check_kept_answer(f, level, a.found, a.record);
#endif
      *out = a.record;
      return a.found;
    }
  }
  if (exact) {
    int from = level;
    // The first level of the walk is looked at directly, in its small set of
    // listed facts: many lookups end there, and the places of a fact listed
    // at many levels cost more to bring up to date than this look.
    if (from >= 1) {
      const int l = layout.prev[(size_t)from];
      // The fact's places, when already brought up to date, answer without
      // bringing up the level's own set.
      const uint64_t* row = current_places(f);
      GraphLevel* gl = vectlevel[l];
      const bool listed = row != nullptr ? ((row[l >> 6] >> (l & 63)) & 1u) != 0
                                         : gl != nullptr && gl->dg_facts_vect != nullptr &&
                                               test_bit(gl->dg_facts_vect, (size_t)f);
      cross_check_listed(f, l, listed);
      if (listed && answer_from_list(f, l, level, memo, out)) return l;
      from = l;
    }
    if (from >= 1) {
      const uint64_t* listed = places_of(f);
      const uint64_t* visited = layout.chain.data();
      const int top = from - 1;
      for (int w = top >> 6; w >= 0; w--) {
        uint64_t m = listed[w] & visited[w];
        if (w == (top >> 6) && (top & 63) != 63) m &= (2ull << (top & 63)) - 1;
        while (m != 0) {
          const int bit = 63 - __builtin_clzll(m);
          m &= ~(1ull << bit);
          const int l = (w << 6) + bit;
          cross_check_next_listed(f, from, l);
          from = l;
          if (answer_from_list(f, l, level, memo, out)) return l;
        }
      }
      cross_check_next_listed(f, from, -1);
    }
  } else {
    for (int l = get_prev(level); l >= 0; l = get_prev(l)) {
      GraphLevel* gl = vectlevel[l];
      if (gl == nullptr || gl->dg_facts == nullptr || gl->dg_facts[f] == nullptr) continue;
      if (answer_from_list(f, l, level, memo, out)) return l;
    }
  }
  *out = Hvar.init_ri[f];
  if (memo) keep_answer(f, level, 0, *out, false);
  if (traced() && *out != nullptr)
    printf("\nGRI2: get fact reachability info: fact %s level %d  num_action %d duration %.2f cost %.2f    best_action %d - ",
           print_ft_name_string(f, temp_name), level, (*out)->num_actions, (double)(*out)->duration,
           (double)(*out)->cost, (*out)->best_act);
  return 0;
}

void begin_dg_lookup_memo() {
  if (lookup_depth++ > 0) return;
  records_changed();
  if (lookup_answers.size() < (size_t)gnum_ft_conn) lookup_answers.resize((size_t)gnum_ft_conn);
}

void end_dg_lookup_memo() {
  if (lookup_depth > 0) lookup_depth--;
  records_changed();
}

int get_dg_num_fact_cost(int cvar, int, dg_num_inform** out) {
  *out = Hvar.init_num_ri[cvar];
  return 0;
}

void update_intermediate_reachab_inform(int f, int best_act, int num_actions, int32_t* level, float cost,
                                        float duration) {
  if (RvR.cri_intermediate_levels != 2) return;
  ensure_intermediate();
  dg_inform* r = Hvar.intermediate_ri[f];
  if (r != nullptr && r->step == RvR.total_num_try) {
    if (!(r->num_actions > num_actions || (r->num_actions == num_actions && r->cost < cost))) return;
  }
  if (r == nullptr) {
    r = calloc_dg_inform();
    r->fact_pos = f;
    r->related_fact = -1;
    Hvar.intermediate_ri[f] = r;
  }
  r->num_actions = num_actions;
  r->cost = cost;
  r->best_act = best_act;
  r->duration = duration;
  r->stop = 1;
  r->step = RvR.total_num_try;
  r->prev = Hvar.init_ri[f];
  r->level = level;
}

int get_intermediate_reachab_inform(int f, int level, dg_inform** out) {
  ensure_intermediate();
  dg_inform* r = Hvar.intermediate_ri[f];
  if (r != nullptr && r->level != nullptr && *r->level <= level) *out = r;
  else *out = Hvar.init_ri[f];
  return level;
}
