/*
 * Builds a small ground planning model and its level graph in memory from a World description,
 * then offers probes that tests use to read and judge that graph. build resets the global
 * settings, fills the fact, action and rule connection tables, then creates the levels and enters
 * the goals at the goal level and the initial facts at level 0. check walks every level and
 * returns one text line per broken invariant, so an empty string means the graph is sound; plan
 * and truths read the current actions and true facts, replay recomputes truths by applying each
 * action's end lists in order, and snapshot prints the state so two moments can be compared as
 * strings. All of them read and write the global tables and RvR, so build must run before any of
 * the others.
 */
#include "plan_world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <tuple>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "graph/inconsistencies.h"
#include "graph/levels.h"
#include "graph/mutex_level.h"
#include "graph/propagation.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "base/bits.h"
#include "model/derivedpred.h"
#include "grounding/numeric.h"
#include "model/queries.h"

namespace plan_world {

namespace {

// Allocates one slot more than the vector holds, so an empty list still gets a buffer; the extra
// slot is not written, and callers keep the count in a separate field.
int32_t* ints(const std::vector<int>& v) {
  int32_t* a = tav_alloc<int32_t>(v.size() + 1, "test", 0);
  for (size_t i = 0; i < v.size(); i++) a[i] = v[i];
  return a;
}

bool has(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Fills the global fact, action, operator and rule tables from the World. Each action becomes its
// own operator with a single effect of the same index.
void build_model(const World& w) {
  const int n = w.num_facts;
  const int m = static_cast<int>(w.acts.size());
  gnum_ft_conn = gextended_ft_conn = n;
  RvR.num_ft_conn = n;
  // Bit vectors hold 32 entries per word; n / 32 + 1 covers every fact and adds a spare word when
  // n is a multiple of 32, so 5 facts take 1 word and 32 facts take 2.
  gnum_ft_block = n / 32 + 1;
  gnum_ef_conn = gextended_ef_conn = gnum_op_conn = m;
  gfirst_suspected_ef_conn = m;
  gnum_ef_block = m / 32 + 1;
  gft_conn = tav_alloc<FtConn>(static_cast<size_t>(n), "test", 0);
  gef_conn = tav_alloc<EfConn>(static_cast<size_t>(m) + 1, "test", 0);
  gop_conn = tav_alloc<OpConn>(static_cast<size_t>(m) + 1, "test", 0);
  for (int f = 0; f < n; f++) {
    FtConn& ft = gft_conn[f];
    ft.position = f;
    ft.fact_type = has(w.derived, f) ? FT_DERIVED : FT_ORDINARY;
    // Facts with no entry in fact_levels start at level 0.
    ft.level = f < static_cast<int>(w.fact_levels.size()) ? w.fact_levels[f] : 0;
    ft.ft_mutex = alloc_vect(static_cast<size_t>(gnum_ft_block));
    ft.ef_mutex = alloc_vect(static_cast<size_t>(gnum_ef_block));
    ft.tabu_step = -2000;
  }
  for (int a = 0; a < m; a++) {
    const Act& act = w.acts[a];
    EfConn& ef = gef_conn[a];
    ef.op = a;
    ef.position = a;
    ef.PC = ints(act.pre);
    ef.num_PC = static_cast<int>(act.pre.size());
    ef.A = ints(act.add);
    ef.num_A = static_cast<int>(act.add.size());
    ef.D = ints(act.del);
    ef.num_D = static_cast<int>(act.del.size());
    ef.level = act.first_level;
    ef.cost = act.cost;
    ef.duration = 1.0f;
    ef.split_mark = SPLIT_MARK_NONE;
    ef.start_part = ef.end_part = -1;
    ef.lambda_prec = ef.lambda_me = 1.0f;
    ef.tabu_step = -2000;
    ef.dur_var = -1;
    // An action counts as durative when it is flagged so or has any over-all or end condition or
    // any at-start effect; only then does it get its special facts, and the run is marked as
    // having durative actions.
    const bool durative = act.durative || !act.pre_overall.empty() || !act.pre_end.empty() ||
                          !act.add_start.empty() || !act.del_start.empty();
    if (durative) {
      ef.sf = tav_alloc<SpecialFacts>(1, "test", 0);
      ef.sf->PC_overall = ints(act.pre_overall);
      ef.sf->num_PC_overall = static_cast<int>(act.pre_overall.size());
      ef.sf->PC_end = ints(act.pre_end);
      ef.sf->num_PC_end = static_cast<int>(act.pre_end.size());
      ef.sf->A_start = ints(act.add_start);
      ef.sf->num_A_start = static_cast<int>(act.add_start.size());
      ef.sf->D_start = ints(act.del_start);
      ef.sf->num_D_start = static_cast<int>(act.del_start.size());
      RvR.durative_actions = 1;
    }
    ef.ft_mutex = alloc_vect(static_cast<size_t>(gnum_ft_block));
    // The mutex row is the listed mutex facts plus the end deletes, plus the at-start deletes
    // unless the act asks for them to be left out of the rows. Each pair is set in both
    // directions, so the action's fact row and the fact's action row agree; a fact listed twice
    // only sets the same bit again.
    std::vector<int> mutex = act.mutex;
    mutex.insert(mutex.end(), act.del.begin(), act.del.end());
    if (!act.unlisted_start_deletes) mutex.insert(mutex.end(), act.del_start.begin(), act.del_start.end());
    for (int f : mutex) {
      set_bit(ef.ft_mutex, static_cast<size_t>(f));
      set_bit(gft_conn[f].ef_mutex, static_cast<size_t>(a));
    }
    gop_conn[a].E = ints({a});
    gop_conn[a].num_E = 1;
  }

  // Derived rules.
  gnum_dp_conn = static_cast<int>(w.rules.size());
  gnum_dp_block = gnum_dp_conn / 32 + 1;
  gdp_conn = tav_alloc<DpConn>(w.rules.size() + 1, "test", 0);
  for (int r = 0; r < gnum_dp_conn; r++) {
    const Rule& rule = w.rules[r];
    DpConn& dp = gdp_conn[r];
    dp.id = r;
    dp.PC = ints(rule.body);
    dp.num_PC = static_cast<int>(rule.body.size());
    dp.add = rule.add;
    dp.del = rule.del;
  }
  // Per-fact indexes of the rules: those with the fact in their body, those adding it and those
  // deleting it. A fact no rule touches gets three empty lists.
  for (int f = 0; f < n; f++) {
    std::vector<int> pc, adds, dels;
    for (int r = 0; r < gnum_dp_conn; r++) {
      if (has(w.rules[r].body, f)) pc.push_back(r);
      if (w.rules[r].add == f) adds.push_back(r);
      if (w.rules[r].del == f) dels.push_back(r);
    }
    gft_conn[f].dp_PC = ints(pc);
    gft_conn[f].num_dp_PC = static_cast<int>(pc.size());
    gft_conn[f].dp_A = ints(adds);
    gft_conn[f].num_dp_A = static_cast<int>(adds.size());
    gft_conn[f].dp_D = ints(dels);
    gft_conn[f].num_dp_D = static_cast<int>(dels.size());
  }
  invalidate_derived_rule_index();
  // Marking derived predicates as appearing in preconditions makes check verify derived truth at
  // every level rather than only at the goal level.
  if (gnum_dp_conn > 0) {
    RvR.derived_predicates = 1;
    RvR.derived_preds_in_preconds = 1;
  }
  // No numeric variables are used, so snapshot prints no numeric state.
  gnum_comp_var = 0;
  gnum_block_compvar = 1;
  goptimization_exp = -1;
}

// Goals needed at the goal level and initial facts carried up from level 0,
// as a restart enters them.
void build_graph(const World& w) {
  // Clears every level pointer up to and including MAX_PLAN_LENGTH, the no-op free list and the
  // removal chains, so nothing from an earlier build is reached.
  for (int i = 0; i <= MAX_PLAN_LENGTH; i++) vectlevel[i] = temp_vectlevel[i] = nullptr;
  noop_free_list = nullptr;
  clear_remove_act_chains();
  RvR.input_plan_act_left = tav_alloc<int32_t>(w.acts.size() + 1, "test", 0);
  // Creates levels 0 to length; the goal level ends up at RvR.curr_plan_length. With no action
  // placed yet, level 0 and the goal level are linked to each other directly, which is what
  // check's prev and next walk expects of an empty plan.
  create_first_levels(w.length + 1);
  const int g = RvR.curr_plan_length;
  vectlevel[0]->next = &vectlevel[g]->level;
  vectlevel[g]->prev = &vectlevel[0]->level;
  note_level_layout_changed();
  for (int l = 0; l <= g; l++)
    for (int f = 0; f < w.num_facts; f++) vectlevel[l]->fact[f].time_f = vectlevel[l]->noop[f].time_f = -2.0f;

  num_try = -2000;
  GraphLevel* goal = vectlevel[g];
  // Goals are entered before the initial facts: each is needed and used at the goal level, listed
  // as unsupported, marked in the precondition and false-critical vectors, and its need is carried
  // down the no-ops. The initial-fact loop then finds that need at level 0 and moves the fact from
  // false-critical to true-critical.
  for (int f : w.goals) {
    FactNode* node = &goal->fact[f];
    node->w_is_goal = 1;
    node->w_is_used = 1;
    insert_unsup_fact(node);
    set_bit(goal->prec_vect, static_cast<size_t>(f));
    set_bit(goal->false_crit_vect, static_cast<size_t>(f));
    backward_precond_propagation(node);
  }
  goal->num_prec = static_cast<int>(w.goals.size());
  RvR.num_false_needed = static_cast<int>(w.goals.size());

  GraphLevel* zero = vectlevel[0];
  // Each initial fact is made true at level 0, its derived predicates are computed, and its truth
  // is carried up the no-ops before its time is set to 0.
  for (int f : w.initial) {
    FactNode* node = &zero->fact[f];
    node->w_is_true = 1;
    calc_new_derived_predicates(f, 0, 1, nullptr);
    set_bit(zero->fact_vect, static_cast<size_t>(f));
    if (node->w_is_goal > 0) {
      set_bit(zero->true_crit_vect, static_cast<size_t>(f));
      clear_bit(zero->false_crit_vect, static_cast<size_t>(f));
    }
    forward_noop_propagation(f, 0);
    node->time_f = 0.0f;
  }
  zero->num_fact = static_cast<int>(w.initial.size());
  num_try = 1;
}

// Formats one failure line of check's report.
void fail(std::ostringstream& out, int l, int f, const char* what) {
  out << "level " << l << " fact " << f << ": " << what << "\n";
}

}  // namespace

// Starts every world from value-initialized RvR and command-line settings, then applies the preset
// defaults and silences output and search info.
void build(const World& w) {
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  RvR.verbose = 0;
  RvR.info_search = 0;
  build_model(w);
  build_graph(w);
}

// Returns (level, action) pairs in level order; the goal level is never read, and a level whose
// action position is negative is empty.
std::vector<std::pair<int, int>> plan() {
  std::vector<std::pair<int, int>> p;
  for (int l = 0; l < RvR.curr_plan_length; l++)
    if (vectlevel[l]->action.position >= 0) p.emplace_back(l, vectlevel[l]->action.position);
  return p;
}

// Returns one line per broken invariant, empty when all hold. The rule that a fact is listed
// unsupported exactly when it is used and false is checked only in plain runs, without durative
// actions or derived predicates; strict_truth adds the need balance and the support checks.
std::string check(bool strict_truth) {
  std::ostringstream out;
  const int g = RvR.curr_plan_length;
  const bool plain = !RvR.durative_actions && !RvR.derived_predicates;
  int actions = 0;
  for (int l = 0; l <= g; l++) {
    const GraphLevel* lev = vectlevel[l];
    if (lev->level != l) out << "level " << l << ": number " << lev->level << "\n";
    const ActionNode& act = lev->action;
    const bool holds = act.position >= 0;
    // A goal action is no step of the plan and is not counted.
    if (holds && !is_artificial_action(act.position)) actions++;
    if (l == g && holds) out << "goal level holds an action\n";
    // A slot holds an action exactly when its use counter is 1 and the level counts one action.
    if (holds != (act.w_is_used == 1) || holds != (lev->num_actions == 1))
      out << "level " << l << ": action slot counters\n";
    if (holds && (act.w_is_goal < 0 || act.w_is_goal > 1)) out << "level " << l << ": action need " << act.w_is_goal << "\n";
    if (act.being_updated) out << "level " << l << ": action left being updated\n";
    // Each no-op chain lists a fact at most once, and a level without an action must have no
    // chains.
    for (const IntList* chain : {act.noop_add_not_in, act.noop_prec_not_in}) {
      std::set<int> seen;
      for (const IntList* c = chain; c != nullptr; c = c->next)
        if (!seen.insert(c->item).second) out << "level " << l << ": fact " << c->item << " twice in a chain\n";
      if (!holds && chain != nullptr) out << "level " << l << ": chain without action\n";
    }
    for (int f = 0; f < gnum_ft_conn; f++) {
      const FactNode& n = lev->fact[f];
      const size_t b = static_cast<size_t>(f);
      if (n.w_is_goal < 0 || n.w_is_true < 0 || n.w_is_used < 0) fail(out, l, f, "negative counter");
      // Each vector bit mirrors its counters: true-critical means needed with exactly one support,
      // so a needed fact with two supports is in neither critical vector.
      if (test_bit(lev->prec_vect, b) != (n.w_is_goal > 0)) fail(out, l, f, "prec_vect");
      if (test_bit(lev->fact_vect, b) != (n.w_is_true > 0)) fail(out, l, f, "fact_vect");
      if (test_bit(lev->true_crit_vect, b) != (n.w_is_goal > 0 && n.w_is_true == 1)) fail(out, l, f, "true_crit_vect");
      if (test_bit(lev->false_crit_vect, b) != (n.w_is_goal > 0 && n.w_is_true == 0)) fail(out, l, f, "false_crit_vect");
      if (n.prec_mark != 0) fail(out, l, f, "prec_mark left");
      if (n.w_is_used > 0 && n.w_is_goal <= 0) fail(out, l, f, "used but not needed");
      // A listed fact's back position must point at an entry of its own list naming the same fact
      // and level.
      if (n.false_position >= 0) {
        // A timed fact's back position is in the timed list.
        const bool timed = gft_conn[f].fact_type == FT_TIMED;
        Inconsistence* const* list = timed ? unsup_tmd_facts : unsup_fact;
        const int count = timed ? RvR.num_unsup_tmd_facts : RvR.num_unsup_fact;
        if (n.false_position >= count || *list[n.false_position]->level != l || list[n.false_position]->fact != f)
          fail(out, l, f, "stale back position");
      }
      if (plain && (n.w_is_used > 0 && n.w_is_true == 0) != (n.false_position >= 0))
        fail(out, l, f, "unsupported fact listed iff used and false");
      // The goal level has no no-ops, so the no-op checks stop there.
      if (l == g) continue;
      const NoopNode& noop = lev->noop[f];
      if (noop.w_is_goal < 0 || noop.w_is_goal > 1 || noop.w_is_used < 0) fail(out, l, f, "no-op counter");
      if (test_bit(lev->noop_act_vect, b) != (noop.w_is_used > 0)) fail(out, l, f, "noop_act_vect");
      if (test_bit(lev->noop_prec_act_vect, b) != (noop.w_is_goal > 0)) fail(out, l, f, "noop_prec_act_vect");
      if (noop.w_is_goal > 0 && vectlevel[l + 1]->fact[f].w_is_goal <= 0) fail(out, l, f, "no-op carries a need nobody has");
      if (!holds && noop.w_is_overall != 0) fail(out, l, f, "no-op code without action");
      if (noop.false_position >= 0 &&
          (noop.false_position >= RvR.num_treated_c_l || treated_c_l[noop.false_position]->fact != f ||
           *treated_c_l[noop.false_position]->level != l))
        fail(out, l, f, "stale threat position");
      // A fact's need must equal its uses by the level's action plus the need its no-op carries up
      // plus its rule needs.
      if (strict_truth && n.w_is_goal != n.w_is_used + noop.w_is_goal + n.w_is_dp_goal)
        fail(out, l, f, "needs differ from uses");
      if (!strict_truth || RvR.derived_predicates) continue;
      // Supports are the no-op when it carries the fact and the action's end
      // adds. By the code of the action's touch: untouched no-ops are in use
      // while the fact holds and no mutex action breaks them; an at-start add
      // keeps its no-op in use (carrying unless deleted at end); an at-start
      // delete takes it out of use; an end delete leaves it in use while the
      // fact holds, carrying nothing.
      const FactNode& up = vectlevel[l + 1]->fact[f];
      const int code = noop.w_is_overall;
      // With ADD_START_DEL_END the no-op stays in use but carries nothing, so the fact above is
      // false unless the action end-adds it; HOLD at level 1 leaves P false at level 2 this way.
      const bool carried = noop.w_is_used > 0 && code != ADD_START_DEL_END && code != NADD_DEL;
      const int supports = (carried ? 1 : 0) + (holds && is_fact_in_additive_effects(act.position, f) ? 1 : 0);
      if (up.w_is_true != supports) fail(out, l + 1, f, "supports differ from no-op plus adds");
      bool in_use = n.w_is_true > 0;
      if (code == 0) in_use = in_use && check_mutex_noop(f, l) < 0;
      if (code == ADD_START || code == ADD_START_DEL_END) in_use = true;
      if (code == DEL_START || code == DEL_START_ADD_END) in_use = false;
      if ((noop.w_is_used > 0) != in_use) fail(out, l, f, "no-op use differs from truth");
    }
  }
  // Derived facts hold exactly where one of their rules fires; the rule
  // counters count the missing preconditions; a derived fact's rule count
  // is the number of its firing rules. When no action needs a derived fact
  // only the goal level is kept.
  for (int l = RvR.derived_preds_in_preconds ? 0 : g; RvR.derived_predicates && l <= g; l++) {
    const GraphLevel* lev = vectlevel[l];
    std::vector<int> firing(static_cast<size_t>(gnum_ft_conn), 0);
    for (int r = 0; r < gnum_dp_conn; r++) {
      int missing = 0;
      for (int k = 0; k < gdp_conn[r].num_PC; k++) missing += !test_bit(lev->fact_vect, gdp_conn[r].PC[k]);
      if (missing != lev->dp_num_prec[r]) out << "level " << l << " rule " << r << ": counter\n";
      // Only a rule with a non-negative add counts as firing for that fact.
      if (missing == 0 && gdp_conn[r].add >= 0) firing[gdp_conn[r].add]++;
    }
    for (int f = 0; f < gnum_ft_conn; f++) {
      if (gft_conn[f].fact_type != FT_DERIVED) continue;
      if (test_bit(lev->fact_vect, f) != (firing[f] > 0)) fail(out, l, f, "derived truth differs from its rules");
      if (lev->fact[f].w_is_dp_true != firing[f]) {
        fail(out, l, f, "rule count differs from firing rules");
        out << "  count " << lev->fact[f].w_is_dp_true << " firing " << firing[f] << " true " << lev->fact[f].w_is_true << "\n";
      }
    }
  }
  // Compares the counted plan actions, artificial goal actions excluded, with the kept total.
  if (actions != RvR.num_plan_actions) out << "plan action count " << RvR.num_plan_actions << " vs " << actions << "\n";
  for (int i = 0; i < RvR.num_unsup_fact; i++) {
    const Inconsistence* e = unsup_fact[i];
    if (e->kind != UNSUP_FACT || vectlevel[*e->level]->fact[e->fact].false_position != i)
      out << "unsup_fact entry " << i << " back position\n";
  }
  for (int i = 0; i < RvR.num_treated_c_l; i++) {
    const Inconsistence* e = treated_c_l[i];
    if (e->kind != TREATED_FACT || vectlevel[*e->level]->noop[e->fact].false_position != i)
      out << "treated_c_l entry " << i << " back position\n";
  }
  // Links between levels that hold actions.
  int below = 0;
  for (int l = 1; l <= g; l++) {
    if (get_prev(l) != below) out << "level " << l << ": prev " << get_prev(l) << " vs " << below << "\n";
    if (vectlevel[l]->action.position >= 0) below = l;
  }
  int above = g;
  for (int l = g - 1; l >= 0; l--) {
    if (get_next(l) != above) out << "level " << l << ": next " << get_next(l) << " vs " << above << "\n";
    if (vectlevel[l]->action.position >= 0) above = l;
  }
  return out.str();
}

// Lists, per level from 0 to the goal level, the indices of the true facts in ascending order.
std::vector<std::vector<int>> truths() {
  std::vector<std::vector<int>> t;
  for (int l = 0; l <= RvR.curr_plan_length; l++) {
    std::vector<int> v;
    for (int f = 0; f < gnum_ft_conn; f++)
      if (test_bit(vectlevel[l]->fact_vect, static_cast<size_t>(f))) v.push_back(f);
    t.push_back(v);
  }
  return t;
}

// Recomputes truths from the initial set by applying, at each level holding an action, its end
// deletes and then its end adds, so a fact both deleted and added stays true. At-start effects and
// derived rules are not applied.
std::vector<std::vector<int>> replay(const std::vector<int>& initial) {
  std::set<int> state(initial.begin(), initial.end());
  std::vector<std::vector<int>> t;
  for (int l = 0; l <= RvR.curr_plan_length; l++) {
    t.emplace_back(state.begin(), state.end());
    if (l == RvR.curr_plan_length) break;
    const int a = vectlevel[l]->action.position;
    if (a < 0) continue;
    const EfConn& ef = gef_conn[a];
    for (int i = 0; i < ef.num_D; i++) state.erase(ef.D[i]);
    for (int i = 0; i < ef.num_A; i++) state.insert(ef.A[i]);
  }
  return t;
}

// Prints counters, vectors, action slots and per-fact state level by level. Back positions are
// reduced to whether they are set, since their indices can differ after a round trip while the
// graph is the same.
std::string snapshot() {
  std::ostringstream out;
  const int g = RvR.curr_plan_length;
  auto words = [&](const char* name, const uint32_t* v, int n) {
    out << name;
    for (int i = 0; i < n; i++) out << ' ' << v[i];
    out << '\n';
  };
  out << "length " << g << " actions " << RvR.num_plan_actions << " distance " << RvR.plan_distance << "\n";
  for (int l = 0; l <= g; l++) {
    const GraphLevel* lev = vectlevel[l];
    out << "L" << l << '\n';
    words("prec", lev->prec_vect, gnum_ft_block);
    words("fact", lev->fact_vect, gnum_ft_block);
    words("tcrit", lev->true_crit_vect, gnum_ft_block);
    words("fcrit", lev->false_crit_vect, gnum_ft_block);
    words("noop", lev->noop_act_vect, gnum_ft_block);
    words("nprec", lev->noop_prec_act_vect, gnum_ft_block);
    if (RvR.derived_predicates) {
      words("rules", lev->dp_rules_vect, gnum_dp_block);
      for (int r = 0; r < gnum_dp_conn; r++) out << ' ' << lev->dp_num_prec[r];
      out << '\n';
    }
    const ActionNode& a = lev->action;
    out << "act " << a.position << ' ' << a.w_is_goal << ' ' << a.w_is_used << ' ' << a.time_f << ' '
        << int(a.input_plan_act) << '\n';
    for (int f = 0; f < gnum_ft_conn; f++) {
      const FactNode& n = lev->fact[f];
      const NoopNode& o = lev->noop[f];
      // Times count where the fact holds or the no-op is in use; elsewhere
      // they are leftovers that nothing reads.
      out << f << ": " << n.w_is_goal << ' ' << n.w_is_dp_goal << ' ' << n.w_is_used << ' ' << n.w_is_true << ' '
          << n.w_is_dp_true << ' ' << n.prec_mark << ' ' << (n.false_position >= 0);
      if (n.w_is_true > 0) out << ' ' << n.time_f << ' ' << n.action_f;
      out << " | " << o.w_is_goal << ' ' << o.w_is_used << ' ' << o.w_is_overall << ' ' << (o.false_position >= 0);
      if (o.w_is_used > 0) out << ' ' << o.time_f << ' ' << o.action_f;
      out << '\n';
    }
    for (int c = 0; c < gnum_comp_var; c++) {
      const LevelNumericState& s = lev->numeric;
      out << "cv" << c << ": " << s.values[c] << ' ' << s.values_after_start[c] << ' ' << s.w_is_goal[c] << ' '
          << s.w_is_used[c] << ' ' << (s.false_position[c] >= 0) << '\n';
    }
  }
  // The three lists are gathered in one ordered set, so two snapshots match whenever the lists
  // hold the same entries in any order; their sizes are printed separately.
  std::set<std::tuple<int, int, int, int>> lists;
  for (int i = 0; i < RvR.num_unsup_fact; i++)
    lists.insert({4, unsup_fact[i]->fact, *unsup_fact[i]->level, unsup_fact[i]->action});
  for (int i = 0; i < RvR.num_treated_c_l; i++)
    lists.insert({3, treated_c_l[i]->fact, *treated_c_l[i]->level, treated_c_l[i]->action});
  for (int i = 0; i < RvR.num_unsup_num_fact; i++)
    lists.insert({5, unsup_num_fact[i]->fact, *unsup_num_fact[i]->level, unsup_num_fact[i]->action});
  out << "lists " << RvR.num_unsup_fact << ' ' << RvR.num_treated_c_l << ' ' << RvR.num_unsup_num_fact << '\n';
  for (const auto& [k, f, l, a] : lists) out << k << ' ' << f << ' ' << l << ' ' << a << '\n';
  // Ends with the per-action input_plan_act_left counters.
  for (int a = 0; a < gnum_ef_conn; a++) out << RvR.input_plan_act_left[a] << ' ';
  out << '\n';
  return out.str();
}

namespace key {

// Builds a small key-and-door model: eight actions, several with first levels above 0, starting
// from AT_A with AT_C as the only goal; fact_levels gives the first level of each fact.
World key_world(int length) {
  World w;
  w.num_facts = NUM_FACTS;
  w.acts = {
      {.pre = {AT_A}, .add = {AT_B}, .del = {AT_A}},
      {.pre = {AT_B}, .add = {AT_A}, .del = {AT_B}, .first_level = 1},
      {.pre = {AT_B, OPEN}, .add = {AT_C}, .del = {AT_B}, .first_level = 2},
      {.pre = {AT_A}, .add = {HAS_KEY}},
      {.pre = {AT_B, HAS_KEY}, .add = {OPEN}, .first_level = 1},
      {.pre = {AT_C}, .add = {AT_B}, .del = {AT_C}, .first_level = 3},
      {.pre = {HAS_KEY}, .del = {HAS_KEY}, .first_level = 1},
      {.del = {HAS_KEY}},
  };
  w.fact_levels = {0, 1, 3, 1, 2};
  w.initial = {AT_A};
  w.goals = {AT_C};
  w.length = length;
  return w;
}

}  // namespace key

}  // namespace plan_world
