/*
 * Prepares grounded actions for temporal search: it computes each action's duration and cost,
 * finds numeric variables that no action can change and folds them into constants, sets the time
 * and cost weights of the metric, moves at-end and over-all preconditions into special lists, and
 * splits actions into a start part and an end part. calc_cost_of_actions applies each action's
 * numeric effects to gcomp_var_value and then restores the values from a snapshot, so every action
 * is costed from the same state. propagate_inertias runs set_inertial_vars first and then records,
 * for each duration that is not constant, the variables it reads. Splitting appends the two parts
 * after gnum_ef_conn in gef_conn, and links them with a new fact that the start part adds and the
 * end part requires and lists in its D_start.
 */
#include "model/durations.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/inst_final.h"
#include "grounding/relevant.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "grounding/plops.h"
#include "pddl/memory.h"

// Shared scratch of max_num_value entries, reallocated by propagate_inertias and filled with the
// variables read by the last variable duration examined, cut off at max_num_value.
int32_t* tmp_dur_rvals = nullptr;
// Number of 32-bit words needed for a set over the extended actions: gextended_ef_conn / 32 + 1,
// so 64 records give 3.
int gextended_ef_block = 0;

namespace {

const char* kModule = "inst_utils";

// min_action_time is seeded only on the first call, so later calls over further ranges of actions
// keep lowering the same running minimum.
bool durations_done_once = false;

// Tracing needs verbose output and an info_search level above the given one.
bool trace_on(int level) { return RvR.info_search > level && RvR.verbose; }

// The records grow ten at a time while actions are split, and a reallocation
// may copy all of them: the clock is polled by the bytes moved (a unit per
// 4 KB), or splitting thousands of actions reads it far too seldom.
template <typename T>
T* grow_records(T* array, int old_count, int new_count) {
  cpu_limit_poll(1 + (uint32_t)((size_t)old_count * sizeof(T) / 4096));
  T* p = static_cast<T*>(tav_realloc(array, new_count, sizeof(T), kModule, __LINE__));
  // Only the added tail is zeroed: growing from 20 to 30 records clears records 20 to 29, so their
  // pointers and counters start at null and zero.
  memset(static_cast<void*>(p + old_count), 0, sizeof(T) * (new_count - old_count));
  return p;
}

// Allocates n + extra slots but copies only n, so the extra slots can take entries appended later,
// as the split precondition added to a start part.
int32_t* copy_list(const int32_t* list, int n, int extra) {
  int32_t* c = tav_alloc<int32_t>(n + extra, kModule, __LINE__);
  // With n of 0 the source may be null, as when a split action has no special facts.
  if (n > 0) memcpy(c, list, sizeof(int32_t) * n);
  return c;
}

}  // namespace

float snap_cost(float cost) {
  // A cost within 1e-6 of 0.1 in magnitude is replaced by exactly 0.1f, e.g. 0.1000004 gives 0.1f.
  if (fabs(fabs(static_cast<double>(cost)) - 0.1) < 1e-6) return 0.1f;
  return cost;
}

// Accepts only a duration of the form (and c ...) or c, where c is a duration constraint on an
// equality with two operands, and returns the second operand; anything else, including a missing
// operator or duration, is fatal.
const PlNode* duration_rhs_of(int ef) {
  const PlOperator* plop = gef_conn[ef].plop;
  const PlNode* d = plop != nullptr ? plop->duration : nullptr;
  const PlNode* constraint = d != nullptr && d->connective == AND ? d->children : d;
  const PlNode* comparison = constraint != nullptr && constraint->connective == DURATION_CONSTRAINT ? constraint->children : nullptr;
  if (comparison == nullptr || comparison->connective != EQUAL || comparison->children == nullptr ||
      comparison->children->next == nullptr) {
    tav_fatal(stdout, 1, "\n\nDuration inequalities are not supported by this version\n");
  }
  return comparison->children->next;
}

// ---------------------------------------------------------------------------
// Durations and costs

void calc_duration_of_actions(int from, int to) {
  // The durative flag is only ever set here, by any loaded operator that has a duration.
  for (const PlOperator* o = gloaded_pl2ops; o != nullptr; o = o->next)
    if (o->duration != nullptr) RvR.durative_actions = 1;
  if (!durations_done_once) {
    // FLT_MAX lets the first real duration become the minimum; without durations every action
    // takes 1.
    RvR.min_action_time = RvR.durative_actions ? FLT_MAX : 1.0f;
    durations_done_once = true;
  }
  for (int ef = from; ef < to; ef++) {
    cpu_limit_poll();
    if (is_artificial_action(ef)) {
      // A goal action takes no time, and it is no action of the domain to
      // give the shortest duration.
      gef_conn[ef].duration = 0.0f;
      continue;
    }
    // In a durative problem, an action whose operator has no duration keeps whatever duration its
    // record already holds.
    if (!RvR.durative_actions) {
      gef_conn[ef].duration = 1.0f;
    } else if (gef_conn[ef].plop != nullptr && gef_conn[ef].plop->duration != nullptr) {
      // A negative index means the right-hand side is no composite variable.
      int k = index_in_cvars_of_expression(duration_rhs_of(ef), ef);
      if (k < 0) tav_fatal(stdout, 1, "\n\nDuration inequalities are not supported by this version\n");
      float d = eval_comp_var(&gcomp_var[k], k, gcomp_var_value);
      gef_conn[ef].dur_var = k;
      // A duration that is no finite number (a division by zero) or too large
      // to count in units of 1/10000 cannot be rounded.
      if (!std::isfinite(d)) {
        tav_fatal(stdout, 1, "\n\nThe duration of action %s is not a finite number (%f)\n",
                  print_op_name_string(ef, temp_name), static_cast<double>(d));
      }
      // The limit leaves room for rounding in units of 1/10000: a duration of 1e15 gives 1e19,
      // over LONG_MAX / 2 on a 64-bit long, and is refused.
      if (fabs(static_cast<double>(d)) * 10000.0 >= static_cast<double>(LONG_MAX) / 2) {
        tav_fatal(stdout, 1, "\n\nThe duration of action %s is too large (%f)\n",
                  print_op_name_string(ef, temp_name), static_cast<double>(d));
      }
      gef_conn[ef].duration = round_duration(d);
    }
    // Artificial actions skip this step, so only domain actions set the shortest duration.
    if (gef_conn[ef].duration < RvR.min_action_time) RvR.min_action_time = gef_conn[ef].duration;
  }
}

void calc_cost_of_actions(int from, int to) {
  if (trace_on(1)) printf("\n\nCOST OF ACTIONS FROM %d TO %d", from, to);
  // Each numeric action is costed by applying its effects and restoring from this snapshot; m0 is
  // the metric's value before any effect.
  memcpy(gcomp_var_value_before, gcomp_var_value, sizeof(float) * gnum_comp_var);
  float m0 = 0.0f;
  const int g = goptimization_exp;
  if (g >= 0) m0 = eval_comp_var(&gcomp_var[g], g, gcomp_var_value_before);
  for (int ef = from; ef < to; ef++) {
    cpu_limit_poll();
    float cost = 0.0f;
    if (!gef_conn[ef].is_numeric) {
      // Without numeric effects, an action costs 0.1 under a metric and 1 without one, negated
      // when maximizing.
      cost = RvR.has_metric ? 0.1f : 1.0f;
      if (RvR.maximize) cost = -cost;
    } else {
      apply_numeric_effects_of_efconn(ef);
      int relevant = cvar_modified_by_ef_conn(ef);
      if (!RvR.has_metric) cost = 1.0f;
      else if (relevant && g >= 0) cost = eval_comp_var(&gcomp_var[g], g, gcomp_var_value) - m0;
      else cost = 0.1f;
      // The restore must come before the next action, or its effects would add to this one's.
      memcpy(gcomp_var_value, gcomp_var_value_before, sizeof(float) * gnum_comp_var);
      if (RvR.maximize && cost > 0) cost = -cost;
    }
    gef_conn[ef].cost = snap_cost(cost);
  }
  if (trace_on(1)) {
    for (int ef = from; ef < to; ef++) {
      printf("\n\nAzione : %d : %s : COST : %.2f : DUR : %.2f", ef, print_op_name_string(ef, temp_name),
             static_cast<double>(gef_conn[ef].cost), static_cast<double>(gef_conn[ef].duration));
    }
  }
}

void calc_cost_of_cond_actions() {
  // Conditional effects are refused when the domain is read: none to cost.
}

// ---------------------------------------------------------------------------
// Inertia

void set_inertial_vars() {
  // Repeats until a pass marks nothing, since a compound node may come before its operands in
  // index order: a sum at index 7 over nodes 9 and 10 is marked only on the pass after those two.
  bool changed = true;
  // A negative operand index counts as not inertial.
  auto inertial = [](int k) { return k >= 0 && test_bit(gis_inertial, k); };
  // Folding is final, so a variable that a suspected group changes stays
  // variable even while that group is not modelled yet: the mutex
  // computation may take the group in later.
  std::vector<uint8_t> held(gnum_comp_var > 0 ? gnum_comp_var : 1, 0);
  mark_vars_changed_by_suspected_groups(held.data(), gnum_comp_var);
  while (changed) {
    changed = false;
    // Indices below 3 are never marked by this loop.
    for (int i = 3; i < gnum_comp_var; i++) {
      if (test_bit(gis_inertial, i)) continue;
      const CompositeNumVar& c = gcomp_var[i];
      bool mark = false;
      switch (c.op) {
        case FIX_NUMBER:
          mark = true;
          break;
        case VARIABLE_OP:
          // A plain variable is inertial only when no effect list changes it and no suspected
          // group holds it.
          mark = c.increased_by == nullptr && c.decreased_by == nullptr && c.cond_increased_by == nullptr &&
                 c.cond_decreased_by == nullptr && c.changed_by == nullptr && !held[i];
          break;
        case MUL_OP:
        case DIV_OP:
        case MINUS_OP:
        case PLUS_OP:
        case LESS_THAN_OP:
        case LESS_THAN_OR_EQUAL_OP:
        case EQUAL_OP:
        case GREATER_THAN_OP:
        case GREATER_OR_EQUAL_OP:
          mark = inertial(c.first_op) && inertial(c.second_op);
          break;
        case UMINUS_OP:
        case MINIMIZE_OP:
        case MAXIMIZE_OP:
          mark = inertial(c.first_op);
          break;
        default:
          break;
      }
      if (mark) {
        set_bit(gis_inertial, i);
        changed = true;
      }
    }
  }
}

namespace {
// Collects the variable indices read by one duration expression, without removing duplicates.
std::vector<int32_t> dur_rvals_scratch;
}

// Walks the expression tree by recursing on the first operand and looping on the second; a
// constant ends a branch, a variable node records its first_op, a negative index ends the walk,
// and any other operation is fatal.
void set_used_vars_in_duration_exp(int ef, int n) {
  (void)ef;
  while (n >= 0) {
    const CompositeNumVar& c = gcomp_var[n];
    switch (c.op) {
      case FIX_NUMBER:
        return;
      case VARIABLE_OP:
        dur_rvals_scratch.push_back(c.first_op);
        return;
      case MUL_OP:
      case DIV_OP:
      case MINUS_OP:
      case UMINUS_OP:
      case PLUS_OP:
      case EQUAL_OP:
        set_used_vars_in_duration_exp(ef, c.first_op);
        n = c.second_op;
        break;
      default:
        tav_fatal(stdout, 1, "\n\nwrong cvar\n");
    }
  }
}

void propagate_inertias() {
  // The duration-variable scratch grows with the walk; tmp_dur_rvals keeps
  // its documented size for readers of the shared scratch.
  free(tmp_dur_rvals);
  tmp_dur_rvals = tav_alloc<int32_t>(max_num_value, kModule, __LINE__);
  free(RvR.bit_vect_variable_cost_actions);
  RvR.bit_vect_variable_cost_actions = alloc_ef_set();

  set_inertial_vars();
  // Folds every inertial node that is not already a constant into a constant, keeping its
  // operation in orig_op; an effect operation or one beyond MAXIMIZE_OP cannot be folded and is
  // fatal.
  for (int i = 0; i < gnum_comp_var; i++) {
    if (!test_bit(gis_inertial, i) || gcomp_var[i].op == FIX_NUMBER) continue;
    CompositeNumVar& c = gcomp_var[i];
    if (is_effect_op(c.op) || c.op > MAXIMIZE_OP) {
      tav_fatal(stdout, 1, "\n\nOP not supported by Propagate_inertias\n");
    }
    c.orig_op = c.op;
    c.op = FIX_NUMBER;
    // A folded node keeps no list of the nodes that use it.
    if (c.affects != nullptr) trash_IntList(c.affects);
    c.affects = nullptr;
  }

  RvR.variable_durations = 0;
  for (int ef = 0; ef < gnum_ef_conn; ef++) {
    cpu_limit_poll();
    EfConn* e = &gef_conn[ef];
    // Reset for every action, so only actions whose duration variable is not inertial end with a
    // list of duration reads.
    e->num_dur_rvals = 0;
    e->dur_rvals = nullptr;
    if (e->has_duration && e->dur_var >= 0 && !test_bit(gis_inertial, e->dur_var)) {
      RvR.variable_durations = 1;
      dur_rvals_scratch.clear();
      set_used_vars_in_duration_exp(ef, e->dur_var);
      e->num_dur_rvals = static_cast<int32_t>(dur_rvals_scratch.size());
      // The action gets its own copy of the collected reads, since the scratch is cleared for the
      // next action.
      e->dur_rvals = tav_alloc<int32_t>(dur_rvals_scratch.size(), kModule, __LINE__);
      if (!dur_rvals_scratch.empty())
        memcpy(e->dur_rvals, dur_rvals_scratch.data(), sizeof(int32_t) * dur_rvals_scratch.size());
      for (size_t i = 0; i < dur_rvals_scratch.size() && static_cast<int>(i) < max_num_value; i++)
        tmp_dur_rvals[i] = dur_rvals_scratch[i];
      // The duration reads values that actions change: the action takes part
      // in the numeric interference tests (its duration reads are in r_vals)
      // even without numeric conditions or effects of its own.
      if (!dur_rvals_scratch.empty()) {
        e->is_numeric = 1;
        if (RvR.bit_vect_numeric_actions != nullptr) set_bit(RvR.bit_vect_numeric_actions, (size_t)ef);
      }
    }
    // An action whose metric variables include any non-inertial one has a cost that can change and
    // gets a bit in the variable-cost set.
    for (IntList* l = e->metric_vars; l != nullptr; l = l->next) {
      if (!test_bit(gis_inertial, l->item)) {
        set_bit(RvR.bit_vect_variable_cost_actions, ef);
        break;
      }
    }
    check_cvar_modified_by_ef_conn(ef);
  }
}

void set_cost_and_time_coeffs() {
  // Only the first node that uses variable 1 decides the weights; with no user, time weighs 0 and
  // cost 1.
  const IntList* users = gcomp_var[1].affects;
  if (users == nullptr) {
    RvR.wtime = 0.0f;
    RvR.wcost = 1.0f;
    return;
  }
  RvR.temporal_problem = 1;
  const int u = users->item;
  const CompositeNumVar& node = gcomp_var[u];
  bool product = false;
  if (node.op == MUL_OP) {
    // Picks the operand of the product that is not variable 1, or -1 if neither operand is
    // variable 1.
    int other = node.first_op == 1 ? node.second_op : node.second_op == 1 ? node.first_op : -1;
    if (other >= 0 && gcomp_var[other].op == FIX_NUMBER) {
      product = true;
      RvR.wtime = gcomp_var_value[other];
    }
  }
  if (!product) RvR.wtime = 1.0f;
  // Cost weighs 0 when that node, or the node fed by the constant product, is a minimize;
  // otherwise wcost is left as it was. For example, minimize (* 2 v) with v as variable 1 gives
  // wtime 2 and wcost 0.
  bool only_time = node.op == MINIMIZE_OP ||
                   (product && node.affects != nullptr && gcomp_var[node.affects->item].op == MINIMIZE_OP);
  if (only_time) RvR.wcost = 0.0f;
}

// ---------------------------------------------------------------------------
// Durative condition lists

void add_durative_preconditions(int ef) {
  const Action* a = gef_conn[ef].op >= 0 && gef_conn[ef].op < gnum_op_conn ? gop_conn[gef_conn[ef].op].action : nullptr;
  if (a == nullptr) return;
  const Fact* pre = nullptr;
  int n = 0;
  if (a->norm_operator != nullptr) {
    pre = a->norm_operator->preconds;
    n = a->norm_operator->num_preconds;
  } else if (a->pseudo_action != nullptr) {
    pre = a->pseudo_action->preconds;
    n = a->pseudo_action->num_preconds;
  }
  EfConn* e = &gef_conn[ef];
  // 1: the entry moves to the over-all or at-end list; 2: it is also a
  // condition at start and stays where it is as well. The connectivity
  // graph holds a fact once, whatever the times it is needed at.
  std::vector<uint8_t> marked(e->num_PC, 0);
  for (int i = 0; i < n; i++) {
    const int16_t tag = pre[i].time_spec;
    const bool later = tag == TIME_AT_END || tag == TIME_OVER_ALL;
    Fact f = pre[i];
    // A negative predicate is taken to have two arguments.
    int arity = f.predicate >= 0 ? garity[f.predicate] : 2;
    for (int x = 0; x < arity && x < MAX_ARITY; x++)
      if (f.args[x] < 0) f.args[x] = a->inst_table[~f.args[x]];
    f.time_spec = 0;
    for (int j = 0; j < e->num_PC; j++) {
      // Negative entries are numeric conditions, which have no fact to match.
      if (e->PC[j] < 0) continue;
      Fact g = relevant_fact_atom(e->PC[j]);
      g.time_spec = 0;
      if (!identical_fact(&f, &g)) continue;
      // An at-start condition keeps its entry in PC even if the same fact is also needed later.
      if (!later) {
        marked[j] = 2;
        break;
      }
      if (e->sf == nullptr) e->sf = new_SpecialFacts();
      if (tag == TIME_AT_END) append_to_list(&e->sf->PC_end, &e->sf->num_PC_end, e->PC[j]);
      else append_to_list(&e->sf->PC_overall, &e->sf->num_PC_overall, e->PC[j]);
      // A mark of 2 is never lowered, so the order of the at-start and later tags of one fact does
      // not matter.
      if (marked[j] == 0) marked[j] = 1;
      break;
    }
  }
  // Removes entries marked 1 by moving the last entry into their place, without advancing j so the
  // moved entry is checked too. For example, PC [a,b,c] marked [1,0,1] becomes [c,b], then [b].
  for (int j = 0; j < e->num_PC;) {
    if (marked[j] != 1) {
      j++;
      continue;
    }
    e->PC[j] = e->PC[e->num_PC - 1];
    marked[j] = marked[e->num_PC - 1];
    e->num_PC--;
  }
}

// ---------------------------------------------------------------------------
// Split actions

int insert_ef_in_efconn(const EfConn* record) {
  // Capacity grows by ten records, and records are zeroed beyond the old capacity.
  if (gextended_ef_conn >= max_num_efconn) {
    gef_conn = grow_records(gef_conn, max_num_efconn, max_num_efconn + 10);
    max_num_efconn += 10;
  }
  const int k = gextended_ef_conn;
  gef_conn[k] = *record;
  gef_conn[k].position = k;
  gextended_ef_conn++;
  create_descnumeff_of_efconn(k);
  gextended_ef_block = gextended_ef_conn / 32 + 1;
  reserve_ef_sets(gextended_ef_conn);
  EfConn* e = &gef_conn[k];
  // Sets the numeric flag and the numeric-actions bit; precs also records that the action has
  // numeric preconditions.
  auto mark = [e, k](bool precs) {
    e->is_numeric = 1;
    if (precs) e->has_numeric_precs = 1;
    if (RvR.bit_vect_numeric_actions != nullptr) set_bit(RvR.bit_vect_numeric_actions, k);
  };
  bool pc_numeric = false;
  for (int i = 0; i < e->num_PC; i++) pc_numeric |= e->PC[i] < 0;
  bool sf_numeric = false;
  if (e->sf != nullptr) {
    for (int i = 0; i < e->sf->num_PC_overall; i++) sf_numeric |= e->sf->PC_overall[i] < 0;
    for (int i = 0; i < e->sf->num_PC_end; i++) sf_numeric |= e->sf->PC_end[i] < 0;
  }
  // A numeric condition in PC or in the over-all or at-end lists makes the action numeric with
  // numeric preconditions; numeric effects alone leave has_numeric_precs unset.
  if (pc_numeric) mark(true);
  else if (e->num_numeric_effects > 0) mark(false);
  else if (sf_numeric) mark(true);
  return k;
}

void create_new_split_precond(int start, int end) {
  if (gextended_ft_conn >= max_num_ftconn) {
    gft_conn = grow_records(gft_conn, max_num_ftconn, max_num_ftconn + 10);
    max_num_ftconn += 10;
  }
  // The new fact goes after gnum_ft_conn, and the three appends below each use the single slot
  // that split_ef_conn reserved: one in end's PC, one in end's D_start, and the extra one in
  // start's A.
  const int k = gextended_ft_conn++;
  EfConn* e = &gef_conn[end];
  e->sf->D_start[e->sf->num_D_start++] = k;
  e->PC[e->num_PC++] = k;
  EfConn* s = &gef_conn[start];
  s->A[s->num_A++] = k;
  FtConn* f = &gft_conn[k];
  f->PC = tav_alloc<int32_t>(1, kModule, __LINE__);
  f->PC[0] = end;
  f->num_PC = 1;
  f->A = tav_alloc<int32_t>(1, kModule, __LINE__);
  f->A[0] = start;
  f->num_A = 1;
  f->D = nullptr;
  f->num_D = 0;
  f->position = k;
  f->fact_type = FT_SPLIT_PRECOND;
  // The fact count has changed, so any index of derived rules built earlier no longer covers every
  // fact.
  invalidate_derived_rule_index();
  f->timed_deps = nullptr;
  f->num_timed_deps = 0;
  // Random value in 0 to FT_RAND_RANGE - 1.
  f->rand = static_cast<int32_t>(random() % FT_RAND_RANGE);
}

void split_ef_conn(int ef) {
  if (trace_on(0)) printf("\n\nSPLIT (%d) %s", ef, print_op_name_string(ef, temp_name));
  RvR.actions_split = 1;
  gef_conn[ef].split_mark = SPLIT_MARK_ORIGINAL;

  // Records are built from a copy: gef_conn may move while parts are added.
  const EfConn g = gef_conn[ef];
  const SpecialFacts* sf = g.sf;
  const int num_A_start = sf != nullptr ? sf->num_A_start : 0;

  // The parts get their own copies of the condition lists: folded numeric
  // conditions are later removed list by list, which would leave a sharing
  // part with stale entries.
  EfConn start{};
  start.op = ef;
  start.PC = copy_list(g.PC, g.num_PC, 0);
  start.num_PC = g.num_PC;
  start.A = copy_list(sf != nullptr ? sf->A_start : nullptr, num_A_start, 1);
  start.num_A = num_A_start;
  start.D = sf != nullptr ? sf->D_start : nullptr;
  start.num_D = sf != nullptr ? sf->num_D_start : 0;
  start.plop = g.plop;
  start.split_mark = SPLIT_MARK_START;
  start.start_part = start.end_part = -1;
  start.duration = 0.0f;
  start.cost = 0.0f;
  const int s = insert_ef_in_efconn(&start);
  // Indexed again instead of through a pointer, because inserting the part may have moved
  // gef_conn.
  gef_conn[ef].start_part = s;

  EfConn end{};
  // The end part starts with room for one condition but none set, and copies the over-all and
  // at-end conditions; it shares the original's A, D and duration reads, and takes over its
  // duration, while both parts cost 0.
  end.op = ef;
  end.PC = tav_alloc<int32_t>(1, kModule, __LINE__);
  end.num_PC = 0;
  end.sf = new_SpecialFacts();
  if (sf != nullptr) {
    end.sf->PC_overall = copy_list(sf->PC_overall, sf->num_PC_overall, 0);
    end.sf->num_PC_overall = sf->num_PC_overall;
    end.sf->PC_end = copy_list(sf->PC_end, sf->num_PC_end, 0);
    end.sf->num_PC_end = sf->num_PC_end;
  }
  end.sf->D_start = tav_alloc<int32_t>(1, kModule, __LINE__);
  end.sf->num_D_start = 0;
  end.A = g.A;
  end.num_A = g.num_A;
  end.D = g.D;
  end.num_D = g.num_D;
  end.dur_var = g.dur_var;
  end.duration = g.duration;
  end.dur_rvals = g.dur_rvals;
  end.num_dur_rvals = g.num_dur_rvals;
  end.plop = g.plop;
  end.split_mark = SPLIT_MARK_END;
  end.start_part = end.end_part = -1;
  end.cost = 0.0f;
  const int t = insert_ef_in_efconn(&end);
  gef_conn[ef].end_part = t;

  // Needs both parts inserted, and end's special facts allocated just above.
  create_new_split_precond(s, t);
  if (trace_on(0)) printf("\n  into: START %d END %d", s, t);
}

void split_actions() {
  // Capacity equals the count, so the first part inserted grows the arrays.
  max_num_efconn = gnum_ef_conn;
  gextended_ef_conn = gnum_ef_conn;
  gextended_ef_block = gnum_ef_block;
  const int n = gnum_ef_conn;
  // Only the original actions are examined; parts appended during the loop are never split again.
  for (int ef = 0; ef < n; ef++) {
    cpu_limit_poll();
    const SpecialFacts* sf = gef_conn[ef].sf;
    if (sf == nullptr) continue;
    bool split = false;
    // Splits when a fact added at start is also in the deletes D, and some action requires it.
    for (int i = 0; i < sf->num_A_start && !split; i++) {
      int f = sf->A_start[i];
      if (f < 0 || f >= gnum_ft_conn) continue;
      split = list_contains(gef_conn[ef].D, gef_conn[ef].num_D, f) && gft_conn[f].num_PC > 0;
    }
    const EfConn* e = &gef_conn[ef];
    // Also splits when one numeric variable is changed both by an at-start effect and by a later
    // one.
    for (int i = 0; i < e->num_numeric_effects && !split; i++) {
      for (int j = 0; j < e->num_numeric_effects && !split; j++) {
        const DescNumEff& a = e->numeric_effects[i];
        const DescNumEff& b = e->numeric_effects[j];
        split = a.lval == b.lval && a.is_at_start && !b.is_at_start;
      }
    }
    if (split) split_ef_conn(ef);
  }
}
