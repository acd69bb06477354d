/*
 * Numbers constants, types, predicates and functions in dense tables, and builds and releases the
 * grounding records. Constants are found through a hash index whose keys view the table's own name
 * copies; types, predicates and functions are found by a linear scan. Every add copies the name,
 * checks capacity first and ends the run when the table is full. A new type clears its column in
 * the member rows that exist, and a new constant grows both the constant table and gis_member, so
 * the two stay row-aligned. Destructors walk sibling chains in loops.
 */
#include "grounding/records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "base/fatal.h"
#include "base/settings.h"

GrowTable<char*> gconstants;
int gnum_constants = 0;
char* gtype_names[MAX_TYPES];
int gnum_types = 0;
int gtype_size[MAX_TYPES];
GrowTable<int> gtype_consts[MAX_TYPES];
GrowTable<bool[MAX_TYPES]> gis_member;
char* gpredicates[MAX_PREDICATES];
int gnum_predicates = 0;
int garity[MAX_PREDICATES];
int gpredicates_args_type[MAX_PREDICATES][MAX_ARITY];
int gpredicates_type[MAX_PREDICATES];
char* gfunctions[MAX_FUNCTIONS];
int gnum_functions = 0;
int gfunarity[MAX_FUNCTIONS];
int gfunctions_args_type[MAX_FUNCTIONS][MAX_ARITY];
char* lvar_names[MAX_VARS];
int lvar_types[MAX_VARS];

namespace {

// Module name passed with a site number to each allocation, so exhausted memory is reported at the
// exact call.
const char* kModule = "memory";

// Name -> index of gconstants; the keys view the table's own copies.
std::unordered_map<std::string_view, int> lconstant_index;

// The pointer test also matches two NULLs, so a NULL name finds the first inferred type, whose
// name is NULL.
bool same_name(const char* entry, const char* name) {
  if (entry == name) return true;
  return entry != nullptr && name != nullptr && strcmp(entry, name) == 0;
}

// Returns the first match, so a name entered twice always resolves to its lower index.
int position_in(char* const* table, int count, const char* name) {
  for (int i = 0; i < count; i++) {
    if (same_name(table[i], name)) return i;
  }
  return -1;
}

const char* or_null(const char* s) { return s != nullptr ? s : "(null)"; }

}  // namespace

char* copy_name(const char* name, const char* module, int site) {
  if (name == nullptr) return nullptr;
  // Copies the terminator too: "AB" gives n = 3.
  size_t n = strlen(name) + 1;
  char* c = tav_alloc<char>(n, module, site);
  memcpy(c, name, n);
  return c;
}

void reset_symbol_tables() {
  // The index goes first because its keys view the name strings that are freed just below;
  // clearing it later would leave keys pointing to freed memory.
  lconstant_index.clear();
  for (int i = 0; i < gnum_constants; i++) free(gconstants[i]);
  for (int i = 0; i < gnum_types; i++) free(gtype_names[i]);
  for (int i = 0; i < gnum_predicates; i++) free(gpredicates[i]);
  for (int i = 0; i < gnum_functions; i++) free(gfunctions[i]);
  gnum_constants = gnum_types = gnum_predicates = gnum_functions = 0;
  clear_records(&gconstants);
  memset(gtype_names, 0, sizeof gtype_names);
  memset(gtype_size, 0, sizeof gtype_size);
  clear_records(&gis_member);
  memset(gpredicates, 0, sizeof gpredicates);
  memset(garity, 0, sizeof garity);
  memset(gfunctions, 0, sizeof gfunctions);
  memset(gfunarity, 0, sizeof gfunarity);
}

int position_in_constants_table(const char* name) {
  // Rejected before the lookup because a string_view cannot be built from a null pointer.
  if (name == nullptr) return -1;
  const auto it = lconstant_index.find(name);
  return it != lconstant_index.end() ? it->second : -1;
}

int get_index_of_constant(char* name) {
  const int c = position_in_constants_table(name);
  if (c >= 0) return c;
  // tav_fatal ends the run, so no value is returned on this path.
  tav_fatal(stdout, 1, "\n\nget_index_of_constant: constant name %s not found in params\n\n", name != nullptr ? name : "");
}

int position_in_types_table(const char* name) {
  return position_in(gtype_names, gnum_types, name);
}
int position_in_predicates_table(const char* name) {
  return position_in(gpredicates, gnum_predicates, name);
}
int position_in_functions_table(const char* name) {
  return position_in(gfunctions, gnum_functions, name);
}

int add_type(const char* name) {
  // Checked before the increment, so gnum_types never passes MAX_TYPES.
  if (gnum_types == MAX_TYPES) {
    tav_fatal(stdout, 1, "\ntoo many types! increase MAX_TYPES (currently %d)\n\n", MAX_TYPES);
  }
  int t = gnum_types++;
  gtype_names[t] = copy_name(name, kModule, 1);
  gtype_size[t] = 0;
  // Rows of constants added before this type get false in its column, so the new type starts with
  // no members.
  clear_type_members(t);
  return t;
}

void clear_type_members(int type) {
  // Runs over every row the table has readied, which covers every constant added so far.
  for (int c = 0; c < gis_member.ready; c++) gis_member[c][type] = false;
}

int add_constant(const char* name) {
  // Both tables grow before the count rises, so row c of gis_member exists as soon as constant c
  // does.
  make_room(&gconstants, gnum_constants + 1, MAX_CONSTANTS, kModule, 5);
  make_room(&gis_member, gnum_constants + 1, MAX_CONSTANTS, kModule, 6);
  int c = gnum_constants++;
  gconstants[c] = copy_name(name, kModule, 2);
  // emplace keeps an existing key, so a repeated name still maps to its first index even though a
  // second table row is added.
  lconstant_index.emplace(gconstants[c], c);
  return c;
}

void append_type_member(int type, int constant) {
  // No duplicate check here; add_type_member supplies it through gis_member.
  make_room(&gtype_consts[type], gtype_size[type] + 1, MAX_TYPE, kModule, 7);
  gis_member[constant][type] = true;
  // The member list and the gis_member flag are set together, so the two stay consistent for
  // is_subtype.
  gtype_consts[type][gtype_size[type]++] = constant;
}

void add_type_member(int type, int constant) {
  if (!gis_member[constant][type]) append_type_member(type, constant);
}

int add_predicate(const char* name) {
  // The duplicate check comes before the capacity check, so a repeated name gets the
  // twice-declared message even when the table is full.
  if (position_in_predicates_table(name) != -1) {
    tav_fatal(stdout, 1, "\npredicate %s declared twice!\n\n", or_null(name));
  }
  if (gnum_predicates == MAX_PREDICATES) {
    tav_fatal(stdout, 1, "\ntoo many predicates! increase MAX_PREDICATES (currently %d)\n\n",
              MAX_PREDICATES);
  }
  int p = gnum_predicates++;
  gpredicates[p] = copy_name(name, kModule, 3);
  garity[p] = 0;
  // -1 means no inferred type for this predicate.
  gpredicates_type[p] = -1;
  return p;
}

namespace {

// Appends one declared argument type to an argument-type row; shared by
// predicates and functions.
void add_arg_type(const char* owner, int* arity, int* types, const char* type_name) {
  int t = position_in_types_table(type_name);
  // An unknown type leaves the arity unchanged, so the argument is dropped and later declared
  // arguments move one slot to the left.
  if (t == -1) {
    printf("\nWARNING: predicate %s is declared to use unknown or empty type %s\n\n", or_null(owner),
           or_null(type_name));
    return;
  }
  // Checked before writing, so types[MAX_ARITY] is never written.
  if (*arity == MAX_ARITY) {
    tav_fatal(stdout, 1, "\narity of %s to high! increase MAX_ARITY (currently %d)\n\n",
              or_null(owner), MAX_ARITY);
  }
  types[(*arity)++] = t;
}

}  // namespace

void add_predicate_arg_type(int predicate, const char* type_name) {
  add_arg_type(gpredicates[predicate], &garity[predicate], gpredicates_args_type[predicate],
               type_name);
}

int add_function(const char* name) {
  if (position_in_functions_table(name) != -1) {
    tav_fatal(stdout, 1, "\npredicate %s declared twice!\n\n", or_null(name));
  }
  if (gnum_functions == MAX_FUNCTIONS) {
    tav_fatal(stdout, 1, "\ntoo many functions! increase MAX_FUNCTIONS (currently %d)\n\n",
              MAX_FUNCTIONS);
  }
  int f = gnum_functions++;
  gfunctions[f] = copy_name(name, kModule, 4);
  gfunarity[f] = 0;
  return f;
}

void add_function_arg_type(int function, const char* type_name) {
  add_arg_type(gfunctions[function], &gfunarity[function], gfunctions_args_type[function],
               type_name);
}

// Fatal if DUMMYPRED is already declared, because add_predicate rejects duplicates.
void add_dummy_predicate() { RvR.dummy_pred_index = add_predicate("DUMMYPRED"); }

void add_internal_functions() {
  add_function("DUMMY_VAR");
  add_function("INTERNAL-TOTAL-COST");
  add_function("TOTAL-TIME");
}

void print_symbol_tables() {
  printf("\nconstant table:");
  for (int i = 0; i < gnum_constants; i++) printf("\n%d --> %s", i, gconstants[i]);
  printf("\n\ntypes table:");
  for (int i = 0; i < gnum_types; i++) {
    printf("\n%d --> %s: ", i, or_null(gtype_names[i]));
    for (int j = 0; j < gtype_size[i]; j++) printf("%d ", gtype_consts[i][j]);
  }
  printf("\n\npredicates table:");
  for (int i = 0; i < gnum_predicates; i++) {
    printf("\n%3d --> %s: ", i, gpredicates[i]);
    for (int j = 0; j < garity[i]; j++) printf("%s ", or_null(gtype_names[gpredicates_args_type[i][j]]));
  }
  printf("\n\nfunctions table:");
  for (int i = 0; i < gnum_functions; i++) {
    printf("\n%3d --> %s: ", i, gfunctions[i]);
    for (int j = 0; j < gfunarity[i]; j++) printf("%s ", or_null(gtype_names[gfunctions_args_type[i][j]]));
  }
  printf("\n\n");
}

void check_vars_capacity(int count) {
  // A negative count is refused as well as one above MAX_VARS, since both would index outside the
  // MAX_VARS arrays.
  if (count < 0 || count > MAX_VARS) tav_capacity_exceeded("for the variables in scope", "MAX_VARS");
}

bool is_subtype(int type1, int type2) {
  // Checks membership one constant at a time: for type1 = {3, 5}, the result is true only if rows
  // 3 and 5 both mark type2.
  for (int i = 0; i < gtype_size[type1]; i++) {
    if (!gis_member[gtype_consts[type1][i]][type2]) return false;
  }
  return true;
}

bool identical_fact(const Fact* a, const Fact* b) {
  if (a->predicate != b->predicate || a->time_spec != b->time_spec) return false;
  // Negative codes (equality, inequality, goal reached) compare two arguments, as garity has no
  // entry for them; the suspected flag is ignored.
  int n = a->predicate < 0 ? 2 : garity[a->predicate];
  for (int i = 0; i < n; i++) {
    if (a->args[i] != b->args[i]) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Constructors

Fact* new_Fact() { return tav_alloc<Fact>(1, kModule, 10); }

Facts* new_Facts() {
  Facts* f = tav_alloc<Facts>(1, kModule, 11);
  // The wrapper always owns a fresh, zero-filled atom.
  f->fact = new_Fact();
  return f;
}

WffNode* new_WffNode(int connective) {
  WffNode* w = tav_alloc<WffNode>(1, kModule, 12);
  w->connective = connective;
  // -1 marks no quantified variable, no type and no complement predicate.
  w->var = -1;
  w->var_type = -1;
  w->complemented_predicate = -1;
  return w;
}

Literal* new_Literal() {
  Literal* l = tav_alloc<Literal>(1, kModule, 13);
  // -1 is the at-start or untimed marker of Fact::time_spec.
  l->time_spec = -1;
  return l;
}

Effect* new_Effect() { return tav_alloc<Effect>(1, kModule, 14); }

Operator* new_Operator(const char* name, int num_real_params) {
  Operator* o = tav_alloc<Operator>(1, kModule, 15);
  o->name = copy_name(name, kModule, 16);
  o->num_real_params = num_real_params;
  // Records start as hard actions.
  o->hard = true;
  o->kind = KIND_ACTION;
  return o;
}

namespace {

// Copies `n` atoms keeping only the predicate and its arguments.
Fact* copy_fact_array(const Fact* src, int n, int site) {
  // An empty or missing source yields NULL, and the callers then store a count of 0.
  if (n == 0 || src == nullptr) return nullptr;
  Fact* dst = tav_alloc<Fact>(n, kModule, site);
  for (int i = 0; i < n; i++) {
    dst[i].predicate = src[i].predicate;
    int a = src[i].predicate < 0 ? 2 : garity[src[i].predicate];
    // Only the predicate and its arguments are copied; time_spec and suspected stay zero.
    for (int j = 0; j < a; j++) dst[i].args[j] = src[i].args[j];
  }
  return dst;
}

}  // namespace

NormEffect* new_NormEffect1(const Effect* e) {
  check_vars_capacity(e->num_vars);
  NormEffect* n = tav_alloc<NormEffect>(1, kModule, 17);
  n->num_vars = e->num_vars;
  for (int i = 0; i < e->num_vars; i++) {
    n->var_types[i] = e->var_types[i];
    // -1 marks each effect variable as not yet bound; conditions and effects start empty.
    n->inst_table[i] = -1;
  }
  return n;
}

NormEffect* new_NormEffect2(const NormEffect* e) {
  // Only the three atom arrays are copied; the variables, the bindings and the links stay zero.
  NormEffect* n = tav_alloc<NormEffect>(1, kModule, 18);
  n->conditions = copy_fact_array(e->conditions, e->num_conditions, 19);
  n->num_conditions = n->conditions != nullptr ? e->num_conditions : 0;
  n->adds = copy_fact_array(e->adds, e->num_adds, 20);
  n->num_adds = n->adds != nullptr ? e->num_adds : 0;
  n->dels = copy_fact_array(e->dels, e->num_dels, 21);
  n->num_dels = n->dels != nullptr ? e->num_dels : 0;
  return n;
}

NormOperator* new_NormOperator(Operator* op) {
  check_vars_capacity(op->num_vars);
  NormOperator* n = tav_alloc<NormOperator>(1, kModule, 22);
  n->operator_ = op;
  n->num_vars = op->num_vars;
  for (int i = 0; i < op->num_vars; i++) {
    n->var_types[i] = op->var_types[i];
    n->inst_table[i] = -1;
    // Parameter i starts as the record's own parameter i: for i = 2 it stores ~2 = -3, which
    // norm_param_constant turns back into index 2.
    n->param_map[i] = ~i;
  }
  return n;
}

int norm_param_constant(const NormOperator* op, const int32_t* inst_table, int k) {
  int code = op->param_map[k];
  // For param_map[k] = -3 this reads inst_table[2], which is -1 while parameter 2 is unbound.
  return code >= 0 ? code : inst_table[~code];
}

EasyTemplate* new_EasyTemplate(NormOperator* op) {
  EasyTemplate* t = tav_alloc<EasyTemplate>(1, kModule, 23);
  t->op = op;
  // The template takes the suspected flag of its record.
  t->suspected = op->suspected;
  return t;
}

MixedOperator* new_MixedOperator(Operator* op) {
  MixedOperator* m = tav_alloc<MixedOperator>(1, kModule, 24);
  m->operator_ = op;
  return m;
}

PseudoActionEffect* new_PseudoActionEffect() {
  return tav_alloc<PseudoActionEffect>(1, kModule, 25);
}

PseudoAction* new_PseudoAction(MixedOperator* op) {
  check_vars_capacity(op->operator_->num_vars);
  PseudoAction* p = tav_alloc<PseudoAction>(1, kModule, 26);
  p->operator_ = op->operator_;
  for (int i = 0; i < op->operator_->num_vars; i++) p->inst_table[i] = op->inst_table[i];
  // The precondition array is shared with the mixed operator, not copied.
  p->preconds = op->preconds;
  p->num_preconds = op->num_preconds;
  return p;
}

Action* new_Action() { return tav_alloc<Action>(1, kModule, 27); }

// ---------------------------------------------------------------------------
// Destructors. Sibling chains are walked in loops; only the descent into
// children and sons recurses.

void free_WffNode(WffNode* w) {
  while (w != nullptr) {
    // next is saved first because w is freed before the loop moves on.
    WffNode* next = w->next;
    free_WffNode(w->son);
    free_WffNode(w->children);
    free(w->var_name);
    free(w->fact);
    free(w);
    w = next;
  }
}

void free_Operator(Operator* o) {
  if (o == nullptr) return;
  free(o->name);
  free(o);
}

void free_partial_Effect(Effect* e) {
  while (e != nullptr) {
    Effect* next = e->next;
    free_WffNode(e->conditions);
    free(e);
    e = next;
  }
}

void free_single_NormEffect(NormEffect* e) {
  if (e == nullptr) return;
  free(e->conditions);
  free(e->adds);
  free(e->dels);
  free(e);
}

void free_NormEffect(NormEffect* e) {
  while (e != nullptr) {
    NormEffect* next = e->next;
    free_single_NormEffect(e);
    e = next;
  }
}

void free_NormOperator(NormOperator* o) {
  if (o == nullptr) return;
  free(o->preconds);
  free_NormEffect(o->effects);
  free(o);
}

void free_single_EasyTemplate(EasyTemplate* t) { free(t); }
