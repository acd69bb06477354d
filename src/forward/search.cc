#include "forward/search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "forward/fixpoint.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/timed.h"
#include "model/mutex.h"
#include "pddl/pddl.h"

int32_t gevaluated_states;
int32_t gmax_search_depth;
int32_t max_state_facts;
int32_t gplan_ops[MAX_BFS_PLAN_LENGTH];
int32_t gnum_plan_ops;

// Number of composite numeric variables (numeric model).
extern int gnum_comp_var;

State* new_State(int capacity) {
  State* s = tav_alloc<State>(1, "search", __LINE__);
  s->facts = tav_alloc<int32_t>(capacity > 0 ? capacity : 1, "search", __LINE__);
  s->num_facts = 0;
  s->values = nullptr;
  return s;
}

void source_to_dest(State* dest, State* src) {
  if (dest->facts == nullptr) dest->facts = tav_alloc<int32_t>(src->num_facts, "search", __LINE__);
  if (src->num_facts > 0) memcpy(dest->facts, src->facts, sizeof(int32_t) * src->num_facts);
  dest->num_facts = src->num_facts;
  if (src->values != nullptr) {
    free(dest->values);
    dest->values = tav_alloc<float>(gnum_comp_var, "search", __LINE__);
    if (gnum_comp_var > 0) memcpy(dest->values, src->values, sizeof(float) * gnum_comp_var);
  }
}

namespace {

// ---- Storage of the search -------------------------------------------------
//
// Nodes live in a deque (stable addresses, no reallocation of nodes) and
// their facts in large blocks, each state taking exactly its own size, so
// memory grows linearly in the states generated. Nothing is freed: plan
// extraction walks parent links through the expanded nodes.

std::deque<BfsNode> bfs_nodes;
std::vector<int32_t*> fact_blocks;
size_t fact_block_used = 0;
size_t fact_block_size = 0;
constexpr size_t kFactBlock = 1 << 20;

int32_t* store_facts(const State* s) {
  const size_t n = s->num_facts > 0 ? (size_t)s->num_facts : 1;
  if (fact_blocks.empty() || fact_block_used + n > fact_block_size) {
    fact_block_size = n > kFactBlock ? n : kFactBlock;
    fact_blocks.push_back(tav_alloc<int32_t>(fact_block_size, "search", __LINE__));
    fact_block_used = 0;
  }
  int32_t* p = fact_blocks.back() + fact_block_used;
  fact_block_used += n;
  if (s->num_facts > 0) memcpy(p, s->facts, sizeof(int32_t) * (size_t)s->num_facts);
  return p;
}

BfsNode* new_BfsNode(const State* s, int op, int h, BfsNode* parent) {
  bfs_nodes.push_back(BfsNode{});
  BfsNode* n = &bfs_nodes.back();
  n->state.facts = store_facts(s);
  n->state.num_facts = s->num_facts;
  n->state.values = nullptr;
  n->op = op;
  n->goal_distance = h;
  n->parent = parent;
  return n;
}

// ---- Open list: one FIFO queue per heuristic value -------------------------
//
// Nodes come out lowest value first and, among equal values, in the order
// they went in; insertion and removal take constant time.

struct OpenQueue {
  std::vector<BfsNode*> nodes;
  size_t head = 0;
};
std::vector<OpenQueue> open_queues;
size_t open_min = 0;
size_t open_count = 0;

void open_clear() {
  for (OpenQueue& q : open_queues) {
    q.nodes.clear();
    q.head = 0;
  }
  open_min = 0;
  open_count = 0;
}

void open_insert(BfsNode* n) {
  const size_t h = (size_t)n->goal_distance;
  if (h >= open_queues.size()) open_queues.resize(h + 1);
  open_queues[h].nodes.push_back(n);
  if (open_count == 0 || h < open_min) open_min = h;
  open_count++;
}

BfsNode* open_pop() {
  if (open_count == 0) return nullptr;
  while (open_queues[open_min].head == open_queues[open_min].nodes.size()) open_min++;
  OpenQueue& q = open_queues[open_min];
  BfsNode* n = q.nodes[q.head++];
  if (q.head == q.nodes.size()) {
    q.nodes.clear();
    q.head = 0;
  }
  open_count--;
  return n;
}

// ---- Table of every state that entered the open list -----------------------
//
// Open addressing on the state key, doubled when half full; a state is
// compared fact by fact only with entries of equal key.

struct BfsHashEntry {
  uint32_t sum;
  BfsNode* node;  // none: free slot
};
std::vector<BfsHashEntry> bfs_table;
size_t bfs_table_count = 0;

// The key of a state: the sum of the facts' random numbers, in unsigned
// 32-bit arithmetic (wraps, never overflows).
uint32_t state_sum(const State* s) {
  uint32_t sum = 0;
  for (int i = 0; i < s->num_facts; i++) sum += (uint32_t)gft_conn[s->facts[i]].rand;
  return sum;
}

size_t slot_of(uint32_t sum, size_t mask) { return (size_t)((sum * 2654435761u) ^ (sum >> 16)) & mask; }

void table_clear() {
  bfs_table.assign(1 << 16, BfsHashEntry{0, nullptr});
  bfs_table_count = 0;
}

void table_insert_entry(uint32_t sum, BfsNode* node) {
  const size_t mask = bfs_table.size() - 1;
  size_t i = slot_of(sum, mask);
  while (bfs_table[i].node != nullptr) i = (i + 1) & mask;
  bfs_table[i] = BfsHashEntry{sum, node};
}

void table_insert(BfsNode* node) {
  if (2 * (bfs_table_count + 1) > bfs_table.size()) {
    std::vector<BfsHashEntry> old;
    old.swap(bfs_table);
    bfs_table.assign(old.size() * 2, BfsHashEntry{0, nullptr});
    for (const BfsHashEntry& e : old)
      if (e.node != nullptr) table_insert_entry(e.sum, e.node);
  }
  table_insert_entry(state_sum(&node->state), node);
  bfs_table_count++;
}

// ---- Scratch of the successor function and of the state comparison --------

struct Scratch {
  const FtConn* ft = nullptr;
  int num_ft = -1;
  std::vector<uint8_t> in_source, in_dest, in_del, in_probe;
  std::vector<uint8_t> true_ef;
  std::vector<int32_t> del;
};
Scratch scratch;

void setup_scratch() {
  if (scratch.ft == gft_conn && scratch.num_ft == gnum_ft_conn) return;
  scratch.ft = gft_conn;
  scratch.num_ft = gnum_ft_conn;
  const size_t n = gnum_ft_conn > 0 ? (size_t)gnum_ft_conn : 0;
  scratch.in_source.assign(n, 0);
  scratch.in_dest.assign(n, 0);
  scratch.in_del.assign(n, 0);
  scratch.in_probe.assign(n, 0);
  scratch.del.clear();
  scratch.del.reserve(n);
}

bool holds(const Scratch& sc, int f) { return f >= 0 && sc.in_source[(size_t)f]; }

bool is_enabled(const EfConn& e) {
  for (int i = 0; i < e.num_PC; i++)
    if (!holds(scratch, e.PC[i])) return false;
  if (e.sf == nullptr) return true;
  const SpecialFacts& sf = *e.sf;
  for (int i = 0; i < sf.num_PC_overall; i++) {
    const int f = sf.PC_overall[i];
    if (!holds(scratch, f) && !list_contains(sf.A_start, sf.num_A_start, f)) return false;
  }
  for (int i = 0; i < sf.num_PC_end; i++) {
    const int f = sf.PC_end[i];
    if (!holds(scratch, f) && !list_contains(sf.A_start, sf.num_A_start, f)) return false;
  }
  return true;
}

void mark_deleted(int f) {
  if (f < 0 || scratch.in_del[(size_t)f]) return;
  scratch.in_del[(size_t)f] = 1;
  scratch.del.push_back(f);
}

// Appends `f` to `dest` unless it is there or deleted by the step.
void add_to_dest(State* dest, int f, int* new_goal) {
  if (f < 0 || scratch.in_dest[(size_t)f] || scratch.in_del[(size_t)f]) return;
  scratch.in_dest[(size_t)f] = 1;
  dest->facts[dest->num_facts++] = f;
  if (gft_conn[f].is_goal) *new_goal = f;
}

// ---- Derived facts of a state ---------------------------------------------------
//
// A state holds the derived facts that its basic facts derive: after a step
// the derived facts are dropped and derived again by the rules.

std::vector<int32_t> rule_missing;  // per rule: preconditions not yet in the state
std::vector<int32_t> rules_touched;

bool derived_rules_active() { return RvR.derived_predicates && gnum_dp_conn > 0 && gdp_conn != nullptr; }

// Replaces the derived facts of `s` by those its other facts derive;
// `in_state` flags the facts of s and is left clear.
void derive_facts(State* s, std::vector<uint8_t>& in_state) {
  if (rule_missing.size() != (size_t)gnum_dp_conn) rule_missing.assign((size_t)gnum_dp_conn, -1);
  int n = 0;
  for (int i = 0; i < s->num_facts; i++)
    if (gft_conn[s->facts[i]].fact_type != FT_DERIVED) s->facts[n++] = s->facts[i];
  s->num_facts = n;
  for (int i = 0; i < n; i++) in_state[(size_t)s->facts[i]] = 1;
  for (int q = 0; q < s->num_facts; q++) {
    const FtConn& f = gft_conn[s->facts[q]];
    for (int k = 0; k < f.num_dp_PC; k++) {
      const int r = f.dp_PC[k];
      if (r < 0 || r >= gnum_dp_conn) continue;
      if (rule_missing[(size_t)r] < 0) {
        rule_missing[(size_t)r] = gdp_conn[r].num_PC;
        rules_touched.push_back(r);
      }
      if (--rule_missing[(size_t)r] != 0) continue;
      const int d = gdp_conn[r].add;
      if (d < 0 || in_state[(size_t)d]) continue;
      in_state[(size_t)d] = 1;
      s->facts[s->num_facts++] = d;
    }
  }
  for (int32_t r : rules_touched) rule_missing[(size_t)r] = -1;
  rules_touched.clear();
  for (int i = 0; i < s->num_facts; i++) in_state[(size_t)s->facts[i]] = 0;
}

// Node that the open list and the expanded list start from.
BfsNode lbfs_space_head;
BfsNode* lbfs_space_had;
State* lbfs_successor;

void print_progress(int h, bool first) {
  if (first) printf("\nadvancing to distance : %4d", h);
  else printf("\n                        %4d", h);
  fflush(stdout);
}

}  // namespace

int result_to_dest(State* dest, State* source, int op) {
  setup_scratch();
  const OpConn& o = gop_conn[op];
  if (scratch.true_ef.size() < (size_t)o.num_E) scratch.true_ef.resize((size_t)o.num_E, 0);
  for (int i = 0; i < source->num_facts; i++)
    if (source->facts[i] >= 0) scratch.in_source[(size_t)source->facts[i]] = 1;
  scratch.del.clear();

  for (int k = 0; k < o.num_E; k++) {
    const EfConn& e = gef_conn[o.E[k]];
    if (!is_enabled(e)) continue;
    scratch.true_ef[(size_t)k] = 1;
    // An action that deletes and adds the same fact at the same time
    // leaves it true (the delete happens first).
    for (int i = 0; i < e.num_D; i++)
      if (!list_contains(e.A, e.num_A, e.D[i])) mark_deleted(e.D[i]);
    if (e.sf != nullptr)
      for (int i = 0; i < e.sf->num_D_start; i++) {
        const int f = e.sf->D_start[i];
        if (!list_contains(e.A, e.num_A, f)) mark_deleted(f);
      }
  }

  dest->num_facts = 0;
  for (int i = 0; i < source->num_facts; i++) {
    const int f = source->facts[i];
    if (f < 0 || scratch.in_del[(size_t)f] || scratch.in_dest[(size_t)f]) continue;
    scratch.in_dest[(size_t)f] = 1;
    dest->facts[dest->num_facts++] = f;
  }

  int new_goal = -1;
  for (int k = 0; k < o.num_E; k++) {
    if (!scratch.true_ef[(size_t)k]) continue;
    const EfConn& e = gef_conn[o.E[k]];
    for (int i = 0; i < e.num_A; i++) add_to_dest(dest, e.A[i], &new_goal);
    if (e.sf != nullptr)
      for (int i = 0; i < e.sf->num_A_start; i++) {
        const int f = e.sf->A_start[i];
        if (!list_contains(e.D, e.num_D, f)) add_to_dest(dest, f, &new_goal);
      }
  }

  for (int i = 0; i < source->num_facts; i++)
    if (source->facts[i] >= 0) scratch.in_source[(size_t)source->facts[i]] = 0;
  for (int i = 0; i < dest->num_facts; i++) scratch.in_dest[(size_t)dest->facts[i]] = 0;
  if (derived_rules_active()) derive_facts(dest, scratch.in_dest);
  for (int32_t f : scratch.del) scratch.in_del[(size_t)f] = 0;
  for (int k = 0; k < o.num_E; k++) scratch.true_ef[(size_t)k] = 0;
  return new_goal;
}

bool bfs_state_hashed(State* s) {
  if (bfs_table.empty()) return false;
  setup_scratch();
  const uint32_t sum = state_sum(s);
  const size_t mask = bfs_table.size() - 1;
  bool marked = false, found = false;
  for (size_t i = slot_of(sum, mask); bfs_table[i].node != nullptr && !found; i = (i + 1) & mask) {
    const BfsHashEntry& e = bfs_table[i];
    if (e.sum != sum || e.node->state.num_facts != s->num_facts) continue;
    if (!marked) {
      for (int k = 0; k < s->num_facts; k++) scratch.in_probe[(size_t)s->facts[k]] = 1;
      marked = true;
    }
    found = true;
    const State& other = e.node->state;
    for (int k = 0; k < other.num_facts && found; k++) found = scratch.in_probe[(size_t)other.facts[k]] != 0;
  }
  if (marked)
    for (int k = 0; k < s->num_facts; k++) scratch.in_probe[(size_t)s->facts[k]] = 0;
  return found;
}

void extract_plan(BfsNode* node) {
  int n = 0;
  for (BfsNode* p = node; p != nullptr && p->op != -1; p = p->parent) n++;
  if (n > MAX_BFS_PLAN_LENGTH)
    tav_fatal(stdout, 1, "\nincrease MAX_PLAN_LENGTH! currently %d\n\n", MAX_BFS_PLAN_LENGTH);
  gnum_plan_ops = n;
  for (BfsNode* p = node; p != nullptr && p->op != -1; p = p->parent) gplan_ops[--n] = p->op;
}

namespace {

bool has_numeric_entry(const int32_t* list, int n) {
  for (int i = 0; i < n; i++)
    if (list[i] < 0) return true;
  return false;
}

}  // namespace

std::string best_first_model_gaps() {
  bool durative = false, numeric = has_numeric_entry(ggoal_state.facts, ggoal_state.num_facts);
  for (int i = 0; i < gnum_ef_conn; i++) {
    const EfConn& e = gef_conn[i];
    if (e.position < 0) continue;
    numeric = numeric || has_numeric_entry(e.PC, e.num_PC);
    if (e.sf == nullptr) continue;
    durative = true;
    numeric = numeric || has_numeric_entry(e.sf->PC_overall, e.sf->num_PC_overall) ||
              has_numeric_entry(e.sf->PC_end, e.sf->num_PC_end);
  }
  std::vector<const char*> gaps;
  if (durative) gaps.push_back("durative actions running together");
  if (gnum_tmd_init_fcts != 0) gaps.push_back("the time windows of timed literals");
  if (numeric) gaps.push_back("numeric conditions");
  if (gnum_dropped_suspected_ef_conns != 0) gaps.push_back("the suspected actions that grounding set aside");
  std::string text;
  for (size_t i = 0; i < gaps.size(); i++) {
    if (i > 0) text += i + 1 == gaps.size() ? " and " : ", ";
    text += gaps[i];
  }
  return text;
}

bool do_best_first_search() {
  if (max_state_facts < gnum_ft_conn) max_state_facts = gnum_ft_conn;
  lbfs_space_head = BfsNode{};
  lbfs_space_head.op = -1;
  lbfs_space_had = nullptr;
  initialize_lgoals();
  lbfs_successor = new_State(max_state_facts);
  open_clear();
  table_clear();
  gnum_plan_ops = 0;

  // The root: the initial state with what its facts derive. A goal that a
  // literal makes false last holds at the end of a plan only where an
  // action adds it again: the search starts without it, so that its plan
  // holds such an action, which the schedule places after the literal.
  State* start = new_State(max_state_facts);
  source_to_dest(start, &ginitial_state);
  for (int i = 0; i < start->num_facts;) {
    double literal = 0.0;
    if (goal_made_false_by_literal(start->facts[i], &literal))
      start->facts[i] = start->facts[--start->num_facts];
    else
      i++;
  }
  if (derived_rules_active()) {
    setup_scratch();
    derive_facts(start, scratch.in_dest);
  }
  if (!bfs_state_hashed(start)) {
    const int h = get_1P(start, &ggoal_state);
    if (h != -1) {
      BfsNode* root = new_BfsNode(start, -1, h, nullptr);
      if (ginitial_state.values != nullptr) {
        root->state.values = tav_alloc<float>(gnum_comp_var > 0 ? gnum_comp_var : 1, "search", __LINE__);
        if (gnum_comp_var > 0) memcpy(root->state.values, ginitial_state.values, sizeof(float) * gnum_comp_var);
      }
      open_insert(root);
      table_insert(root);
    }
  }

  int best = -1;
  bool first = true;
  for (;;) {
    // The CPU limit of the run holds here too, as before the search: the
    // clock is read within every expansion and every evaluation (one state
    // of a large problem can take seconds).
    cpu_limit_poll();
    BfsNode* n = open_pop();
    if (n == nullptr) {
      // The space is that of this search's model: it proves that no plan
      // exists only when the model holds everything the problem needs.
      const std::string gaps = best_first_model_gaps();
      if (gaps.empty())
        printf("\n\nbest first search space empty! problem proven unsolvable.\n\n");
      else
        printf("\n\nbest first search space empty! no plan found (this search does not model %s).\n\n",
               gaps.c_str());
      fflush(stdout);
      return false;
    }
    if (LESS(n->goal_distance, best)) {
      best = n->goal_distance;
      print_progress(best, first);
      first = false;
    }
    if (n->goal_distance == 0) {
      extract_plan(n);
      return true;
    }
    get_A(&n->state);
    for (int i = 0; i < gnum_A; i++) {
      const int o = gA[i];
      cpu_limit_poll();
      result_to_dest(lbfs_successor, &n->state, o);
      if (bfs_state_hashed(lbfs_successor)) continue;
      const int h = get_1P(lbfs_successor, &ggoal_state);
      if (h == -1) continue;
      BfsNode* child = new_BfsNode(lbfs_successor, o, h, n);
      open_insert(child);
      table_insert(child);
    }
    n->next = lbfs_space_had;
    lbfs_space_had = n;
  }
}

bool do_enforced_hill_climbing(State*, State*) {
  tav_fatal(stderr, 1, "\nTAV: enforced hill-climbing is not available in this build\n");
}
