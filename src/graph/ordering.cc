#include "graph/ordering.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/heuristic_callbacks.h"
#include "graph/numeric.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "base/bits.h"
#include "model/mutex.h"
#include "model/written_atoms.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"

ActionNode* act_ord_vect[MAX_NUM_ACTIONS];
uint8_t* mat_ord;
uint8_t* mat_ord_t;
int mat_ord_stride;
int num_act_ord;

namespace {

// A list of facts (negative entries: numeric conditions or effects).
struct CondList {
  const int32_t* items = nullptr;
  int count = 0;
};

// The condition and effect lists of an action; a plain action has only its
// at-start conditions and its end effects.
struct ActionLists {
  CondList pc_start, pc_overall, pc_end, add_start, del_start, add_end, del_end;
};

ActionLists lists_of(int ef) {
  const EfConn& e = gef_conn[ef];
  ActionLists l;
  l.pc_start = {e.PC, e.num_PC};
  l.add_end = {e.A, e.num_A};
  l.del_end = {e.D, e.num_D};
  if (e.sf != nullptr) {
    l.pc_overall = {e.sf->PC_overall, e.sf->num_PC_overall};
    l.pc_end = {e.sf->PC_end, e.sf->num_PC_end};
    l.add_start = {e.sf->A_start, e.sf->num_A_start};
    l.del_start = {e.sf->D_start, e.sf->num_D_start};
  }
  return l;
}

// Fact f is mutex with some fact of the list.
bool mutex_with_list(int f, const CondList& list) {
  const uint32_t* row = gft_conn[f].ft_mutex;
  if (row == nullptr) return false;
  for (int i = 0; i < list.count; i++) {
    int g = list.items[i];
    if (g >= 0 && test_bit(row, (size_t)g)) return true;
  }
  return false;
}

bool in_list(int f, const CondList& list) {
  for (int i = 0; i < list.count; i++)
    if (list.items[i] == f) return true;
  return false;
}

// A start-start reason: after an end-end kind (or a start-start-and-end-end
// kind already found) both hold; otherwise start-start.
void start_start_reason(int& k) {
  k = (k == ORDER_END_END || k == ORDER_SS_AND_EE) ? ORDER_SS_AND_EE : ORDER_START_START;
}

// An end-end reason: after a start-start kind (found by the numeric test)
// both hold; a start-end kind, which end-end implies, gives way.
void end_end_reason(int& k) {
  if (k == ORDER_START_START) k = ORDER_SS_AND_EE;
  else if (k != ORDER_SS_AND_EE) k = ORDER_END_END;
}

bool start_or_end_kind(int k) {
  return k == ORDER_SS_AND_EE || k == ORDER_END_END || k == ORDER_START_START;
}

// End-condition / end-add / over-all rules of a fact F of a against b: true
// when an end-start ordering is required; may set k to end-end.
bool end_fact_rules(int f, const ActionLists& b, int& k) {
  if (mutex_with_list(f, b.pc_start) || mutex_with_list(f, b.pc_overall) ||
      mutex_with_list(f, b.add_start) || in_list(f, b.del_start))
    return true;
  if (mutex_with_list(f, b.pc_end) || mutex_with_list(f, b.add_end) || in_list(f, b.del_end))
    end_end_reason(k);
  return false;
}

// Rules of the exact numeric test. Each adds its requirement to the kind
// found so far: a start-end kind is the weakest, implied by start-start and
// by end-end, so it gives way to either.
void start_start_rule(int& k) {
  if (k == 0 || k == ORDER_START_END) k = ORDER_START_START;
  else if (k == ORDER_END_END) k = ORDER_SS_AND_EE;
}
void end_end_rule(int& k) {
  if (k == 0 || k == ORDER_START_END) k = ORDER_END_END;
  else if (k == ORDER_START_START) k = ORDER_SS_AND_EE;
}
void start_end_rule(int& k) {
  if (k == 0) k = ORDER_START_END;
}

// Item 1 of the exact numeric test for variable v: 1 when an end-start
// ordering is required.
bool effect_rules_for_var(int a, int b, int v, int& k) {
  const EfConn& ea = gef_conn[a];
  const EfConn& eb = gef_conn[b];
  for (int i = 0; i < ea.num_numeric_effects; i++) {
    const DescNumEff& da = ea.numeric_effects[i];
    if (!is_var_in_eff_cvar(v, da.effect)) continue;
    if (!da.is_at_start) {
      for (int j = 0; j < eb.num_numeric_effects; j++) {
        const DescNumEff& db = eb.numeric_effects[j];
        if (db.is_at_start && is_var_in_eff_cvar(v, db.effect)) return true;
      }
      for (int j = 0; j < eb.num_numeric_effects; j++) {
        const DescNumEff& db = eb.numeric_effects[j];
        if (!db.is_at_start && is_var_in_eff_cvar(v, db.effect)) end_end_rule(k);
      }
    } else {
      for (int j = 0; j < eb.num_numeric_effects; j++) {
        const DescNumEff& db = eb.numeric_effects[j];
        if (db.is_at_start) start_start_rule(k);
        else if (is_var_in_eff_cvar(v, db.effect)) start_end_rule(k);
      }
    }
  }
  return false;
}

// ---- Direction of numeric effects and conditions ----
//
// The levels give every action the numeric values of the plan read level by
// level. The times may reorder two actions that the ordering leaves free, so
// an action must not be left free of another whose change it relies on.
// With additive changes by constant amounts the order of the changes does
// not matter for the values, and a condition that only gets easier as a
// variable rises (or falls) keeps holding whenever every change below it
// that helps it comes before it and every change above it that hurts it
// comes after it. A pairwise test of the values ("the condition holds
// without this change") is not enough: two consumers that each hold
// without a producer may not both hold without it.

// A change or a slope whose direction cannot be told from the model:
// assignments, scalings, amounts that vary, non-linear terms, equalities.
constexpr int kAnySign = 2;

int combine_signs(int x, int y) {
  if (x == kAnySign || y == kAnySign) return kAnySign;
  if (x == 0) return y;
  if (y == 0 || x == y) return x;
  return kAnySign;
}

int negate_sign(int x) { return x == kAnySign ? x : -x; }

int multiply_signs(int x, int y) {
  if (x == 0 || y == 0) return 0;
  if (x == kAnySign || y == kAnySign) return kAnySign;
  return x * y;
}

// A node whose value never changes during the plan.
bool constant_node(int n) {
  if (n < 0 || n >= gnum_comp_var) return false;
  return gcomp_var[n].op == FIX_NUMBER || (gis_inertial != nullptr && test_bit(gis_inertial, (size_t)n));
}

int sign_of_constant(int n) {
  const float x = gcomp_var_value[n];
  return x > 0.0f ? 1 : (x < 0.0f ? -1 : 0);
}

// How the value of expression node n moves when variable v rises.
int rise_sign(int n, int v) {
  if (n < 0 || n >= gnum_comp_var || constant_node(n)) return 0;
  const CompositeNumVar& c = gcomp_var[n];
  switch (c.op) {
    case VARIABLE_OP:
      return c.first_op == v ? 1 : 0;
    case PLUS_OP:
      return combine_signs(rise_sign(c.first_op, v), rise_sign(c.second_op, v));
    case MINUS_OP:
      return combine_signs(rise_sign(c.first_op, v), negate_sign(rise_sign(c.second_op, v)));
    case UMINUS_OP:
      return negate_sign(rise_sign(c.first_op, v));
    case MUL_OP:
    case DIV_OP: {
      const int s1 = rise_sign(c.first_op, v);
      const int s2 = rise_sign(c.second_op, v);
      if (s1 == 0 && s2 == 0) return 0;
      if (s2 == 0 && constant_node(c.second_op)) return multiply_signs(s1, sign_of_constant(c.second_op));
      if (c.op == MUL_OP && s1 == 0 && constant_node(c.first_op))
        return multiply_signs(s2, sign_of_constant(c.first_op));
      return kAnySign;
    }
    default:
      return kAnySign;
  }
}

// How comparison node c moves towards true when variable v rises: 1 when a
// rise can only help it, -1 when it can only hurt it.
int condition_rise_sign(int c, int v) {
  if (c < 0 || c >= gnum_comp_var) return 0;
  const CompositeNumVar& n = gcomp_var[c];
  const int l = rise_sign(n.first_op, v);
  const int r = rise_sign(n.second_op, v);
  switch (n.op) {
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
      return combine_signs(l, negate_sign(r));
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
      return combine_signs(negate_sign(l), r);
    default:
      return l == 0 && r == 0 ? 0 : kAnySign;
  }
}

struct Influence {
  bool helps = false;
  bool hurts = false;
};

// What numeric effect k (an index into gcomp_var_effects) can do to the
// truth of comparison c.
Influence influence_on_condition(int k, int c) {
  Influence none;
  if (k < 1 || k > gnum_comp_var_effects) return none;
  const CompositeNumVar& e = gcomp_var_effects[k];
  if (e.first_op < 0 || e.first_op >= gnum_comp_var) return none;
  const CompositeNumVar& target = gcomp_var[e.first_op];
  if (target.op != VARIABLE_OP) return {true, true};
  const int v = target.first_op;
  if (v < 0 || !is_var_in_prec_cvar(v, c)) return none;
  int change = kAnySign;
  if ((e.op == INCREASE_OP || e.op == DECREASE_OP) && constant_node(e.second_op)) {
    change = sign_of_constant(e.second_op);
    if (e.op == DECREASE_OP) change = -change;
  }
  const int effect = multiply_signs(change, condition_rise_sign(c, v));
  if (effect == 0) return none;
  if (effect == kAnySign) return {true, true};
  return {effect > 0, effect < 0};
}

// Action `a` changes variable v by a numeric effect at start (`at_start`) or
// at its end.
bool changes_var_at(int a, int v, bool at_start) {
  const EfConn& e = gef_conn[a];
  for (int i = 0; i < e.num_numeric_effects; i++) {
    const DescNumEff& d = e.numeric_effects[i];
    if ((d.is_at_start != 0) == at_start && d.lval >= 0 && gcomp_var[d.lval].first_op == v) return true;
  }
  return false;
}

// The duration of `b`, fixed when b starts, reads variable v.
bool duration_reads_var(int b, int v) {
  const EfConn& e = gef_conn[b];
  return e.has_duration && e.dur_var >= 0 && is_var_in_prec_cvar(v, e.dur_var) != 0;
}

// The duration of an action is fixed by the values when it starts, so a
// change of a variable it reads must not move across that start: these keep
// the order of the levels for variable v.
//
// `reader` above `changer`: it starts after the change; true when that takes
// an end-start ordering (the change is an end effect).
bool start_reader_after_change(int changer, int v, int& k) {
  if (changes_var_at(changer, v, false)) return true;
  start_start_rule(k);
  return false;
}
// `changer` above `reader`: the change comes after the reader's start.
void change_after_start_reader(int changer, int v, int& k) {
  if (changes_var_at(changer, v, true)) start_start_rule(k);
  else start_end_rule(k);
}

// Whether expression node k reads variable v other than through the
// action's ?duration, whose value is fixed when the action starts.
bool reads_var_beyond_duration(int k, int v) {
  if (k < 0 || k >= gnum_comp_var || is_duration_cvar(k)) return false;
  const CompositeNumVar& c = gcomp_var[k];
  switch (c.op) {
    case FIX_NUMBER:
      return false;
    case VARIABLE_OP:
      return c.first_op == v;
    case UMINUS_OP:
      return reads_var_beyond_duration(c.first_op, v);
    case MUL_OP:
    case DIV_OP:
    case MINUS_OP:
    case PLUS_OP:
      return reads_var_beyond_duration(c.first_op, v) || reads_var_beyond_duration(c.second_op, v);
    default:
      return is_var_in_prec_cvar(v, k) != 0;
  }
}

// Whether a numeric effect of `a` reads variable v in the value it adds,
// takes away or assigns.
bool effects_read_var(int a, int v) {
  const EfConn& e = gef_conn[a];
  for (int i = 0; i < e.num_numeric_effects; i++) {
    const int k = e.numeric_effects[i].effect;
    if (k >= 0 && reads_var_beyond_duration(gcomp_var_effects[k].second_op, v)) return true;
  }
  return false;
}

float duration_of(int action, int level) { return get_action_time(action, level); }

// Resolves the start-start-and-end-end kind by the durations.
int resolve_by_durations(int a, int level_a, int b, int level_b, int kind) {
  if (duration_of(a, level_a) < duration_of(b, level_b)) {
    if (kind == ORDER_SS_AND_EE || kind == ORDER_START_START) return ORDER_START_START;
  } else {
    if (kind == ORDER_SS_AND_EE || kind == ORDER_END_END) return ORDER_END_END;
  }
  return kind;
}

bool fact_true_at(int f, int level) {
  if (level < 0 || level > RvR.curr_plan_length || vectlevel[level] == nullptr) return false;
  return vectlevel[level]->fact[f].w_is_true >= 1;
}

}  // namespace

namespace {

// Slots covered by the first allocation of the matrices.
constexpr int kFirstOrderingSlots = 64;
static_assert(MAX_NUM_ACTIONS % 8 == 0 && kFirstOrderingSlots % 8 == 0);

// A zero-filled square of `stride` x `stride` kinds holding the first
// `old_stride` x `old_stride` entries of `old` (null: none).
uint8_t* widened_square(const uint8_t* old, int old_stride, int stride) {
  auto* m = static_cast<uint8_t*>(tav_calloc((size_t)stride * (size_t)stride, 1, "ordering", __LINE__));
  for (int i = 0; i < old_stride && old != nullptr; i++)
    std::memcpy(m + (size_t)i * (size_t)stride, old + (size_t)i * (size_t)old_stride, (size_t)old_stride);
  return m;
}

}  // namespace

void allocate_ordering_tables() {
  if (mat_ord == nullptr || mat_ord_t == nullptr) grow_ordering_tables(kFirstOrderingSlots);
}

void grow_ordering_tables(int slots) {
  if (slots > MAX_NUM_ACTIONS) slots = MAX_NUM_ACTIONS;
  if (mat_ord != nullptr && mat_ord_t != nullptr && slots <= mat_ord_stride) return;
  const int old_stride = mat_ord != nullptr && mat_ord_t != nullptr ? mat_ord_stride : 0;
  // Doubling keeps the copies to a few per run.
  int stride = std::max({kFirstOrderingSlots, 2 * old_stride, (slots + 7) & ~7});
  stride = std::min(stride, MAX_NUM_ACTIONS);
  uint8_t* m = widened_square(mat_ord, old_stride, stride);
  uint8_t* t = widened_square(mat_ord_t, old_stride, stride);
  free(mat_ord);
  free(mat_ord_t);
  mat_ord = m;
  mat_ord_t = t;
  mat_ord_stride = stride;
}

void set_ordering_kind(int i, int j, uint8_t kind) {
  const int need = std::max(i, j) + 1;
  if (need > mat_ord_stride) grow_ordering_tables(need);
  const size_t n = (size_t)mat_ord_stride;
  mat_ord[(size_t)i * n + (size_t)j] = kind;
  mat_ord_t[(size_t)j * n + (size_t)i] = kind;
}

void clear_ordering_slot(int slot) {
  // Entries outside the stored square are ORDER_NONE already.
  if (slot < 0 || slot >= mat_ord_stride) return;
  const size_t n = (size_t)mat_ord_stride;
  const int end = std::min(num_act_ord, mat_ord_stride);
  for (int j = 0; j < end; j++) {
    mat_ord[(size_t)slot * n + (size_t)j] = ORDER_NONE;
    mat_ord[(size_t)j * n + (size_t)slot] = ORDER_NONE;
    mat_ord_t[(size_t)slot * n + (size_t)j] = ORDER_NONE;
    mat_ord_t[(size_t)j * n + (size_t)slot] = ORDER_NONE;
  }
}

bool holds_ordering_slot(const ActionNode* node) {
  return node->ord_pos >= 0 && node->ord_pos < num_act_ord && act_ord_vect[node->ord_pos] == node;
}

void reset_constraint_matrix() {
  allocate_ordering_tables();
  // Slots are handed out below num_act_ord only, so the matrix holds
  // orderings in its first num_act_ord rows and columns alone: clearing
  // that square instead of the whole matrix keeps restarts and compressions
  // cheap.
  const size_t used = (size_t)std::clamp(num_act_ord, 0, MAX_NUM_ACTIONS);
  const size_t stored = std::min(used, (size_t)mat_ord_stride);
  const size_t n = (size_t)mat_ord_stride;
  for (size_t i = 0; i < used; i++) act_ord_vect[i] = nullptr;
  for (size_t i = 0; i < stored; i++) {
    std::memset(mat_ord + i * n, 0, stored);
    std::memset(mat_ord_t + i * n, 0, stored);
  }
  num_act_ord = 0;
}

namespace {
bool changes_derivation(int a, int b);
}  // namespace

void temporal_constraints(ActionNode* node) {
  allocate_ordering_tables();
  if (RvR.temporal_problem && !holds_ordering_slot(node)) {
    int slot = 0;
    while (slot < num_act_ord && act_ord_vect[slot] != nullptr) slot++;
    if (slot == num_act_ord) {
      if (num_act_ord + 1 >= MAX_NUM_ACTIONS)
        tav_capacity_exceeded("for the temporal actions", "MAX_NUM_ACTIONS");
      num_act_ord++;
    }
    node->ord_pos = slot;
    act_ord_vect[slot] = node;
  }
  if (node->ord_pos < 0 || node->ord_pos >= MAX_NUM_ACTIONS) return;
  int level = *node->level;
  int a = node->position;
  for (int i = 0; i < RvR.curr_plan_length; i++) {
    if (i == level) continue;
    ActionNode& other = vectlevel[i]->action;
    if (other.position < 0 || other.w_is_used <= 0) continue;
    // Actions are also ordered where one changes what a derived condition
    // of the other rests on: the fact lists of the two show no relation.
    const bool mutex = check_mutex_action(a, i) >= 0;
    auto derivation_changed = [&] {
      return RvR.derived_predicates && gnum_dp_conn > 0 &&
             (changes_derivation(a, other.position) || changes_derivation(other.position, a));
    };
    if (!mutex && !derivation_changed()) continue;
    if (other.ord_pos < 0 || other.ord_pos >= MAX_NUM_ACTIONS) continue;
    uint8_t kind = ORDER_END_START;
    if (mutex && RvR.advanced_time != 0 && RvR.durative_actions) {
      kind = i < level ? (uint8_t)Econstraint_type(other.position, i, a, level)
                       : (uint8_t)Econstraint_type(a, level, other.position, i);
      if (kind == ORDER_NONE && derivation_changed()) kind = ORDER_END_START;
    }
    if (i < level) set_ordering_kind(other.ord_pos, node->ord_pos, kind);
    else set_ordering_kind(node->ord_pos, other.ord_pos, kind);
  }
}

namespace {

// The basic facts that the derived conditions of action ef rest on, through
// the bodies of every rule deriving them, sorted; kept per action for the
// current model.
const std::vector<int>& derivation_of_conditions(int ef) {
  static std::vector<std::vector<int>> sets;
  static std::vector<char> known;
  static const EfConn* model = nullptr;
  static const DpConn* rules = nullptr;
  if (model != gef_conn || rules != gdp_conn || known.size() != (size_t)gnum_ef_conn) {
    sets.assign((size_t)gnum_ef_conn, {});
    known.assign((size_t)gnum_ef_conn, 0);
    model = gef_conn;
    rules = gdp_conn;
  }
  std::vector<int>& out = sets[(size_t)ef];
  if (known[(size_t)ef]) return out;
  known[(size_t)ef] = 1;
  const DerivedRuleIndex& x = derived_rule_index();
  std::vector<char> seen((size_t)x.num_facts, 0);
  std::vector<int> stack;
  auto visit = [&](int f) {
    if (f < 0 || f >= x.num_facts || seen[(size_t)f]) return;
    seen[(size_t)f] = 1;
    if (x.derived[f]) stack.push_back(f);
    else out.push_back(f);
  };
  const ActionLists l = lists_of(ef);
  for (const CondList* list : {&l.pc_start, &l.pc_overall, &l.pc_end})
    for (int i = 0; i < list->count; i++) {
      const int f = list->items[i];
      if (f >= 0 && f < x.num_facts && x.derived[f]) visit(f);
    }
  // The derived conditions themselves are no basic facts.
  out.clear();
  while (!stack.empty()) {
    const int d = stack.back();
    stack.pop_back();
    for (int32_t k = x.a_start[d]; k < x.a_start[d + 1]; k++) {
      const int r = x.a_rules[k];
      for (int32_t b = x.body_start[r]; b < x.body_start[r + 1]; b++) visit(x.body[b]);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Whether an effect of action a adds or deletes a fact that a derived
// condition of action b rests on: the derived fact can change with it,
// although no fact of b's conditions is in a's effects.
bool changes_derivation(int a, int b) {
  const std::vector<int>& facts = derivation_of_conditions(b);
  if (facts.empty()) return false;
  const ActionLists l = lists_of(a);
  for (const CondList* list : {&l.add_start, &l.del_start, &l.add_end, &l.del_end})
    for (int i = 0; i < list->count; i++)
      if (std::binary_search(facts.begin(), facts.end(), list->items[i])) return true;
  return false;
}

// temporal_constraints for the action of every level, in level order.
void order_each_plan_action() {
  for (int l = 0; l < RvR.curr_plan_length; l++)
    if (vectlevel[l]->action.position >= 0) temporal_constraints(&vectlevel[l]->action);
}

bool valid_slot(const ActionNode& node) { return node.ord_pos >= 0 && node.ord_pos < MAX_NUM_ACTIONS; }

}  // namespace

void order_plan_actions() {
  const int n = RvR.curr_plan_length;
  allocate_ordering_tables();
  // temporal_constraints visits every pair of plan actions twice, once from
  // each end, and writes the same kind into the same entry: the kind of the
  // lower action against the higher one, END_START unless advanced time
  // orders durative actions. The pair is ordered when either visit finds
  // the actions mutex. Without split actions and in mutex mode 0 that test
  // is the symmetric table of action pairs, so one look per pair decides.
  bool pairwise = RvR.mutex_mode == 0 && !(RvR.advanced_time != 0 && RvR.durative_actions);
  for (int l = 0; l < n && pairwise; l++) {
    const ActionNode& node = vectlevel[l]->action;
    if (node.position < 0) continue;
    const int m = gef_conn[node.position].split_mark;
    if (m == SPLIT_MARK_START || m == SPLIT_MARK_END || (RvR.temporal_problem && !holds_ordering_slot(&node)))
      pairwise = false;
  }
  if (!pairwise) {
    order_each_plan_action();
    return;
  }
  for (int l1 = 0; l1 < n; l1++) {
    const ActionNode& lower = vectlevel[l1]->action;
    if (lower.position < 0 || !valid_slot(lower)) continue;
    for (int l2 = l1 + 1; l2 < n; l2++) {
      const ActionNode& higher = vectlevel[l2]->action;
      if (higher.position < 0 || !valid_slot(higher)) continue;
      // A visit reaches only actions in use.
      if (higher.w_is_used <= 0 && lower.w_is_used <= 0) continue;
      if (!ef_ef_mutex_bit(lower.position, higher.position) &&
          !(RvR.derived_predicates && gnum_dp_conn > 0 &&
            (changes_derivation(lower.position, higher.position) || changes_derivation(higher.position, lower.position))))
        continue;
      set_ordering_kind(lower.ord_pos, higher.ord_pos, ORDER_END_START);
    }
  }
#ifdef __SANITIZE_ADDRESS__
  // The orderings of the visits from both ends, on a cleared square.
  const int used = std::min(num_act_ord, mat_ord_stride);
  std::vector<uint8_t> pairs((size_t)used * (size_t)used);
  for (int i = 0; i < used; i++)
    for (int j = 0; j < used; j++) {
      pairs[(size_t)i * (size_t)used + (size_t)j] = ordering_kind(i, j);
      if (ordering_kind(i, j) != ORDER_NONE) set_ordering_kind(i, j, ORDER_NONE);
    }
  order_each_plan_action();
  for (int i = 0; i < used; i++)
    for (int j = 0; j < used; j++)
      if (pairs[(size_t)i * (size_t)used + (size_t)j] != ordering_kind(i, j))
        tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The orderings of the plan actions taken pair by pair differ.\n");
#endif
}

namespace {

// Kinds of the pairs whose kind depends on their condition and effect lists
// alone (not both numeric): a row of kind + 1 per first action, made when
// the action is first asked about (0: not known yet). The search asks about
// the same pairs at every step. The rows belong to the action and fact
// records they were read from; new records (a model built again) drop them.
std::vector<std::vector<uint8_t>> list_kinds;
const EfConn* list_kinds_actions = nullptr;
const FtConn* list_kinds_facts = nullptr;

std::vector<uint8_t>& list_kinds_row(int a) {
  if (list_kinds_actions != gef_conn || list_kinds_facts != gft_conn || list_kinds.size() != (size_t)gnum_ef_conn) {
    list_kinds.assign((size_t)gnum_ef_conn, {});
    list_kinds_actions = gef_conn;
    list_kinds_facts = gft_conn;
  }
  std::vector<uint8_t>& row = list_kinds[(size_t)a];
  if (row.empty()) row.assign((size_t)gnum_ef_conn, 0);
  return row;
}

int list_rules_kind(int a, int b, int k);

}  // namespace

int Econstraint_type(int a, int level_a, int b, int level_b) {
  (void)level_b;
  if (!(gef_conn[a].is_numeric && gef_conn[b].is_numeric)) {
    uint8_t& known = list_kinds_row(a)[(size_t)b];
    if (known == 0) known = (uint8_t)(list_rules_kind(a, b, 0) + 1);
    return known - 1;
  }
  const int k = RvR.accurate_econstraint == 1 ? Accurate_Econstraint_type_numeric(a, b, level_a)
                                               : Econstraint_type_numeric(a, b);
  if (k == ORDER_END_START) return ORDER_END_START;
  return list_rules_kind(a, b, k);
}

namespace {

// The kind that the condition and effect lists of a and b give, starting
// from kind k. Besides the reasons of the fact mutex relation, two
// happenings (a's start or end against b's start or end) that would
// interfere at one instant are kept apart: one adds or deletes a fact the
// other's condition at that instant reads, or one deletes what the other
// adds. Atoms the operators name but the lists leave out count as well.
int list_rules_kind(int a, int b, int k) {
  ActionLists la = lists_of(a);
  ActionLists lb = lists_of(b);
  const int written = written_happenings_interfere(a, b);
  if ((written & kHappeningsEndStart) != 0) return ORDER_END_START;
  for (const CondList* list : {&la.pc_end, &la.add_end}) {
    for (int i = 0; i < list->count; i++) {
      int f = list->items[i];
      if (f >= 0 && end_fact_rules(f, lb, k)) return ORDER_END_START;
    }
  }
  // a's end reads what b adds, or adds what b reads.
  for (int i = 0; i < la.pc_end.count; i++) {
    int f = la.pc_end.items[i];
    if (f < 0) continue;
    if (in_list(f, lb.add_start)) return ORDER_END_START;
    if (in_list(f, lb.add_end)) end_end_reason(k);
  }
  for (int i = 0; i < la.add_end.count; i++) {
    int f = la.add_end.items[i];
    if (f < 0) continue;
    if (in_list(f, lb.pc_start)) return ORDER_END_START;
    if (in_list(f, lb.pc_end)) end_end_reason(k);
  }
  for (int i = 0; i < la.del_end.count; i++) {
    int f = la.del_end.items[i];
    if (f < 0) continue;
    if (in_list(f, lb.pc_start) || in_list(f, lb.pc_overall) || in_list(f, lb.add_start))
      return ORDER_END_START;
    if (in_list(f, lb.pc_end) || in_list(f, lb.add_end)) end_end_reason(k);
  }
  for (int i = 0; i < la.pc_overall.count; i++) {
    int f = la.pc_overall.items[i];
    if (f >= 0 && end_fact_rules(f, lb, k)) return ORDER_END_START;
  }
  if ((written & kHappeningsEndEnd) != 0) end_end_reason(k);
  for (const CondList* list : {&la.pc_start, &la.add_start}) {
    // a's start reads what b adds, or adds what b reads.
    const CondList& other_start = list == &la.pc_start ? lb.add_start : lb.pc_start;
    const CondList& other_end = list == &la.pc_start ? lb.add_end : lb.pc_end;
    for (int i = 0; i < list->count; i++) {
      int f = list->items[i];
      if (f < 0) continue;
      if (mutex_with_list(f, lb.pc_start)) start_start_reason(k);
      if (mutex_with_list(f, lb.pc_overall)) start_start_reason(k);
      if (mutex_with_list(f, lb.add_start)) start_start_reason(k);
      if (in_list(f, lb.del_start)) start_start_reason(k);
      if (in_list(f, other_start)) start_start_reason(k);
      if (!start_or_end_kind(k) && (mutex_with_list(f, lb.pc_end) || mutex_with_list(f, lb.add_end) ||
                                    in_list(f, lb.del_end) || in_list(f, other_end)))
        k = ORDER_START_END;
    }
  }
  for (int i = 0; i < la.del_start.count; i++) {
    int f = la.del_start.items[i];
    if (f < 0) continue;
    if (in_list(f, lb.pc_start) || in_list(f, lb.pc_overall) || in_list(f, lb.add_start))
      start_start_reason(k);
    if (!start_or_end_kind(k) && (in_list(f, lb.pc_end) || in_list(f, lb.add_end)))
      k = ORDER_START_END;
  }
  if ((written & kHappeningsStartStart) != 0) start_start_reason(k);
  if ((written & kHappeningsStartEnd) != 0 && !start_or_end_kind(k)) k = ORDER_START_END;
  return k;
}

}  // namespace

int Econstraint_type_numeric(int a, int b) {
  int k = 0;
  for (int w = 0; w < gnum_fullnum_blocks; w++) {
    uint32_t la = get_bit_table_block(a, (uint64_t)w, l_vals);
    uint32_t lb = get_bit_table_block(b, (uint64_t)w, l_vals);
    if (la == 0 && lb == 0) continue;
    uint32_t rb = get_bit_table_block(b, (uint64_t)w, r_vals);
    uint32_t tb = get_bit_table_block(b, (uint64_t)w, tested_vars);
    uint32_t ta = get_bit_table_block(a, (uint64_t)w, tested_vars);
    if ((la & (rb | tb)) != 0) return 1;
    if ((lb & ta) != 0) return 1;
    uint32_t lsa = get_bit_table_block(a, (uint64_t)w, lstar_vals);
    uint32_t lsb = get_bit_table_block(b, (uint64_t)w, lstar_vals);
    if ((la & lb) != (lsa & lsb & la & lb)) return 1;
    // b changes what a reads, also where a changes nothing: a value that
    // a's effects read must stay until they are applied, while a duration
    // is fixed when a starts and a change after that start leaves it.
    uint32_t ra = get_bit_table_block(a, (uint64_t)w, r_vals);
    for (uint32_t bits = lb & ra; bits != 0; bits &= bits - 1) {
      const int v = w * 32 + __builtin_ctz(bits);
      if (effects_read_var(a, v)) return 1;
      if (duration_reads_var(a, v)) change_after_start_reader(b, v, k);
    }
  }
  return k;
}

int Accurate_Econstraint_type_numeric(int a, int b, int level) {
  // The kinds follow from the directions of the changes and conditions, not
  // from the values at `level`: a kind stays in the matrix while other
  // actions are inserted below, between and above the two, which changes
  // those values.
  (void)level;
  int k = 0;
  const EfConn& ea = gef_conn[a];
  const EfConn& eb = gef_conn[b];
  ActionLists la = lists_of(a);
  ActionLists lb = lists_of(b);
  for (int w = 0; w < gnum_fullnum_blocks; w++) {
    uint32_t l_a = get_bit_table_block(a, (uint64_t)w, l_vals);
    uint32_t l_b = get_bit_table_block(b, (uint64_t)w, l_vals);
    uint32_t r_b = get_bit_table_block(b, (uint64_t)w, r_vals);
    uint32_t t_a = get_bit_table_block(a, (uint64_t)w, tested_vars);
    uint32_t t_b = get_bit_table_block(b, (uint64_t)w, tested_vars);
    for (uint32_t bits = l_a & r_b; bits != 0; bits &= bits - 1) {
      int v = w * 32 + __builtin_ctz(bits);
      if (effect_rules_for_var(a, b, v, k)) return ORDER_END_START;
    }
    for (uint32_t bits = l_a & t_b; bits != 0; bits &= bits - 1) {
      int v = w * 32 + __builtin_ctz(bits);
      for (int i = 0; i < lb.pc_overall.count; i++) {
        int c = lb.pc_overall.items[i];
        if (c < 0 && is_var_in_prec_cvar(v, c)) return ORDER_END_START;
      }
    }
    // b's duration is fixed by the values when b starts.
    for (uint32_t bits = l_a & r_b; bits != 0; bits &= bits - 1) {
      int v = w * 32 + __builtin_ctz(bits);
      if (duration_reads_var(b, v) && start_reader_after_change(a, v, k)) return ORDER_END_START;
    }
    for (uint32_t bits = l_b & t_a; bits != 0; bits &= bits - 1) {
      int v = w * 32 + __builtin_ctz(bits);
      for (int i = 0; i < la.pc_overall.count; i++) {
        int c = la.pc_overall.items[i];
        if (c < 0 && is_var_in_prec_cvar(v, c)) return ORDER_END_START;
      }
    }
    // a's duration was fixed by the values when a started.
    uint32_t r_a = get_bit_table_block(a, (uint64_t)w, r_vals);
    for (uint32_t bits = l_b & r_a; bits != 0; bits &= bits - 1) {
      int v = w * 32 + __builtin_ctz(bits);
      if (duration_reads_var(a, v)) change_after_start_reader(b, v, k);
    }
    uint32_t ls_a = get_bit_table_block(a, (uint64_t)w, lstar_vals);
    uint32_t ls_b = get_bit_table_block(b, (uint64_t)w, lstar_vals);
    if ((l_a & l_b) != (ls_a & ls_b & l_a & l_b)) {
      for (uint32_t bits = l_a & l_b & ~ls_a & ~ls_b; bits != 0; bits &= bits - 1) {
        int v = w * 32 + __builtin_ctz(bits);
        if (effect_rules_for_var(a, b, v, k)) return ORDER_END_START;
      }
    }
  }
  // b's numeric conditions need every change of a (below b) that helps
  // them before they are tested; a change that only hurts them may come
  // later, where it hurts less.
  for (int i = 0; i < ea.num_numeric_effects; i++) {
    const DescNumEff& d = ea.numeric_effects[i];
    for (int j = 0; j < lb.pc_start.count; j++) {
      const int c = lb.pc_start.items[j];
      if (c >= 0 || !influence_on_condition(d.effect, -c).helps) continue;
      if (!d.is_at_start) return ORDER_END_START;
      start_start_rule(k);
    }
    for (int j = 0; j < lb.pc_end.count; j++) {
      const int c = lb.pc_end.items[j];
      if (c >= 0 || !influence_on_condition(d.effect, -c).helps) continue;
      if (d.is_at_start) start_end_rule(k);
      else end_end_rule(k);
    }
  }
  // a's numeric conditions are tested before every change of b (above a)
  // that hurts them; a change that only helps them may come earlier.
  for (int i = 0; i < eb.num_numeric_effects; i++) {
    const DescNumEff& d = eb.numeric_effects[i];
    for (int j = 0; j < la.pc_start.count; j++) {
      const int c = la.pc_start.items[j];
      if (c >= 0 || !influence_on_condition(d.effect, -c).hurts) continue;
      if (d.is_at_start) start_start_rule(k);
      else start_end_rule(k);
    }
    for (int j = 0; j < la.pc_end.count; j++) {
      const int c = la.pc_end.items[j];
      if (c >= 0 || !influence_on_condition(d.effect, -c).hurts) continue;
      if (d.is_at_start) return ORDER_END_START;
      end_end_rule(k);
    }
  }
  return k;
}

int get_causal_constraint_type(int a, int level_a, int b, int level_b, int kind) {
  ActionLists la = lists_of(a);
  ActionLists lb = lists_of(b);
  for (int i = 0; i < la.add_end.count; i++) {
    int f = la.add_end.items[i];
    if (f < 0 || fact_true_at(f, level_a)) continue;
    if (in_list(f, lb.pc_start) || in_list(f, lb.pc_overall)) return ORDER_END_START;
    if (in_list(f, lb.pc_end)) kind = kind == ORDER_START_START ? ORDER_SS_AND_EE : ORDER_END_END;
  }
  for (int i = 0; i < la.add_start.count; i++) {
    int f = la.add_start.items[i];
    if (f < 0 || fact_true_at(f, level_a)) continue;
    if (in_list(f, lb.pc_start) || in_list(f, lb.pc_overall))
      kind = kind == ORDER_END_END ? ORDER_SS_AND_EE : ORDER_START_START;
    else if (in_list(f, lb.pc_end) && !start_or_end_kind(kind))
      kind = ORDER_START_END;
  }
  return resolve_by_durations(a, level_a, b, level_b, kind);
}

int get_constraint_type(int a, int level_a, int b, int level_b) {
  const ActionNode& na = vectlevel[level_a]->action;
  const ActionNode& nb = vectlevel[level_b]->action;
  int k = ordering_kind(na.ord_pos, nb.ord_pos);
  if (k == ORDER_END_START) return k;
  k = resolve_by_durations(a, level_a, b, level_b, k);
  return get_causal_constraint_type(a, level_a, b, level_b, k);
}
