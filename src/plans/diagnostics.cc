#include "plans/diagnostics.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_cost.h"
#include "graph/graph_records.h"
#include "graph/levels.h"
#include "graph/ordering.h"
#include "grounding/connectivity.h"
#include "grounding/ground_output.h"
#include "grounding/inst_final.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "heuristic/dg_inform.h"
#include "model/queries.h"

namespace {

bool is_plan_level(int l) {
  const GraphLevel* lev = vectlevel[l];
  // A goal action is no step of the plan: it has no orderings to write.
  return lev != nullptr && lev->action.position >= 0 && lev->action.w_is_used != 0 &&
         !is_artificial_action(lev->action.position);
}

// The orderings between the graph actions of the plan: the kinds the search
// put into mat_ord, completed from the causal links of the plan. Kept in a
// matrix of its own: writing the plan does not change what the search reads.
struct GraphOrders {
  std::vector<int> levels;  // the plan's levels, rising
  std::vector<int> index;   // level -> position in `levels`, -1 for none
  std::vector<uint8_t> kind;

  uint8_t& at(int i, int j) { return kind[(size_t)i * levels.size() + (size_t)j]; }
};

// An add f of the action at position `a`, carried up through the no-ops of
// f: every plan action above gets the ordering its use of f asks for. A
// unit of work per 16 levels walked.
template <typename Rule>
void walk_carried_fact(GraphOrders& g, int a, int f, CpuLimitWatch& watch, Rule rule) {
  const int top = RvR.curr_plan_length;
  int walked = 0;
  for (int j = g.levels[(size_t)a] + 1; j < top; j++) {
    const int b = g.index[(size_t)j];
    if (b >= 0) rule(vectlevel[j]->action.position, g.at(a, b));
    if (vectlevel[j]->noop[f].w_is_used <= 0 || j == top - 1) break;
    walked++;
  }
  watch.count(1 + (uint32_t)(walked / 16));
}

// The orders; incomplete when `watch` finds the CPU limit passed.
GraphOrders graph_orders(CpuLimitWatch& watch) {
  GraphOrders g;
  const int top = RvR.curr_plan_length;
  g.index.assign((size_t)(top > 0 ? top : 0), -1);
  for (int l = 0; l < top && l <= MAX_PLAN_LENGTH; l++) {
    if (!is_plan_level(l)) continue;
    g.index[(size_t)l] = (int)g.levels.size();
    g.levels.push_back(l);
  }
  const size_t n = g.levels.size();
  g.kind.assign(n * n, ORDER_NONE);
  for (size_t i = 0; i < n && !watch.count(1 + (uint32_t)((n - i) / 16)); i++)
    for (size_t j = i + 1; j < n; j++)
      g.at((int)i, (int)j) =
          ordering_kind(vectlevel[g.levels[i]]->action.ord_pos, vectlevel[g.levels[j]]->action.ord_pos);
  for (size_t i = 0; i < n && !watch.passed; i++) {
    const EfConn& e = gef_conn[vectlevel[g.levels[i]]->action.position];
    for (int k = 0; k < e.num_A; k++) {
      const int f = e.A[k];
      if (f < 0) continue;
      walk_carried_fact(g, (int)i, f, watch, [f](int b, uint8_t& m) {
        if (is_fact_in_preconditions(b, f)) m = ORDER_END_START;
        if (is_fact_in_preconditions_end(b, f) && m != ORDER_END_START)
          m = m == ORDER_START_START ? ORDER_SS_AND_EE : ORDER_END_END;
        if (is_fact_in_preconditions_overall(b, f)) m = ORDER_END_START;
      });
    }
    if (e.sf == nullptr) continue;
    for (int k = 0; k < e.sf->num_A_start; k++) {
      const int f = e.sf->A_start[k];
      if (f < 0) continue;
      walk_carried_fact(g, (int)i, f, watch, [f](int b, uint8_t& m) {
        if (m != ORDER_NONE && is_fact_in_preconditions(b, f) && m != ORDER_END_START)
          m = m == ORDER_END_END ? ORDER_SS_AND_EE : ORDER_START_START;
        if (is_fact_in_preconditions_end(b, f) && m == ORDER_NONE) m = ORDER_START_END;
        if (is_fact_in_preconditions_overall(b, f) && m != ORDER_END_START)
          m = m == ORDER_END_END ? ORDER_SS_AND_EE : ORDER_START_START;
      });
    }
  }
  return g;
}

// One action of the plan as its plan file writes it: a split action's start
// and end parts are one action, which starts with the start part and ends
// with the end part (the end part spans the whole action).
struct PlanStep {
  int name_ef;     // effect group that names it
  float duration;  // of the whole action
};

// Which happening of an action must not come before which of another:
// bit (from end) * 2 + (to end) of a pair of PlanSteps.
constexpr uint8_t kStartStart = 1, kStartEnd = 2, kEndStart = 4, kEndEnd = 8;

uint8_t happening_bit(bool from_end, bool to_end) {
  return from_end ? (to_end ? kEndEnd : kEndStart) : (to_end ? kStartEnd : kStartStart);
}

// The happenings a kind orders: (from end, to end) pairs.
std::vector<std::pair<bool, bool>> ordered_happenings(uint8_t kind) {
  switch (kind) {
    case ORDER_END_START: return {{true, false}};
    case ORDER_SS_AND_EE: return {{false, false}, {true, true}};
    case ORDER_END_END: return {{true, true}};
    case ORDER_START_START: return {{false, false}};
    case ORDER_START_END: return {{false, true}};
    default: return {};
  }
}

// The one kind that keeps every ordered happening of `bits` between steps
// of durations da and db. Both starts and both ends ordered: between
// durations the shorter action's start order gives its end order, the
// longer one's end order its start order.
const char* kind_text(uint8_t bits, float da, float db) {
  if (bits & kEndStart) return "[ES]\n";
  if ((bits & kStartStart) && (bits & kEndEnd)) return da < db ? "[SS]\n" : "[EE]\n";
  if (bits & kStartStart) return "[SS]\n";
  if (bits & kEndEnd) return "[EE]\n";
  return "[SE]\n";
}

}  // namespace

std::optional<std::string> partial_order_text() {
  if (mat_ord == nullptr) return std::string();
  // The order of a plan of a thousand actions is hundreds of thousands of
  // lines, computed after the plan was found: the run's CPU limit is
  // watched here too, and past it the order is given up.
  CpuLimitWatch watch;
  const GraphOrders g = graph_orders(watch);
  if (watch.passed) return std::nullopt;
  const size_t n = g.levels.size();
  // The plan steps in the order of their first level; a start part opens a
  // step that its split action's next end part above closes.
  std::vector<PlanStep> steps;
  std::vector<int> step_of(n, -1);
  std::vector<bool> start_part(n, false);
  std::map<int, std::deque<int>> open;  // split action -> steps awaiting their end part
  for (size_t i = 0; i < n; i++) {
    const int l = g.levels[i];
    const int a = vectlevel[l]->action.position;
    const int mark = gef_conn[a].split_mark;
    const float d = get_action_time(a, l);
    if (mark == SPLIT_MARK_END && !open[gef_conn[a].op].empty()) {
      std::deque<int>& waiting = open[gef_conn[a].op];
      step_of[i] = waiting.front();
      waiting.pop_front();
      steps[(size_t)step_of[i]].duration = d;
      continue;
    }
    step_of[i] = (int)steps.size();
    steps.push_back({a, d});
    if (mark == SPLIT_MARK_START) {
      start_part[i] = true;
      open[gef_conn[a].op].push_back(step_of[i]);
    }
  }
  // The ordered happenings of the graph actions, as happenings of the steps:
  // both of a start part's happenings are its action's start. Orders inside
  // one step (its start part before its end part) are no orders between
  // plan actions.
  const size_t m = steps.size();
  std::vector<uint8_t> bits(m * m, 0);
  for (size_t i = 0; i < n; i++) {
    if (watch.count(1 + (uint32_t)((n - i) / 16))) return std::nullopt;
    for (size_t j = i + 1; j < n; j++) {
      const uint8_t kind = g.kind[i * n + j];
      const int p = step_of[i], q = step_of[j];
      if (kind == ORDER_NONE || p == q) continue;
      for (const auto& [from_end, to_end] : ordered_happenings(kind))
        bits[(size_t)p * m + (size_t)q] |= happening_bit(from_end && !start_part[i], to_end && !start_part[j]);
    }
  }
  std::string text;
  char a_name[NAME_BUF_SIZE], b_name[NAME_BUF_SIZE];
  for (size_t p = 0; p < m; p++) {
    if (watch.count(1 + (uint32_t)(m / 64))) return std::nullopt;
    for (size_t q = 0; q < m; q++) {
      const uint8_t b = bits[p * m + q];
      if (b == 0) continue;
      // Two names printed: a few units.
      if (watch.count(4)) return std::nullopt;
      text += print_op_plain_name_string(steps[p].name_ef, a_name);
      text += "-->";
      text += print_op_plain_name_string(steps[q].name_ef, b_name);
      text += kind_text(b, steps[p].duration, steps[q].duration);
    }
  }
  return text;
}

namespace {

// The order last written to a plan file, for the listing of the same plan
// that follows: the graph it was taken from, and whether it is still to be
// listed.
struct WrittenOrder {
  std::string text;
  int64_t graph_change = -1;
  uint64_t layout = 0;
  int plan_length = -1;
  bool pending = false;
};
WrittenOrder written_order;

}  // namespace

const std::string* plan_file_partial_order() {
  std::optional<std::string> text = partial_order_text();
  if (!text) return nullptr;
  written_order = {std::move(*text), ggraph_change_count, glevel_layout_version, RvR.curr_plan_length, true};
  return &written_order.text;
}

bool print_pop() {
  WrittenOrder& w = written_order;
  const bool same_plan = w.pending && w.graph_change == ggraph_change_count && w.layout == glevel_layout_version &&
                         w.plan_length == RvR.curr_plan_length;
  w.pending = false;
  std::optional<std::string> text;
  if (same_plan) text = std::move(w.text);
  else text = partial_order_text();
  w.text.clear();
  if (!text) return false;
  printf("\n\n%s", text->c_str());
  return true;
}

namespace {

// "-quality": the order of the plan the mode keeps, taken while the graph
// held it, and whether a file holds it already.
std::string kept_order;
bool kept_order_complete = true;
bool kept_order_written = false;

}  // namespace

void keep_partial_order_of_plan() {
  std::optional<std::string> text = partial_order_text();
  kept_order_complete = text.has_value();
  kept_order = text ? std::move(*text) : std::string();
  kept_order_written = false;
}

bool kept_partial_order_complete() { return kept_order_complete; }

const std::string& kept_partial_order() { return kept_order; }

bool kept_partial_order_written() { return kept_order_written; }

void mark_kept_partial_order_written() { kept_order_written = true; }

void print_kept_pop() { printf("\n\n%s", kept_order.c_str()); }

namespace {

[[noreturn]] void inconsistent(const char* heading, const char* op, int k, const CompositeNumVar& n,
                               const float* v, double correct, bool comparison) {
  printf("%s", heading);
  printf("%s", op);
  printf("\nfirst   : %5d:%8f", n.first_op, n.first_op >= 0 ? v[n.first_op] : 0.0f);
  printf("\nsecond  : %5d:%8f", n.second_op, n.second_op >= 0 ? v[n.second_op] : 0.0f);
  if (comparison) printf("\ncorrect : %d", (int)correct);
  else printf("\ncorrect : %f", correct);
  printf("\nreported: %f\n\n", v[k]);
  (void)k;
  tav_exit(1);
}

}  // namespace

void check_consistency(int level) {
  if (level < 0 || level > MAX_PLAN_LENGTH || vectlevel[level] == nullptr) return;
  const float* v = vectlevel[level]->numeric.values;
  if (v == nullptr) return;
  const char* plain = "\n\n inconsistency in cvars array\n\n";
  for (int k = 0; k < gnum_comp_var; k++) {
    const CompositeNumVar& n = gcomp_var[k];
    const int op = n.op;
    if (op == FIX_NUMBER || op == VARIABLE_OP || is_effect_op(op) || op == MINIMIZE_OP || op == MAXIMIZE_OP ||
        op == TIME_VAR_OP)
      continue;
    if (op > MAXIMIZE_OP || op < 0) {
      printf("\nOperator %d not yet supported in consistency check\n\n", op);
      continue;
    }
    const float a = n.first_op >= 0 ? v[n.first_op] : 0.0f;
    const float b = n.second_op >= 0 ? v[n.second_op] : 0.0f;
    if (is_comparison_op(op)) {
      bool truth = false;
      switch (op) {
        case LESS_THAN_OP: truth = a < b; break;
        case LESS_THAN_OR_EQUAL_OP: truth = a <= b; break;
        case EQUAL_OP: truth = a == b; break;
        case GREATER_THAN_OP: truth = a > b; break;
        default: truth = a >= b; break;
      }
      if ((v[k] > 0.5f) == truth) continue;
      static const char* names[] = {"\nop: <", "\nop: <=", "\nop: =", "\nop: >", "\nop: >"};
      char heading[96];
      if (op == GREATER_OR_EQUAL_OP) snprintf(heading, sizeof heading, "\n\n inconsistency in cvars array, pos %d\n\n", k);
      else snprintf(heading, sizeof heading, "%s", plain);
      inconsistent(heading, names[op - LESS_THAN_OP], k, n, v, truth ? 1 : 0, true);
    }
    double r = 0;
    const char* name = "";
    switch (op) {
      case MUL_OP: r = (double)a * b; name = "\nop: *"; break;
      case DIV_OP:
        if (b == 0.0f) tav_fatal(stdout, 1, "\n\n check_consistency: div by 0\n\n");
        r = (double)a / b;
        name = "\nop: /";
        break;
      case MINUS_OP: r = (double)a - b; name = "\nop: -"; break;
      case UMINUS_OP: r = -(double)a; name = "\nop: unary -"; break;
      default: r = (double)a + b; name = "\nop: +"; break;
    }
    if ((double)v[k] - r > 0.01) inconsistent(op == MUL_OP ? "\n\n inconsistency in cvars array" : plain, name, k, n, v, r, false);
  }
}

void print_unsup_fact_vect() {
  char buf[NAME_BUF_SIZE];
  printf("\n\n<<< UNSUP FACT: %d", RvR.num_unsup_fact);
  for (int i = 0; i < RvR.num_unsup_fact && i < MAX_FALSE; i++) {
    const Inconsistence* e = unsup_fact[i];
    const int l = *e->level;
    printf("\nFalse pos %d  Level %d  Unsup fact %s ", vectlevel[l]->fact[e->fact].false_position, l,
           print_ft_name_string(e->fact, buf));
  }
  printf("\n<<< TREATED FACT: %d", RvR.num_treated_c_l);
  for (int i = 0; i < RvR.num_treated_c_l && i < MAX_FALSE; i++) {
    const Inconsistence* e = treated_c_l[i];
    const int l = *e->level;
    printf("\nTreated pos %d  Level %d  Treated noop %s ", vectlevel[l]->noop[e->fact].false_position, l,
           print_noop_name_string(e->fact, buf));
  }
}

void print_unsup_timed_fact() {
  if (!RvR.timed_facts) {
    printf("\n\nDomain without timed facts.\n\n");
    return;
  }
  char buf[NAME_BUF_SIZE];
  printf("\n\n<<< UNSUP TIMED FACT: %d", RvR.num_unsup_tmd_facts);
  for (int i = 0; i < RvR.num_unsup_tmd_facts && i < MAX_FALSE; i++) {
    const Inconsistence* e = unsup_tmd_facts[i];
    const int l = *e->level;
    printf("\nFalse pos %d  Level %d  Unsup fact %s ", vectlevel[l]->fact[e->fact].false_position, l,
           print_ft_name_string(e->fact, buf));
  }
}

void print_unsup_num_facts() {
  printf("\n<<< UNSUP NUM FACT: %d", RvR.num_unsup_num_fact);
  for (int i = 0; i < RvR.num_unsup_num_fact && i < MAX_FALSE; i++) {
    const Inconsistence* e = unsup_num_fact[i];
    const int l = *e->level;
    printf("\nFalse num pos %d", i + 1);
    printf("   Level %d", l);
    printf("   Fact %d\n", e->fact);
    print_cvar_tree(e->fact, l);
    printf("\n->action=%4d\t", e->action);
    if (e->action != -1) print_op_name(e->action);
  }
}

namespace {

bool is_dummy_fact(int f) {
  return relevant_fact_atom(f).predicate == RvR.dummy_pred_index;
}

void print_true_facts(const GraphLevel* lev) {
  char buf[NAME_BUF_SIZE];
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    const FactNode& fn = lev->fact[f];
    if (fn.w_is_true == 0 || is_dummy_fact(f)) continue;
    printf("\t%s,", print_ft_name_string(f, buf));
    printf(" true %d, goal %d, time %.2f \n", fn.w_is_true, fn.w_is_goal, fn.time_f);
  }
}

void print_bit_facts(const char* title, int l, const uint32_t* set) {
  char buf[NAME_BUF_SIZE];
  printf(title, l);
  if (set == nullptr) return;
  for (int f = 0; f < RvR.num_ft_conn; f++)
    if (test_bit(set, (size_t)f)) printf("\n\t %s ", print_ft_name_string(f, buf));
}

}  // namespace

void print_temporal_plan(int n) {
  char buf[NAME_BUF_SIZE];
  printf("\n\n -+- TEMPORAL PLAN -+-\n");
  for (int i = 0; i < n && i <= MAX_PLAN_LENGTH; i++) {
    const GraphLevel* lev = vectlevel[i];
    if (lev == nullptr) continue;
    printf("\n %2d: Facts\n", i);
    print_true_facts(lev);
    printf("\n     Action");
    if (lev->action.position >= 0 && lev->action.w_is_used) {
      printf("\t%s,", print_op_name_string(lev->action.position, buf));
      printf(" used %d, end_time %.2f \n", lev->action.w_is_used, lev->action.time_f);
    }
  }
  if (n >= 0 && n <= MAX_PLAN_LENGTH && vectlevel[n] != nullptr) {
    printf("\n %2d: Facts \t--- GOAL LEVEL ---\n", n);
    print_true_facts(vectlevel[n]);
  }
}

void my_print_plan_level(int l) {
  if (l < 0 || l > MAX_PLAN_LENGTH || vectlevel[l] == nullptr) return;
  const GraphLevel* lev = vectlevel[l];
  char buf[NAME_BUF_SIZE];
  printf("\n LEVEL %d Fact:", l);
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    const FactNode& fn = lev->fact[f];
    if (fn.w_is_true == 0) continue;
    printf("\n\t %s [%d] time_f: %.2f w_is_true %d", print_ft_name_string(f, buf), f, fn.time_f, fn.w_is_true);
  }
  print_bit_facts("\n LEVEL %d True-crit-vect:", l, lev->true_crit_vect);
  print_bit_facts("\n LEVEL %d False-crit-vect:", l, lev->false_crit_vect);
  print_bit_facts("\n LEVEL %d prec-vect:", l, lev->prec_vect);
  printf("\n LEVEL %d check w_is_used - w_is_goal - w_is_true:", l);
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    const FactNode& fn = lev->fact[f];
    if (fn.w_is_goal > 0 || fn.w_is_used > 0 || fn.w_is_true > 0)
      printf("\n\t %s \tw_is_goal: %d \t w_is_used: %d \t w_is_true: %d", print_ft_name_string(f, buf), fn.w_is_goal,
             fn.w_is_used, fn.w_is_true);
  }
  printf("\n LEVEL %d NOOP:", l);
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    const NoopNode& n = lev->noop[f];
    if (n.w_is_overall != 0)
      printf("\nnoop overall: %s w_is_used %d w_is_overall %d w_is_goal %d level %d", print_noop_name_string(f, buf),
             n.w_is_used, n.w_is_overall, n.w_is_goal, l);
    else if (n.w_is_goal != 0 || n.w_is_used != 0)
      printf("\n\tnoop: %s w_is_used %d w_is_overall %d w_is_goal %d level %d", print_noop_name_string(f, buf),
             n.w_is_used, n.w_is_overall, n.w_is_goal, l);
  }
  if (l < RvR.curr_plan_length) {
    for (int k = 0; k < gnum_comp_var; k++) {
      print_cvar_tree(k, l);
      printf("\n");
    }
    printf("\n LEVEL %d Action:", l);
    const ActionNode& a = lev->action;
    if (a.position >= 0)
      printf(" %s [%d] time_f %.2f time_start %.2f", print_op_name_string(a.position, buf), a.position, a.time_f,
             a.time_f - get_action_time(a.position, l));
  }
  printf("\n\n");
}

void my_print_plan_all(int n) {
  for (int l = 0; l <= n; l++) my_print_plan_level(l);
}

namespace {

int num_levels_call = 0;

// Variables that some action changes: VARIABLE_OP nodes outside the inertial set.
bool is_changing_variable(int k) {
  return gcomp_var[k].op == VARIABLE_OP && (gis_inertial == nullptr || !test_bit(gis_inertial, (size_t)k));
}

}  // namespace

void print_num_levels_and_actions() {
  char buf[NAME_BUF_SIZE];
  printf("\n\n -x- NUMERIC -x- %d", num_levels_call++);
  const int top = RvR.curr_plan_length;
  for (int l = 0; l <= top && l <= MAX_PLAN_LENGTH; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (lev == nullptr || lev->numeric.values == nullptr) continue;
    printf("\n----------------------------------------------------------");
    printf("\n Num value in level %d:\n", l);
    if (lev->action.being_updated) {
      printf("\n Act in insert/remove => BREAK\n");
      return;
    }
    const float* v = lev->numeric.values;
    const float* after = lev->numeric.values_after_start != nullptr ? lev->numeric.values_after_start : v;
    const float* below = l > 0 && vectlevel[l - 1] != nullptr ? vectlevel[l - 1]->numeric.values : nullptr;
    int shown = 0;
    for (int k = 0; k < gnum_comp_var; k++) {
      if (!is_changing_variable(k)) continue;
      if (below != nullptr && std::fabs(v[k] - below[k]) <= 0.1f) continue;
      printf("%5d:", k);
      printf("%9.2f->%9.2f", v[k], after[k]);
      if (++shown % 3 == 0) printf("\n");
    }
    check_consistency(l);
    if (l >= top) continue;
    if (lev->action.position >= 0) {
      printf("\n\n  Action %d: ", lev->action.position);
      printf("%s", print_op_name_string(lev->action.position, buf));
    } else if (vectlevel[l + 1] != nullptr && vectlevel[l + 1]->numeric.values != nullptr) {
      const float* next = vectlevel[l + 1]->numeric.values;
      for (int k = 0; k < gnum_comp_var; k++) {
        if (!is_changing_variable(k)) continue;
        if (std::fabs(v[k] - next[k]) <= 0.1f) printf("cvar  %.2f \t", v[k]);
        else printf("\nERRRR2: livello %d-%d: cvar %d\n %f != %f\n\n", l, l + 1, k, v[k], next[k]);
      }
    }
  }
  printf("\n\n");
}

void print_cri_computed_costs(int level) {
  char buf[NAME_BUF_SIZE];
  if (level >= 0) {
    if (level > MAX_PLAN_LENGTH || vectlevel[level] == nullptr) return;
    const int a = vectlevel[level]->action.position;
    printf("\n;;;;;;;;;;;;;;;;;;;;;;;;;;;;;;\n\n\nLevel %d action %s", level,
           a >= 0 ? print_op_name_string(a, buf) : "");
  }
  for (int f = 0; f < gnum_ft_conn; f++) {
    dg_inform* d = nullptr;
    if (level < 0) d = Hvar.init_ri != nullptr ? Hvar.init_ri[f] : nullptr;
    else if (vectlevel[level]->dg_facts != nullptr) d = vectlevel[level]->dg_facts[f];
    if (d == nullptr) continue;
    printf("\nFact %d numact %d cost %.2f dur %.2f best_act %d tot %.2f name ", f, d->num_actions, d->cost,
           d->duration, d->best_act, d->totcost);
    printf("%s", print_ft_name_string(f, buf));
  }
}

void print_cost_of_unsupported_facts() {
  if (RvR.heuristic <= 3) return;
  char buf[NAME_BUF_SIZE];
  printf("\n COST OF UNSUPPORTED FACTS num %d ", RvR.num_unsup_fact);
  for (int i = 0; i < RvR.num_unsup_fact && i < MAX_FALSE; i++) {
    const Inconsistence* e = unsup_fact[i];
    const int l = *e->level;
    dg_inform* d = nullptr;
    get_dg_fact_cost(e->fact, l, &d);
    printf("\n \tFact pos %d   level %d : ", e->fact, l);
    printf("%s", print_ft_name_string(e->fact, buf));
    if (d == nullptr) continue;
    printf(" totcost %.2f    cost  %.2f duration %.2f num_actions %d, best_act %d  : ", d->totcost, d->cost,
           d->duration, d->num_actions, d->best_act);
    if (d->best_act >= 0) printf("%s", print_op_name_string(d->best_act, buf));
  }
  printf("\n\n");
}
