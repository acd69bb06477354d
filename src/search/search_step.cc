/*
 * Runs one step of the local search. It picks an inconsistency of the graph (unsupported fact,
 * unsupported comparison, threat or unsupported timed fact) by the strategy in RvR.i_choice and
 * hands it to the matching repair move. It then refreshes the plan's end time and quality. When
 * only timed inconsistencies or none are left, the step instead settles the solution or
 * quasi-solution and calls restart_search. The choosers share file-level candidate lists rebuilt
 * on each call, break ties through draw_index or coin, and the fact chooser keeps a short tabu on
 * the facts it picks.
 */
#include "search/search_step.h"
#include "search/repair_moves.h"

#include <cfloat>
#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/makespan.h"
#include "graph/numeric.h"
#include "graph/plan_change.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "grounding/timed.h"
#include "heuristic/dg_inform.h"
#include "heuristic/hvar.h"
#include "heuristic/incons_plans.h"
#include "model/numeric_model.h"
#include "plans/diagnostics.h"
#include "plans/plan_lists.h"
#include "search/search_checks.h"
#include "search/move_choice.h"
#include "search/neighborhood.h"
#include "search/repair_choice.h"
#include "search/restart_moves.h"

namespace {

bool trace(int above) { return RvR.verbose && RvR.info_search > above; }

int U() { return RvR.num_unsup_fact; }
int T() { return RvR.num_treated_c_l; }
int N() { return RvR.num_unsup_num_fact; }
int M() { return RvR.num_unsup_tmd_facts; }

bool coin() { return (random() & 1) != 0; }

// Candidate lists of the level and cost choosers: allocated with 250
// entries on first use, grown by 250 when full and kept for the run.
struct IncList {
  Inconsistence** v = nullptr;
  int n = 0;
  int cap = 0;
  void clear() { n = 0; }
  bool empty() const { return n == 0; }
  void push_back(Inconsistence* inc) {
    // realloc of a null pointer allocates, so the first push needs no separate setup; a failed
    // growth ends the process.
    if (n == cap) {
      void* p = realloc(v, ((size_t)cap + 250) * sizeof(Inconsistence*));
      if (p == nullptr)
        tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "LocalSearch", __LINE__,
                  "\nTAV:  sorry, I ran out of memory!\n");
      v = static_cast<Inconsistence**>(p);
      cap += 250;
    }
    v[n++] = inc;
  }
  Inconsistence** begin() { return v; }
  Inconsistence** end() { return v + n; }
};

// kept and threats hold the second-key survivors of choose_by_level while candidates is cleared
// and rebuilt from them, so the three must be distinct lists.
IncList candidates, kept, threats;

void add_candidate(Inconsistence* inc) { candidates.push_back(inc); }

// Cost of an inconsistency for the cost-based rules.
float inconsistence_cost(const Inconsistence* inc) {
  // Without reachability information every inconsistency costs the bound.
  if (inc->kind == UNSUP_NUM_FACT) {
    // The bound 100000 is also the starting best of the lowest-cost choosers, so an entry at the
    // bound still ties there rather than being excluded.
    if (Hvar.init_num_ri == nullptr) return 100000.0f;
    dg_num_inform* rec = nullptr;
    get_dg_num_fact_cost(inc->fact, *inc->level, &rec);
    if (rec == nullptr) return 100000.0f;
    return RvR.verify_inc_choice ? (float)rec->num_actions : rec->totcost;
  }
  if (Hvar.init_ri == nullptr) return 100000.0f;
  dg_inform* rec = nullptr;
  get_dg_fact_cost(inc->fact, *inc->level, &rec);
  if (rec == nullptr) return 100000.0f;
  return RvR.verify_inc_choice ? (float)rec->num_actions : rec->totcost;
}

// The constraint value of an entry at its level (how many open unsupported
// facts the relaxed plan that supports it threatens) and the cost and end
// time that come with that plan. The plan follows the achievers of facts; a
// comparison (a numeric entry names a comparison, not a fact) has no such
// plan: it threatens nothing, and its cost is the one the cost-based rules
// give it, from its own reachability record.
float constraint_value(const Inconsistence* inc, float* cost, float* end_time) {
  if (inc->kind == UNSUP_NUM_FACT) {
    if (cost != nullptr) *cost = inconsistence_cost(inc);
    if (end_time != nullptr) *end_time = 0.0f;
    return 0.0f;
  }
  float c = 0.0f, t = 0.0f;
  const int l = *inc->level;
  const float v = compute_constr_fact(inc->fact, inc->fact, l, 1, l, &c, &t);
  if (cost != nullptr) *cost = c;
  if (end_time != nullptr) *end_time = t;
  return v;
}

// The first listed inconsistency, in the order unsupported facts, numeric,
// threats, timed (a defined answer where a rule collects nothing).
Inconsistence* first_listed() {
  if (U() > 0) return unsup_fact[0];
  if (N() > 0) return unsup_num_fact[0];
  if (T() > 0) return treated_c_l[0];
  if (M() > 0) return unsup_tmd_facts[0];
  tav_fatal(stdout, 1,
            "\n\nWarning:  The code contains a bug. \n   If the source code is not available, please contact the "
            "authors of TAV.\n");
}

Inconsistence* pick_candidate() {
  if (candidates.empty()) return first_listed();
  return candidates.v[draw_index(candidates.n)];
}

// Walks the listed kinds and keeps the entries best by level; `second` is the
// second key among the non-threat candidates.
enum class Second { None, Cost, Constr, ConstrMaxCost };

Inconsistence* choose_by_level(bool lowest, bool with_threats, bool with_timed, Second second) {
  // The candidates are ranked on the plan as it stands.
  const PlanHeldForRanking held;
  candidates.clear();
  // The highest-level search starts at 0, so entries at level 0 join by equality; the lowest-level
  // search starts at 100000.
  int best = lowest ? 100000 : 0;
  auto consider = [&](Inconsistence* inc) {
    const int l = *inc->level;
    if (lowest ? l < best : l > best) {
      candidates.clear();
      best = l;
      add_candidate(inc);
    } else if (l == best) {
      add_candidate(inc);
    }
  };
  for (int i = 0; i < U(); i++) consider(unsup_fact[i]);
  for (int i = 0; i < N(); i++) consider(unsup_num_fact[i]);
  if (with_threats)
    for (int i = 0; i < T(); i++) consider(treated_c_l[i]);
  if (with_timed)
    for (int i = 0; i < M(); i++) consider(unsup_tmd_facts[i]);
  if (second != Second::None) {
    // Second key among the non-threat candidates of the best level, then the
    // threats of that level after them.
    IncList& c = candidates;
    float best_key = 100000.0f, best_cost = -FLT_MAX;
    kept.clear();
    threats.clear();
    for (Inconsistence* inc : c) {
      if (inc->kind == TREATED_FACT) {
        threats.push_back(inc);
        continue;
      }
      float cost = 0.0f;
      float key;
      if (second == Second::Cost)
        key = inconsistence_cost(inc);
      else
        key = constraint_value(inc, &cost, nullptr);
      // The lowest key wins, and a key above 100000 is never kept. Under ConstrMaxCost, equal keys
      // are split by the larger cost from constraint_value, and an equal key with a smaller cost
      // is dropped; the other modes keep every equal key.
      if (key < best_key) {
        kept.clear();
        best_key = key;
        best_cost = cost;
        kept.push_back(inc);
      } else if (key == best_key) {
        if (second == Second::ConstrMaxCost && cost > best_cost) {
          kept.clear();
          best_cost = cost;
          kept.push_back(inc);
        } else if (second != Second::ConstrMaxCost || cost == best_cost) {
          kept.push_back(inc);
        }
      }
    }
    c.clear();
    for (Inconsistence* inc : kept) add_candidate(inc);
    for (Inconsistence* inc : threats) add_candidate(inc);
  }
  return pick_candidate();
}

Inconsistence* choose_by_cost(bool lowest) {
  candidates.clear();
  float best = lowest ? 100000.0f : 0.0f;
  auto consider = [&](Inconsistence* inc) {
    const float c = inconsistence_cost(inc);
    if (lowest ? c < best : c > best) {
      candidates.clear();
      best = c;
      add_candidate(inc);
    } else if (c == best) {
      add_candidate(inc);
    }
  };
  for (int i = 0; i < U(); i++) consider(unsup_fact[i]);
  for (int i = 0; i < N(); i++) consider(unsup_num_fact[i]);
  // Threats carry no cost: all of them join the draw beside the best facts and comparisons. Timed
  // entries are never considered.
  for (int i = 0; i < T(); i++) add_candidate(treated_c_l[i]);
  return pick_candidate();
}

// Slack of an unsupported fact: the earliest end of the first window among
// the timed facts it depends on, minus its relaxed end time.
float fact_slack(const Inconsistence* inc) {
  const FtConn& ft = gft_conn[inc->fact];
  float earliest = FLT_MAX;
  // Example: two timed facts whose windows end at 10 and 6, with a relaxed end time of 4, give
  // slack 2. With no closing window, earliest stays FLT_MAX and the fact ranks last under strategy
  // 26.
  for (int i = 0; i < ft.num_timed_deps; i++) {
    const int tf = ft.timed_deps[i];
    if (tf < 0 || tf >= gnum_ft_conn || ginterval_idx == nullptr) continue;
    const int row = ginterval_idx[tf];
    if (row < 0 || gtimed_fct_vect == nullptr || gnum_tmd_interval == nullptr || gnum_tmd_interval[row] <= 0) continue;
    // An end of -1 means the window never closes.
    const float end = gtimed_fct_vect[row][0].end;
    if (end >= 0 && end < earliest) earliest = end;
  }
  float end_time = 0.0f;
  constraint_value(inc, nullptr, &end_time);
  return earliest - end_time;
}

}  // namespace

void refresh_plan_figures() {
  const int L = RvR.curr_plan_length;
  // Variable 1 of the goal level receives the end time of the last ending action and is marked
  // modified before refresh_cvars recomputes from it. With one variable or no ending action,
  // nothing is written.
  auto write_end_time = [L]() {
    if (RvR.last_ending_action == nullptr || gnum_comp_var <= 1) return;
    GraphLevel* goal = vectlevel[L];
    goal->numeric.values[1] = RvR.last_ending_action->time_f;
    add_affects_list(1, goal->numeric.modified_end);
    refresh_cvars(L);
  };
  write_end_time();
  if (RvR.numeric_problem && goptimization_exp >= 0) {
    if (RvR.temporal_problem && RvR.last_ending_action != nullptr) {
      // The count is refreshed from the four lists first. With no inconsistency, the end times are
      // updated and then written again, so the goal level carries the updated end time.
      RvR.num_inconsistences =
          RvR.num_unsup_fact + RvR.num_treated_c_l + RvR.num_unsup_num_fact + RvR.num_unsup_tmd_facts;
      if (RvR.num_inconsistences == 0) update_end_time_action_f();
      write_end_time();
    }
    // Quality is the goal-level value of the optimisation expression's first operand, negated when
    // maximising so that lower is always better: a maximised 12 is stored as -12.
    const float q = vectlevel[L]->numeric.values[gcomp_var[goptimization_exp].first_op];
    RvR.curr_plan_quality = RvR.maximize ? -q : q;
  }
}

int draw_index(int c) {
  if (c <= 0) return 0;
  if (!RvR.nonuniform_random) return (int)(random() % c);
  // The loop ends holding the lowest index whose coin came up heads, so index n comes out with
  // probability one over two to the power n+1. Example for c = 3: index 0 gets 1/2, index 1 gets
  // 1/4, and index 2 gets 1/8 plus the all-tails 1/8.
  int k = c;
  for (int n = c - 1; n >= 0; n--)
    if (coin()) k = n;
  // Every coin came up tails: the last index (no entry lies past it).
  return k < c ? k : c - 1;
}

bool is_fact_in_tabu(int f) {
  // A fact is tabu while it has been picked more than twice, each pick within two tries of the
  // last, and its latest pick is at most two tries old. Example: picks at tries 10, 11 and 12 give
  // count 3, so the fact is tabu at tries 13 and 14 and free at 15.
  return gft_conn[f].tabu_count > 2 && gft_conn[f].tabu_step + 2 >= RvR.total_num_try;
}

// At least one unsupported fact must exist, since the result indexes unsup_fact. Entries are
// walked from last to first, so under strict rules the higher index keeps a tie, while under coin
// rules each later-walked tie replaces the held entry with even chance.
int choose_min_cost_unsup_fact() {
  // The facts are ranked on the plan as it stands.
  const PlanHeldForRanking held;
  const int s = RvR.i_choice;
  const bool by_level = s == 2 || (s >= 21 && s <= 26);
  int best = -1;
  int best_level = by_level ? 100000 : 0;
  // Strategies 5 and 24 seek the largest cost and start at 0; the others start at the bound.
  float best_cost = (s == 5 || s == 24) ? 0.0f : 100000.0f;
  float best_constr = 100000.0f;
  float best_slack = FLT_MAX;
  int best_num_a = 0;
  int tabu_best = -1;
  const bool writes_only = constr_fact_writes_stand_for_ranking();
  char name[NAME_BUF_SIZE];
  for (int i = U() - 1; i >= 0; i--) {
    const Inconsistence* inc = unsup_fact[i];
    const int l = *inc->level;
    const int f = inc->fact;
    switch (s) {
      case 2: {
        if (trace(1)) printf("\nEsamined Inc: %d", f);
        bool candidate = false;
        // Strategy 2 takes the lowest level, a tie replacing by coin. A fact in tabu is passed
        // over, and tabu_best remembers the one whose last pick is oldest; it is used only when no
        // other fact was taken.
        if (l < best_level)
          candidate = true;
        else if (l == best_level)
          candidate = coin();
        if (!candidate) break;
        if (RvR.tabu_fct && is_fact_in_tabu(f)) {
          if (trace(2))
            printf("\nFact in Tabu: %s previously remove at flip %d", print_ft_name_string(f, name),
                   gft_conn[f].tabu_step);
          if (trace(1))
            printf("\nSkip Inc: %d is in tabu - step %d - numtry %d - numR %d", f, gft_conn[f].tabu_step, num_try,
                   gft_conn[f].tabu_count);
          if (tabu_best < 0 || gft_conn[f].tabu_step < gft_conn[unsup_fact[tabu_best]->fact].tabu_step) tabu_best = i;
          break;
        }
        best = i;
        best_level = l;
        break;
      }
      // Strategy 3 takes the highest level, keeping the first met (highest index) on ties.
      case 3:
        if (best < 0 || l > best_level) {
          best = i;
          best_level = l;
        }
        break;
      case 4:
      case 5: {
        const float c = inconsistence_cost(inc);
        const bool better = s == 4 ? c < best_cost : c > best_cost;
        if (better || (c == best_cost && coin())) {
          best = i;
          best_cost = c;
        }
        break;
      }
      // Strategies 21 and 24 take the lowest level, then the smaller (21) or larger (24) cost,
      // with a coin on equal cost.
      case 21:
      case 24: {
        const float c = inconsistence_cost(inc);
        bool take = false;
        if (l < best_level)
          take = true;
        else if (l == best_level) {
          const bool better = s == 21 ? c < best_cost : c > best_cost;
          take = better || (c == best_cost && coin());
        }
        if (take) {
          best = i;
          best_level = l;
          best_cost = c;
        }
        break;
      }
      case 22:
      case 23: {
        // An entry above the best level so far is not taken whatever its
        // value: only the writes of its ranking are made.
        if (l > best_level && writes_only) {
          if (inc->kind != UNSUP_NUM_FACT) constr_fact_writes(f, f, l);
          break;
        }
        float c = 0.0f;
        const float v = constraint_value(inc, &c, nullptr);
        if (s == 22) c = inconsistence_cost(inc);
        bool take = false;
        if (l < best_level)
          take = true;
        else if (l == best_level) {
          // Strategy 22 keeps the largest constraint value and 23 the smallest. Equal values go to
          // the lower cost, which for 22 is inconsistence_cost rather than the cost returned with
          // the constraint value.
          const bool better = s == 22 ? v > best_constr : v < best_constr;
          if (better)
            take = true;
          else if (v == best_constr)
            take = c < best_cost || (c == best_cost && coin());
        }
        if (take) {
          best = i;
          best_level = l;
          best_constr = v;
          best_cost = c;
        }
        break;
      }
      // Strategy 25 takes the lowest level, then the smallest num_A. Strategy 26 takes the lowest
      // level, then the smallest slack.
      case 25: {
        const int na = gft_conn[f].num_A;
        bool take = false;
        if (l < best_level)
          take = true;
        else if (l == best_level)
          take = na < best_num_a || (na == best_num_a && coin());
        if (take) {
          best = i;
          best_level = l;
          best_num_a = na;
        }
        break;
      }
      case 26: {
        const float sl = fact_slack(inc);
        bool take = false;
        if (l < best_level)
          take = true;
        else if (l == best_level)
          take = sl < best_slack || (sl == best_slack && coin());
        if (take) {
          best = i;
          best_level = l;
          best_slack = sl;
        }
        break;
      }
      default: break;
    }
  }
  if (best < 0) best = tabu_best;
  // A strategy that took nothing (an unknown value, every cost beyond the
  // bound) answers with the lowest-level entry, the first met on ties.
  if (best < 0) {
    int low = 100001;
    for (int i = U() - 1; i >= 0; i--)
      if (*unsup_fact[i]->level < low) {
        low = *unsup_fact[i]->level;
        best = i;
      }
  }
  FtConn& ft = gft_conn[unsup_fact[best]->fact];
  // The pick count grows only when the fact was last picked within two tries; otherwise it
  // restarts at 1.
  ft.tabu_count = ft.tabu_step + 2 < RvR.total_num_try ? 1 : ft.tabu_count + 1;
  ft.tabu_step = RvR.total_num_try;
  if (trace(0))
    printf("\nInsert Inc in tabu %d - numtry %d - numR %d", unsup_fact[best]->fact, num_try, ft.tabu_count);
  return best;
}

Inconsistence* choose_inconsistence() {
  if (trace(2)) {
    print_unsup_fact_vect();
    print_unsup_num_facts();
    print_unsup_timed_fact();
    if (trace(5)) print_cost_of_unsupported_facts();
  }
  if (U() == 0 && N() == 0 && M() == 0) return T() > 0 ? treated_c_l[random() % T()] : first_listed();
  // x is uniform over timed, fact and numeric entries, so with the timed neighbourhood on, a timed
  // entry is chosen with probability M/(M+U+N).
  const int x = (int)(random() % (M() + U() + N()));
  if (x < M() && RvR.neighb_with_timed_fa) {
    const long y = random();
    if (RvR.i_choice == 1) return unsup_tmd_facts[y % M()];
    const int t = choose_min_cost_unsup_tmd_fact();
    // An index out of range from the timed chooser falls back to the random y.
    return unsup_tmd_facts[t >= 0 && t < M() ? t : y % M()];
  }
  // U + N is 0 here only while timed entries may not be chosen, since with no facts or comparisons
  // every x falls below M.
  if (U() + N() == 0) {
    // Only threats and timed inconsistencies while timed ones are not to be
    // chosen: a threat when there is one, else a timed entry.
    if (T() > 0) return treated_c_l[random() % T()];
    return unsup_tmd_facts[random() % M()];
  }
  const int y = (int)(random() % (U() + N()));
  // Facts are taken whenever there are no numeric entries; otherwise y splits the choice between
  // the two.
  const bool fact = N() == 0 || (U() > 0 && y <= U());
  const long z = random();
  if (fact) return RvR.i_choice == 1 ? unsup_fact[z % U()] : unsup_fact[choose_min_cost_unsup_fact()];
  if (RvR.i_choice == 1) return unsup_num_fact[z % N()];
  const int n = choose_min_cost_unsup_num_fact();
  return unsup_num_fact[n >= 0 && n < N() ? n : 0];
}

Inconsistence* choose_random_inconsistence() {
  const float wu = RvR.rnd_weight_unsup_fact, wn = RvR.rnd_weight_unsup_num_fact;
  const float wt = RvR.rnd_weight_treated_c_l, wm = RvR.rnd_weight_unsup_tmd_fact;
  // Each kind occupies a band of count times weight, in the order facts, numeric, threats, timed.
  // The total is truncated to an integer and drawn through draw_index. Example: two facts of
  // weight 1 and one numeric entry of weight 2 give bands [0,2) and [2,4). k = 3 picks numeric
  // entry (3-2)/2 = 0, and k = 1 picks fact 1.
  const float bu = (float)U() * wu, bn = bu + (float)N() * wn, bt = bn + (float)T() * wt;
  const int W = (int)(bt + (float)M() * wm);
  if (W <= 0) return first_listed();
  const float k = (float)draw_index(W);
  // The index within a band is clamped to the kind's last entry, and a kind with no entries is
  // skipped.
  if (k < bu && U() > 0) return unsup_fact[std::min(U() - 1, (int)(k / wu))];
  if (k < bn && N() > 0) return unsup_num_fact[std::min(N() - 1, (int)((k - bu) / wn))];
  if (k < bt && T() > 0) return treated_c_l[std::min(T() - 1, (int)((k - bn) / wt))];
  if (M() > 0) return unsup_tmd_facts[std::min(M() - 1, (int)((k - bt) / wm))];
  return first_listed();
}

Inconsistence* choose_min_level_cost_inconsistence() { return choose_by_level(true, true, false, Second::Cost); }
Inconsistence* choose_min_level_constr_inconsistence() { return choose_by_level(true, true, false, Second::Constr); }
Inconsistence* choose_min_level_constr_max_cost_inconsistence() {
  return choose_by_level(true, true, false, Second::ConstrMaxCost);
}
Inconsistence* choose_max_level_inconsistence() { return choose_by_level(false, false, true, Second::None); }
Inconsistence* choose_min_cost_inconsistence() { return choose_by_cost(true); }
Inconsistence* choose_max_cost_inconsistence() { return choose_by_cost(false); }

// The second argument is unused and r is the restart number. Every path returns 0.
int search_step(int step, int, int r, PlanAction** plan_list, State* start, State* goal) {
  if (trace(1)) printf("\n\n\n=========== STEP %d (total %d) ===========", step, RvR.total_num_try);
  Hvar.num_extended_unsup_facts = 0;
  search_step_check_supported_fact_in_relaxed_plan_for_inconsistences();

  // With no unsupported fact, comparison or threat, the graph is a solution, or a quasi-solution
  // whose only inconsistencies are unsupported timed facts.
  if (U() + T() + N() == 0) {
    if (RvR.neighb_with_timed_fa == 0 && RvR.timed_facts && M() > 0) {
      printf("QS%d", RvR.num_quasi_solutions);
      if (trace(4)) print_unsup_timed_fact();
    }
    // Once a solution exists and optimisation is on, the graph is perturbed at once.
    if (RvR.num_solutions > 0 && RvR.optimize) {
      restart_search();
      return 0;
    }
    // A full solution returns without a restart. A quasi-solution is perturbed once a solution
    // exists; before any solution, it is compared with the stored one.
    if (!RvR.timed_facts || M() == 0) return 0;
    if (RvR.num_solutions > 0) {
      restart_search();
      return 0;
    }
    RvR.qs_plan_quality = RvR.curr_plan_quality;
    // Fewer unsupported timed facts win, then fewer actions: 2 timed facts and 9 actions beat a
    // stored 2 and 11. The better graph is saved and becomes the stored plan, one level below the
    // count the save returned.
    if (is_quasi_sol_better()) {
      printf("found better quasi-solution. Restart using this quasi-solution\n");
      const int saved = save_curr_plan(RvR.curr_plan_length, plan_list);
      RvR.num_quasi_solutions++;
      RvR.curr_plan_length = RvR.stored_plan_length = saved - 1;
      RvR.qs_num_unsup_tmd = M();
      RvR.qs_num_actions = RvR.num_plan_actions;
    } else {
      printf("found worse quasi-solution. Restart using stored quasi-solution\n");
      // A worse graph is replaced by the stored quasi-solution, rebuilt on an empty graph, except
      // on restarts 3, 6, 9 and so on, which keep the current graph.
      if (r == 0 || r % 3 != 0) {
        restore_empty_action_graph(start, goal);
        load_quasi_sol();
      }
    }
    // From here on, timed facts enter the choice when at most five remain or once r exceeds 2.
    if (M() <= 5 || r > 2) RvR.neighb_with_timed_fa = 1;
    restart_search();
    return 0;
  }

  if (trace(4)) {
    print_unsup_fact_vect();
    print_unsup_num_facts();
    print_unsup_timed_fact();
  }
  Inconsistence* inc;
  switch (RvR.i_choice) {
    case 100: inc = choose_random_inconsistence(); break;
    case 210: inc = choose_min_level_cost_inconsistence(); break;
    case 220: inc = choose_min_level_constr_inconsistence(); break;
    case 240: inc = choose_min_level_constr_max_cost_inconsistence(); break;
    case 300: inc = choose_max_level_inconsistence(); break;
    case 400: inc = choose_min_cost_inconsistence(); break;
    case 500: inc = choose_max_cost_inconsistence(); break;
    default: inc = choose_inconsistence(); break;
  }
  Hvar.constr = inc;
  // For an entry at or above the goal level, get_prev of the goal level is recorded in
  // RvR.incons_prev_level before the repair.
  if (*inc->level >= RvR.curr_plan_length) RvR.incons_prev_level = get_prev(RvR.curr_plan_length);

  switch (inc->kind) {
    case UNSUP_FACT: {
      const int n = define_neighborhood(&vectlevel[*inc->level]->fact[inc->fact], 1);
      fix_unsup_fact(inc, n);
      break;
    }
    case UNSUP_NUM_FACT:
      fix_unsup_num_fact(inc, define_neighborhood_for_numeric_actions(inc, 1));
      break;
    case UNSUP_TMD_FACT: {
      float shift = -1.0f;
      const int n = define_neighborhood_for_timed_fact(&vectlevel[*inc->level]->fact[inc->fact], &shift, 1);
      fix_unsup_timed_fact(inc, n, shift);
      break;
    }
    case TREATED_FACT:
      // With a plan of length 0, the neighbourhood is not reset before a threat is repaired.
      if (RvR.curr_plan_length != 0) reset_neighborhood();
      fix_threated_fact(inc, 0);
      break;
    default:
      // No other kind of entry is listed: the step makes no move.
      break;
  }
  refresh_plan_figures();
  return 0;
}
