// Support of derived facts: the sets of basic facts (tuples) whose truth at a
// level would derive a fact, their rating, and the achiever chosen for one
// of their facts. Tuples are kept in stores and recycled, never freed.
#pragma once

#include <cstdint>

#include "heuristic/search_callbacks.h"

struct IntList;

// One set of basic facts that derives the fact of its store.
struct GdpTuple {
  int depth;        // rule nesting at which it was completed; -1 given up
  int* facts;       // as many as the size of its list, fewest achievers first
  float cost;       // largest reachability cost of its facts (pruning only)
  GdpTuple* next;   // next tuple of the same size
};

// Tuples of one derived fact, listed by size (size 0: the fact derives at
// once).
struct GdpTupleStore {
  int max_size;         // largest size stored; 0 after a reset
  GdpTuple** tuples;    // gnum_ft_conn + 1 list heads
};

// The store of the local search.
extern GdpTupleStore gdp_path;
// Tuples stored by the latest fill, and the largest such count so far.
extern int temp_num_tuple;
extern int max_num_tuple;

// Most tuples one fill stores; the enumeration stops there.
constexpr int MAX_GDP_TUPLES = 5000;

// Moves every tuple of the store to the free lists; max_size 0.
void reset_gdp_path(GdpTupleStore* store);
// The recursive enumeration (fact, facts already in the tuple under
// construction, visited set, level, parent action, pending facts, cost,
// store, depth); the store's max_size (0: not derived or on the path).
int search_for_base_preconds(int fact, int size, uint32_t* visited, int level, int parent_action,
                             IntList* pending, float cost, GdpTupleStore* store, int depth);
// Sorts facts by ascending number of achievers; negative entries last.
void reorder_fact_vect(int* facts, int n);

// The cheapest tuple by reachability cost at `level`, its size in `size`;
// nullptr for an empty store.
GdpTuple* dg_choose_best_tuple(GdpTupleStore* store, int* size, int level);
// A tuple that survives from level l1 to l2 (no action between them is
// mutex with one of its facts).
bool gdp_tuple_survives(const GdpTuple* t, int size, int l1, int l2);
// The smallest size holding a tuple; -1 for an empty store.
int gdp_min_tuple_size(const GdpTupleStore* store);
// The fact of a tuple to support next.
int choose_fact_to_support(const GdpTuple* t, int size);
// Appends to `list` (MAX_NUM_ACTIONS_LIST entries, count after them) the
// achievers of the facts reached at or below `level`, duplicates kept; the
// list stops growing when full.
void search_for_act_to_supp(const int* facts, int n, int* list, int level);

// Ratings of the tuples at level l for a target level lt (l <= lt; a tuple
// that does not survive up to lt is given up): by the relaxed-plan cost, or
// by the quick plans of the inconsistencies. The best tuple beating *bc,
// with its size; *bc and *bd (its depth) updated; nullptr when none wins.
GdpTuple* choose_best_facts_set(GdpTupleStore* store, int* size, int l, int lt, float* bc, int* bd);
GdpTuple* choose_best_facts_set_fast(GdpTupleStore* store, int* size, int l, int lt, float* bc, int* bd);
// The best tuple over level l and the lower levels that hold actions; its
// level in *lo.
GdpTuple* choose_best_tuple_and_level(GdpTupleStore* store, int* size, int l, int* lo);
