// Easy operator instantiation: effect parameters first, then the record
// parameters, static conditions resolved by unification with the initial
// facts of their predicate, the remaining parameters run over their types.
#include "grounding/inst_easy.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/stage_links.h"
#include "pddl/memory.h"

// Heads and counts of the template lists: geasy_templates for easy operators,
// gsuspected_easy_templates for their suspected bindings, geasy_dp_templates for easy derived
// predicates. Each new template is prepended.
EasyTemplate* geasy_templates = nullptr;
int gnum_easy_templates = 0;
EasyTemplate* gsuspected_easy_templates = nullptr;
int gnum_suspected_easy_templates = 0;
EasyTemplate* geasy_dp_templates = nullptr;
int gnum_easy_dp_templates = 0;

// True only while build_easy_derived_predicates_templates runs; it makes suspected inequalities
// ordinary and keeps suspected templates in the main list.
bool derived_analisys = false;

namespace {

const char* const kModule = "inst_easy";

// Working state of the enumeration of one record.
NormOperator* lo = nullptr;
// le is the effect being instantiated, and lres collects the instances of all effects of lo,
// newest first.
NormEffect* le = nullptr;
NormEffect* lres = nullptr;
std::vector<int> linertia_conds;          // static conditions to unify, in order
std::vector<int> lmultiply_parameters;    // parameters to run over their types
int inequals_table[MAX_VARS][MAX_VARS];   // 0 free, 1 must differ, 2 suspected
IntList* inequals_to_const[MAX_VARS];     // constants a parameter must not take
IntList* intrash = nullptr;               // recycled cells
// For each constant, how many record parameters currently hold it; lets check_inequals_constraints
// skip the scan for constants no parameter holds.
GrowTable<int> lused_constant;           // bound parameters holding the constant

// Nonnegative predicates flagged neither added nor deleted; negative codes are never static.
bool is_static(int predicate) {
  return predicate >= 0 && !gis_added[predicate] && !gis_deleted[predicate];
}

int fact_num_args(const Fact& f) { return f.predicate < 0 ? 2 : garity[f.predicate]; }

// ---- Effects -------------------------------------------------------------

// Drops the conditions an instance has decided; false when the instance
// itself must go (an equality of two different constants, an inequality of
// two equal ones).
bool settle_instance_conditions(NormEffect* e) {
  // Compacts the conditions in place, keeping their order. A ground static condition holds, since
  // every static condition over own parameters and constants was unified with an initial fact.
  int kept = 0;
  for (int i = 0; i < e->num_conditions; i++) {
    Fact& c = e->conditions[i];
    bool ground = true;
    for (int k = 0; k < fact_num_args(c); k++)
      if (c.args[k] < 0) ground = false;
    if (c.predicate == FACT_EQ && ground) {
      if (c.args[0] != c.args[1]) return false;
      continue;
    }
    if (c.predicate == FACT_NEQ && ground) {
      if (c.args[0] == c.args[1]) return false;
      continue;
    }
    if (ground && is_static(c.predicate)) continue;
    if (kept != i) e->conditions[kept] = c;
    kept++;
  }
  e->num_conditions = kept;
  return true;
}

// Replaces own-parameter codes ~a with a >= first_own by table[a - first_own]; record parameters
// stay variables. With first_own = 2, ~3 becomes table[1].
void replace_own_params(Fact* facts, int n, int first_own, const int32_t* table) {
  for (int i = 0; i < n; i++) {
    for (int k = 0; k < fact_num_args(facts[i]); k++) {
      int a = facts[i].args[k];
      if (a < 0 && ~a >= first_own) facts[i].args[k] = table[~a - first_own];
    }
  }
}

// Instances that fail settle_instance_conditions are freed; the rest are prepended to lres.
void build_effect_instance() {
  NormEffect* n = new_NormEffect2(le);
  replace_own_params(n->conditions, n->num_conditions, lo->num_vars, le->inst_table);
  replace_own_params(n->adds, n->num_adds, lo->num_vars, le->inst_table);
  replace_own_params(n->dels, n->num_dels, lo->num_vars, le->inst_table);
  if (!settle_instance_conditions(n)) {
    free_single_NormEffect(n);
    return;
  }
  n->next = lres;
  if (lres != nullptr) lres->prev = n;
  lres = n;
}

// Gives each listed parameter from i on every constant of its type in turn and builds one instance
// per full binding; the slot is reset to -1 afterwards so callers see it unbound.
void multiply_easy_non_constrained_effect_parameters(int i) {
  if (i == static_cast<int>(lmultiply_parameters.size())) {
    build_effect_instance();
    return;
  }
  int k = lmultiply_parameters[i];
  int t = le->var_types[k];
  for (int j = 0; j < gtype_size[t]; j++) {
    cpu_limit_poll();
    le->inst_table[k] = gtype_consts[t][j];
    multiply_easy_non_constrained_effect_parameters(i + 1);
  }
  le->inst_table[k] = -1;
}

// Binds the own parameters of static condition `cond` from `fact`; a
// parameter already bound, also at an earlier position of the same
// condition, must hold the fact's constant there. Bound parameters are
// listed in `bound`; false when the fact does not match.
bool match_effect_fact(const Fact& cond, const Fact& fact, int* bound, int* num_bound) {
  // Record parameters are numbered before the effect's own, so own parameter k has code
  // ~(lo->num_vars + k).
  const int first_own = lo->num_vars;
  for (int p = 0; p < garity[cond.predicate]; p++) {
    int a = cond.args[p];
    int c = fact.args[p];
    if (a >= 0) {
      if (a != c) return false;
      continue;
    }
    int k = ~a - first_own;
    if (le->inst_table[k] >= 0) {
      if (le->inst_table[k] != c) return false;
      continue;
    }
    // A failed match returns with its earlier bindings still listed in bound, for the caller to
    // undo.
    if (!gis_member[c][le->var_types[k]]) return false;
    le->inst_table[k] = c;
    bound[(*num_bound)++] = k;
  }
  return true;
}

// Backtracks over the initial facts of the i-th static condition; once all are matched, the
// parameters they left free are enumerated.
void unify_easy_inertia_conditions(int i) {
  if (i == static_cast<int>(linertia_conds.size())) {
    multiply_easy_non_constrained_effect_parameters(0);
    return;
  }
  const Fact& cond = le->conditions[linertia_conds[i]];
  const int p = cond.predicate;
  for (int f = 0; f < gnum_initial_predicate[p]; f++) {
    cpu_limit_poll();
    int bound[MAX_ARITY];
    int num_bound = 0;
    if (match_effect_fact(cond, ginitial_predicate[p][f], bound, &num_bound))
      unify_easy_inertia_conditions(i + 1);
    // Undone for every fact, matched or not, because a failing match may already have bound some
    // parameters.
    for (int b = 0; b < num_bound; b++) le->inst_table[bound[b]] = -1;
  }
}

// ---- Inequalities ----------------------------------------------------------

void init_inequals_constraints() {
  // Returns the previous record's constant lists to the intrash free list, then rebuilds the
  // tables from lo's inequalities; an inequality of two constants is ignored here.
  for (int i = 0; i < MAX_VARS; i++) {
    if (inequals_to_const[i] != nullptr) {
      IntList* last = inequals_to_const[i];
      while (last->next != nullptr) last = last->next;
      last->next = intrash;
      intrash = inequals_to_const[i];
      inequals_to_const[i] = nullptr;
    }
  }
  memset(inequals_table, 0, sizeof(inequals_table));
  for (Facts* f = lo->inequalities; f != nullptr; f = f->next) {
    int a = f->fact->args[0], b = f->fact->args[1];
    if (a < 0 && b < 0) {
      // An explicit inequality (1) wins over an implied one (2) on the same
      // pair, whichever comes first.
      int v = f->fact->suspected ? 2 : 1;
      if (inequals_table[~a][~b] != 1) {
        inequals_table[~a][~b] = v;
        inequals_table[~b][~a] = v;
      }
    } else if (a < 0 || b < 0) {
      int x = a < 0 ? ~a : ~b;
      int c = a < 0 ? b : a;
      IntList* cell = intrash;
      if (cell != nullptr) intrash = cell->next;
      else cell = new_IntList();
      cell->item = c;
      cell->next = inequals_to_const[x];
      inequals_to_const[x] = cell;
    }
  }
}

// A rule holds for every binding its body admits, also one in which two
// parameters share a constant: (conn ?a ?b) from (edge ?a ?b) gives
// (conn s s) from (edge s s). Only an inequality of the rule separates them;
// rules have no implied ones, so a suspected binding is an ordinary one.
int check_inequals_constraints(int x, int c) {
  // Returns 0 when c may bind x, 1 when an inequality forbids it, 2 when only a suspected one
  // does. Among the other parameters holding c, the first with a counted entry decides; a constant
  // listed for x gives 1.
  if (lused_constant[c] > 0) {
    for (int y = 0; y < lo->num_vars; y++) {
      if (y == x || lo->inst_table[y] != c) continue;
      if (inequals_table[x][y] == 0) continue;
      if (derived_analisys && inequals_table[x][y] == 2) continue;
      return inequals_table[x][y];
    }
  }
  for (IntList* l = inequals_to_const[x]; l != nullptr; l = l->next)
    if (l->item == c) return 1;
  return 0;
}

// ---- Record parameters -----------------------------------------------------

void emit_template(EasyTemplate** list, int* num, bool suspected) {
  // The template takes lo's current bindings. Outside derived analysis a suspected template goes
  // to the suspected list and count instead of the given ones.
  EasyTemplate* t = new_EasyTemplate(lo);
  for (int i = 0; i < lo->num_vars; i++) t->inst_table[i] = lo->inst_table[i];
  t->suspected = suspected;
  EasyTemplate** target = list;
  int* count = num;
  if (suspected && !derived_analisys) {
    target = &gsuspected_easy_templates;
    count = &gnum_suspected_easy_templates;
  }
  t->next = *target;
  if (*target != nullptr) (*target)->prev = t;
  *target = t;
  (*count)++;
}

// Like the effect version, with inequalities checked per constant: a forbidden constant is
// skipped, and a suspected one marks the template for this branch only, since suspicion is
// restored from saved for each constant and on return.
void multiply_easy_non_constrained_op_parameters(int i, EasyTemplate** list, int* num) {
  if (i == static_cast<int>(lmultiply_parameters.size())) {
    emit_template(list, num, lo->suspected);
    return;
  }
  const int x = lmultiply_parameters[i];
  const int t = lo->var_types[x];
  const bool saved = lo->suspected;
  for (int j = 0; j < gtype_size[t]; j++) {
    // A template per binding: the templates of a large problem fill
    // gigabytes within seconds, and the CPU limit bounds them too.
    cpu_limit_poll();
    const int c = gtype_consts[t][j];
    int r = check_inequals_constraints(x, c);
    if (r == 1) continue;
    lo->suspected = saved || r == 2;
    lo->inst_table[x] = c;
    // Counted while bound, so later checks find x holding c.
    lused_constant[c]++;
    multiply_easy_non_constrained_op_parameters(i + 1, list, num);
    lused_constant[c]--;
    lo->inst_table[x] = -1;
  }
  lo->suspected = saved;
}

// Binds the parameters of static precondition `cond` from `fact` (see
// match_effect_fact); inequalities are tested for each new binding.
bool match_op_fact(const Fact& cond, const Fact& fact, int* bound, int* num_bound) {
  // Unlike the effect matcher, this updates lused_constant and may set lo->suspected; the caller
  // undoes both.
  for (int p = 0; p < garity[cond.predicate]; p++) {
    int a = cond.args[p];
    int c = fact.args[p];
    if (a >= 0) {
      if (a != c) return false;
      continue;
    }
    int x = ~a;
    if (lo->inst_table[x] >= 0) {
      if (lo->inst_table[x] != c) return false;
      continue;
    }
    if (!gis_member[c][lo->var_types[x]]) return false;
    int r = check_inequals_constraints(x, c);
    if (r == 1) return false;
    if (r == 2) lo->suspected = true;
    lo->inst_table[x] = c;
    lused_constant[c]++;
    bound[(*num_bound)++] = x;
  }
  return true;
}

// Backtracks over the initial facts of each static precondition in turn, then enumerates the
// remaining parameters.
void unify_easy_inertia_preconds(int i, EasyTemplate** list, int* num) {
  if (i == static_cast<int>(linertia_conds.size())) {
    multiply_easy_non_constrained_op_parameters(0, list, num);
    return;
  }
  const Fact& cond = lo->preconds[linertia_conds[i]];
  const int p = cond.predicate;
  const bool saved = lo->suspected;
  for (int f = 0; f < gnum_initial_predicate[p]; f++) {
    cpu_limit_poll();
    int bound[MAX_ARITY];
    int num_bound = 0;
    if (match_op_fact(cond, ginitial_predicate[p][f], bound, &num_bound))
      unify_easy_inertia_preconds(i + 1, list, num);
    for (int b = 0; b < num_bound; b++) {
      // The count is decremented before the slot is cleared, since the constant is read from the
      // slot.
      lused_constant[lo->inst_table[bound[b]]]--;
      lo->inst_table[bound[b]] = -1;
    }
    // Suspicion from this fact's bindings must not carry over to the next fact.
    lo->suspected = saved;
  }
}

// ---- Dumps -----------------------------------------------------------------

void print_records(const char* heading, NormOperator** ops, int count) {
  printf("%s\n", heading);
  for (int i = 0; i < count; i++) print_NormOperator(ops[i]);
}

// Every parameter of a template must be bound; an unbound one ends the run.
void print_inst_line(const EasyTemplate* t) {
  printf("\ninst: ");
  for (int k = 0; k < t->op->num_vars; k++) {
    if (t->inst_table[k] < 0) {
      printf("\nuninstantiated param in template! debug me, please\n\n");
      tav_exit(1);
    }
    printf("x%d = %s", k, gconstants[t->inst_table[k]]);
    if (k < t->op->num_vars - 1) printf(", ");
  }
}

void print_templates_of(const NormOperator* op, const EasyTemplate* list, bool preconds) {
  for (const EasyTemplate* t = list; t != nullptr; t = t->next) {
    if (t->op != op) continue;
    print_inst_line(t);
    if (!preconds) continue;
    printf("\n\tPreconditions: ");
    for (int i = 0; i < op->num_preconds; i++) {
      const Fact& f = op->preconds[i];
      printf("\n\t\t%s", gpredicates[f.predicate]);
      for (int k = 0; k < garity[f.predicate]; k++) {
        // Variable arguments are shown as the constant the template binds them to.
        int a = f.args[k] < 0 ? t->inst_table[~f.args[k]] : f.args[k];
        printf(" %s", gconstants[a]);
      }
    }
  }
}

// Runs the four stages on one array of records.
void build_templates(NormOperator** ops, int* count, EasyTemplate** list, int* num, bool rules) {
  // Stage order: cleanup, parking of removed constants, unary narrowing, effect multiplication,
  // template generation. Info levels 110 to 114 each select one stage's dump, 110 only for
  // operators, and 1100 selects the first three dumps for derived predicates.
  const int info = gcmd_line.info_level;
  cleanup_easy_domain(ops, count);
  park_removed_constants(ops, *count);
  if ((!rules && info == 110) || (rules && info == 1100))
    print_records("\n\ncleaned up easy operators are:", ops, *count);
  encode_easy_unaries_as_types(ops, count);
  if (info == 111 || (rules && info == 1100))
    print_records(rules ? "\n\nunaries encoded easy derived predicates are:"
                        : "\n\nunaries encoded easy operators are:",
                  ops, *count);
  multiply_easy_effect_parameters(ops, count);
  if (info == 112 || (rules && info == 1100))
    print_records(rules ? "\n\neffects multiplied easy derived predicates are:"
                        : "\n\neffects multiplied easy operators are:",
                  ops, *count);
  multiply_easy_op_parameters(ops, count, list, num);
  if (info == 113) {
    print_records(rules ? "\n\ninertia free easy derived predicates are:"
                        : "\n\ninertia free easy operators are:",
                  ops, *count);
    printf("\n\n");
  }
  if (info == 114) {
    printf(rules ? "\n\neasy derived predicates templates are:\n" : "\n\neasy operator templates are:\n");
    for (int i = 0; i < *count; i++) {
      printf("\n\n-----------operator %s:-----------", ops[i]->operator_->name);
      print_templates_of(ops[i], *list, rules);
      if (rules) continue;
      printf("\n\n********** SUSPECTED ************");
      // Suspected templates exist only for operators, since derived analysis keeps them in the
      // main list.
      print_templates_of(ops[i], gsuspected_easy_templates, false);
    }
  }
}

}  // namespace

// For each record, copies the constants at the removed parameters' recorded positions, unbinds the
// whole table, and stores them after the live parameters, at num_vars + j for the j-th removed
// one. Later stages reset only the first num_vars slots, so these stay in place.
void park_removed_constants(NormOperator** ops, int count) {
  for (int i = 0; i < count; i++) {
    NormOperator* o = ops[i];
    int consts[MAX_VARS];
    // Read before the reset below overwrites them.
    for (int j = 0; j < o->num_removed_vars; j++) consts[j] = o->inst_table[o->removed_vars[j]];
    for (int k = 0; k < MAX_VARS; k++) o->inst_table[k] = -1;
    for (int j = 0; j < o->num_removed_vars; j++) o->inst_table[o->num_vars + j] = consts[j];
  }
}

// Maps each original parameter position to its current index, or to ~j when it was the j-th
// removed. Removals are replayed in order, orig tracking which original parameter sits at each
// position: with 3 parameters and removed_vars = {1}, map[1] = ~0, map[0] = 0 and map[2] = 1.
void operator_parameter_map(const NormOperator* op, int32_t* map) {
  int total = op->num_vars + op->num_removed_vars;
  if (total > MAX_VARS) total = MAX_VARS;
  int orig[MAX_VARS];
  int n = total;
  for (int i = 0; i < n; i++) orig[i] = i;
  for (int j = 0; j < op->num_removed_vars; j++) {
    int pos = op->removed_vars[j];
    // Positions outside the remaining list are skipped.
    if (pos < 0 || pos >= n) continue;
    map[orig[pos]] = ~j;
    for (int k = pos; k + 1 < n; k++) orig[k] = orig[k + 1];
    n--;
  }
  for (int i = 0; i < n; i++) map[orig[i]] = i;
}

// For each effect, the static conditions using only own parameters and constants are unified with
// initial facts, and the own parameters they leave unused run over their types. The instances of
// all effects then replace the record's effect list.
void multiply_easy_effect_parameters(NormOperator** ops, int* count) {
  for (int o = 0; o < *count; o++) {
    lo = ops[o];
    lres = nullptr;
    for (le = lo->effects; le != nullptr; le = le->next) {
      const int first_own = lo->num_vars;
      for (int k = 0; k < MAX_VARS; k++) le->inst_table[k] = -1;
      linertia_conds.clear();
      bool used[MAX_VARS] = {};
      for (int c = 0; c < le->num_conditions; c++) {
        const Fact& f = le->conditions[c];
        if (!is_static(f.predicate)) continue;
        bool own_only = true;
        for (int k = 0; k < garity[f.predicate]; k++)
          if (f.args[k] < 0 && ~f.args[k] < first_own) own_only = false;
        // A condition naming a record parameter cannot be decided yet and stays in the instance.
        if (!own_only) continue;
        linertia_conds.push_back(c);
        for (int k = 0; k < garity[f.predicate]; k++)
          if (f.args[k] < 0) used[~f.args[k] - first_own] = true;
      }
      lmultiply_parameters.clear();
      for (int k = 0; k < le->num_vars; k++)
        if (!used[k]) lmultiply_parameters.push_back(k);
      unify_easy_inertia_conditions(0);
    }
    // The old effects are freed only after all instances have been built from them.
    free_NormEffect(lo->effects);
    lo->effects = lres;
    if (lres != nullptr) lres->prev = nullptr;
  }
  // The working pointers are cleared so they do not dangle.
  lres = nullptr;
  le = nullptr;
}

// Generates one template per record binding that satisfies all static preconditions and the
// inequalities, then removes the static preconditions from every record.
void multiply_easy_op_parameters(NormOperator** ops, int* count, EasyTemplate** list, int* num) {
  *list = nullptr;
  *num = 0;
  for (int o = 0; o < *count; o++) {
    lo = ops[o];
    init_inequals_constraints();
    // lused_constant is grown to gnum_constants entries, limited to MAX_CONSTANTS, and zeroed for
    // this record.
    make_room(&lused_constant, gnum_constants, MAX_CONSTANTS, kModule, __LINE__);
    clear_records(&lused_constant);
    for (int k = 0; k < lo->num_vars; k++) lo->inst_table[k] = -1;
    lo->suspected = false;
    linertia_conds.clear();
    bool used[MAX_VARS] = {};
    for (int c = 0; c < lo->num_preconds; c++) {
      const Fact& f = lo->preconds[c];
      if (!is_static(f.predicate)) continue;
      linertia_conds.push_back(c);
      for (int k = 0; k < garity[f.predicate]; k++)
        if (f.args[k] < 0) used[~f.args[k]] = true;
    }
    lmultiply_parameters.clear();
    for (int k = 0; k < lo->num_vars; k++)
      if (!used[k]) lmultiply_parameters.push_back(k);
    unify_easy_inertia_preconds(0, list, num);
    lo->suspected = false;
  }
  // Every template satisfies the static preconditions: drop them.
  for (int o = 0; o < *count; o++) {
    NormOperator* r = ops[o];
    int kept = 0;
    for (int c = 0; c < r->num_preconds; c++) {
      if (is_static(r->preconds[c].predicate)) continue;
      if (kept != c) r->preconds[kept] = r->preconds[c];
      kept++;
    }
    r->num_preconds = kept;
  }
  lo = nullptr;
}

// Operator templates: suspected bindings go to the suspected list.
void build_easy_action_templates() {
  build_templates(geasy_operators, &gnum_easy_operators, &geasy_templates, &gnum_easy_templates, false);
}

void build_easy_derived_predicates_templates() {
  // The flag is set only for this run and reset afterwards, so operator instantiation sees the
  // ordinary behaviour.
  derived_analisys = true;
  build_templates(geasy_derivedpred, &gnum_easy_derivedpred, &geasy_dp_templates, &gnum_easy_dp_templates,
                  true);
  derived_analisys = false;
}
