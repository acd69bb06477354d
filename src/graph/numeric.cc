#include "graph/numeric.h"

#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "graph/time.h"
#include "grounding/connectivity.h"
#include "base/bits.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "grounding/names.h"
#include "pddl/memory.h"

namespace {

const char* const kModule = "numeric";

// Internal consistency errors end the run; the message names this module
// and the source line.
[[noreturn]] void numeric_error(int site, const char* what) {
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", kModule, site, what);
}

LevelNumericState& num_state(int level) { return vectlevel[level]->numeric; }
const ActionNode& level_action(int level) { return vectlevel[level]->action; }

// A stored comparison value counts as true within 0.01 of 1.0 (difference
// taken in single precision, compared in double precision).
bool stored_true(float v) {
  float d = v - 1.0f;
  return std::fabs((double)d) < 0.01;
}

// Calls fn(i) for every bit i set in the first `words` words of `set`, in
// rising order.
template <typename Fn>
void for_each_bit(const uint32_t* set, int words, Fn fn) {
  for (int w = 0; w < words; w++) {
    uint32_t bits = set[w];
    while (bits != 0) {
      int b = __builtin_ctz(bits);
      bits &= bits - 1;
      fn(w * 32 + b);
    }
  }
}

// Change record: comparisons whose truth value changed, each once, with the
// lowest level of the change.
std::vector<int32_t> fct_pos;
std::vector<int32_t> fct_level;
int num_facts = 0;
// Position + 1 in fct_pos of each listed comparison (0: not listed); the
// entries of the list are put back to 0 whenever the list is emptied.
std::vector<int32_t> fct_slot;

// insert_values_unsup_num_fact(1, cvar, level) where the comparison is
// already listed (most calls): only its lowest level is brought down.
inline void note_changed_comparison(int cvar, int level) {
  if (level >= 0 && (size_t)cvar < fct_slot.size()) {
    if (const int32_t slot = fct_slot[(size_t)cvar]; slot > 0) {
      if (level < fct_level[(size_t)slot - 1]) fct_level[(size_t)slot - 1] = level;
      return;
    }
  }
  insert_values_unsup_num_fact(1, cvar, level);
}

void empty_changed_comparisons() {
  for (int i = 0; i < num_facts; i++) fct_slot[(size_t)fct_pos[(size_t)i]] = 0;
  num_facts = 0;
}

// Scratch sets, sized to the composite variables on use and kept.
std::vector<uint32_t> changed_scratch;
std::vector<uint32_t> used_scratch;
std::vector<uint32_t> which_scratch;
std::vector<uint32_t> marks_scratch;
std::vector<uint32_t> end_time_scratch;
// The nodes of used_scratch as runs of consecutive nodes in rising order
// (first node, number of nodes), rebuilt whenever the set grows (it only
// grows during one propagation). The nodes computed from one variable are
// mostly made one after the other, so a few long runs hold the whole set.
struct NodeRun {
  int32_t first;
  int32_t count;
};
std::vector<NodeRun> used_runs;
int used_run_nodes = 0;
// Per comparison, the number of level records whose w_is_used entry is set
// (entries past the end: none).
std::vector<int32_t> comparison_use_count;
// Use counts of the levels read by the recheck of the changed comparisons.
std::vector<const int16_t*> used_rows;
// Scratch of the two down-level tests.
std::vector<float> support_values;
std::vector<float> remotion_values;

// Dependants of each node: the node and every node computed from it at any
// depth (what add_affects_list marks), as the non-zero words of that bit set,
// dep_word / dep_bits[dep_first[n] .. dep_first[n] + dep_size[n]). Built on
// first use of a node from the affects lists of the final model; dropped
// with the graph's records (a new problem).
std::vector<int32_t> dep_first;
std::vector<int32_t> dep_size;
std::vector<int32_t> dep_word;
std::vector<uint32_t> dep_bits;
const CompositeNumVar* deps_built_for = nullptr;
int deps_built_count = -1;
std::vector<uint32_t> dep_scratch;

#ifdef __SANITIZE_ADDRESS__
// Number of bits set in the first `words` words of `set` (counted without
// a library call: builds for any x86-64 have no popcount instruction); the
// sanitizer builds check the runs of the used nodes with it.
int count_bits(const uint32_t* set, int words) {
  int n = 0;
  for (int w = 0; w < words; w++) {
    uint32_t x = set[w];
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    n += (int)((x * 0x01010101u) >> 24);
  }
  return n;
}
#endif

// The bits of the first `words` words of `set` as runs in rising order;
// returns the number of bits.
int list_runs(const uint32_t* set, int words, std::vector<NodeRun>& runs) {
  runs.clear();
  int total = 0;
  for (int w = 0; w < words; w++) {
    for (uint32_t bits = set[w]; bits != 0; bits &= bits - 1) {
      const int32_t i = w * 32 + __builtin_ctz(bits);
      if (!runs.empty() && runs.back().first + runs.back().count == i) {
        runs.back().count++;
      } else {
        runs.push_back({i, 1});
      }
      total++;
    }
  }
  return total;
}

// Operator table: operator and operands of every node, copied from the
// node records (which hold much more) so that the refresh of a level reads
// 12 bytes per node. Built on first use for the final model; dropped with
// the graph's records.
struct NodeOps {
  int32_t op;
  int32_t first_op;
  int32_t second_op;
};
std::vector<NodeOps> node_ops;
const CompositeNumVar* ops_built_for = nullptr;
int ops_built_count = -1;
// Every node of the table comes after its operands: one refresh in rising
// order leaves each node it evaluates equal to its value from its operands.
bool ops_operands_first = false;

// The last refresh of a goal level: the level's values and marks as it left
// them (valid while `kept_refresh_valid`). With operands before nodes, a
// refresh of values and marks equal to these evaluates every node to the
// value it already holds, so it writes nothing and lists no comparison.
bool kept_refresh_valid = false;
std::vector<float> kept_refresh_values;
std::vector<uint32_t> kept_refresh_marks;

const NodeOps* node_ops_table() {
  if (ops_built_for != gcomp_var || ops_built_count != gnum_comp_var) {
    node_ops.resize((size_t)gnum_comp_var);
    ops_operands_first = true;
    for (int i = 0; i < gnum_comp_var; i++) {
      node_ops[(size_t)i] = {gcomp_var[i].op, gcomp_var[i].first_op, gcomp_var[i].second_op};
      const int op = gcomp_var[i].op;
      const bool evaluated = op <= PLUS_OP || is_comparison_op(op);
      if (evaluated && (gcomp_var[i].first_op >= i || gcomp_var[i].second_op >= i)) ops_operands_first = false;
    }
    ops_built_for = gcomp_var;
    ops_built_count = gnum_comp_var;
    kept_refresh_valid = false;
  }
  return node_ops.data();
}

// True when the values and marks of `ns` are those the last refresh of a
// goal level left.
bool refresh_kept(const LevelNumericState& ns) {
  if (!kept_refresh_valid || !ops_operands_first) return false;
  const size_t words = (size_t)gnum_block_compvar;
  return std::memcmp(kept_refresh_marks.data(), ns.modified_start, words * sizeof(uint32_t)) == 0 &&
         std::memcmp(kept_refresh_marks.data() + words, ns.modified_end, words * sizeof(uint32_t)) == 0 &&
         std::memcmp(kept_refresh_values.data(), ns.values, (size_t)gnum_comp_var * sizeof(float)) == 0;
}

void keep_refresh(const LevelNumericState& ns) {
  const size_t words = (size_t)gnum_block_compvar;
  kept_refresh_values.resize((size_t)gnum_comp_var);
  kept_refresh_marks.resize(2 * words);
  std::memcpy(kept_refresh_values.data(), ns.values, (size_t)gnum_comp_var * sizeof(float));
  std::memcpy(kept_refresh_marks.data(), ns.modified_start, words * sizeof(uint32_t));
  std::memcpy(kept_refresh_marks.data() + words, ns.modified_end, words * sizeof(uint32_t));
  kept_refresh_valid = true;
}

void size_set(std::vector<uint32_t>& set) {
  if (set.size() < (size_t)gnum_block_compvar) set.resize((size_t)gnum_block_compvar);
  std::memset(set.data(), 0, set.size() * sizeof(uint32_t));
}

void size_values(std::vector<float>& values) {
  if (values.size() < (size_t)max_num_value) values.resize((size_t)max_num_value);
}

bool crosses(float old_value, float new_value) {
  return (old_value < 0.5f && new_value > 0.5f) || (old_value > 0.5f && new_value < 0.5f);
}

// Carries the values of nodes first .. first + count - 1 from `from` into
// `next` (and into `after_start` when given), listing in rising order, as
// changed at `level`, each comparison whose value crosses 0.5 on the way.
// Four values at a time are tested together; a group where none crosses is
// copied whole.
void carry_run(const float* from, float* next, float* after_start, int first, int count, int level) {
  typedef float Floats __attribute__((vector_size(16)));
  typedef int32_t Masks __attribute__((vector_size(16)));
  const Floats half = {0.5f, 0.5f, 0.5f, 0.5f};
  int i = first;
  const int end = first + count;
  auto one = [&](int k) {
    const float v = from[k];
    if (after_start != nullptr) after_start[k] = v;
    if (crosses(next[k], v) && is_comparison_op(gcomp_var[k].op)) note_changed_comparison(k, level);
    next[k] = v;
  };
  for (; i + 4 <= end; i += 4) {
    Floats o;
    Floats v;
    std::memcpy(&o, next + i, sizeof o);
    std::memcpy(&v, from + i, sizeof v);
    const Masks m = ((o < half) & (v > half)) | ((o > half) & (v < half));
    if ((m[0] | m[1] | m[2] | m[3]) == 0) {
      if (after_start != nullptr) std::memcpy(after_start + i, &v, sizeof v);
      std::memcpy(next + i, &v, sizeof v);
      continue;
    }
    for (int k = i; k < i + 4; k++) one(k);
  }
  for (; i < end; i++) one(i);
}

const DescNumEff& effect_desc(int action, int i) { return gef_conn[action].numeric_effects[i]; }

bool action_has_numeric_effects(int action) {
  const EfConn& ef = gef_conn[action];
  return ef.is_numeric && ef.numeric_effects != nullptr && ef.num_numeric_effects > 0;
}

// Applies the at-start effects, then the end effects, of `action` to
// `values` (source and destination); false as soon as one of them assigns
// `first_op`.
bool apply_effects_to_scratch(int action, float* values, int first_op) {
  const EfConn& ef = gef_conn[action];
  for (int pass = 1; pass >= 0; pass--) {
    for (int i = 0; i < ef.num_numeric_effects; i++) {
      const DescNumEff& d = ef.numeric_effects[i];
      if (d.is_at_start != pass) continue;
      if (gcomp_var_effects[d.effect].op == ASSIGN_OP && d.lval == first_op) return false;
      eval_comp_var_non_recursive_effects(d.effect, values, values);
    }
  }
  return true;
}

// Answer of the down-level tests from the action now at `level` alone: 1
// true, 0 false, -1 undecided.
int down_level_action_answer(int level, int first_op) {
  int b = level_action(level).position;
  if (b < 0 || !action_has_numeric_effects(b)) return 1;
  const EfConn& ef = gef_conn[b];
  bool changes = false;
  for (int i = 0; i < ef.num_numeric_effects; i++) {
    const DescNumEff& d = ef.numeric_effects[i];
    if (d.lval != first_op) continue;
    if (gcomp_var_effects[d.effect].op == ASSIGN_OP) return 0;
    changes = true;
  }
  return changes ? -1 : 1;
}

// Walks levels from .. to - 1 re-applying the effects of the numeric actions
// whose marks reach the comparison; false when one assigns its first operand.
bool replay_marked_levels(int cvar, int from, int to, float* values) {
  int first_op = gcomp_var[cvar].first_op;
  for (int i = from; i < to; i++) {
    int b = level_action(i).position;
    if (b < 0 || !gef_conn[b].is_numeric || gef_conn[b].numeric_effects == nullptr) continue;
    const LevelNumericState& ns = num_state(i);
    if (!test_bit(ns.modified_start, (size_t)cvar) && !test_bit(ns.modified_end, (size_t)cvar))
      continue;
    if (!apply_effects_to_scratch(b, values, first_op)) return false;
  }
  return true;
}

// Holds test of a comparison on one value array of a level: the stored
// value, else an exact re-evaluation written back into the array.
bool holds_on(int c, float* values) {
  if (stored_true(values[c])) return true;
  values[c] = ri_eval_comp_var(c, values, values, true);
  return stored_true(values[c]);
}

}  // namespace

void drop_numeric_dependants() {
  deps_built_for = nullptr;
  deps_built_count = -1;
  ops_built_for = nullptr;
  ops_built_count = -1;
  node_ops.clear();
  kept_refresh_valid = false;
  dep_first.clear();
  dep_size.clear();
  dep_word.clear();
  dep_bits.clear();
}

namespace {

// The entry of node n in the dependants table (built on first use): the
// first of its words in dep_word / dep_bits; dep_size[n] words.
int32_t dependants_first(int n) {
  if (deps_built_for != gcomp_var || deps_built_count != gnum_comp_var) {
    drop_numeric_dependants();
    dep_first.assign((size_t)gnum_comp_var, -1);
    dep_size.assign((size_t)gnum_comp_var, 0);
    deps_built_for = gcomp_var;
    deps_built_count = gnum_comp_var;
  }
  int32_t first = dep_first[(size_t)n];
  if (first < 0) {
    size_set(dep_scratch);
    add_affects_list(n, dep_scratch.data());
    first = (int32_t)dep_word.size();
    for (int w = 0; w < gnum_block_compvar; w++) {
      if (dep_scratch[(size_t)w] == 0) continue;
      dep_word.push_back(w);
      dep_bits.push_back(dep_scratch[(size_t)w]);
    }
    dep_first[(size_t)n] = first;
    dep_size[(size_t)n] = (int32_t)dep_word.size() - first;
  }
#ifdef __SANITIZE_ADDRESS__
  // Sanitizer builds: the kept words must still be those of the lists.
  size_set(dep_scratch);
  add_affects_list(n, dep_scratch.data());
  for (int32_t i = 0; i < dep_size[(size_t)n]; i++) dep_scratch[(size_t)dep_word[(size_t)(first + i)]] ^= dep_bits[(size_t)(first + i)];
  for (uint32_t w : dep_scratch)
    if (w != 0) numeric_error(__LINE__, "dependants of a node out of date");
#endif
  return first;
}

}  // namespace

void mark_dependants(int n, uint32_t* set) {
  const int32_t first = dependants_first(n);
  const int32_t* words = dep_word.data() + first;
  const uint32_t* bits = dep_bits.data() + first;
  for (int32_t i = 0, k = dep_size[(size_t)n]; i < k; i++) set[words[i]] |= bits[i];
}

uint32_t or_dependants(int n, uint32_t* set) {
  const int32_t first = dependants_first(n);
  const int32_t* words = dep_word.data() + first;
  const uint32_t* bits = dep_bits.data() + first;
  uint32_t grew = 0;
  for (int32_t i = 0, k = dep_size[(size_t)n]; i < k; i++) {
    grew |= bits[i] & ~set[words[i]];
    set[words[i]] |= bits[i];
  }
  return grew;
}

// ---- Evaluation of one expression node ---------------------------------------

float ri_eval_comp_var(int cvar, const float* upper, const float* lower, bool flag) {
  const CompositeNumVar& n = gcomp_var[cvar];
  int a = n.first_op;
  int b = n.second_op;
  switch (n.op) {
    case FIX_NUMBER:
    case VARIABLE_OP:
      return flag ? upper[cvar] : lower[cvar];
    case MUL_OP:
      return ri_eval_comp_var(a, upper, lower, flag) * ri_eval_comp_var(b, upper, lower, flag);
    case DIV_OP: {
      float divisor = ri_eval_comp_var(b, upper, lower, !flag);
      if (divisor == 0.0f) printf("\n\nWARNING: Division by zero in ri_eval_comp_var\n\n");
      return ri_eval_comp_var(a, upper, lower, flag) / divisor;
    }
    case MINUS_OP:
      return ri_eval_comp_var(a, upper, lower, flag) - ri_eval_comp_var(b, upper, lower, !flag);
    case UMINUS_OP:
      return -ri_eval_comp_var(a, upper, lower, !flag);
    case PLUS_OP:
      return ri_eval_comp_var(a, upper, lower, flag) + ri_eval_comp_var(b, upper, lower, flag);
    case INCREASE_OP:
      return ri_eval_comp_var(a, upper, lower, true) + ri_eval_comp_var(b, upper, lower, true);
    case DECREASE_OP:
      return ri_eval_comp_var(a, upper, lower, true) - ri_eval_comp_var(b, upper, lower, true);
    case SCALE_UP_OP:
      return ri_eval_comp_var(a, upper, lower, true) * ri_eval_comp_var(b, upper, lower, true);
    case SCALE_DOWN_OP:
      return ri_eval_comp_var(a, upper, lower, true) / ri_eval_comp_var(b, upper, lower, true);
    case ASSIGN_OP:
      return ri_eval_comp_var(b, upper, lower, true);
    case LESS_THAN_OP:
      return ri_eval_comp_var(a, upper, lower, false) < ri_eval_comp_var(b, upper, lower, true)
                 ? 1.0f : 0.0f;
    case LESS_THAN_OR_EQUAL_OP:
      return ri_eval_comp_var(a, upper, lower, false) <= ri_eval_comp_var(b, upper, lower, true)
                 ? 1.0f : 0.0f;
    case EQUAL_OP: {
      bool above = ri_eval_comp_var(a, upper, lower, true) > ri_eval_comp_var(b, upper, lower, false);
      bool below = ri_eval_comp_var(a, upper, lower, false) < ri_eval_comp_var(b, upper, lower, true);
      return above && below ? 1.0f : 0.0f;
    }
    case GREATER_THAN_OP:
      return ri_eval_comp_var(a, upper, lower, true) > ri_eval_comp_var(b, upper, lower, false)
                 ? 1.0f : 0.0f;
    case GREATER_OR_EQUAL_OP:
      return ri_eval_comp_var(a, upper, lower, true) >= ri_eval_comp_var(b, upper, lower, false)
                 ? 1.0f : 0.0f;
    default:
      return 0.0f;
  }
}

namespace {

// Evaluates node `cvar` (record n) from the values of its operands in `src`
// into dst[cvar]; a comparison whose value crosses 0.5 is listed as changed
// at `level`.
// (n: the node's record, or its copy in the operator table)
template <typename Node>
[[gnu::always_inline]] inline void eval_node(int cvar, const Node& n, const float* src, float* dst, int level) {
  float a = n.first_op >= 0 ? src[n.first_op] : 0.0f;
  float b = n.second_op >= 0 ? src[n.second_op] : 0.0f;
  bool truth;
  switch (n.op) {
    case MUL_OP: dst[cvar] = node_value(cvar, a * b); return;
    case DIV_OP: dst[cvar] = node_value(cvar, a / b); return;
    case MINUS_OP: dst[cvar] = node_value(cvar, a - b); return;
    case UMINUS_OP: dst[cvar] = node_value(cvar, -a); return;
    case PLUS_OP: dst[cvar] = node_value(cvar, a + b); return;
    case INCREASE_OP:
    case DECREASE_OP:
    case SCALE_UP_OP:
    case SCALE_DOWN_OP:
      numeric_error(__LINE__, "OPERATORE ERRATO");
    case ASSIGN_OP:
      numeric_error(__LINE__, "OPEREATORE ERRATO");
    case LESS_THAN_OP: truth = a < b; break;
    case LESS_THAN_OR_EQUAL_OP: truth = a <= b; break;
    case EQUAL_OP: {
      float d = a - b;
      truth = std::fabs((double)d) <= 0.01;
      break;
    }
    case GREATER_THAN_OP: truth = a > b; break;
    case GREATER_OR_EQUAL_OP: truth = a >= b; break;
    default:
      return;  // constants, variables, metric and time nodes
  }
  // A crossing of 0.5 changes the stored value: a value that stays as it
  // was is neither listed nor written.
  const float new_value = truth ? 1.0f : 0.0f;
  const float old_value = dst[cvar];
  if (std::memcmp(&old_value, &new_value, sizeof(float)) == 0) return;
  if ((old_value < 0.5f && truth) || (old_value > 0.5f && !truth))
    note_changed_comparison(cvar, level);
  dst[cvar] = new_value;
}

}  // namespace

namespace {

// Value of node k over the values `v` of a level with the plan's end time
// (node 1) taken as `end_time`; *reads_end tells whether it depends on it.
// A node that does not read the end time keeps the value the level holds;
// one that does is computed again as the level computes it.
float value_with_end_time(int k, const float* v, float end_time, bool* reads_end) {
  *reads_end = false;
  if (k == 1) {
    *reads_end = true;
    return end_time;
  }
  if (k < 0 || k >= gnum_comp_var) return 0.0f;
  const CompositeNumVar& n = gcomp_var[k];
  switch (n.op) {
    case MUL_OP:
    case DIV_OP:
    case MINUS_OP:
    case UMINUS_OP:
    case PLUS_OP:
      break;
    default:
      return v[k];
  }
  bool ra = false;
  bool rb = false;
  const float a = n.first_op >= 0 ? value_with_end_time(n.first_op, v, end_time, &ra) : 0.0f;
  const float b = n.second_op >= 0 ? value_with_end_time(n.second_op, v, end_time, &rb) : 0.0f;
  if (!ra && !rb) return v[k];
  *reads_end = true;
  switch (n.op) {
    case MUL_OP: return node_value(k, a * b);
    case DIV_OP: return node_value(k, a / b);
    case MINUS_OP: return node_value(k, a - b);
    case UMINUS_OP: return node_value(k, -a);
    default: return node_value(k, a + b);
  }
}

}  // namespace

float metric_value_at_end_time(float end_time) {
  if (goptimization_exp < 0) return 0.0f;
  const float* v = vectlevel[RvR.curr_plan_length]->numeric.values;
  bool reads_end = false;
  return value_with_end_time(gcomp_var[goptimization_exp].first_op, v, end_time, &reads_end);
}

void eval_comp_var_non_recursive(int cvar, const float* src, float* dst, int level) {
  eval_node(cvar, gcomp_var[cvar], src, dst, level);
}

float eval_comp_var_non_recursive_effects(int effect, const float* src, float* dst) {
  const CompositeNumVar& e = gcomp_var_effects[effect];
  float v = src[e.first_op];
  float amount = src[e.second_op];
  float result;
  switch (e.op) {
    case INCREASE_OP: result = v + amount; break;
    case DECREASE_OP: result = v - amount; break;
    case SCALE_UP_OP: result = amount * v; break;
    case SCALE_DOWN_OP: result = v / amount; break;
    case ASSIGN_OP: result = amount; break;
    default:
      numeric_error(__LINE__, "Parte numerica errata: OPERATORE");
  }
  dst[e.first_op] = result;
  return result;
}

// ---- Numeric state per level -------------------------------------------------

int64_t gnumeric_values_change = 0;

void set_num_need(LevelNumericState& ns, int c, int16_t need) {
  ns.w_is_goal[c] = need;
  const size_t w = (size_t)c >> 5;
  const uint32_t bit = 1u << (c & 31);
  if (need > 0) {
    ns.needed_cvars[w] |= bit;
    set_bit(ns.needed_words, w);
  } else if ((ns.needed_cvars[w] & bit) != 0) {
    ns.needed_cvars[w] &= ~bit;
    if (ns.needed_cvars[w] == 0) clear_bit(ns.needed_words, w);
  }
}

void set_comparison_used(LevelNumericState& ns, int c, int16_t used) {
  if ((size_t)c >= comparison_use_count.size()) {
    size_t size = (size_t)gnum_comp_var > (size_t)c ? (size_t)gnum_comp_var : (size_t)c + 1;
    comparison_use_count.resize(size, 0);
  }
  const int16_t old = ns.w_is_used[c];
  if (old == 0 && used != 0) {
    comparison_use_count[(size_t)c]++;
    ns.num_used++;
  } else if (old != 0 && used == 0) {
    comparison_use_count[(size_t)c]--;
    ns.num_used--;
  }
  ns.w_is_used[c] = used;
}

void clear_comparison_uses(LevelNumericState& ns) {
  int16_t* row = ns.w_is_used;
  const int n = gnum_comp_var;
#ifdef __SANITIZE_ADDRESS__
  // Sanitizer builds: the count of a level's set entries is exact.
  int set = 0;
  for (int i = 0; i < n; i++) set += row[i] != 0;
  if (set != ns.num_used) numeric_error(__LINE__, "use count of a level out of date");
#endif
  if (ns.num_used == 0) return;
  // Rows are mostly zero: eight bytes at a time are skipped while they are.
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t chunk;
    std::memcpy(&chunk, row + i, sizeof chunk);
    if (chunk == 0) continue;
    for (int k = i; k < i + 4; k++)
      if (row[k] != 0) set_comparison_used(ns, k, 0);
  }
  for (; i < n; i++)
    if (row[i] != 0) set_comparison_used(ns, i, 0);
}

void set_modified_var(int action, int level, int i) {
  const DescNumEff& d = effect_desc(action, i);
  LevelNumericState& ns = num_state(level);
  uint32_t* set = d.is_at_start ? ns.modified_start : ns.modified_end;
  if (test_bit(set, (size_t)d.lval)) return;
  mark_dependants(d.lval, set);
}

void apply_numeric_effect_at_end(int action, int level, int i) {
  const LevelNumericState& ns = num_state(level);
  const float* src = RvR.durative_actions ? ns.values_after_start : ns.values;
  eval_comp_var_non_recursive_effects(effect_desc(action, i).effect, src,
                                      num_state(level + 1).values);
  set_modified_var(action, level + 1, i);
}

bool which_effects(int level, uint32_t* used, uint32_t* which, uint32_t* grew) {
  int a = level_action(level).position;
  if (a < 0) return false;
  const EfConn& ef = gef_conn[a];
  bool affected = false;
  for (int i = 0; i < ef.num_numeric_effects; i++) {
    const DescNumEff& d = ef.numeric_effects[i];
    bool touches = test_bit(used, (size_t)d.lval);
    for (int r = 0; !touches && r < d.num_rvals; r++) touches = test_bit(used, (size_t)d.rvals[r]);
    if (!touches) continue;
    set_bit(which, (size_t)i);
    *grew |= or_dependants(d.lval, used);
    affected = true;
  }
  return affected;
}

void refresh_cvars(int level) {
  if (level <= 0) tav_fatal(stdout, 1, "ERR: refresh_cvars(): level can't be <= 0");
  gnumeric_values_change++;
  LevelNumericState& ns = num_state(level);
  const NodeOps* ops = node_ops_table();
  // The goal level is refreshed again after each plan change and after the
  // end time is written, mostly with nothing changed since its last refresh.
  const bool goal_level = level == RvR.curr_plan_length;
  const bool kept = goal_level && refresh_kept(ns);
#ifndef __SANITIZE_ADDRESS__
  if (kept) return;
#endif
  // The evaluations do not change the marks nor the level's arrays: the
  // union of the marks is read a word at a time.
  float* const values = ns.values;
  const uint32_t* const start_marks = ns.modified_start;
  const uint32_t* const end_marks = ns.modified_end;
  const int words = gnum_block_compvar;
  static_assert(FIX_NUMBER + 1 == VARIABLE_OP && VARIABLE_OP + 1 == INCREASE_OP && ASSIGN_OP == INCREASE_OP + 4,
                "leaf and effect operators are consecutive");
  for (int w = 0; w < words; w++) {
    for (uint32_t bits = start_marks[w] | end_marks[w]; bits != 0; bits &= bits - 1) {
      const int i = w * 32 + __builtin_ctz(bits);
      const NodeOps& n = ops[i];
#ifdef __SANITIZE_ADDRESS__
      // Sanitizer builds: the table must still be a copy of the records.
      if (n.op != gcomp_var[i].op || n.first_op != gcomp_var[i].first_op || n.second_op != gcomp_var[i].second_op)
        numeric_error(__LINE__, "operator table out of date");
#endif
      const int op = n.op;
      // Leaves are skipped; an effect operator here is an internal error.
      if ((unsigned)(op - FIX_NUMBER) <= (unsigned)(ASSIGN_OP - FIX_NUMBER)) {
        if (op <= VARIABLE_OP) continue;
        numeric_error(__LINE__, "PARTE NUMERICA ERRATA");
      }
      eval_node(i, n, values, values, level);
    }
  }
#ifdef __SANITIZE_ADDRESS__
  // Sanitizer builds: a refresh taken as kept changes no value.
  if (kept && std::memcmp(kept_refresh_values.data(), ns.values, (size_t)gnum_comp_var * sizeof(float)) != 0)
    numeric_error(__LINE__, "kept refresh of the goal level out of date");
#endif
  if (goal_level) keep_refresh(ns);
}

void copy_num_values_from_level_to_level(int from, int to, int mark) {
  gnumeric_values_change++;
  LevelNumericState& src = num_state(from);
  LevelNumericState& dst = num_state(to);
  const int n = gnum_comp_var;
  if (!mark || from == to) {
    size_t bytes = (size_t)n * sizeof(float);
    std::memcpy(src.values_after_start, src.values, bytes);
    std::memcpy(dst.values, src.values, bytes);
    std::memcpy(dst.values_after_start, src.values, bytes);
    clear_comparison_uses(src);
    return;
  }
  auto compare = [&](int i) {
    float d_end = dst.values[i] - src.values[i];
    if (std::fabs((double)d_end) > 0.01) {
      mark_dependants(i, dst.modified_end);
      if (dst.values[i] > 0.5f && src.values[i] < 0.5f && is_comparison_op(gcomp_var[i].op))
        note_changed_comparison(i, to);
    } else if (!test_bit(dst.modified_end, (size_t)i)) {
      float d_start = dst.values_after_start[i] - src.values[i];
      if (std::fabs((double)d_start) > 0.01) mark_dependants(i, dst.modified_start);
    }
  };
  // One pass over the entries, sixteen at a time. An entry whose two values
  // at `to` have the bits of the value at `from` gives no mark (the
  // differences are 0, or NaN when it is NaN) and needs no copy; a block
  // holding another entry has those entries compared one by one, in rising
  // order, and is then copied. A comparison reads only its own entry, so
  // copying a block before the next is compared gives the marks of
  // comparing all first.
  typedef uint64_t Words __attribute__((vector_size(16)));
  constexpr int kBlock = 16;
  constexpr int kVectors = kBlock * (int)sizeof(float) / (int)sizeof(Words);
  const float* s = src.values;
  float* s_after = src.values_after_start;
  float* e = dst.values;
  float* a = dst.values_after_start;
  auto differs = [&](int k) {
    return std::memcmp(e + k, s + k, sizeof(float)) != 0 || std::memcmp(a + k, s + k, sizeof(float)) != 0;
  };
  int i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    Words differ = {0, 0};
    for (int k = 0; k < kVectors; k++) {
      Words sv;
      Words ev;
      Words av;
      std::memcpy(&sv, s + i + 4 * k, sizeof sv);
      std::memcpy(&ev, e + i + 4 * k, sizeof ev);
      std::memcpy(&av, a + i + 4 * k, sizeof av);
      std::memcpy(s_after + i + 4 * k, &sv, sizeof sv);
      differ |= (ev ^ sv) | (av ^ sv);
    }
    if ((differ[0] | differ[1]) == 0) continue;
    for (int k = i; k < i + kBlock; k++)
      if (differs(k)) compare(k);
    std::memcpy(e + i, s + i, kBlock * sizeof(float));
    std::memcpy(a + i, s + i, kBlock * sizeof(float));
  }
  for (; i < n; i++) {
    s_after[i] = s[i];
    if (differs(i)) compare(i);
    e[i] = s[i];
    a[i] = s[i];
  }
  clear_comparison_uses(src);
}

void copy_end_time_from_level(int from, int to) {
  gnumeric_values_change++;
  if (gnum_comp_var <= 1) return;
  const LevelNumericState& src = num_state(from);
  LevelNumericState& dst = num_state(to);
  const float end = src.values[1];
  if (dst.values[1] == end && dst.values_after_start[1] == end) return;
  size_set(end_time_scratch);
  mark_dependants(1, end_time_scratch.data());
  for_each_bit(end_time_scratch.data(), gnum_block_compvar, [&](int i) {
    int op = gcomp_var[i].op;
    if (i == 1) {
      dst.values[1] = end;
    } else if (op != FIX_NUMBER && op != VARIABLE_OP && !is_effect_op(op)) {
      eval_comp_var_non_recursive(i, dst.values, dst.values, -1);
    }
    dst.values_after_start[i] = dst.values[i];
  });
}

void propagate_cvars(int from, int to) {
  if (from < 0 || to < 0 || from > to)
    tav_fatal(stdout, 1, "\n\nIncorrect parameters\nlevel_from=%d; level_to=%d\n\n", from, to);
  gnumeric_values_change++;
  const int words = gnum_block_compvar;
  // The scratch sets are process-wide: nothing called below propagates again.
  size_set(changed_scratch);
  uint32_t* changed = changed_scratch.data();
  {
    const LevelNumericState& ns = num_state(from);
    for (int w = 0; w < words; w++) changed[w] = ns.modified_start[w] | ns.modified_end[w];
  }
  if (from == to) {
    LevelNumericState& ns = num_state(from);
    for_each_bit(changed, words, [&](int i) { ns.values_after_start[i] = ns.values[i]; });
    return;
  }
  size_set(used_scratch);
  uint32_t* used = used_scratch.data();
  int max_effects = 0;
  for (int l = from; l < to; l++) {
    int a = level_action(l).position;
    if (a >= 0 && gef_conn[a].num_numeric_effects > max_effects)
      max_effects = gef_conn[a].num_numeric_effects;
  }
  // One bit per numeric effect of an action, sized from the largest action
  // met (the effects of one action are not bounded by a fixed count here).
  size_t which_words = bit_words((size_t)max_effects);
  if (which_scratch.size() < which_words) which_scratch.resize(which_words);
  uint32_t* which = which_scratch.data();

  int l = from;
  // The nodes of `used` are read from used_runs in the loops over the set:
  // every change of the set below is followed by a rebuild of the runs.
  used_runs.clear();
  used_run_nodes = 0;
  // Bits of `changed` not yet merged into `used` may exist.
  bool changed_grew = true;
  if (!level_action(from).being_updated) {
    while (l < to) {
      cpu_limit_poll(cpu_row_units((size_t)gnum_comp_var));
      int a = level_action(l).position;
      LevelNumericState& cur = num_state(l);
      LevelNumericState& next = num_state(l + 1);
      if (a < 0) {
        std::memset(next.modified_start, 0, (size_t)words * sizeof(uint32_t));
        std::memset(next.modified_end, 0, (size_t)words * sizeof(uint32_t));
        copy_num_values_from_level_to_level(l, l + 1, 1);
        for (int w = 0; w < words; w++) changed[w] |= next.modified_start[w] | next.modified_end[w];
        changed_grew = true;
      } else {
        // `used` takes the bits `changed` gained since they were last merged
        // (none when nothing was added to it since).
        uint32_t grew = 0;
        if (changed_grew) {
          for (int w = 0; w < words; w++) {
            grew |= changed[w] & ~used[w];
            used[w] |= changed[w];
          }
          changed_grew = false;
        }
        std::memset(which, 0, which_words * sizeof(uint32_t));
        bool affected = which_effects(l, used, which, &grew);
        if (grew != 0) used_run_nodes = list_runs(used, words, used_runs);
#ifdef __SANITIZE_ADDRESS__
        // Sanitizer builds: the runs must hold exactly the bits of the set.
        if (count_bits(used, words) != used_run_nodes) numeric_error(__LINE__, "runs of the used nodes out of date");
        for (const NodeRun& run : used_runs)
          for (int32_t i = run.first; i < run.first + run.count; i++)
            if (!test_bit(used, (size_t)i)) numeric_error(__LINE__, "runs of the used nodes out of date");
#endif
        const NodeRun* runs = used_runs.data();
        const int num_runs = (int)used_runs.size();
        bool duration_taken = false;
        float d_old = 0.0f;
        int next_action = level_action(l + 1).position;
        if (l < to - 1 && next_action >= 0 && gef_conn[next_action].dur_rvals != nullptr) {
          d_old = get_action_time(next_action, l + 1);
          duration_taken = true;
        }
        if (!affected) {
          for (int k = 0; k < num_runs; k++) {
            const size_t bytes = (size_t)runs[k].count * sizeof(float);
            std::memcpy(next.values + runs[k].first, cur.values + runs[k].first, bytes);
            std::memcpy(cur.values_after_start + runs[k].first, cur.values + runs[k].first, bytes);
          }
        } else {
          const EfConn& ef = gef_conn[a];
          bool start_applied = false;
          for (int i = 0; i < ef.num_numeric_effects; i++) {
            const DescNumEff& d = ef.numeric_effects[i];
            if (!test_bit(which, (size_t)i) || !d.is_at_start) continue;
            if (!start_applied) {
              for (int k = 0; k < num_runs; k++)
                std::memcpy(cur.values_after_start + runs[k].first, cur.values + runs[k].first,
                            (size_t)runs[k].count * sizeof(float));
              start_applied = true;
            }
            vectlevel[l]->num_effects_at_start_applied = 1;
            eval_comp_var_non_recursive_effects(d.effect, cur.values, cur.values_after_start);
            set_modified_var(a, l + 1, i);
            mark_dependants(d.lval, changed);
            changed_grew = true;
          }
          {
            const float* from_values = start_applied ? cur.values_after_start : cur.values;
            float* av = cur.values_after_start;
            float* nvals = next.values;
            for (int k = 0; k < num_runs; k++)
              carry_run(from_values, nvals, start_applied ? nullptr : av, runs[k].first, runs[k].count, l + 1);
          }
          for (int i = 0; i < ef.num_numeric_effects; i++) {
            const DescNumEff& d = ef.numeric_effects[i];
            if (!test_bit(which, (size_t)i) || d.is_at_start) continue;
            apply_numeric_effect_at_end(a, l, i);
            mark_dependants(d.lval, changed);
            changed_grew = true;
          }
        }
        // The values of `used` were just carried up from below the action;
        // whatever its effects change (and every node computed from that)
        // must be re-evaluated at l + 1, also when this pass did not apply
        // an effect and when the level's marks were emptied (a newly opened
        // level starts with none): else a sum over a changed and
        // an unchanged operand keeps the value from below the action.
        for (int i = 0; i < gef_conn[a].num_numeric_effects; i++) set_modified_var(a, l + 1, i);
        refresh_cvars(l + 1);
        if (duration_taken) {
          float d_new = get_action_time(next_action, l + 1);
          float diff = d_new - d_old;
          if (std::fabs((double)diff) > 0.01) {
            if (RvR.temporal_problem) {
              ActionNode* node = &vectlevel[l + 1]->action;
              insert_propagation_list(node);
              if (RvR.advanced_time != 0 && holds_ordering_slot(node)) {
                float lo = d_old < d_new ? d_old : d_new;
                float hi = d_old < d_new ? d_new : d_old;
                for (int j = 0; j < num_act_ord; j++) {
                  if (ordering_kind(node->ord_pos, j) != ORDER_SS_AND_EE) continue;
                  ActionNode* other = act_ord_vect[j];
                  if (other == nullptr || other->position < 0) continue;
                  float d = get_action_time(other->position, *other->level);
                  if (d > lo && d < hi) insert_propagation_list(other);
                }
              }
            } else {
              printf("\nWarning! This problem should be restarted with -temporal 1 option\n");
            }
          }
        }
      }
      if (level_action(l + 1).being_updated) break;
      l++;
    }
  }
  LevelNumericState& last = num_state(to);
  for_each_bit(changed, words, [&](int i) { last.values_after_start[i] = last.values[i]; });
}

void insert_values_unsup_num_fact(int mode, int cvar, int level) {
  if (mode == 0) {
    empty_changed_comparisons();
    return;
  }
  if (mode == 1) {
    if (level < 0) return;
    if (fct_pos.size() < (size_t)max_num_value) {
      fct_pos.resize((size_t)max_num_value);
      fct_level.resize((size_t)max_num_value);
    }
    if (fct_slot.size() <= (size_t)cvar) fct_slot.resize((size_t)cvar + 1, 0);
    if (const int32_t slot = fct_slot[(size_t)cvar]; slot > 0) {
      if (level < fct_level[(size_t)slot - 1]) fct_level[(size_t)slot - 1] = level;
      return;
    }
    fct_pos[num_facts] = cvar;
    fct_level[num_facts] = level;
    num_facts++;
    fct_slot[(size_t)cvar] = num_facts;
    return;
  }
  if (mode != 2) return;
  // The use counts of the levels from the lowest change up, looked up once.
  int lowest = RvR.curr_plan_length + 1;
  for (int r = 0; r < num_facts; r++)
    if (fct_level[r] < lowest) lowest = fct_level[r];
  used_rows.clear();
  for (int j = lowest; j <= RvR.curr_plan_length; j++) used_rows.push_back(num_state(j).w_is_used);
  for (int r = 0; r < num_facts; r++) {
    int c = fct_pos[r];
    if ((size_t)c >= comparison_use_count.size() || comparison_use_count[(size_t)c] == 0) {
#ifdef __SANITIZE_ADDRESS__
      // Sanitizer builds: a comparison counted nowhere is set at no level.
      for (int j = fct_level[r]; j <= RvR.curr_plan_length; j++)
        if (used_rows[(size_t)(j - lowest)][c] != 0) numeric_error(__LINE__, "use count of a comparison out of date");
#endif
      continue;
    }
    // The walk ends at the last level record counted as using c: the
    // levels above it have no entry set.
    const int32_t uses = comparison_use_count[(size_t)c];
    int32_t seen = 0;
    for (int j = fct_level[r]; j <= RvR.curr_plan_length; j++) {
      if (seen == uses) {
#ifdef __SANITIZE_ADDRESS__
        for (int k = j; k <= RvR.curr_plan_length; k++)
          if (used_rows[(size_t)(k - lowest)][c] != 0) numeric_error(__LINE__, "use count of a comparison out of date");
#endif
        break;
      }
      if (used_rows[(size_t)(j - lowest)][c] == 0) continue;
      seen++;
      LevelNumericState& ns = num_state(j);
      bool holds = holds_on(c, ns.values);
      if (holds) {
        if (ns.false_position[c] >= 0 && RvR.num_unsup_num_fact > 0)
          remove_unsup_num_fact(ns.false_position[c]);
      } else if (ns.false_position[c] < 0) {
        insert_unsup_numeric_fact(c, j);
      }
    }
  }
  empty_changed_comparisons();
}

int num_changed_comparisons() { return num_facts; }

void changed_comparison(int i, int* cvar, int* level) {
  *cvar = fct_pos[(size_t)i];
  *level = fct_level[(size_t)i];
}

// ---- Numeric effects of graph actions and numeric needs -----------------------

void apply_numeric_effects_of_action(int action, int level) {
  gnumeric_values_change++;
  insert_values_unsup_num_fact(0, -1, -1);
  const EfConn& ef = gef_conn[action];
  if (ef.numeric_effects != nullptr) {
    LevelNumericState& cur = num_state(level);
    LevelNumericState& next = num_state(level + 1);
    size_t bytes = (size_t)gnum_comp_var * sizeof(float);
    if (ef.num_numeric_effects == 0) {
      if (RvR.durative_actions) std::memcpy(next.values, cur.values_after_start, bytes);
    } else {
      for (int i = 0; i < ef.num_numeric_effects; i++) {
        const DescNumEff& d = ef.numeric_effects[i];
        for (int r = 0; r < d.num_rvals; r++) set_bit(cur.used_vars, (size_t)d.rvals[r]);
      }
      bool start_applied = false;
      for (int i = 0; i < ef.num_numeric_effects; i++) {
        const DescNumEff& d = ef.numeric_effects[i];
        if (!d.is_at_start) continue;
        vectlevel[level]->num_effects_at_start_applied = 1;
        eval_comp_var_non_recursive_effects(d.effect, cur.values, cur.values_after_start);
        set_modified_var(action, level + 1, i);
        start_applied = true;
      }
      if (start_applied) {
        // The after-start values of this level are brought up to date from
        // the marks the at-start effects just left on the level above.
        size_set(marks_scratch);
        std::memcpy(marks_scratch.data(), next.modified_start,
                    (size_t)gnum_block_compvar * sizeof(uint32_t));
        for_each_bit(marks_scratch.data(), gnum_block_compvar, [&](int k) {
          int op = gcomp_var[k].op;
          if (op == FIX_NUMBER || op == VARIABLE_OP) return;
          if (is_effect_op(op)) numeric_error(__LINE__, "PARTE NUMERICA ERRATA");
          eval_comp_var_non_recursive(k, cur.values_after_start, cur.values_after_start, level);
        });
      }
      if (RvR.durative_actions) std::memcpy(next.values, cur.values_after_start, bytes);
      const float* src = RvR.durative_actions ? cur.values_after_start : cur.values;
      for (int i = 0; i < ef.num_numeric_effects; i++) {
        const DescNumEff& d = ef.numeric_effects[i];
        if (d.is_at_start) continue;
        eval_comp_var_non_recursive_effects(d.effect, src, next.values);
        set_modified_var(action, level + 1, i);
      }
    }
    refresh_cvars(level + 1);
    propagate_cvars(level + 1, RvR.curr_plan_length);
  }
  insert_values_unsup_num_fact(2, -1, -1);
}

void remove_numeric_effects_of_action(int action, int level) {
  gnumeric_values_change++;
  insert_values_unsup_num_fact(0, -1, -1);
  LevelNumericState& cur = num_state(level);
  LevelNumericState& next = num_state(level + 1);
  size_t words = (size_t)gnum_block_compvar * sizeof(uint32_t);
  std::memset(cur.used_vars, 0, words);
  std::memset(next.modified_start, 0, words);
  std::memset(next.modified_end, 0, words);
  std::memcpy(cur.values_after_start, cur.values, (size_t)gnum_comp_var * sizeof(float));
  if (gef_conn[action].numeric_effects != nullptr) {
    copy_num_values_from_level_to_level(level, level + 1, 1);
    propagate_cvars(level + 1, RvR.curr_plan_length);
  }
  insert_values_unsup_num_fact(2, -1, -1);
}

void clean_unsup_num_fact() {
  int i = 0;
  while (i < RvR.num_unsup_num_fact) {
    Inconsistence* entry = unsup_num_fact[i];
    int c = entry->fact;
    int level = *entry->level;
    if (holds_on(c, num_state(level).values)) {
      // The last entry moves into this slot and is examined next.
      int before = RvR.num_unsup_num_fact;
      remove_unsup_num_fact(i);
      if (RvR.num_unsup_num_fact == before) i++;  // nothing removed: go on
    } else {
      i++;
    }
  }
}

bool check_numeric_precond_interference(int cvar, int level) {
  if (level < 0 || level >= RvR.curr_plan_length) return false;
  int a = level_action(level).position;
  if (a < 0) return false;
  int c = cvar < 0 ? -cvar : cvar;
  const CompositeNumVar& n = gcomp_var[c];
  const EfConn& ef = gef_conn[a];
  for (int i = 0; i < ef.num_numeric_effects; i++) {
    const DescNumEff& d = ef.numeric_effects[i];
    if (gcomp_var_effects[d.effect].op == ASSIGN_OP && (d.lval == n.first_op || d.lval == n.second_op))
      return true;
  }
  if (n.second_op < 0) return false;
  float here = num_state(level).values[n.second_op];
  float above = num_state(level + 1).values[n.second_op];
  switch (n.op) {
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
      return above > here;
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
      return here > above;
    default:
      return false;
  }
}

void backward_numeric_precond_propagation(int cvar, int level, int amount) {
  if (level < 0 || level > RvR.curr_plan_length) return;
  int c = cvar < 0 ? -cvar : cvar;
  for (int i = level; i >= 0; i--) {
    if (level_action(i).position >= 0 && check_numeric_precond_interference(c, i)) return;
    LevelNumericState& ns = num_state(i);
    set_num_need(ns, c, (int16_t)(ns.w_is_goal[c] + amount));
  }
}

void backward_numeric_precond_remotion(int cvar, int level, int amount) {
  if (level < 0 || level > RvR.curr_plan_length) return;
  int c = cvar < 0 ? -cvar : cvar;
  for (int i = level; i >= 0; i--) {
    if (level_action(i).position >= 0 && check_numeric_precond_interference(c, i)) return;
    LevelNumericState& ns = num_state(i);
    const int16_t need = ns.w_is_goal[c];
    set_num_need(ns, c, need > amount ? (int16_t)(need - amount) : (int16_t)0);
  }
}

void update_numeric_wisgoal_from(int level, int withdraw) {
  int a = level_action(level).position;
  if (a < 0) return;
  const EfConn& ef = gef_conn[a];
  for (int e = 0; e < ef.num_numeric_effects; e++) {
    for (IntList* k_cell = gcomp_var[ef.numeric_effects[e].lval].affects; k_cell != nullptr;
         k_cell = k_cell->next) {
      int k = k_cell->item;
      int16_t h = num_state(level + 1).w_is_goal[k];
      if (h <= 0 || !check_numeric_precond_interference(k, level)) continue;
      bool walk = level - 1 >= 0 && level - 1 <= RvR.curr_plan_length;
      if (withdraw == 1) {
        for (int i = level - 1; walk && i >= 0 && !check_numeric_precond_interference(k, i); i--) {
          LevelNumericState& ns = num_state(i);
          const int16_t need = ns.w_is_goal[k];
          set_num_need(ns, k, need > h ? (int16_t)(need - h) : (int16_t)0);
        }
        set_num_need(num_state(level), k, 0);
      } else {
        for (int i = level - 1; walk && i >= 0 && !check_numeric_precond_interference(k, i); i--)
          set_num_need(num_state(i), k, (int16_t)(num_state(i).w_is_goal[k] + h));
        set_num_need(num_state(level), k, num_state(level + 1).w_is_goal[k]);
      }
    }
  }
}

// ---- Numeric condition tests --------------------------------------------------

uint8_t is_num_prec_satisfied(int cvar, int level) {
  int k = cvar < 0 ? -cvar : cvar;
  return holds_on(k, num_state(level).values) ? 1 : 0;
}

uint8_t is_num_prec_satisfied_after_start(int cvar, int level) {
  int k = cvar < 0 ? -cvar : cvar;
  return holds_on(k, num_state(level).values_after_start) ? 1 : 0;
}

uint8_t is_num_prec_satisfied_in_common_level(int cvar) {
  int k = cvar < 0 ? -cvar : cvar;
  if (k >= max_num_value) return 0;
  uint32_t* cache = hvar_common_level_bit_vect_cvars();
  const float* max_values = hvar_common_level_max_values();
  const float* min_values = hvar_common_level_min_values();
  bool answer;
  if (test_bit(cache, (size_t)k) || max_values[k] > 0.5f) {
    answer = true;
  } else {
    float v = ri_eval_comp_var(k, max_values, min_values, true);
    answer = v > 0.5f;
  }
  if (answer) set_bit(cache, (size_t)k);
  if (RvR.info_search > 3 && RvR.verbose) {
    printf(answer ? "\n Supported num prec in common level" : "\n Not supported num prec in common level");
    print_cvar_tree(k, -1);
  }
  return answer ? 1 : 0;
}

bool does_action_support_numeric_precond_in_down_level(int cvar, int action, int target,
                                                       int level) {
  const EfConn& ef = gef_conn[action];
  if (ef.level < 0 || level < ef.level) return false;
  int c = cvar < 0 ? -cvar : cvar;
  int first_op = gcomp_var[c].first_op;
  if (level < get_prev(target)) {
    int answer = down_level_action_answer(level, first_op);
    if (answer >= 0) return answer == 1;
  }
  size_values(support_values);
  float* values = support_values.data();
  std::memcpy(values, num_state(level).values, (size_t)gnum_comp_var * sizeof(float));
  for (int pass = 1; pass >= 0; pass--) {
    for (int i = 0; i < ef.num_numeric_effects; i++) {
      const DescNumEff& d = ef.numeric_effects[i];
      if (d.is_at_start == pass) eval_comp_var_non_recursive_effects(d.effect, values, values);
    }
  }
  if (!replay_marked_levels(c, level, target, values)) return false;
  return ri_eval_comp_var(c, values, values, true) > 0.5f;
}

bool does_action_remotion_support_numeric_precond_in_down_level(int cvar, int target, int level) {
  int c = cvar < 0 ? -cvar : cvar;
  int prev = get_prev(target);
  if (level == prev) {
    LevelNumericState& ns = num_state(level);
    return holds_on(c, RvR.durative_actions ? ns.values_after_start : ns.values);
  }
  if (level > prev) return true;
  int first_op = gcomp_var[c].first_op;
  int answer = down_level_action_answer(level, first_op);
  if (answer >= 0) return answer == 1;
  size_values(remotion_values);
  float* values = remotion_values.data();
  std::memcpy(values, num_state(level).values, (size_t)gnum_comp_var * sizeof(float));
  if (!replay_marked_levels(c, level + 1, target, values)) return false;
  return ri_eval_comp_var(c, values, values, true) > 0.5f;
}
