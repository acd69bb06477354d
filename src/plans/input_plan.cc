#include "plans/input_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "base/bits.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "grounding/plops.h"
#include "grounding/records.h"
#include "heuristic/hvar.h"
#include "model/derivedpred.h"
#include "plans/output.h"

namespace {

constexpr int ACTION_HASH_BUCKETS = 8192;
constexpr uint32_t ACTION_HASH_MODULUS = 8000977;

// Bucket heads and chain links of the action index, built on first use.
std::vector<int32_t> bucket_head;
std::vector<int32_t> bucket_next;

// The key of a name and its constants. Bytes count as unsigned values and
// the arithmetic is unsigned, so the key always lies in 0 .. modulus - 1.
uint32_t action_key(const char* name, const int* constants, int count) {
  uint64_t h = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != '\0'; c++)
    h = (h * 256 + *c) % ACTION_HASH_MODULUS;
  for (int i = 0; i < count; i++) h = (h * 256 + (uint32_t)constants[i]) % ACTION_HASH_MODULUS;
  return (uint32_t)h;
}

void build_action_index() {
  bucket_head.assign(ACTION_HASH_BUCKETS, -1);
  bucket_next.assign((size_t)gnum_ef_conn, -1);
  for (int i = 0; i < gnum_ef_conn; i++) {
    // The start and end parts of a split action carry its name but are no
    // actions of the domain: a plan line names the action itself.
    if (gef_conn[i].split_mark == SPLIT_MARK_START || gef_conn[i].split_mark == SPLIT_MARK_END) continue;
    const Action* a = gop_conn[gef_conn[i].op].action;
    if (a == nullptr || a->name == nullptr) continue;
    const uint32_t b = action_key(a->name, a->name_inst_table, a->num_name_vars) % ACTION_HASH_BUCKETS;
    bucket_next[(size_t)i] = bucket_head[b];
    bucket_head[b] = i;
  }
}

// Every ground action with operator `name` and exactly these `count`
// constants, in the order of its bucket (the first is get_action_index's
// answer). An operator with a disjunctive precondition has one per disjunct.
std::vector<int> actions_named(const char* name, const int* constants, int count) {
  std::vector<int> named;
  if (bucket_head.empty()) build_action_index();
  const uint32_t b = action_key(name, constants, count) % ACTION_HASH_BUCKETS;
  const PlOperator* op = search_name_in_plops(name);
  // No operator of that name: nothing can match (the artificial goal actions
  // have no operator either and must not be found).
  if (op == nullptr) return named;
  for (int i = bucket_head[b]; i >= 0; i = bucket_next[(size_t)i]) {
    if (gef_conn[i].plop != op) continue;
    const Action* a = gop_conn[gef_conn[i].op].action;
    if (a->num_name_vars != count) continue;
    bool same = true;
    for (int k = 0; k < count && same; k++) same = a->name_inst_table[k] == constants[k];
    if (same) named.push_back(i);
  }
  return named;
}

// ---- The state an input plan reaches ----------------------------------------
//
// A plan line names an operator and its constants; when grounding made
// several ground actions of them (one per disjunct of a disjunctive
// precondition), the line stands for the one the plan can apply there. The
// plan is run from the initial state, in the order of its happenings (each
// action's start, and for a durative action its end), and each line takes
// the first of its ground actions whose conditions hold when it starts
// (at-start conditions, over-all ones after its at-start effects); a
// durative line whose ground actions also differ in what they need later
// keeps, at its end, the first of those that still fit. Timed facts and the
// link facts of split actions are not followed and count as holding; a line
// none of whose ground actions fits keeps the first.

struct PlanState {
  std::vector<uint32_t> facts;  // bit set over gft_conn
  std::vector<float> values;    // over gcomp_var; leaves only are kept current
};

// Rule counters and fact set of the derived-fact evaluation; records of the
// run, since that evaluation keeps pointers to the last ones it was given.
int32_t* derived_counters = nullptr;
uint32_t* derived_facts = nullptr;

// Node k over the leaf values `v`, computed as the graph computes it: a
// duration node (the one ?duration reads) holds its rounded value. Nothing
// is stored (eval_comp_var keeps its results in the run's node values).
float value_of(int k, const float* v) {
  const CompositeNumVar& n = gcomp_var[k];
  switch (n.op) {
    case MUL_OP: return node_value(k, value_of(n.first_op, v) * value_of(n.second_op, v));
    case DIV_OP: return node_value(k, value_of(n.first_op, v) / value_of(n.second_op, v));
    case MINUS_OP: return node_value(k, value_of(n.first_op, v) - value_of(n.second_op, v));
    case UMINUS_OP: return node_value(k, -value_of(n.first_op, v));
    case PLUS_OP: return node_value(k, value_of(n.first_op, v) + value_of(n.second_op, v));
    case LESS_THAN_OP: return value_of(n.first_op, v) < value_of(n.second_op, v) ? 1.0f : 0.0f;
    case LESS_THAN_OR_EQUAL_OP: return value_of(n.first_op, v) <= value_of(n.second_op, v) ? 1.0f : 0.0f;
    case EQUAL_OP: return std::fabs(value_of(n.first_op, v) - value_of(n.second_op, v)) <= 0.01f ? 1.0f : 0.0f;
    case GREATER_THAN_OP: return value_of(n.first_op, v) > value_of(n.second_op, v) ? 1.0f : 0.0f;
    case GREATER_OR_EQUAL_OP: return value_of(n.first_op, v) >= value_of(n.second_op, v) ? 1.0f : 0.0f;
    default: return v[k];  // numbers, variables
  }
}

bool holds(const PlanState& s, int c) {
  if (c < 0) return -c < gnum_comp_var && value_of(-c, s.values.data()) > 0.5f;
  if (c >= gnum_ft_conn) return false;
  const int kind = gft_conn[c].fact_type;
  return kind == FT_TIMED || kind == FT_SPLIT_PRECOND || test_bit(s.facts.data(), (size_t)c);
}

bool all_hold(const PlanState& s, const int32_t* list, int n) {
  for (int i = 0; i < n; i++)
    if (!holds(s, list[i])) return false;
  return true;
}

void derive(PlanState& s) {
  if (!RvR.derived_predicates) return;
  const size_t words = s.facts.size();
  if (derived_facts == nullptr) derived_facts = tav_alloc<uint32_t>(words, "input_plan", __LINE__);
  memcpy(derived_facts, s.facts.data(), words * sizeof(uint32_t));
  initialize_dp_num_prec_vector(&derived_counters);
  calc_all_derived_predicates_from(derived_counters, derived_facts, 1, nullptr);
  memcpy(s.facts.data(), derived_facts, words * sizeof(uint32_t));
}

// In a domain of durative actions every action of the plan has a start and
// an end: its PC list is needed at its start, its A and D lists happen at
// its end, and its SpecialFacts lists, when it has them (only an action with
// more than that does), hold what happens at its start and what it needs
// over all and at its end.
bool is_durative(int a) { return RvR.durative_actions && !is_artificial_action(a); }

const int32_t kNoEntries[1] = {0};
const int32_t* start_adds(const EfConn& e, int* n) {
  *n = e.sf != nullptr ? e.sf->num_A_start : 0;
  return e.sf != nullptr ? e.sf->A_start : kNoEntries;
}
const int32_t* start_dels(const EfConn& e, int* n) {
  *n = e.sf != nullptr ? e.sf->num_D_start : 0;
  return e.sf != nullptr ? e.sf->D_start : kNoEntries;
}
const int32_t* overall_conditions(const EfConn& e, int* n) {
  *n = e.sf != nullptr ? e.sf->num_PC_overall : 0;
  return e.sf != nullptr ? e.sf->PC_overall : kNoEntries;
}
const int32_t* end_conditions(const EfConn& e, int* n) {
  *n = e.sf != nullptr ? e.sf->num_PC_end : 0;
  return e.sf != nullptr ? e.sf->PC_end : kNoEntries;
}

// Applies one happening of action `a`: the at-start effects (`at_start`) or
// the end effects of a durative action, all effects of any other. Deletes
// before adds; every numeric effect reads the values from before the
// happening.
void apply(PlanState& s, int a, bool at_start) {
  const EfConn& e = gef_conn[a];
  const bool at_its_start = is_durative(a) && at_start;
  int num_adds = e.num_A, num_dels = e.num_D;
  const int32_t* adds = at_its_start ? start_adds(e, &num_adds) : e.A;
  const int32_t* dels = at_its_start ? start_dels(e, &num_dels) : e.D;
  std::vector<std::pair<int, float>> changed;
  for (int i = 0; i < num_adds; i++) {
    if (adds[i] >= 0) continue;
    const CompositeNumVar& eff = gcomp_var_effects[-adds[i]];
    const int v = eff.first_op;
    if (v < 0 || v >= gnum_comp_var) continue;
    const float old = s.values[(size_t)v];
    const float x = eff.second_op >= 0 ? value_of(eff.second_op, s.values.data()) : 0.0f;
    float now = old;
    switch (eff.op) {
      case INCREASE_OP: now = old + x; break;
      case DECREASE_OP: now = old - x; break;
      case SCALE_UP_OP: now = old * x; break;
      case SCALE_DOWN_OP: now = old / x; break;
      case ASSIGN_OP: now = x; break;
      default: break;
    }
    changed.emplace_back(v, now);
  }
  for (const auto& [v, now] : changed) s.values[(size_t)v] = now;
  for (int i = 0; i < num_dels; i++)
    if (dels[i] >= 0 && dels[i] < gnum_ft_conn) clear_bit(s.facts.data(), (size_t)dels[i]);
  for (int i = 0; i < num_adds; i++)
    if (adds[i] >= 0 && adds[i] < gnum_ft_conn) set_bit(s.facts.data(), (size_t)adds[i]);
  derive(s);
}

bool start_fits(const PlanState& s, int a) {
  const EfConn& e = gef_conn[a];
  if (!all_hold(s, e.PC, e.num_PC)) return false;
  int n = 0;
  const int32_t* overall = overall_conditions(e, &n);
  if (!is_durative(a) || n == 0) return true;
  PlanState after = s;
  apply(after, a, true);
  return all_hold(after, overall, n);
}

bool end_fits(const PlanState& s, int a) {
  const EfConn& e = gef_conn[a];
  int num_overall = 0, num_end = 0;
  const int32_t* overall = overall_conditions(e, &num_overall);
  const int32_t* end = end_conditions(e, &num_end);
  return all_hold(s, overall, num_overall) && all_hold(s, end, num_end);
}

PlanState initial_plan_state() {
  PlanState s;
  s.facts.assign((size_t)gnum_ft_conn / 32 + 1, 0u);
  for (int i = 0; i < ginitial_state.num_facts; i++) {
    const int f = ginitial_state.facts[i];
    if (f >= 0 && f < gnum_ft_conn) set_bit(s.facts.data(), (size_t)f);
  }
  s.values.assign((size_t)(gnum_comp_var > 0 ? gnum_comp_var : 1), 0.0f);
  if (ginitial_state.values != nullptr && gnum_comp_var > 0)
    memcpy(s.values.data(), ginitial_state.values, sizeof(float) * (size_t)gnum_comp_var);
  derive(s);
  return s;
}

// One happening of a plan line: its start or its end.
struct Happening {
  double time;
  int order;  // ends before starts at one time; a line's end after its start
  size_t line;
  bool start;
};

// The variable nodes (VARIABLE_OP) that numeric node k reads.
void variables_read(int k, std::vector<int>* vars) {
  if (k < 0 || k >= gnum_comp_var) return;
  const CompositeNumVar& n = gcomp_var[k];
  if (n.op == VARIABLE_OP) {
    if (std::find(vars->begin(), vars->end(), k) == vars->end()) vars->push_back(k);
    return;
  }
  if (n.op == FIX_NUMBER) return;
  variables_read(n.first_op, vars);
  variables_read(n.second_op, vars);
}

// The order in which the lines of a temporal plan enter the action graph.
// The graph takes a durative action whole, at one level: all of its
// conditions must hold there and all of its effects hold from the next level
// on. Start order fits most plans but not every one: an action may need, by
// its end, what an action starting later gives (at its start or at its
// end), or need at its start a fact that an action starting earlier deletes
// only at its end. Run in time order, the plan tells which line must come
// before which: the last line that added a fact comes before a line that
// needs it, and a line that needs a fact comes before a line that deletes it
// later (before a line that starts earlier too, when it deletes the fact only
// at its end). A numeric condition depends on every change of the variables
// it reads: each line that changed one of them before the condition is
// needed comes before the line that needs it, and that line comes before a
// line whose later change leaves the condition false.
struct Precedence {
  std::vector<std::vector<size_t>> after;  // after[j]: lines that come after line j
  std::vector<int> last_adder;             // by fact: line of the last add, -1 none
  std::vector<std::vector<size_t>> needs;  // by fact: lines that needed it since it was last added
  struct NumericNeed {
    int comparison;  // negative entry of a condition list
    size_t line;
  };
  std::vector<std::vector<size_t>> writers;       // by variable node: lines that changed it so far
  std::vector<std::vector<NumericNeed>> readers;  // by variable node: conditions over it needed so far

  void precede(size_t j, size_t i) {
    if (j != i) after[j].push_back(i);
  }
  void need(int c, size_t i) {
    if (c < 0) {
      std::vector<int> vars;
      variables_read(-c, &vars);
      for (int v : vars) {
        for (size_t j : writers[(size_t)v]) precede(j, i);
        readers[(size_t)v].push_back({c, i});
      }
      return;
    }
    if (c >= gnum_ft_conn || gft_conn[c].fact_type == FT_TIMED || gft_conn[c].fact_type == FT_SPLIT_PRECOND)
      return;
    if (last_adder[(size_t)c] >= 0) precede((size_t)last_adder[(size_t)c], i);
    needs[(size_t)c].push_back(i);
  }
  // Line i changed the variables of the numeric effects among `adds` at one
  // of its happenings; `s` is the state after it.
  void changed_values(const PlanState& s, const int32_t* adds, int num_adds, size_t i) {
    for (int k = 0; k < num_adds; k++) {
      if (adds[k] >= 0 || -adds[k] > gnum_comp_var_effects) continue;
      const int v = gcomp_var_effects[-adds[k]].first_op;
      if (v < 0 || v >= gnum_comp_var) continue;
      for (const NumericNeed& n : readers[(size_t)v])
        if (!holds(s, n.comparison)) precede(n.line, i);
      std::vector<size_t>& w = writers[(size_t)v];
      if (w.empty() || w.back() != i) w.push_back(i);
    }
  }
  // Line i deletes, then adds facts at one of its happenings, in state s
  // (before the happening). A fact made true again starts a new list of
  // needs; one added while true keeps the needs it has.
  void changes(const PlanState& s, const int32_t* dels, int num_dels, const int32_t* adds, int num_adds, size_t i) {
    for (int k = 0; k < num_dels; k++)
      if (dels[k] >= 0 && dels[k] < gnum_ft_conn)
        for (size_t j : needs[(size_t)dels[k]]) precede(j, i);
    for (int k = 0; k < num_adds; k++) {
      const int c = adds[k];
      if (c < 0 || c >= gnum_ft_conn) continue;
      last_adder[(size_t)c] = (int)i;
      if (!test_bit(s.facts.data(), (size_t)c) || list_contains(dels, num_dels, c)) needs[(size_t)c].clear();
    }
  }
  // Lines in an order that keeps every precedence, each time the earliest
  // starting line free to go; where precedences form a cycle, the earliest
  // starting line left goes first.
  std::vector<size_t> order() const {
    const size_t n = after.size();
    std::vector<int> waiting(n, 0);
    for (const auto& a : after)
      for (size_t i : a) waiting[i]++;
    std::vector<bool> placed(n, false);
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> free;
    for (size_t i = 0; i < n; i++)
      if (waiting[i] == 0) free.push(i);
    std::vector<size_t> result;
    size_t next_left = 0;
    while (result.size() < n) {
      size_t i;
      if (!free.empty()) {
        i = free.top();
        free.pop();
        if (placed[i]) continue;
      } else {
        while (placed[next_left]) next_left++;
        i = next_left;
      }
      placed[i] = true;
      result.push_back(i);
      for (size_t k : after[i])
        if (!placed[k] && --waiting[k] == 0) free.push(k);
    }
    return result;
  }
};

// Runs the plan list from the initial state, gives each line the ground
// action it can apply (see above) and returns the state the plan ends in.
// `named[i]` are the ground actions of the i-th line of the list. With
// `prec`, records the precedences between the lines.
PlanState run_plan(PlanAction* list, const std::vector<std::vector<int>>& named, Precedence* prec) {
  std::vector<PlanAction*> lines;
  for (PlanAction* p = list; p != nullptr; p = p->next) lines.push_back(p);
  std::vector<Happening> order;
  for (size_t i = 0; i < lines.size(); i++) {
    PlanAction* p = lines[i];
    order.push_back({p->start_time, 1, i, true});
    if (is_durative(p->act_pos)) {
      const double end = p->start_time + (p->duration > 0 ? p->duration : 0.0f);
      order.push_back({end, end > p->start_time ? 0 : 2, i, false});
    }
  }
  std::stable_sort(order.begin(), order.end(), [](const Happening& x, const Happening& y) {
    return x.time != y.time ? x.time < y.time : x.order < y.order;
  });
  if (prec != nullptr) {
    prec->after.assign(lines.size(), {});
    prec->last_adder.assign((size_t)gnum_ft_conn, -1);
    prec->needs.assign((size_t)gnum_ft_conn, {});
    prec->writers.assign((size_t)(gnum_comp_var > 0 ? gnum_comp_var : 1), {});
    prec->readers.assign((size_t)(gnum_comp_var > 0 ? gnum_comp_var : 1), {});
  }
  // Ground actions that fitted at the start of each durative line.
  std::vector<std::vector<int>> fitted(lines.size());
  PlanState s = initial_plan_state();
  for (const Happening& h : order) {
    const size_t i = h.line;
    PlanAction* line = lines[i];
    const std::vector<int>& choices = named[i];
    if (h.start) {
      if (choices.size() > 1) {
        for (int a : choices)
          if (start_fits(s, a)) fitted[i].push_back(a);
        if (!fitted[i].empty()) line->act_pos = fitted[i].front();
      }
      const EfConn& e = gef_conn[line->act_pos];
      if (prec != nullptr) {
        for (int k = 0; k < e.num_PC; k++) prec->need(e.PC[k], i);
        if (!is_durative(line->act_pos)) {
          prec->changes(s, e.D, e.num_D, e.A, e.num_A, i);
        } else {
          int num_adds = 0, num_dels = 0, num_overall = 0;
          const int32_t* adds = start_adds(e, &num_adds);
          const int32_t* dels = start_dels(e, &num_dels);
          prec->changes(s, dels, num_dels, adds, num_adds, i);
          const int32_t* overall = overall_conditions(e, &num_overall);
          for (int k = 0; k < num_overall; k++)
            if (!list_contains(adds, num_adds, overall[k])) prec->need(overall[k], i);
        }
      }
      apply(s, line->act_pos, true);
      if (prec != nullptr) {
        const EfConn& applied = gef_conn[line->act_pos];
        int num_adds = applied.num_A;
        const int32_t* adds = is_durative(line->act_pos) ? start_adds(applied, &num_adds) : applied.A;
        prec->changed_values(s, adds, num_adds, i);
      }
    } else {
      for (int a : fitted[i]) {
        if (!end_fits(s, a)) continue;
        // Only a ground action that did at its start what the one applied did.
        int xa = 0, xd = 0, ya = 0, yd = 0;
        const int32_t* x_adds = start_adds(gef_conn[a], &xa);
        const int32_t* x_dels = start_dels(gef_conn[a], &xd);
        const int32_t* y_adds = start_adds(gef_conn[line->act_pos], &ya);
        const int32_t* y_dels = start_dels(gef_conn[line->act_pos], &yd);
        if (xa == ya && xd == yd && std::equal(x_adds, x_adds + xa, y_adds) && std::equal(x_dels, x_dels + xd, y_dels)) {
          line->act_pos = a;
          break;
        }
      }
      const EfConn& e = gef_conn[line->act_pos];
      if (prec != nullptr) {
        int num_adds = 0, num_overall = 0, num_end = 0;
        const int32_t* adds = start_adds(e, &num_adds);
        const int32_t* overall = overall_conditions(e, &num_overall);
        const int32_t* end = end_conditions(e, &num_end);
        for (int k = 0; k < num_overall; k++)
          if (!list_contains(adds, num_adds, overall[k])) prec->need(overall[k], i);
        for (int k = 0; k < num_end; k++)
          if (!list_contains(adds, num_adds, end[k])) prec->need(end[k], i);
        prec->changes(s, e.D, e.num_D, e.A, e.num_A, i);
      }
      apply(s, line->act_pos, false);
      if (prec != nullptr) prec->changed_values(s, gef_conn[line->act_pos].A, gef_conn[line->act_pos].num_A, i);
    }
  }
  return s;
}

// The goal fact of a disjunctive goal is added by an artificial action per
// disjunct, which plan files leave out: true when only such actions add `f`.
bool is_disjunctive_goal_fact(int f) {
  const FtConn& ft = gft_conn[f];
  if (ft.num_A == 0) return false;
  for (int i = 0; i < ft.num_A; i++)
    if (!is_artificial_action(ft.A[i])) return false;
  return true;
}

// Gives each line of the list read the ground action it can apply (see
// run_plan) and, when the goal is disjunctive, appends the artificial action
// of a disjunct the plan reaches, after the last action ends. For a temporal
// plan, `order` receives the order in which the lines of the list (the
// appended ones last) are to enter the graph (see Precedence); it is left
// empty otherwise. Returns the number of actions appended.
int choose_ground_actions(PlanAction** list, std::vector<size_t>* order) {
  order->clear();
  std::vector<std::vector<int>> named;
  bool several = false;
  bool temporal = false;
  for (const PlanAction* p = *list; p != nullptr; p = p->next) {
    const Action* a = gop_conn[gef_conn[p->act_pos].op].action;
    named.push_back(actions_named(a->name, a->name_inst_table, a->num_name_vars));
    several = several || named.back().size() > 1;
    temporal = temporal || is_durative(p->act_pos);
  }
  std::vector<int> goals;
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    const int g = ggoal_state.facts[i];
    if (g >= 0 && g < gnum_ft_conn && is_disjunctive_goal_fact(g)) goals.push_back(g);
  }
  if (!several && goals.empty() && !temporal) return 0;
  Precedence prec;
  const PlanState end = run_plan(*list, named, temporal ? &prec : nullptr);
  if (temporal) *order = prec.order();
  int appended = 0;
  for (int g : goals) {
    if (holds(end, g)) continue;
    const FtConn& ft = gft_conn[g];
    for (int i = 0; i < ft.num_A; i++) {
      const int a = ft.A[i];
      if (!all_hold(end, gef_conn[a].PC, gef_conn[a].num_PC)) continue;
      const float at = *list != nullptr ? RvR.input_plan_max_end : 0.0f;
      store_action_vect(list, a, -1, at, 0.0f);
      RvR.num_input_plan_actions++;
      if (temporal) order->push_back(order->size());
      appended++;
      break;
    }
  }
  return appended;
}

// Relinks the list in `order` (positions in the list as it stands).
void relink(PlanAction** list, const std::vector<size_t>& order) {
  std::vector<PlanAction*> lines;
  for (PlanAction* p = *list; p != nullptr; p = p->next) lines.push_back(p);
  if (order.size() != lines.size()) return;
  PlanAction* previous = nullptr;
  for (size_t k = 0; k < order.size(); k++) {
    PlanAction* p = lines[order[k]];
    p->previous = previous;
    p->next = nullptr;
    if (previous != nullptr) previous->next = p;
    else *list = p;
    previous = p;
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A number of the plan file: leading blanks allowed, read up to the first
// character that cannot continue it. Text that does not start with a number,
// infinities, NaN and values beyond float end the run.
float plan_number(const char* text, int line_no, const std::string& line, const char* what) {
  char* end = nullptr;
  const double v = strtod(text, &end);
  if (end == text || !std::isfinite(v) || std::fabs(v) > FLT_MAX) {
    tav_fatal(stdout, 1, "\ninit_act_vect: invalid %s on line %d: %s\n\n", what, line_no, line.c_str());
  }
  return (float)v;
}

// The next token delimited by white space, starting at `p` (white space
// before it skipped); `p` is left at its end.
std::string next_token(const char*& p) {
  while (is_space(*p)) p++;
  const char* start = p;
  while (*p != '\0' && !is_space(*p)) p++;
  return std::string(start, (size_t)(p - start));
}

void make_per_action_arrays() {
  if (RvR.input_plan_act_count != nullptr) return;
  const size_t n = gnum_ef_conn > 0 ? (size_t)gnum_ef_conn : 1;
  RvR.input_plan_act_count = tav_alloc<int32_t>(n, "input_plan", __LINE__);
  RvR.input_plan_act_left = tav_alloc<int32_t>(n, "input_plan", __LINE__);
  Hvar.input_plan_uses = tav_alloc<int32_t>(n, "input_plan", __LINE__);
}

}  // namespace

int get_action_index(const char* name, const int* constants, int count) {
  const std::vector<int> named = actions_named(name, constants, count);
  return named.empty() ? -1 : named.front();
}

int init_act_vect(FILE* fp, PlanAction** list) {
  RvR.input_plan_min_start = 1000000.0f;
  RvR.input_plan_max_end = 0.0f;
  printf("\n Load input plan:\n");
  int count = 0;
  int line_no = 0;
  float start = 0.0f;  // a first line without a start time starts at 0
  std::string line;
  int c;
  for (;;) {
    // One whole line, however long.
    line.clear();
    while ((c = fgetc(fp)) != EOF && c != '\n') line.push_back((char)c);
    if (c == EOF && line.empty()) break;
    line_no++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (char& ch : line) ch = (char)toupper((unsigned char)ch);
    // Comment lines; the quality-mode header also has some that start with
    // a blank.
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) first++;
    if (line.empty() || line[first] == ';') continue;

    const char* p = line.c_str();
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      start = plan_number(p, line_no, line, "start time");
      p += colon + 1;
    }
    while (is_blank(*p) || *p == '(') p++;
    if (*p == '\0' || *p == ';') continue;

    std::string name = next_token(p);
    bool has_constants = true;
    if (!name.empty() && name.back() == ')') {
      name.pop_back();
      has_constants = false;
    }
    if (name.empty()) tav_fatal(stdout, 1, "init_act_vect: opname not found\n");

    int constants[MAX_INPUT_PLAN_CONSTANTS];
    int num_constants = 0;
    if (has_constants) {
      for (;;) {
        std::string token = next_token(p);
        const size_t close = token.find(')');
        if (close != std::string::npos) {
          p -= token.size() - close;  // back to the ")"
          token.resize(close);
        }
        if (token.empty()) tav_fatal(stdout, 1, "init_act_vect: ')' not found\n");
        if (num_constants == MAX_INPUT_PLAN_CONSTANTS) {
          tav_fatal(stdout, 1, "\ninit_act_vect: more than %d constants on line %d: %s\n\n", MAX_INPUT_PLAN_CONSTANTS,
                    line_no, line.c_str());
        }
        constants[num_constants++] = get_index_of_constant(token.data());
        while (*p == ' ') p++;
        if (*p == ')') {
          p++;
          break;
        }
      }
    }

    float duration = 1.0f;
    if (const char* open = strchr(p, '[')) {
      if (const char* close = strchr(open + 1, ']')) {
        const std::string text(open + 1, (size_t)(close - open - 1));
        bool empty = true;
        for (char ch : text) empty = empty && is_space(ch);
        duration = empty ? 0.0f : plan_number(text.c_str(), line_no, line, "duration");
      }
    }

    const int a = get_action_index(name.c_str(), constants, num_constants);
    if (a == -1) {
      printf("\n\naction not found in gef_conns\n\n");
      continue;
    }
    if (start < RvR.input_plan_min_start) RvR.input_plan_min_start = start;
    if (start + duration > RvR.input_plan_max_end) RvR.input_plan_max_end = start + duration;
    store_action_vect(list, a, -1, start, duration);
    RvR.num_input_plan_actions++;
    count++;
  }
  std::vector<size_t> order;
  count += choose_ground_actions(list, &order);
  for (const PlanAction* n = *list; n != nullptr; n = n->next) RvR.input_plan_act_count[n->act_pos]++;
  printf("\n");
  char buf[NAME_BUF_SIZE];
  for (const PlanAction* n = *list; n != nullptr; n = n->next) {
    if (is_artificial_action(n->act_pos)) continue;  // no line of the file
    printf("\n %.4f: %s", n->start_time, print_op_name_string(n->act_pos, buf));
    printf(" [D:%.4f; C:%.4f]", n->duration, n->cost);
  }
  printf("\n\n");
  // Listed in time order; the graph takes the lines in the order found.
  relink(list, order);
  return count;
}

int load_pddl2_plan(const char* path, PlanAction** list, int) {
  make_per_action_arrays();
  FILE* fp = fopen(path, "r");
  if (fp == nullptr) tav_fatal(stdout, 2, "\nRVR: can't find plan file %s ! \n\n", path);
  // A directory opens for reading but holds no lines: it is a plan file
  // that cannot be read, as is one whose reading fails.
  struct stat st;
  if (fstat(fileno(fp), &st) == 0 && S_ISDIR(st.st_mode))
    tav_fatal(stdout, 2, "\nRVR: can't read plan file %s: %s ! \n\n", path, strerror(EISDIR));
  const int n = init_act_vect(fp, list);
  if (ferror(fp)) tav_fatal(stdout, 2, "\nRVR: can't read plan file %s: %s ! \n\n", path, strerror(errno));
  RvR.stored_plan_length = n;
  fclose(fp);
  RvR.init_plan_mode = 5;
  const float p = RvR.input_plan_percentage_limit;
  if (p > 0) {
    RvR.input_plan_time_limit =
        p >= 1 ? RvR.input_plan_max_end : p * (RvR.input_plan_max_end - RvR.input_plan_min_start);
  }
  return n;
}
