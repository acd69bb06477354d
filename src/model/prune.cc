#include "model/prune.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/plops.h"
#include "grounding/relevant.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "pddl/memory.h"

uint32_t* gis_not_appliable = nullptr;

namespace {

void remove_first(int32_t* list, int32_t* count, int value) {
  for (int i = 0; i < *count; i++) {
    if (list[i] != value) continue;
    list[i] = list[*count - 1];
    (*count)--;
    return;
  }
}

// A numeric condition -k folded to a constant: 1 true, 0 false; -1 when the
// entry is a fact or not folded.
int folded_truth(int entry) {
  if (entry >= 0) return -1;
  int k = -entry;
  if (k >= gnum_comp_var || gcomp_var[k].op != FIX_NUMBER) return -1;
  return gcomp_var_value[k] < 0.5f ? 0 : 1;
}

// Drops the true folded comparisons of one list; true when a false one stays.
bool clean_list(int32_t* list, int32_t* count) {
  bool false_found = false;
  for (int i = 0; i < *count;) {
    int t = folded_truth(list[i]);
    if (t == 1) {
      list[i] = list[*count - 1];
      (*count)--;
      continue;
    }
    if (t == 0) false_found = true;
    i++;
  }
  return false_found;
}

bool has_false_folded(const int32_t* list, int n) {
  for (int i = 0; i < n; i++)
    if (folded_truth(list[i]) == 0) return true;
  return false;
}

// Variable nodes that never get a value: the initial state gives the
// variable none and no effect assigns one (an increase or a decrease of a
// variable without value gives it none either). Anything that reads such a
// variable has no value; a plan may not apply an action whose conditions,
// duration or effects read one. Filled by make_false_all_checks_on_not_init.
std::vector<uint8_t> never_valued;

void find_never_valued_variables() {
  never_valued.assign(gnum_comp_var > 0 ? gnum_comp_var : 1, 0);
  std::vector<uint8_t> assigned(never_valued.size(), 0);
  for (int k = 1; k <= gnum_comp_var_effects; k++) {
    const CompositeNumVar& e = gcomp_var_effects[k];
    if (e.op == ASSIGN_OP && e.first_op >= 0 && e.first_op < gnum_comp_var) assigned[e.first_op] = 1;
  }
  // A suspected group the mutex computation may still take in can change
  // the variable: it may assign it.
  mark_vars_changed_by_suspected_groups(assigned.data(), gnum_comp_var);
  for (int k = 0; k < gnum_comp_var; k++) {
    const CompositeNumVar& n = gcomp_var[k];
    if (n.op != VARIABLE_OP || n.first_op < 0 || n.first_op >= gnum_fullnum_initial || assigned[k]) continue;
    const NumVar* v = gfullnum_initial[n.first_op];
    if (v != nullptr && !v->defined) never_valued[k] = 1;
  }
}

// Whether the expression under node k reads a variable without value.
// Folding keeps the operands of a folded node; a folded variable keeps its
// variable code in orig_op.
bool reads_never_valued(int k) {
  if (k < 0 || k >= gnum_comp_var) return false;
  const CompositeNumVar& n = gcomp_var[k];
  if (n.op == VARIABLE_OP || (n.op == FIX_NUMBER && n.orig_op == VARIABLE_OP))
    return (size_t)k < never_valued.size() && never_valued[k];
  if (n.op == TIME_VAR_OP) return false;
  return reads_never_valued(n.first_op) || reads_never_valued(n.second_op);
}

bool effects_read_never_valued(const int32_t* list, int n) {
  for (int i = 0; i < n; i++) {
    if (list[i] >= 0 || -list[i] > gnum_comp_var_effects) continue;
    const CompositeNumVar& e = gcomp_var_effects[-list[i]];
    if (reads_never_valued(e.first_op) || reads_never_valued(e.second_op)) return true;
  }
  return false;
}

// Why the action of group ef is never applied: it can never be part of a
// valid plan, or (RoundedToZeroInterferes) this planner cannot write it.
enum class NeverValid { No, ReadsNoValue, ZeroLengthInterferes, RoundedToZeroInterferes };

// Its duration or an effect reads a variable without value; or it is a
// durative action whose duration is a constant 0, which puts its start and
// its end at one instant, while the two interfere. A constant duration above
// 0 that rounds to 0 at the four decimals of the plan file puts them at one
// instant in every plan this planner writes; a plan with the exact duration
// may still hold the action.
NeverValid never_valid(int ef) {
  const EfConn& e = gef_conn[ef];
  if (e.has_duration && e.dur_var >= 0 && reads_never_valued(e.dur_var)) return NeverValid::ReadsNoValue;
  if (effects_read_never_valued(e.A, e.num_A) ||
      (e.sf != nullptr && effects_read_never_valued(e.sf->A_start, e.sf->num_A_start)))
    return NeverValid::ReadsNoValue;
  if (!RvR.durative_actions || !e.has_duration || e.dur_var < 0 || e.dur_var >= gnum_comp_var || gcomp_var[e.dur_var].op != FIX_NUMBER ||
      e.duration != 0.0f)
    return NeverValid::No;
  SourceAtoms atoms;
  const bool interfere = source_atoms_of_ef(ef, &atoms) && source_happenings_interfere(atoms, 0, atoms, 1);
  if (!interfere) return NeverValid::No;
  return gcomp_var_value[e.dur_var] != 0.0f ? NeverValid::RoundedToZeroInterferes : NeverValid::ZeroLengthInterferes;
}

}  // namespace

void check_actions_utility() {
  for (int ef = 0; ef < gnum_ef_conn; ef++) {
    cpu_limit_poll();
    EfConn* e = &gef_conn[ef];
    const SpecialFacts* sf = e->sf;
    const int32_t* ov = sf != nullptr ? sf->PC_overall : nullptr;
    int nov = sf != nullptr ? sf->num_PC_overall : 0;
    const int32_t* end = sf != nullptr ? sf->PC_end : nullptr;
    int nend = sf != nullptr ? sf->num_PC_end : 0;
    bool useful = false;
    for (int i = 0; i < e->num_A && !useful; i++) {
      int f = e->A[i];
      useful = f < 0 || (!list_contains(e->PC, e->num_PC, f) && !list_contains(end, nend, f) &&
                         !list_contains(ov, nov, f));
    }
    if (!useful && sf != nullptr) {
      for (int i = 0; i < sf->num_A_start && !useful; i++) {
        int f = sf->A_start[i];
        useful = f < 0 || (!list_contains(e->PC, e->num_PC, f) && !list_contains(ov, nov, f));
      }
    }
    if (useful) continue;
    if (RvR.info_search > 4 && RvR.verbose) printf("\nAzione inutile : %s", print_op_name_string(ef, temp_name));
    e->position = -1;
  }
}

void remove_action_from_fact(int ef, int fact) {
  if (fact < 0 || fact >= gextended_ft_conn) return;
  FtConn* f = &gft_conn[fact];
  remove_first(f->PC, &f->num_PC, ef);
  remove_first(f->A, &f->num_A, ef);
  remove_first(f->D, &f->num_D, ef);
}

// Groups that clean_numeric_preconditions took out: kNeverValid where no
// valid plan holds them, kLeftOut where only this planner cannot.
static std::vector<uint8_t> never_applied;
static constexpr uint8_t kNeverValid = 1;
static constexpr uint8_t kLeftOut = 2;
static bool any_left_out = false;

bool group_never_applied(int ef) {
  return ef >= 0 && (size_t)ef < never_applied.size() && never_applied[ef] == kNeverValid;
}

bool group_left_out_by_planner(int ef) {
  return ef >= 0 && (size_t)ef < never_applied.size() && never_applied[ef] == kLeftOut;
}

bool any_group_left_out_by_planner() { return any_left_out; }

void clean_numeric_preconditions() {
  const int n = gextended_ef_conn > gnum_ef_conn ? gextended_ef_conn : gnum_ef_conn;
  never_applied.assign((size_t)(n > 0 ? n : 0), 0);
  any_left_out = false;
  for (int ef = 0; ef < n; ef++) {
    EfConn* e = &gef_conn[ef];
    bool disabled = clean_list(e->PC, &e->num_PC);
    if (e->sf != nullptr) {
      disabled |= clean_list(e->sf->PC_overall, &e->sf->num_PC_overall);
      disabled |= clean_list(e->sf->PC_end, &e->sf->num_PC_end);
    }
    // The parts of a split action are judged by the action they come from.
    const bool part = e->split_mark == SPLIT_MARK_START || e->split_mark == SPLIT_MARK_END;
    const int whole = part ? e->op : ef;
    bool left_out = false;
    if (whole >= 0 && whole < gnum_ef_conn) {
      const NeverValid why = never_valid(whole);
      // A function without value leaves the action out as it leaves out
      // one whose comparison reads such a function (a trace says so); a
      // zero-length action that cannot happen is worth a word.
      if (why == NeverValid::ZeroLengthInterferes && !part && RvR.verbose)
        printf("\nWarning: action %s is never applied: its duration is 0 and its start and end interfere.",
               print_op_name_string(ef, temp_name));
      if (why == NeverValid::RoundedToZeroInterferes && !part && RvR.verbose)
        printf("\nWarning: action %s is never applied: its duration %g rounds to 0 in the plan file and its start "
               "and end interfere.",
               print_op_name_string(ef, temp_name), static_cast<double>(gcomp_var_value[gef_conn[whole].dur_var]));
      if (why == NeverValid::ReadsNoValue && !part && RvR.verbose && RvR.info_search > 0)
        printf("\nAction %s is never applied: it reads a function without value.", print_op_name_string(ef, temp_name));
      // A false folded condition outweighs the planner's own reason.
      left_out = why == NeverValid::RoundedToZeroInterferes && !disabled;
      disabled |= why != NeverValid::No;
    }
    if (!disabled) continue;
    never_applied[(size_t)ef] = left_out ? kLeftOut : kNeverValid;
    any_left_out = any_left_out || left_out;
    e->level = -1;
    auto out = [ef](const int32_t* list, int count) {
      for (int i = 0; i < count; i++) remove_action_from_fact(ef, list[i]);
    };
    out(e->PC, e->num_PC);
    out(e->A, e->num_A);
    out(e->D, e->num_D);
    if (e->sf != nullptr) {
      out(e->sf->PC_overall, e->sf->num_PC_overall);
      out(e->sf->PC_end, e->sf->num_PC_end);
      out(e->sf->A_start, e->sf->num_A_start);
      out(e->sf->D_start, e->sf->num_D_start);
    }
  }
}

void make_false_all_checks_on_not_init() {
  find_never_valued_variables();
  for (int i = 0; i < gnum_comp_var; i++) {
    const CompositeNumVar& v = gcomp_var[i];
    if (v.op != VARIABLE_OP || v.affects == nullptr) continue;
    if (v.first_op != -1 && !never_valued[i]) continue;
    std::vector<int> closure;
    for (IntList* l = v.affects; l != nullptr; l = l->next) closure.push_back(l->item);
    std::vector<uint8_t> seen(gnum_comp_var, 0);
    for (size_t x = 0; x < closure.size(); x++) {
      int c = closure[x];
      if (seen[c]) continue;  // each node's list is copied once
      seen[c] = 1;
      for (IntList* l = gcomp_var[c].affects; l != nullptr; l = l->next) closure.push_back(l->item);
    }
    for (int c : closure) {
      CompositeNumVar& n = gcomp_var[c];
      if (!is_comparison_op(n.op)) continue;
      n.op = FIX_NUMBER;
      n.first_op = n.second_op = -1;
      gcomp_var_value[c] = 0.0f;
      if (n.affects != nullptr) trash_IntList(n.affects);
      n.affects = nullptr;
      set_bit(gis_inertial, c);
    }
  }
}

void remove_unappliable_actions() {
  gis_not_appliable = alloc_vect(gnum_ef_conn / 32 + 1);
  for (int ef = 0; ef < gnum_ef_conn; ef++) {
    cpu_limit_poll();
    const EfConn* e = &gef_conn[ef];
    bool never = has_false_folded(e->PC, e->num_PC);
    if (e->sf != nullptr)
      never = never || has_false_folded(e->sf->PC_overall, e->sf->num_PC_overall) ||
              has_false_folded(e->sf->PC_end, e->sf->num_PC_end);
    if (never) set_bit(gis_not_appliable, ef);
  }
}

int is_bool_fact(const PlNode* node) { return node != nullptr && (node->connective == ATOM || node->connective == NOT); }

int get_condeffect_pln_pos(int cef) {
  if (cef >= 0 && cef < gnum_condef_conn) {
    const EfConn* base = &gef_conn[gcondef_conn[cef].ef];
    for (int p = 0; p < base->num_I; p++)
      if (base->I[p] == cef) return base->num_I - 1 - p;
  }
  tav_fatal(stderr, 1, "Effetto condizionale %d non trovato in Pl2Operator\n", cef);
}

void remove_dummy_pred(int32_t* list, int32_t* count) {
  for (int i = 0; i < *count;) {
    int f = list[i];
    int p = f > 0 && f < gnum_relevant_facts ? grelevant_facts[f].predicate : -1;
    if (p >= 0 && p < gnum_predicates && gpredicates[p] != nullptr && strstr(gpredicates[p], "DUMMYPRED") != nullptr) {
      list[i] = list[*count - 1];
      (*count)--;
    } else {
      i++;
    }
  }
}
