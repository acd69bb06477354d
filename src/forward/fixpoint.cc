// Relaxed fixpoint heuristic of the forward search.
//
// The fixpoint grows layers of facts and actions from a state until the goals
// are reached or nothing new comes; the relaxed plan is then extracted
// backwards from the goals, layer by layer. Every mark written into the
// connectivity graph is recorded on a list (lF, lE, lch_E, lch_F, lused_O,
// gin_plan_E) so that resetting touches only what one evaluation marked.
#include "forward/fixpoint.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "grounding/ground_output.h"

int32_t* gA;
int32_t gnum_A;
int32_t* gin_plan_E;
int32_t gnum_in_plan_E;

namespace {

// Facts and actions of the current fixpoint, in the order they were reached.
int32_t* lF;
int32_t lnum_F;
int32_t* lE;
int32_t lnum_E;
// Actions whose precondition counter changed.
int32_t* lch_E;
int32_t lnum_ch_E;
// Actions without any precondition entry.
int32_t* l0P_E;
int32_t lnum_0P_E;

// Goal sets: lgoals is the one of the current evaluation.
State* lgoals;
State* lcurrent_goals;
int lgoals_capacity = 0;
// Selects ggoal_state instead of lgoals as the goal set that ends the
// fixpoint; the best-first search leaves it 0.
int lnew_goal = 0;

// One goal list per layer of the relaxed plan; rows are cleared, not freed.
std::vector<std::vector<int32_t>> lgoals_at;

// Facts whose relaxed-plan marks changed; operator selections.
int32_t* lch_F;
int32_t lnum_ch_F;
int32_t* lused_O;
int32_t lnum_used_O;

// The ground model the arrays above were made for. A new model (tests build
// several in one process) makes the first-use set-up run again.
struct ModelKey {
  const FtConn* ft = nullptr;
  const EfConn* ef = nullptr;
  const OpConn* op = nullptr;
  int num_ft = -1, num_ef = -1, num_op = -1;
  bool operator==(const ModelKey&) const = default;
};
ModelKey fixpoint_model;
ModelKey extract_model;
ModelKey collect_model;
ModelKey numeric_model;

ModelKey current_model() {
  return ModelKey{gft_conn, gef_conn, gop_conn, gnum_ft_conn, gnum_ef_conn, gnum_op_conn};
}

// Derived rules in the fixpoint: per rule the number of its preconditions
// reached and the layer at which it fired (-1 not fired); the rules touched
// are listed for the reset.
std::vector<int32_t> rule_reached_PC;
std::vector<int32_t> rule_level;
std::vector<int32_t> rules_changed;

bool derived_rules_active() { return RvR.derived_predicates && gnum_dp_conn > 0 && gdp_conn != nullptr; }

// Per comparison node: 1 when it holds initially and no numeric effect can
// change it, 0 otherwise; filled for the model in numeric_model.
std::vector<uint8_t> numeric_goal_holds;

// Per action, the number of distinct precondition entries (at start, over
// all, at end): a fact needed both over all and at end stands in both lists
// but counts once. Numeric entries are never reached. An action that no
// operator applies counts as never reachable.
std::vector<int32_t> precondition_count;

int num_precondition_entries(int a) { return precondition_count[(size_t)a]; }

// The actions that have each fact among their preconditions, one array
// fact after fact: pc_begin[f] .. pc_begin[f + 1] is the list of f, in
// ascending action order. The lists are made from the actions' own
// condition lists, so that reaching all the facts of an action's list is
// exactly what makes its counter reach num_precondition_entries. The
// facts' own lists (FtConn.PC) are not that: they were made when the
// conditions of an action were still one list, and name the action for
// conditions taken out of its lists since (the timed facts, which the
// action graph places in windows), so an action would be counted reached
// with a condition never reached.
std::vector<int32_t> pc_flat;
std::vector<int32_t> pc_begin;

// Marks the actions the forward search applies: those of the operators'
// action lists. The start and end parts of split durative actions are the
// action graph's and belong to no operator.
std::vector<uint8_t> applied_actions() {
  std::vector<uint8_t> applied(gnum_ef_conn > 0 ? (size_t)gnum_ef_conn : 0, 0);
  for (int o = 0; o < gnum_op_conn; o++)
    for (int k = 0; k < gop_conn[o].num_E; k++) {
      const int a = gop_conn[o].E[k];
      if (a >= 0 && a < gnum_ef_conn) applied[(size_t)a] = 1;
    }
  return applied;
}

// Distinct precondition entries of an action (facts and numeric
// comparisons), sorted.
void distinct_preconditions(const EfConn& e, std::vector<int32_t>* all) {
  all->assign(e.PC, e.PC + e.num_PC);
  if (e.sf != nullptr) {
    all->insert(all->end(), e.sf->PC_overall, e.sf->PC_overall + e.sf->num_PC_overall);
    all->insert(all->end(), e.sf->PC_end, e.sf->PC_end + e.sf->num_PC_end);
  }
  std::sort(all->begin(), all->end());
  all->erase(std::unique(all->begin(), all->end()), all->end());
}

// Fills precondition_count and the per-fact lists pc_flat / pc_begin.
void index_preconditions() {
  const size_t num_ef = gnum_ef_conn > 0 ? (size_t)gnum_ef_conn : 0;
  const size_t num_ft = gnum_ft_conn > 0 ? (size_t)gnum_ft_conn : 0;
  const std::vector<uint8_t> applied = applied_actions();
  precondition_count.assign(num_ef, 0);
  pc_begin.assign(num_ft + 1, 0);
  std::vector<int32_t> all;
  // First pass: the counts, and the length of every fact's list.
  for (size_t a = 0; a < num_ef; a++) {
    distinct_preconditions(gef_conn[a], &all);
    precondition_count[a] = (int32_t)all.size();
    if (!applied[a]) continue;
    for (int32_t f : all)
      if (f >= 0 && (size_t)f < num_ft) pc_begin[(size_t)f + 1]++;
  }
  for (size_t f = 0; f < num_ft; f++) pc_begin[f + 1] += pc_begin[f];
  // Second pass: the lists, in ascending action order.
  pc_flat.assign((size_t)pc_begin[num_ft], 0);
  std::vector<int32_t> fill(pc_begin.begin(), pc_begin.end() - 1);
  for (size_t a = 0; a < num_ef; a++) {
    if (!applied[a]) continue;
    distinct_preconditions(gef_conn[a], &all);
    for (int32_t f : all)
      if (f >= 0 && (size_t)f < num_ft) pc_flat[(size_t)fill[(size_t)f]++] = (int32_t)a;
  }
  // One that no operator applies is never reached (and so not among the
  // actions without preconditions).
  for (size_t a = 0; a < num_ef; a++)
    if (!applied[a]) precondition_count[a] = -1;
}

// In the same way the adds of each action: its adds (at end) followed by
// its adds at start; add_begin[a] .. add_begin[a + 1].
std::vector<int32_t> add_flat;
std::vector<int32_t> add_begin;

// Copies n lists, list i appended by append(i, flat), into flat, with
// begin[i] .. begin[i + 1] the place of list i.
template <typename Append>
void flatten_lists(int n, std::vector<int32_t>& flat, std::vector<int32_t>& begin, Append append) {
  const size_t count = n > 0 ? (size_t)n : 0;
  flat.clear();
  begin.assign(count + 1, 0);
  for (size_t i = 0; i < count; i++) {
    begin[i] = (int32_t)flat.size();
    append((int)i, flat);
  }
  begin[count] = (int32_t)flat.size();
}

void copy_add_lists() {
  flatten_lists(gnum_ef_conn, add_flat, add_begin, [](int a, std::vector<int32_t>& flat) {
    const EfConn& e = gef_conn[a];
    flat.insert(flat.end(), e.A, e.A + e.num_A);
    if (e.sf != nullptr) flat.insert(flat.end(), e.sf->A_start, e.sf->A_start + e.sf->num_A_start);
  });
}

// Gives both goal sets room for at least `n` facts.
void ensure_goal_capacity(int n) {
  if (lgoals != nullptr && n <= lgoals_capacity) return;
  lgoals_capacity = n > 0 ? n : 1;
  lgoals = new_State(lgoals_capacity);
  lcurrent_goals = new_State(lgoals_capacity);
}

void grow_array(int32_t** array, int count) {
  free(*array);
  *array = tav_alloc<int32_t>(count > 0 ? count : 1, "fixpoint", __LINE__);
}

void setup_fixpoint() {
  const ModelKey key = current_model();
  if (key == fixpoint_model) return;
  fixpoint_model = key;
  grow_array(&lF, gnum_ft_conn);
  grow_array(&lE, gnum_ef_conn);
  grow_array(&lch_E, gnum_ef_conn);
  grow_array(&l0P_E, gnum_ef_conn);
  lnum_F = lnum_E = lnum_ch_E = lnum_0P_E = 0;
  index_preconditions();
  for (int i = 0; i < gnum_ef_conn; i++) {
    EfConn& e = gef_conn[i];
    e.level = -1;
    e.reached = 0;
    e.num_reached_PC = 0;
    e.fp_changed = 0;
    if (precondition_count[(size_t)i] == 0) l0P_E[lnum_0P_E++] = i;
  }
  for (int i = 0; i < gnum_op_conn; i++) gop_conn[i].in_applicable = 0;
  for (int i = 0; i < gnum_ft_conn; i++) {
    gft_conn[i].level = -1;
    gft_level_version++;
    gft_conn[i].reached = 0;
  }
  rule_reached_PC.assign(gnum_dp_conn > 0 ? (size_t)gnum_dp_conn : 0, 0);
  rule_level.assign(rule_reached_PC.size(), -1);
  rules_changed.clear();
  copy_add_lists();
}

// Marks the comparison nodes whose value no numeric effect can change.
void collect_changed_variables(int node, const std::vector<uint8_t>& changed, bool* result) {
  if (node < 0 || node >= gnum_comp_var || *result) return;
  const CompositeNumVar& v = gcomp_var[node];
  switch (v.op) {
    case FIX_NUMBER: return;
    case VARIABLE_OP:
      if (changed[(size_t)node]) *result = true;
      return;
    case TIME_VAR_OP: *result = true; return;
    default:
      collect_changed_variables(v.first_op, changed, result);
      collect_changed_variables(v.second_op, changed, result);
  }
}

void setup_numeric_goals() {
  const ModelKey key = current_model();
  if (key == numeric_model && numeric_goal_holds.size() == (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0)) return;
  numeric_model = key;
  const size_t n = gnum_comp_var > 0 ? (size_t)gnum_comp_var : 0;
  numeric_goal_holds.assign(n, 0);
  if (n == 0) return;
  std::vector<uint8_t> changed(n, 0);
  for (int i = 0; i < gnum_ef_conn; i++) {
    const EfConn& e = gef_conn[i];
    for (int k = 0; k < e.num_numeric_effects; k++) {
      const int lval = e.numeric_effects[k].lval;
      if (lval >= 0 && (size_t)lval < n) changed[(size_t)lval] = 1;
    }
  }
  const float* values = ginitial_state.values;
  for (size_t k = 0; k < n; k++) {
    if (values == nullptr || !(values[k] > 0.5f)) continue;
    bool can_change = false;
    collect_changed_variables((int)k, changed, &can_change);
    numeric_goal_holds[k] = can_change ? 0 : 1;
  }
}

// Copies the goals into lgoals without their numeric entries; false when a
// numeric goal is not known to hold in every state.
bool load_goals(State* goals) {
  lgoals->num_facts = 0;
  for (int i = 0; i < goals->num_facts; i++) {
    const int g = goals->facts[i];
    if (g >= 0) {
      lgoals->facts[lgoals->num_facts++] = g;
      continue;
    }
    setup_numeric_goals();
    const size_t k = (size_t)(-g);
    if (k >= numeric_goal_holds.size() || !numeric_goal_holds[k]) return false;
  }
  return true;
}

void add_reached_fact(int f);

// A rule fires once all its preconditions are reached: its fact is reached
// with them, in the next layer, at no cost.
void activate_rules(const FtConn& ft, int layer) {
  for (int i = 0; i < ft.num_dp_PC; i++) {
    const int r = ft.dp_PC[i];
    if (r < 0 || (size_t)r >= rule_reached_PC.size()) continue;
    if (rule_reached_PC[(size_t)r]++ == 0) rules_changed.push_back(r);
    if (rule_reached_PC[(size_t)r] != gdp_conn[r].num_PC || rule_level[(size_t)r] != -1) continue;
    rule_level[(size_t)r] = layer;
    add_reached_fact(gdp_conn[r].add);
  }
}

[[gnu::always_inline]] inline void activate_fact(int f, int layer) {
  FtConn& ft = gft_conn[f];
  ft.level = layer;
  gft_level_version++;
  if (derived_rules_active()) activate_rules(ft, layer);
  const int32_t* pc = pc_flat.data() + pc_begin[(size_t)f];
  const int num_pc = pc_begin[(size_t)f + 1] - pc_begin[(size_t)f];
  // One evaluation of a large problem's state can take a good part of a
  // second: the clock is read inside it.
  cpu_limit_poll(cpu_list_units(num_pc));
  for (int i = 0; i < num_pc; i++) {
    const int a = pc[i];
    EfConn& e = gef_conn[a];
    e.num_reached_PC++;
    if (!e.fp_changed) {
      e.fp_changed = 1;
      lch_E[lnum_ch_E++] = a;
    }
    if (e.num_reached_PC == num_precondition_entries(a) && !e.reached) {
      e.reached = 1;
      lE[lnum_E++] = a;
    }
  }
}

void add_reached_fact(int f) {
  if (f < 0 || gft_conn[f].reached) return;
  gft_conn[f].reached = 1;
  lF[lnum_F++] = f;
}

void activate_action(int a, int layer) {
  EfConn& e = gef_conn[a];
  e.level = layer;
#ifdef __SANITIZE_ADDRESS__
  {
    std::vector<int32_t> adds(e.A, e.A + e.num_A);
    if (e.sf != nullptr) adds.insert(adds.end(), e.sf->A_start, e.sf->A_start + e.sf->num_A_start);
    if (!std::equal(adds.begin(), adds.end(), add_flat.begin() + add_begin[(size_t)a], add_flat.begin() + add_begin[(size_t)a + 1]))
      tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   The copied add lists differ.\n");
  }
#endif
  for (int32_t i = add_begin[(size_t)a]; i < add_begin[(size_t)a + 1]; i++) add_reached_fact(add_flat[(size_t)i]);
}

void add_actions_without_preconditions() {
  for (int i = 0; i < lnum_0P_E; i++) {
    EfConn& e = gef_conn[l0P_E[i]];
    if (e.reached) continue;
    e.reached = 1;
    lE[lnum_E++] = l0P_E[i];
  }
}

void start_fixpoint(State* state) {
  lnum_F = lnum_E = lnum_ch_E = 0;
  for (int i = 0; i < state->num_facts; i++) add_reached_fact(state->facts[i]);
}

bool all_goals_reached(const State* goals) {
  for (int i = 0; i < goals->num_facts; i++)
    if (goals->facts[i] >= 0 && !gft_conn[goals->facts[i]].reached) return false;
  return true;
}

int build_fixpoint(State* state) {
  start_fixpoint(state);
  const State* goals = lnew_goal ? &ggoal_state : lgoals;
  int layer = 0, a = 0, b = 0;
  for (;;) {
    if (all_goals_reached(goals)) {
      for (int i = 0; i < goals->num_facts; i++) {
        const int g = goals->facts[i];
        if (g >= 0 && gft_conn[g].level == -1) {
          gft_conn[g].level = layer;
          gft_level_version++;
        }
      }
      return layer;
    }
    const int c = lnum_F;
    for (int i = a; i < c; i++) activate_fact(lF[i], layer);
    if (layer == 0) add_actions_without_preconditions();
    const int e = lnum_E;
    for (int i = b; i < e; i++) {
      cpu_limit_poll();
      activate_action(lE[i], layer);
    }
    if (lnum_F == c) return layer;
    layer++;
    a = c;
    b = e;
  }
}

void reset_fixpoint() {
  for (int i = 0; i < lnum_F; i++) {
    gft_conn[lF[i]].level = -1;
    gft_level_version++;
    gft_conn[lF[i]].reached = 0;
  }
  for (int i = 0; i < lnum_E; i++) {
    gef_conn[lE[i]].level = -1;
    gef_conn[lE[i]].reached = 0;
  }
  for (int i = 0; i < lnum_ch_E; i++) {
    gef_conn[lch_E[i]].num_reached_PC = 0;
    gef_conn[lch_E[i]].fp_changed = 0;
  }
  for (int32_t r : rules_changed) {
    rule_reached_PC[(size_t)r] = 0;
    rule_level[(size_t)r] = -1;
  }
  rules_changed.clear();
}

void print_fixpoint() {
  for (int layer = 0;; layer++) {
    bool any = false;
    for (int i = 0; i < lnum_F && !any; i++) any = gft_conn[lF[i]].level == layer;
    for (int i = 0; i < lnum_E && !any; i++) any = gef_conn[lE[i]].level == layer;
    if (!any) return;
    printf("\n\nLEVEL %d:", layer);
    printf("\n\nFACTS:");
    for (int i = 0; i < lnum_F; i++)
      if (gft_conn[lF[i]].level == layer) {
        printf("\n");
        print_ft_name(lF[i]);
      }
    printf("\n\nEFS:");
    for (int i = 0; i < lnum_E; i++)
      if (gef_conn[lE[i]].level == layer) {
        printf("\neffect %d to ", lE[i]);
        print_op_name(gef_conn[lE[i]].op);
      }
  }
}

// ---- Relaxed-plan extraction ---------------------------------------------

void setup_extraction() {
  const ModelKey key = current_model();
  if (key == extract_model) return;
  extract_model = key;
  for (int i = 0; i < gnum_ft_conn; i++) {
    gft_conn[i].rp_goal = 0;
    gft_conn[i].rp_true = -1;
    gft_conn[i].rp_changed = 0;
  }
  for (int i = 0; i < gnum_op_conn; i++) gop_conn[i].used_at = -1;
  for (int i = 0; i < gnum_ef_conn; i++) gef_conn[i].rp_in_plan = 0;
  grow_array(&lch_F, gnum_ft_conn);
  // An operator is listed once per step that selects one of its actions,
  // and an action is selected at one step only (the one after its layer).
  grow_array(&lused_O, std::max(gnum_op_conn, gnum_ef_conn));
  grow_array(&gin_plan_E, gnum_ef_conn);
  lnum_ch_F = lnum_used_O = gnum_in_plan_E = 0;
}

void reset_extraction_marks() {
  for (int i = 0; i < lnum_ch_F; i++) {
    FtConn& f = gft_conn[lch_F[i]];
    f.rp_true = -1;
    f.rp_goal = 0;
    f.rp_changed = 0;
  }
  for (int i = 0; i < lnum_used_O; i++) gop_conn[lused_O[i]].used_at = -1;
  for (int i = 0; i < gnum_in_plan_E; i++) gef_conn[gin_plan_E[i]].rp_in_plan = 0;
  lnum_ch_F = lnum_used_O = gnum_in_plan_E = 0;
}

void note_changed_fact(int f) {
  if (gft_conn[f].rp_changed) return;
  gft_conn[f].rp_changed = 1;
  lch_F[lnum_ch_F++] = f;
}

void add_goal(int f) {
  const int level = gft_conn[f].level;
  // Every goal and every condition of a selected achiever was reached by
  // the fixpoint, at one of its layers.
  if (level < 0 || (size_t)level >= lgoals_at.size())
    tav_fatal(stdout, 1, "\n\nWarning:  The code contains a bug. \n   A relaxed-plan goal was never reached.\n");
  lgoals_at[(size_t)level].push_back(f);
  gft_conn[f].rp_goal = 1;
  note_changed_fact(f);
}

void mark_true(int f, int step) {
  if (f < 0) return;
  gft_conn[f].rp_true = step;
  note_changed_fact(f);
}

int difficulty(const EfConn& e) {
  int d = 0;
  for (int i = 0; i < e.num_PC; i++)
    if (e.PC[i] >= 0) d += gft_conn[e.PC[i]].level;
  if (e.sf != nullptr) {
    for (int i = 0; i < e.sf->num_PC_overall; i++)
      if (e.sf->PC_overall[i] >= 0) d += gft_conn[e.sf->PC_overall[i]].level;
    for (int i = 0; i < e.sf->num_PC_end; i++)
      if (e.sf->PC_end[i] >= 0) d += gft_conn[e.sf->PC_end[i]].level;
  }
  return d;
}

void new_precondition_goal(int p, int step) {
  if (p < 0) return;
  const FtConn& f = gft_conn[p];
  if (f.rp_true == step || f.rp_goal) return;
  add_goal(p);
}

void mark_adds_true(const EfConn& e, int step) {
  for (int i = 0; i < e.num_A; i++) mark_true(e.A[i], step);
  if (e.sf != nullptr)
    for (int i = 0; i < e.sf->num_A_start; i++) mark_true(e.sf->A_start[i], step);
}

// A derived goal without an achieving action: the rule that fired last
// layer with the easiest preconditions derives it; its preconditions become
// goals, and no operator is counted.
void achieve_by_rule(const FtConn& g, int step) {
  if (!derived_rules_active()) return;
  int best = -1, best_difficulty = 0;
  for (int i = 0; i < g.num_dp_A; i++) {
    const int r = g.dp_A[i];
    if (r < 0 || (size_t)r >= rule_level.size() || rule_level[(size_t)r] != step - 1) continue;
    int d = 0;
    for (int k = 0; k < gdp_conn[r].num_PC; k++)
      if (gdp_conn[r].PC[k] >= 0) d += gft_conn[gdp_conn[r].PC[k]].level;
    if (best == -1 || d < best_difficulty) {
      best = r;
      best_difficulty = d;
    }
  }
  if (best == -1) return;
  for (int k = 0; k < gdp_conn[best].num_PC; k++) new_precondition_goal(gdp_conn[best].PC[k], step);
  mark_true(gdp_conn[best].add, step);
}

void achieve_goals(int step) {
  if (gcmd_line.info_level == 123) printf("\nselecting at step %3d: ", step - 1);
  std::vector<int32_t>& row = lgoals_at[(size_t)step];
  for (size_t gi = 0; gi < row.size(); gi++) {
    const FtConn& g = gft_conn[row[gi]];
    if (g.rp_true == step) continue;
    cpu_limit_poll(cpu_list_units(g.num_A));
    int best = -1, best_difficulty = 0;
    for (int i = 0; i < g.num_A; i++) {
      const int a = g.A[i];
      if (gef_conn[a].level != step - 1) continue;
      const int d = difficulty(gef_conn[a]);
      if (best == -1 || d < best_difficulty) {
        best = a;
        best_difficulty = d;
      }
    }
    if (best == -1) {
      achieve_by_rule(g, step);
      continue;
    }
    EfConn& e = gef_conn[best];
    if (!e.rp_in_plan) {
      e.rp_in_plan = 1;
      gin_plan_E[gnum_in_plan_E++] = best;
    }
    if (e.op >= 0 && e.op < gnum_op_conn && gop_conn[e.op].used_at != step) {
      gop_conn[e.op].used_at = step;
      lused_O[lnum_used_O++] = e.op;
      if (gcmd_line.info_level == 123) {
        print_op_name(e.op);
        printf("\n                       ");
      }
    }
    for (int i = 0; i < e.num_PC; i++) new_precondition_goal(e.PC[i], step);
    if (e.sf != nullptr) {
      for (int i = 0; i < e.sf->num_PC_overall; i++) new_precondition_goal(e.sf->PC_overall[i], step);
      for (int i = 0; i < e.sf->num_PC_end; i++) new_precondition_goal(e.sf->PC_end[i], step);
    }
    mark_adds_true(e, step);
    for (int i = 0; i < e.num_I; i++) mark_adds_true(gef_conn[e.I[i]], step);
  }
}

int extract_1P(int layers) {
  setup_extraction();
  reset_extraction_marks();
  if ((size_t)layers >= lgoals_at.size()) lgoals_at.resize((size_t)layers + 1);
  for (int t = 0; t <= layers; t++) lgoals_at[(size_t)t].clear();
  int highest = 0;
  for (int i = 0; i < lgoals->num_facts; i++) {
    const int g = lgoals->facts[i];
    const int level = gft_conn[g].level;
    if (level == -1) return -1;
    add_goal(g);
    if (level > highest) highest = level;
  }
  for (int t = highest; t >= 1; t--) achieve_goals(t);
  return lnum_used_O;
}

void collect_A_info() {
  const ModelKey key = current_model();
  if (!(key == collect_model)) {
    collect_model = key;
    grow_array(&gA, gnum_op_conn);
    gnum_A = 0;
  }
  for (int i = 0; i < gnum_A; i++) gop_conn[gA[i]].in_applicable = 0;
  gnum_A = 0;
  for (int i = 0; i < lnum_E; i++) {
    const int o = gef_conn[lE[i]].op;
    if (o < 0 || o >= gnum_op_conn || gop_conn[o].in_applicable) continue;
    gop_conn[o].in_applicable = 1;
    gA[gnum_A++] = o;
  }
}

}  // namespace

bool LESS(int a, int b) {
  if (a == -1) return false;
  return b == -1 || a < b;
}

void initialize_lgoals() {
  ensure_goal_capacity(max_state_facts);
  lgoals->num_facts = 0;
  lcurrent_goals->num_facts = 0;
}

int get_1P(State* state, State* goals) {
  ensure_goal_capacity(goals->num_facts);
  gevaluated_states++;
  setup_fixpoint();
  if (!load_goals(goals)) return -1;
  const int layers = build_fixpoint(state);
  const int h = extract_1P(layers);
  if (gcmd_line.info_level == 122) print_fixpoint();
  reset_fixpoint();
  return h;
}

void get_A(State* state) {
  setup_fixpoint();
  start_fixpoint(state);
  const int num_state_facts = lnum_F;
  for (int i = 0; i < num_state_facts; i++) activate_fact(lF[i], 0);
  add_actions_without_preconditions();
  collect_A_info();
  reset_fixpoint();
}
