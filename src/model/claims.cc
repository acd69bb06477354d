#include "model/claims.h"

#include <string>
#include <vector>

#include "base/settings.h"
#include "base/state.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/numeric.h"
#include "grounding/overlap.h"
#include "grounding/records.h"
#include "grounding/timed.h"
#include "model/mutex.h"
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

// Whether group `ef` acts as an instant action at its start or at its end.
bool acts_at_one_instant(int ef) {
  const EfConn& e = gef_conn[ef];
  const SpecialFacts* sf = e.sf;
  const TimedPreconds* tp = e.timed_preconds;
  if (sf == nullptr && !e.has_duration) return true;
  const bool start_effects = sf != nullptr && (sf->num_A_start > 0 || sf->num_D_start > 0);
  const bool end_effects = e.num_A > 0 || e.num_D > 0;
  if (continuous(e.A, e.num_A) || (sf != nullptr && continuous(sf->A_start, sf->num_A_start))) return false;
  std::vector<int> start, later, overall;
  append(&start, e.PC, e.num_PC);
  if (tp != nullptr) append(&start, tp->PC_start, tp->num_PC_start);
  if (sf != nullptr) {
    append(&overall, sf->PC_overall, sf->num_PC_overall);
    append(&later, sf->PC_end, sf->num_PC_end);
  }
  if (tp != nullptr) {
    append(&overall, tp->PC_overall, tp->num_PC_overall);
    append(&later, tp->PC_end, tp->num_PC_end);
  }
  later.insert(later.end(), overall.begin(), overall.end());
  if (!end_effects) {
    bool all = true;
    for (int c : later) all = all && contains(start, c);
    if (all) return true;
  }
  if (!start_effects) {
    bool all = true;
    for (int c : start) all = all && contains(overall, c);
    if (all) return true;
  }
  return false;
}

bool all_act_at_one_instant() {
  for (int ef = 0; ef < gnum_ef_conn; ef++)
    if (!group_never_applied(ef) && !acts_at_one_instant(ef)) return false;
  return true;
}

// Facts reached when every group's start effects come in once its at-start
// conditions are reached and its end effects once all its conditions are.
// Deletes, numeric conditions and time windows are left aside; derived
// facts, facts of timed literals and the links of split actions count as
// reached.
std::vector<char> reached_running_together() {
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
    if (group_never_applied(ef)) {
      open_start[(size_t)ef] = -1;  // never fires
      continue;
    }
    const EfConn& e = gef_conn[ef];
    wait_for(e.PC, e.num_PC, ef, false);
    if (e.sf != nullptr) {
      wait_for(e.sf->PC_overall, e.sf->num_PC_overall, ef, true);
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

}  // namespace

bool goal_test_failure_proven() {
  if (derived_facts_missed() != nullptr) return false;
  if (!reachability_may_miss_overlap() && all_act_at_one_instant()) return true;
  const std::vector<char> reached = reached_running_together();
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    const int g = ggoal_state.facts[i];
    if (g < 0 || g >= (int)reached.size() || reached[(size_t)g]) continue;
    if (!predicate_may_need_overlap(predicate_of(g))) return true;
  }
  return false;
}

void print_goals_not_reached_by_model() {
  std::string what;
  if (derived_facts_missed() != nullptr) what = derived_facts_missed();
  if (reachability_may_miss_overlap()) {
    if (!what.empty()) what += " and ";
    what += kOverlapSelfEnabling;
  }
  if (!all_act_at_one_instant()) {
    if (!what.empty()) what += " and ";
    what += kOverlapRunningTogether;
  }
  if (what.empty()) what = kOverlapRunningTogether;
  print_goals_not_reached_in_model(what.c_str());
}
