#include "model/claims.h"

#include <string>
#include <vector>

#include "base/bits.h"
#include "base/settings.h"
#include "base/state.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/numeric.h"
#include "grounding/overlap.h"
#include "grounding/records.h"
#include "grounding/timed.h"
#include "model/mutex.h"
#include "model/numeric_reach.h"
#include "model/prune.h"

namespace {

bool contains(const std::vector<int>& list, int v) {
  for (int x : list)
    if (x == v) return true;
  return false;
}

void append(std::vector<int>* to, const int32_t* list, int n) {
  for (int i = 0; i < n; i++) to->push_back(list[i]);
}

// A numeric effect over the time variable: it acts while the action runs.
bool continuous(const int32_t* list, int n) {
  for (int i = 0; i < n; i++) {
    const int k = -list[i];
    if (k <= 0 || k > gnum_comp_var_effects) continue;
    const CompositeNumVar& e = gcomp_var_effects[k];
    if ((e.op == INCREASE_OP || e.op == DECREASE_OP) &&
        (is_time_var_in_compvar(e.first_op) || is_time_var_in_compvar(e.second_op)))
      return true;
  }
  return false;
}

// Whether durative group `ef` may last 0: its duration is not a constant,
// or a constant 0.
bool may_last_zero(int ef) {
  const EfConn& e = gef_conn[ef];
  if (!e.has_duration) return false;
  const int k = e.dur_var;
  return k < 0 || k >= gnum_comp_var || gcomp_var[k].op != FIX_NUMBER || gcomp_var_value[k] == 0.0f;
}

// How group `ef` acts in a plan: as an instant action at its start, at its
// end, or neither.
enum class Instant { AtStart, AtEnd, No };

Instant instant_kind(int ef) {
  const EfConn& e = gef_conn[ef];
  const SpecialFacts* sf = e.sf;
  const TimedPreconds* tp = e.timed_preconds;
  if (sf == nullptr && !e.has_duration) return Instant::AtStart;
  const bool start_effects = sf != nullptr && (sf->num_A_start > 0 || sf->num_D_start > 0);
  const bool end_effects = e.num_A > 0 || e.num_D > 0;
  if (continuous(e.A, e.num_A) || (sf != nullptr && continuous(sf->A_start, sf->num_A_start))) return Instant::No;
  std::vector<int> start, later, overall, end;
  append(&start, e.PC, e.num_PC);
  if (tp != nullptr) append(&start, tp->PC_start, tp->num_PC_start);
  if (sf != nullptr) {
    append(&overall, sf->PC_overall, sf->num_PC_overall);
    append(&end, sf->PC_end, sf->num_PC_end);
  }
  if (tp != nullptr) {
    append(&overall, tp->PC_overall, tp->num_PC_overall);
    append(&end, tp->PC_end, tp->num_PC_end);
  }
  // A plan need not hold an over-all condition of an action that may last
  // 0 (the interval is empty); the model asks for it.
  if (may_last_zero(ef))
    for (int c : overall)
      if (!contains(start, c) && !contains(end, c)) return Instant::No;
  later = end;
  later.insert(later.end(), overall.begin(), overall.end());
  if (!end_effects) {
    bool all = true;
    for (int c : later) all = all && contains(start, c);
    if (all) return Instant::AtStart;
  }
  if (!start_effects) {
    bool all = true;
    for (int c : start) all = all && contains(overall, c);
    if (all) return Instant::AtEnd;
  }
  return Instant::No;
}

// The over-all conditions of group `ef` that are not also at-end conditions:
// they hold until its end, but its end does not read them.
std::vector<int> overall_only(int ef) {
  const EfConn& e = gef_conn[ef];
  std::vector<int> overall, end, only;
  if (e.sf != nullptr) {
    append(&overall, e.sf->PC_overall, e.sf->num_PC_overall);
    append(&end, e.sf->PC_end, e.sf->num_PC_end);
  }
  if (e.timed_preconds != nullptr) {
    append(&overall, e.timed_preconds->PC_overall, e.timed_preconds->num_PC_overall);
    append(&end, e.timed_preconds->PC_end, e.timed_preconds->num_PC_end);
  }
  for (int c : overall)
    if (!contains(end, c) && !contains(only, c)) only.push_back(c);
  return only;
}

// Whether the ends of actions that act at their end can always be put in a
// sequence. Ends at one instant see the state before that instant: their
// at-end conditions hold there and no happening at that instant changes them,
// while another end may delete an over-all condition (or change a number an
// over-all comparison reads) that the end does not read. As instant actions
// in a sequence, an end comes before the ends that break its over-all
// conditions; where these orders close a cycle (A deletes what B needs over
// all and B what A needs), the ends happen together and no sequence holds
// them. An end that breaks its own over-all condition needs no order.
bool at_end_orders_acyclic(const std::vector<Instant>& kind) {
  const int ng = gnum_ef_conn;
  auto at_end = [&](int b) { return b >= 0 && b < ng && kind[(size_t)b] == Instant::AtEnd; };
  std::vector<std::vector<int>> before((size_t)ng);  // before[a]: ends that must follow a
  // Per comparison, the ends that need it over all only.
  std::vector<std::vector<int>> needing((size_t)(gnum_comp_var > 0 ? gnum_comp_var : 0));
  std::vector<int> needed;  // comparisons with an entry in `needing`
  for (int a = 0; a < ng; a++) {
    if (!at_end(a)) continue;
    for (int c : overall_only(a)) {
      if (c >= 0) {
        if (c >= gnum_ft_conn) continue;
        const FtConn& f = gft_conn[c];
        for (int i = 0; i < f.num_D; i++) {
          const int b = f.D[i];
          if (b != a && at_end(b) && list_contains(gef_conn[b].D, gef_conn[b].num_D, c)) before[(size_t)a].push_back(b);
        }
      } else if (-c < gnum_comp_var) {
        if (needing[(size_t)-c].empty()) needed.push_back(-c);
        needing[(size_t)-c].push_back(a);
      }
    }
  }
  if (!needed.empty() && Numeric.affects != nullptr) {
    for (int b = 0; b < ng; b++) {
      if (!at_end(b)) continue;
      const EfConn& e = gef_conn[b];
      for (int i = 0; i < e.num_A; i++) {
        const int k = -e.A[i];
        if (k <= 0 || k > gnum_comp_var_effects) continue;
        const int v = gcomp_var_effects[k].first_op;
        if (v < 0 || v >= gnum_comp_var) continue;
        for (int c : needed)
          if (test_bit(Numeric.affects[v], (size_t)c))
            for (int a : needing[(size_t)c])
              if (a != b) before[(size_t)a].push_back(b);
      }
    }
  } else if (!needed.empty()) {
    return false;  // no dependencies to follow
  }
  // Kahn's order: the ends left over lie on a cycle.
  std::vector<int> indegree((size_t)ng, 0);
  for (int a = 0; a < ng; a++)
    for (int b : before[(size_t)a]) indegree[(size_t)b]++;
  std::vector<int> ready;
  for (int a = 0; a < ng; a++)
    if (indegree[(size_t)a] == 0) ready.push_back(a);
  int ordered = 0;
  while (!ready.empty()) {
    const int a = ready.back();
    ready.pop_back();
    ordered++;
    for (int b : before[(size_t)a])
      if (--indegree[(size_t)b] == 0) ready.push_back(b);
  }
  return ordered == ng;
}

bool all_act_at_one_instant() {
  std::vector<Instant> kind((size_t)gnum_ef_conn, Instant::AtStart);
  for (int ef = 0; ef < gnum_ef_conn; ef++) {
    if (group_never_applied(ef)) continue;
    kind[(size_t)ef] = instant_kind(ef);
    if (kind[(size_t)ef] == Instant::No) return false;
  }
  return at_end_orders_acyclic(kind);
}

// Facts reached when every group's start effects come in once its at-start
// conditions are reached and its end effects once all its conditions are.
// Deletes, numeric conditions and time windows are left aside; derived
// facts, facts of timed literals and the links of split actions count as
// reached. The groups this planner left out (group_left_out_by_planner) take
// part when `with_left_out` is set.
std::vector<char> reached_running_together(bool with_left_out) {
  const int nf = gnum_ft_conn;
  std::vector<char> reached((size_t)(nf > 0 ? nf : 0), 0);
  std::vector<int> todo;
  auto reach = [&](int f) {
    if (f < 0 || f >= nf || reached[(size_t)f]) return;
    reached[(size_t)f] = 1;
    todo.push_back(f);
  };
  for (int i = 0; i < ginitial_state.num_facts; i++) reach(ginitial_state.facts[i]);
  for (int f : facts_added_by_timed_literals()) reach(f);
  for (int f = 0; f < nf; f++)
    if (gft_conn[f].fact_type == FT_DERIVED || gft_conn[f].fact_type == FT_TIMED ||
        gft_conn[f].fact_type == FT_SPLIT_PRECOND)
      reach(f);

  // Per group, its unreached fact conditions at start and later; per fact,
  // the groups that wait for it (2 * group for the start, + 1 for later).
  const int ng = gnum_ef_conn;
  std::vector<int> open_start((size_t)ng, 0), open_later((size_t)ng, 0);
  std::vector<std::vector<int>> waiting((size_t)(nf > 0 ? nf : 0));
  auto wait_for = [&](const int32_t* list, int n, int ef, bool later) {
    for (int i = 0; i < n; i++) {
      const int f = list[i];
      if (f < 0 || f >= nf || reached[(size_t)f]) continue;
      (later ? open_later : open_start)[(size_t)ef]++;
      waiting[(size_t)f].push_back(2 * ef + (later ? 1 : 0));
    }
  };
  auto fire_end = [&](int ef) {
    const EfConn& e = gef_conn[ef];
    for (int i = 0; i < e.num_A; i++) reach(e.A[i]);
  };
  auto fire_start = [&](int ef) {
    const EfConn& e = gef_conn[ef];
    if (e.sf != nullptr)
      for (int i = 0; i < e.sf->num_A_start; i++) reach(e.sf->A_start[i]);
    if (open_later[(size_t)ef] == 0) fire_end(ef);
  };
  std::vector<int> startable;
  for (int ef = 0; ef < ng; ef++) {
    if (group_never_applied(ef) || (!with_left_out && group_left_out_by_planner(ef))) {
      open_start[(size_t)ef] = -1;  // never fires
      continue;
    }
    const EfConn& e = gef_conn[ef];
    wait_for(e.PC, e.num_PC, ef, false);
    if (e.sf != nullptr) {
      // An action that may last 0 holds no over-all condition.
      if (!may_last_zero(ef)) wait_for(e.sf->PC_overall, e.sf->num_PC_overall, ef, true);
      wait_for(e.sf->PC_end, e.sf->num_PC_end, ef, true);
    }
    if (open_start[(size_t)ef] == 0) startable.push_back(ef);
  }
  for (int ef : startable) fire_start(ef);
  while (!todo.empty()) {
    const int f = todo.back();
    todo.pop_back();
    for (int w : waiting[(size_t)f]) {
      const int ef = w / 2;
      if (w % 2 == 0) {
        if (--open_start[(size_t)ef] == 0) fire_start(ef);
      } else if (--open_later[(size_t)ef] == 0 && open_start[(size_t)ef] == 0) {
        fire_end(ef);
      }
    }
  }
  return reached;
}

int predicate_of(int f) { return f < gnum_relevant_facts ? grelevant_facts[f].predicate : -1; }

// Whether every goal fact is in `reached`, or grounding may have missed it.
bool goals_reached(const std::vector<char>& reached) {
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    const int g = ggoal_state.facts[i];
    if (g < 0 || g >= (int)reached.size() || reached[(size_t)g]) continue;
    if (!predicate_may_need_overlap(predicate_of(g))) return false;
  }
  return true;
}

}  // namespace

bool goal_test_failure_proven() {
  if (derived_facts_missed() != nullptr) return false;
  const bool left_out = any_group_left_out_by_planner();
  // The reachability of the action graph holds actions to the windows of
  // timed literals as a plan file can write them; the facts reached running
  // together leave the windows aside.
  if (!left_out && !reachability_may_miss_overlap() && !gwindows_fit_off_grid_only && all_act_at_one_instant())
    return true;
  return !goals_reached(reached_running_together(true));
}

const char kOverlapRoundedDuration[] = "a durative action whose duration rounds to 0 in the plan file";
const char kWindowsOffGrid[] =
    "windows of timed literals holding no time a plan file can write clear of their literals by the planner's "
    "separation";

void print_goals_not_reached_by_model() {
  std::string what;
  auto name = [&](const char* reason) {
    if (!what.empty()) what += " and ";
    what += reason;
  };
  const bool one_instant = all_act_at_one_instant();
  if (derived_facts_missed() != nullptr) name(derived_facts_missed());
  if (reachability_may_miss_overlap()) name(kOverlapSelfEnabling);
  // A goal that the actions left out are needed for.
  const bool left_out_needed =
      any_group_left_out_by_planner() && !goals_reached(reached_running_together(false));
  if (!one_instant && !left_out_needed) name(kOverlapRunningTogether);
  if (any_group_left_out_by_planner() && (left_out_needed || what.empty())) name(kOverlapRoundedDuration);
  if (gwindows_fit_off_grid_only) name(kWindowsOffGrid);
  if (what.empty()) what = kOverlapRunningTogether;
  print_goals_not_reached_in_model(what.c_str());
}
