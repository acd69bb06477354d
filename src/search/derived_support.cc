// Support of derived facts through tuples of basic facts.
#include "search/derived_support.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/int_list.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/levels.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/names.h"
#include "heuristic/achievers.h"
#include "heuristic/dg_inform.h"
#include "heuristic/eval_cost.h"
#include "heuristic/hvar.h"
#include "heuristic/max_cost.h"
#include "model/queries.h"

namespace {

const char kModule[] = "derived_support";
// Cost given to a fact with no reached achiever and to a tuple holding the constrained fact; it
// also seeds the best rating in choose_best_action_for_derived_predicate, so any real evaluation
// below it wins.
constexpr float kUnreachedCost = 1e7f;

// Free tuple records by size (each keeps its fact array).
GdpTuple** trash = nullptr;
// The tuple under construction.
int* temp_pc_vect = nullptr;
// Cheapest tuple cost stored in the current fill. With pruning, a tuple costing more than
// dp_pruning_factor times this is rejected; until the first tuple is stored, FLT_MAX leaves no
// practical bound. For example, factor 1.5 and best 4 reject any cost above 6.
float best_pc_cost = FLT_MAX;
// Fact set and rule counters of the level being enumerated.
const uint32_t* facts = nullptr;
const int32_t* gnum_dp_precs = nullptr;
uint32_t* visited = nullptr;
// Set when a fill reached MAX_GDP_TUPLES: the enumeration unwinds.
bool gdp_full = false;

// Tables are allocated once, on first use, and never resized. There are gnum_ft_conn + 1 entries,
// so a tuple size from 0 up to gnum_ft_conn can index trash and the store's list heads.
void ensure_tables(GdpTupleStore* S) {
  const size_t n = (size_t)gnum_ft_conn + 1;
  if (trash == nullptr) trash = tav_alloc<GdpTuple*>(n, kModule, __LINE__);
  if (temp_pc_vect == nullptr) temp_pc_vect = tav_alloc<int>(n, kModule, __LINE__);
  if (visited == nullptr) visited = tav_alloc<uint32_t>(bit_words((size_t)gnum_ft_conn), kModule, __LINE__);
  if (S->tuples == nullptr) S->tuples = tav_alloc<GdpTuple*>(n, kModule, __LINE__);
}

// Linear scan of the tuple built so far; it keeps the tuple's facts distinct.
bool in_tuple(int p, int n) {
  for (int i = 0; i < n; i++)
    if (temp_pc_vect[i] == p) return true;
  return false;
}

bool in_list(int p, const IntList* l) {
  for (; l != nullptr; l = l->next)
    if (l->item == p) return true;
  return false;
}

// A fact counts as reachable only if one of its achievers has a non-negative level; negative
// achiever entries are skipped.
bool has_reached_achiever(int p) {
  const FtConn& ft = gft_conn[p];
  for (int i = 0; i < ft.num_A; i++)
    if (ft.A[i] >= 0 && gef_conn[ft.A[i]].level >= 0) return true;
  return false;
}

// Reachability cost of basic fact p at level l; 1e7 (also written back to
// the record) when no achiever of p is reached so far.
float fact_cost(int p, int l) {
  // The record is fetched first so that an unreached fact can have 1e7 written into it as well as
  // returned.
  dg_inform* rec = nullptr;
  get_dg_fact_cost(p, l, &rec);
  if (!has_reached_achiever(p)) {
    if (rec != nullptr) rec->cost = kUnreachedCost;
    return kUnreachedCost;
  }
  return rec != nullptr ? rec->cost : kUnreachedCost;
}

// Tests bit p in the fact-mutex row of each goal fact; goal entries out of range, or without a
// row, are skipped.
bool mutex_with_goal(int p) {
  const State* g = RvR.goal_state;
  if (g == nullptr) return false;
  for (int i = 0; i < g->num_facts; i++) {
    const int q = g->facts[i];
    if (q >= 0 && q < gnum_ft_conn && gft_conn[q].ft_mutex != nullptr && test_bit(gft_conn[q].ft_mutex, (size_t)p))
      return true;
  }
  return false;
}

// Adds basic fact p to the tuple; false when tuple-cost pruning gives the
// rule up. n and c are updated.
bool enter_fact(int p, int* n, float* c, int l, int a) {
  // A fact already in the tuple is accepted without changing the cost. The tuple cost is the
  // maximum of its facts' costs, not their sum: facts costing 3 and 5 give 5.
  if (in_tuple(p, *n)) return true;
  float nc = *c;
  if (RvR.dp_pruning) {
    if (a >= 0 && gft_conn[p].ef_mutex != nullptr && test_bit(gft_conn[p].ef_mutex, (size_t)a)) return false;
    if (l >= RvR.curr_plan_length && mutex_with_goal(p)) return false;
    const float pc = fact_cost(p, l);
    if (pc > nc) nc = pc;
    if (nc > RvR.dp_pruning_factor * best_pc_cost) return false;
  }
  // in_tuple keeps entries distinct, so n stays within the gnum_ft_conn + 1 entries of
  // temp_pc_vect.
  temp_pc_vect[(*n)++] = p;
  *c = nc;
  if (RvR.info_search > 5 && RvR.verbose) printf("\n --- Prec found : %s", print_ft_name_string(p, temp_name));
  return true;
}

// Records are recycled by size. trash[n] holds records whose fact array already has n entries, so
// a reused record needs no new array.
void save_list(int n, int d, GdpTupleStore* S, float c) {
  if (temp_num_tuple >= MAX_GDP_TUPLES) {
    gdp_full = true;
    return;
  }
  GdpTuple* t = trash[n];
  if (t != nullptr) {
    trash[n] = t->next;
  } else {
    t = tav_alloc<GdpTuple>(1, kModule, __LINE__);
    t->facts = n > 0 ? tav_alloc<int>((size_t)n, kModule, __LINE__) : nullptr;
  }
  t->depth = d;
  t->cost = RvR.dp_pruning ? c : 0.0f;
  if (n > 0) memcpy(t->facts, temp_pc_vect, sizeof(int) * (size_t)n);
  // Sorting puts the fact with the fewest achievers first;
  // choose_best_action_for_derived_predicate supports facts[0].
  reorder_fact_vect(t->facts, n);
  // New tuples go to the head of their size's list. The indices of dg_choose_best_facts_set and
  // gdp_tuple_facts depend on this order.
  t->next = S->tuples[n];
  S->tuples[n] = t;
  if (n > S->max_size) S->max_size = n;
  // A cheaper tuple tightens the bound for the rest of the fill. Tuples stored earlier under the
  // looser bound are removed afterwards in create_gdp_path_for.
  if (RvR.dp_pruning && c < best_pc_cost) best_pc_cost = c;
  temp_num_tuple++;
}

// Walks the facts pending for enclosing rules; the tuple is stored when the
// list is exhausted.
void walk_pending(IntList* P, int n, int l, int a, float c, GdpTupleStore* S, int d) {
  // Pending facts already true at the level are skipped. The first pending derived fact takes over
  // the remaining list at depth d + 1. That way, each branch of the enumeration stores a tuple in
  // at most one place.
  for (IntList* cell = P; cell != nullptr; cell = cell->next) {
    const int q = cell->item;
    // An unreachable pending fact makes the tuple impossible, so nothing is stored.
    if (gft_conn[q].level < 0) return;
    if (test_bit(facts, (size_t)q)) continue;
    if (gft_conn[q].fact_type != FT_ORDINARY) {
      // The recursive call returns at once for a fact that is not derived, so such a fact ends the
      // branch unstored.
      search_for_base_preconds(q, n, visited, l, a, cell->next, c, S, d + 1);
      return;
    }
    if (!enter_fact(q, &n, &c, l, a)) return;
  }
  save_list(n, d, S, c);
}

}  // namespace

// Zero-initialised; its list heads are allocated by the first reset or search.
GdpTupleStore gdp_path = {0, nullptr};
int temp_num_tuple = 0;
int max_num_tuple = 0;

// Tuples are moved, not freed, onto trash by size, to be reused by save_list.
void reset_gdp_path(GdpTupleStore* S) {
  ensure_tables(S);
  // Every stored tuple has a size up to max_size.
  for (int s = 0; s <= S->max_size && s <= gnum_ft_conn; s++) {
    while (S->tuples[s] != nullptr) {
      GdpTuple* t = S->tuples[s];
      S->tuples[s] = t->next;
      t->next = trash[s];
      trash[s] = t;
    }
  }
  S->max_size = 0;
}

// Selection sort by achiever count, quadratic in n. A negative entry at m is replaced by any
// non-negative one, which sends negatives to the end.
void reorder_fact_vect(int* v, int n) {
  for (int i = 0; i < n; i++) {
    int m = i;
    for (int j = i + 1; j < n; j++) {
      if (v[j] < 0) continue;
      if (v[m] < 0 || gft_conn[v[j]].num_A < gft_conn[v[m]].num_A) m = j;
    }
    if (m != i) {
      const int x = v[i];
      v[i] = v[m];
      v[m] = x;
    }
  }
}

// Each rule deriving f extends a copy of the caller's tuple with its basic preconditions. At the
// first derived precondition, the rule's remaining preconditions are pushed onto the pending list
// and the search recurses. A rule with no derived precondition stores its tuple or walks the
// pending list.
int search_for_base_preconds(int f, int n, uint32_t* V, int l, int a, IntList* P, float c, GdpTupleStore* S, int d) {
  if (f < 0 || f >= gnum_ft_conn || gft_conn[f].fact_type != FT_DERIVED) return 0;
  const bool top = V == nullptr;
  if (top) {
    ensure_tables(S);
    // Every fact set in the visited set is cleared on the way back, so the
    // set is empty again at each new start.
    V = visited;
    facts = vectlevel[l]->fact_vect;
    gnum_dp_precs = vectlevel[l]->dp_num_prec;
    S->max_size = 0;
  }
  // A fact already on the current recursion path would loop, so the search returns 0 here instead
  // of the store's max_size.
  if (test_bit(V, (size_t)f)) return 0;
  set_bit(V, (size_t)f);
  if (RvR.info_search > 5 && RvR.verbose) {
    printf("\n         SET_BIT %d", f);
    printf("\nSearching preconds for %s", print_ft_name_string(f, temp_name));
  }
  const FtConn& ft = gft_conn[f];
  for (int i = 0; i < ft.num_dp_A && !gdp_full; i++) {
    const DpConn& dp = gdp_conn[ft.dp_A[i]];
    // Each rule restarts from the caller's tuple size and cost. Entries a previous rule wrote past
    // nr are overwritten, not read.
    int nr = n;
    float cr = c;
    IntList* added = nullptr;  // cells put in front of P for this rule
    bool given_up = false, recursed = false;
    for (int k = 0; k < dp.num_PC; k++) {
      const int p = dp.PC[k];
      if (RvR.info_search > 5 && RvR.verbose) printf("\nAnalize prec : %s", print_ft_name_string(p, temp_name));
      // One unreachable precondition makes the whole rule unusable.
      if (gft_conn[p].level < 0) {
        given_up = true;
        break;
      }
      if (test_bit(facts, (size_t)p)) continue;
      if (gft_conn[p].fact_type != FT_ORDINARY) {
        IntList* list = P;
        // Pushing from the last precondition backwards leaves them in rule order in front of P.
        // For PC = [d, x, y] with d derived at k = 0, the list becomes x, y, then P. True, visited
        // or already pending facts are skipped.
        for (int j = dp.num_PC - 1; j > k; j--) {
          const int q = dp.PC[j];
          if (test_bit(facts, (size_t)q) || test_bit(V, (size_t)q) || in_list(q, list)) continue;
          IntList* cell = get_IntList();
          cell->item = q;
          cell->next = list;
          list = cell;
          if (added == nullptr) added = cell;
        }
        if (RvR.info_search > 5 && RvR.verbose) printf("\n ------X Recursive... ");
        search_for_base_preconds(p, nr, V, l, a, list, cr, S, d + 1);
        // Give back the cells of this rule (from the front of list to the
        // first one added, which lies just before P).
        if (added != nullptr) {
          // Cutting after the rule's last cell detaches P, so trash_IntList frees only this rule's
          // cells; P stays with the caller.
          added->next = nullptr;
          trash_IntList(list);
        }
        // Only the first derived precondition recurses here; the others travel as pending facts.
        recursed = true;
        break;
      }
      if (!enter_fact(p, &nr, &cr, l, a)) {
        given_up = true;
        break;
      }
    }
    // A given-up rule ends its branch: it can store nothing, and walking
    // the pending facts would only search further.
    if (recursed || given_up) continue;
    // With nothing pending, the rule completes a tuple at this depth.
    if (P == nullptr) save_list(nr, d, S, cr);
    else walk_pending(P, nr, l, a, cr, S, d);
  }
  // Clearing the bit lets f be expanded again when another branch reaches it.
  clear_bit(V, (size_t)f);
  if (RvR.info_search > 5 && RvR.verbose) printf("\n         RESET_BIT %d", f);
  return S->max_size;
}

// A null store selects the relaxed-plan store. The store and counters are reset before the level
// check, so a bad level leaves an empty store and returns 0.
int create_gdp_path_for(int f, int l, int a, GdpTupleStore* S) {
  if (S == nullptr) {
    // The relaxed-plan costing's store is made on its first use.
    if (Hvar.rplan_gdp_path == nullptr) Hvar.rplan_gdp_path = tav_alloc<GdpTupleStore>(1, kModule, __LINE__);
    S = Hvar.rplan_gdp_path;
  }
  reset_gdp_path(S);
  temp_num_tuple = 0;
  best_pc_cost = FLT_MAX;
  gdp_full = false;
  if (l < 0 || l > RvR.num_vectlevel - 1 || vectlevel[l] == nullptr) return 0;
  // temp_pc_vect needs no clearing: a tuple reads only the entries it wrote.
  search_for_base_preconds(f, 0, nullptr, l, a, nullptr, 0.0f, S, 0);
  // Cleared so the stop flag of this fill does not cut short the next one.
  gdp_full = false;
  // Removes tuples stored before best_pc_cost fell to its final value. With factor 2, a first
  // tuple of cost 10 and a later one of cost 3 give bound 6, so the first is dropped.
  if (RvR.dp_pruning) {
    const float bound = RvR.dp_pruning_factor * best_pc_cost;
    for (int s = 0; s <= S->max_size; s++) {
      GdpTuple** link = &S->tuples[s];
      while (*link != nullptr) {
        GdpTuple* t = *link;
        if (t->cost > bound) {
          *link = t->next;
          t->next = trash[s];
          trash[s] = t;
          temp_num_tuple--;
        } else {
          link = &t->next;
        }
      }
    }
  }
  // High-water mark over all fills.
  if (temp_num_tuple > max_num_tuple) max_num_tuple = temp_num_tuple;
  return temp_num_tuple;
}

// A tuple's rating is the largest fact cost at level l. A size-0 tuple, or one rated 0 or less, is
// returned at once.
GdpTuple* dg_choose_best_tuple(GdpTupleStore* S, int* size, int l) {
  GdpTuple* best = nullptr;
  float bc = FLT_MAX;
  if (S == nullptr || S->tuples == nullptr) return nullptr;
  const int stop = Hvar.constr != nullptr ? Hvar.constr->fact : -1;
  for (int s = 0; s <= S->max_size; s++) {
    for (GdpTuple* t = S->tuples[s]; t != nullptr; t = t->next) {
      if (best == nullptr) {
        best = t;
        *size = s;
        if (s == 0) return t;
      }
      float cost = 0.0f;
      // Stops summing once the partial maximum exceeds the best so far, since the tuple can no
      // longer win.
      for (int i = 0; i < s && cost <= bc; i++) {
        if (t->facts[i] == stop) {
          cost = kUnreachedCost;
          break;
        }
        dg_inform* rec = nullptr;
        get_dg_fact_cost(t->facts[i], l, &rec);
        const float fc = rec != nullptr ? rec->cost : kUnreachedCost;
        if (fc > cost) cost = fc;
      }
      if (cost <= 0.0f) {
        *size = s;
        return t;
      }
      // Ties are settled by a random bit.
      if (cost < bc || (cost == bc && (random() & 1))) {
        bc = cost;
        best = t;
        *size = s;
      }
    }
  }
  return best;
}

// The local search and the heuristic name tuples by their position in the
// store: sizes upward, list order within a size.
int dg_choose_best_facts_set(GdpTupleStore* S, int l) {
  // A null store selects the relaxed-plan store, as in the other entry points.
  if (S == nullptr) S = Hvar.rplan_gdp_path;
  int size = 0;
  const GdpTuple* best = dg_choose_best_tuple(S, &size, l);
  if (best == nullptr) return -1;
  int idx = 0;
  for (int s = 0; s <= S->max_size; s++)
    for (const GdpTuple* t = S->tuples[s]; t != nullptr; t = t->next, idx++)
      if (t == best) return idx;
  return -1;
}

// Walks tuples in the same order dg_choose_best_facts_set counts them, so its index selects the
// same tuple. An index past the end gives nullptr and count 0.
const int* gdp_tuple_facts(GdpTupleStore* S, int index, int* count) {
  if (S == nullptr) S = Hvar.rplan_gdp_path;
  *count = 0;
  if (S == nullptr || S->tuples == nullptr || index < 0) return nullptr;
  int idx = 0;
  for (int s = 0; s <= S->max_size; s++)
    for (const GdpTuple* t = S->tuples[s]; t != nullptr; t = t->next, idx++)
      if (idx == index) {
        *count = s;
        return t->facts;
      }
  return nullptr;
}

bool gdp_tuple_survives(const GdpTuple* t, int size, int l1, int l2) {
  // Checks the actions of levels l1 to l2 - 1; an inverted or out-of-range interval counts as not
  // surviving.
  if (l1 < 0 || l2 > RvR.curr_plan_length || l1 > l2) return false;
  for (int j = l1; j < l2; j++) {
    const int act = vectlevel[j]->action.position;
    if (act < 0) continue;
    for (int i = 0; i < size; i++) {
      const uint32_t* row = gft_conn[t->facts[i]].ef_mutex;
      if (row != nullptr && test_bit(row, (size_t)act)) return false;
    }
  }
  return true;
}

int gdp_min_tuple_size(const GdpTupleStore* S) {
  if (S == nullptr || S->tuples == nullptr) return -1;
  for (int s = 0; s <= S->max_size; s++)
    if (S->tuples[s] != nullptr) return s;
  return -1;
}

// When choose_min_numA_fact is 0 and noise_denom is positive, the fact with the fewest achievers
// (the earliest on ties) is taken unless random() % noise_denom falls below noise; otherwise a
// fact is drawn uniformly. For example, noise 1 and denom 10 take the fewest-achievers fact 9
// times in 10.
int choose_fact_to_support(const GdpTuple* t, int n) {
  if (n <= 0) return -1;
  if (RvR.choose_min_numA_fact == 0 && RvR.noise_denom > 0 && random() % RvR.noise_denom >= RvR.noise) {
    int best = 0;
    for (int i = 1; i < n; i++)
      if (gft_conn[t->facts[i]].num_A < gft_conn[t->facts[best]].num_A) best = i;
    return t->facts[best];
  }
  return t->facts[random() % n];
}

void search_for_act_to_supp(const int* fv, int n, int* list, int level) {
  // The count sits just past the entries, at list[MAX_NUM_ACTIONS_LIST], and must be set by the
  // caller.
  int& count = list[MAX_NUM_ACTIONS_LIST];
  for (int i = 0; i < n; i++) {
    const FtConn& ft = gft_conn[fv[i]];
    for (int k = 0; k < ft.num_A; k++) {
      const int m = ft.A[k];
      if (m < 0 || gef_conn[m].level < 0 || gef_conn[m].level > level) continue;
      if (count >= MAX_NUM_ACTIONS_LIST) return;
      list[count++] = m;
    }
  }
}

// Only tuples of the smallest size are rated. Levels are scanned from l down to 0, and each
// tuple's first fact is supported by every achiever reached at or below the level. The result is 1
// once any achiever is rated, and -1 otherwise.
int choose_best_action_for_derived_predicate(GdpTupleStore* S, int f, int l, int* b, int* bl, int al) {
  (void)f;
  if (S == nullptr) S = Hvar.rplan_gdp_path;
  EvalCost B{};
  B.weight = B.act_cost = B.act_time = kUnreachedCost;
  *b = -1;
  *bl = 0;
  int result = -1;
  const int s = gdp_min_tuple_size(S);
  if (s < 0) return result;
  for (int x = l; x >= 0; x--) {
    if (x > RvR.curr_plan_length) continue;
    // Below l, only levels holding an action are tried, and only with tuples that survive up to l.
    if (x < l && vectlevel[x]->action.position < 0) continue;
    for (GdpTuple* t = S->tuples[s]; t != nullptr; t = t->next) {
      if (x < l && !gdp_tuple_survives(t, s, x, l)) continue;
      if (s == 0) continue;  // nothing to support
      const int p = t->facts[0];
      if (RvR.info_search > 5 && RvR.verbose) {
        printf("\n num precs : %d", s);
        printf("\nFact to support : %s", print_ft_name_string(p, temp_name));
      }
      const FtConn& ft = gft_conn[p];
      bool stop = false;
      for (int k = 0; k < ft.num_A && !stop; k++) {
        const int m = ft.A[k];
        if (m < 0 || gef_conn[m].level < 0 || gef_conn[m].level > x) continue;
        if (RvR.info_search > 5 && RvR.verbose) printf("\naction : %s", print_op_name_string(m, temp_name));
        EvalCost R{};
        float v;
        // Below heuristic 4, the quick insertion cost is used; otherwise best_action_evaluation
        // rates against the current best, B.
        if (RvR.heuristic < 4) {
          v = fast_insertion_action_cost(m, x, al);
          R.weight = v;
          R.act_cost = get_action_cost(m, x, nullptr);
          R.act_time = get_action_time(m, x);
        } else {
          v = best_action_evaluation(m, x, &R, &B, 0.0f);
        }
        result = 1;
        // Equal weights are settled by weight_cost of the full evaluations.
        if (v < B.weight || (v == B.weight && weight_cost(&R) < weight_cost(&B))) {
          B.weight = R.weight;
          B.act_cost = R.act_cost;
          B.act_time = R.act_time;
          *b = m;
          *bl = x;
          // A rating of 0 or less ends the achiever loop for this tuple only; other tuples and
          // levels are still scanned.
          if (B.weight <= 0.0f) stop = true;
        }
      }
    }
  }
  return result;
}
